// The teacher's window for real: GTK+ 2 widgets under an X server, presses on the column
// titles and rows, F5, and the charts' pixels read back from the screen.
#include <fcntl.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "classroom/charts.h"
#include "classroom/class_window.h"
#include "classroom/fixture.h"
#include "components/i18n.h"
#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::folderState;
using testing::Rgb;
using testing::rgbOf;
using testing::Snapshot;

class ClassOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    before = folderState(fx.dossier());
    backend.onFirstFrame = [this] { drawn = true; };
    w = std::make_unique<TClasse>(app, fx.dossier());
    w->Show();
    ASSERT_TRUE(waitFor([&] { return drawn; })) << "the window was never drawn";
    gdk_window_focus(window()->window, GDK_CURRENT_TIME);
    settle();
  }
  void TearDown() override {
    w.reset();
    settle(1);
    // Whatever was pressed, the players' files are as they were.
    EXPECT_EQ(folderState(fx.dossier()), before);
  }

  GtkWidget* window() const { return backend.windowOf(*w); }
  GtkTreeView* view(const Table& t) const {
    return GTK_TREE_VIEW(tableViewOf(backend.widgetOf(t)));
  }
  void settle(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
      gdk_window_process_all_updates();
      gdk_display_sync(gdk_display_get_default());
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    }
  }
  // Runs step every 20 ms on the main loop (a dialog's watcher) until the source is removed;
  // step must outlive it.
  static guint every20ms(std::function<void()>& step) {
    return g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return TRUE;
        },
        &step);
  }
  bool waitFor(const std::function<bool()>& done) {
    const gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    guint tick = g_timeout_add(
        5, [](gpointer) -> gboolean { return TRUE; }, nullptr);
    bool ok = done();
    while (!ok && g_get_monotonic_time() < end) {
      gdk_window_process_all_updates();
      g_main_context_iteration(nullptr, TRUE);
      ok = done();
    }
    g_source_remove(tick);
    return ok;
  }
  // A press and release at a point of a widget, sent to the toplevel at window coordinates.
  void pressAt(GtkWidget* widget, int x, int y) {
    gint wx = 0, wy = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(widget, window(), x, y, &wx, &wy));
    for (GdkEventType t : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE})
      ASSERT_TRUE(gdk_test_simulate_button(window()->window, wx, wy, 1,
                                           static_cast<GdkModifierType>(0), t));
    settle();
  }
  void pressTitle(const Table& t, int column) {
    GtkTreeViewColumn* col = gtk_tree_view_get_column(view(t), column);
    ASSERT_TRUE(col && col->button);
    pressAt(col->button, col->button->allocation.width / 2, col->button->allocation.height / 2);
  }
  // The window-relative rectangle of a cell of the row shown at position row.
  GdkRectangle cellRect(const Table& t, int row, int column) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle r{};
    gtk_tree_view_get_cell_area(view(t), path, gtk_tree_view_get_column(view(t), column), &r);
    gtk_tree_path_free(path);
    gint x = 0, y = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(view(t), r.x, r.y, &x, &y);
    gint wx = 0, wy = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(view(t)), window(), x, y, &wx, &wy);
    return {wx, wy, r.width, r.height};
  }
  void pressRow(const Table& t, int row) {
    GdkRectangle r = cellRect(t, row, 0);
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(window(), GTK_WIDGET(view(t)), r.x + r.width / 2,
                                     r.y + r.height / 2, &x, &y);
    pressAt(GTK_WIDGET(view(t)), x, y);
  }
  // The texts of a column as the widget shows them, top to bottom.
  std::vector<std::string> shownTexts(const Table& t, int column) {
    std::vector<std::string> v;
    GtkTreeModel* m = gtk_tree_view_get_model(view(t));
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok;
         ok = gtk_tree_model_iter_next(m, &it)) {
      gchar* s = nullptr;
      gtk_tree_model_get(m, &it, column, &s, -1);
      v.push_back(s ? s : "");
      g_free(s);
    }
    return v;
  }
  Snapshot snapshot() {
    settle();
    gint ww = 0, hh = 0;
    gdk_drawable_get_size(window()->window, &ww, &hh);
    return Snapshot(
        gdk_pixbuf_get_from_drawable(nullptr, window()->window, nullptr, 0, 0, 0, 0, ww, hh));
  }

  ClassFixture fx;
  std::map<std::string, std::string> before;
  VirtualClock clock;
  GtkBackend backend;
  Application app{backend, clock};
  std::unique_ptr<TClasse> w;
  bool drawn = false;
  const std::string A = "Anaïs", B = "Bruno, \"le grand\"", C = "Chloé", Y = "Yanis", Z = "Zélie";
};

TEST_F(ClassOnScreen, RowsAndSortingByLevel) {
  EXPECT_EQ(shownTexts(*w->Joueurs, TClasse::ColNom), (std::vector<std::string>{A, B, C, Y, Z}));
  EXPECT_EQ(shownTexts(*w->Joueurs, TClasse::ColRemarque)[3],
            "Fichier illisible : le fichier ou son dossier n'existe plus");
  pressTitle(*w->Joueurs, TClasse::ColNiveau);
  EXPECT_EQ(shownTexts(*w->Joueurs, TClasse::ColNom), (std::vector<std::string>{Y, Z, C, A, B}));
  EXPECT_EQ(shownTexts(*w->Joueurs, TClasse::ColNiveau),
            (std::vector<std::string>{"", "1", "2", "3", "7"}));
  // The component knows the order the user chose, and agrees with the widget.
  EXPECT_EQ(w->Joueurs->SortColumn(), TClasse::ColNiveau);
  EXPECT_TRUE(w->Joueurs->SortAscending());
  pressTitle(*w->Joueurs, TClasse::ColNiveau);
  EXPECT_FALSE(w->Joueurs->SortAscending());
  EXPECT_EQ(shownTexts(*w->Joueurs, TClasse::ColNom), (std::vector<std::string>{B, A, C, Z, Y}));
  snapshot().save("classe-sorted-by-level.png");
}

// Anaïs: passed at level 1 (12 points), stayed at level 2 (7), passed at level 2 (10). Three
// bars of 50 pixels in the 150 x 22 picture, against a top of 15 points.
TEST_F(ClassOnScreen, SmallChartBarsOnScreen) {
  const Snapshot s = snapshot();
  const GdkRectangle cell = cellRect(*w->Joueurs, 0, TClasse::ColCourbe);
  ASSERT_GT(cell.width, 0);
  // Where the picture starts: the first column of the cell holding the pass colour.
  const Rgb pass = rgbOf(kPassColour), stay = rgbOf(kStayColour), level = rgbOf(kLevelColour);
  int left = -1, bottom = -1;
  for (int x = cell.x; x < cell.x + cell.width && left < 0; ++x)
    for (int y = cell.y; y < cell.y + cell.height; ++y)
      if (s.at(x, y) == pass) {
        left = x;
        break;
      }
  ASSERT_GE(left, 0) << "no passed bar in the cell";
  for (int y = cell.y; y < cell.y + cell.height; ++y)
    if (s.at(left + 25, y) == pass) bottom = y;
  ASSERT_GE(bottom, 0);
  // The first bar: 12 of 15 points of 22 pixels make 17 rows.
  EXPECT_EQ(s.at(left + 25, bottom - 16), pass);
  EXPECT_NE(s.at(left + 25, bottom - 17), pass);
  EXPECT_EQ(s.at(left + 49, bottom), rgbOf(kChartBackground));  // the gap between bars
  EXPECT_EQ(s.at(left + 50, bottom - 20), level);               // level 2 starts
  EXPECT_EQ(s.at(left + 75, bottom), stay);
  EXPECT_EQ(s.at(left + 75, bottom - 9), stay);
  EXPECT_NE(s.at(left + 75, bottom - 10), stay);
  EXPECT_EQ(s.at(left + 125, bottom), pass);
  EXPECT_EQ(s.at(left + 125, bottom - 13), pass);  // 10 points: 14 rows
  // The unreadable player has no chart.
  const GdkRectangle none = cellRect(*w->Joueurs, 3, TClasse::ColCourbe);
  for (int x = none.x; x < none.x + none.width; x += 3)
    EXPECT_NE(s.at(x, none.y + none.height / 2), pass) << x;
}

TEST_F(ClassOnScreen, SelectingARowShowsTheHistory) {
  pressRow(*w->Joueurs, 2);
  ASSERT_TRUE(w->Joueurs->Selected());
  EXPECT_EQ(w->classe().players[*w->Joueurs->Selected()].name, C);
  const std::string caption =
      "Historique de Chloé : niveau 2, 2 niveaux joués, 1 réussi, moyenne 6,5 points.";
  EXPECT_EQ(w->Detail->Caption(), caption);
  GtkWidget* detail = backend.widgetOf(*w->Detail);
  ASSERT_TRUE(detail);
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(detail)), caption);
  EXPECT_EQ(shownTexts(*w->Historique, 2), (std::vector<std::string>{"10", "3", "", ""}));
  EXPECT_EQ(shownTexts(*w->Historique, 4)[2],
            "Ligne abîmée : 14-12-24 -> Niveau 2, \"coupé\" : 5 points");
  // The larger chart: one passed bar and one to play again, on the panel.
  const Snapshot s = snapshot();
  const GtkWidget* panel = backend.widgetOf(*w->Graphique);
  gint px = 0, py = 0;
  gtk_widget_translate_coordinates(const_cast<GtkWidget*>(panel), window(), 0, 0, &px, &py);
  int passed = 0, stayed = 0;
  for (int y = py; y < py + w->Graphique->Height(); ++y)
    for (int x = px; x < px + w->Graphique->Width(); ++x) {
      passed += s.at(x, y) == rgbOf(kPassColour);
      stayed += s.at(x, y) == rgbOf(kStayColour);
    }
  EXPECT_GT(passed, 150 * 100);
  EXPECT_GT(stayed, 150 * 30);
  s.save("classe-history.png");
}

TEST_F(ClassOnScreen, F5ReadsTheFolderAgain) {
  testing::writeBytes(fx.dossier() + "Denis", "Ton niveau :\n4\nTes résultats :\n");
  EXPECT_EQ(shownTexts(*w->Joueurs, TClasse::ColNom).size(), 5u);
  for (GdkEventType t : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
    ASSERT_TRUE(gdk_test_simulate_key(window()->window, -1, -1, GDK_KEY_F5,
                                      static_cast<GdkModifierType>(0), t));
  EXPECT_TRUE(waitFor([&] { return shownTexts(*w->Joueurs, TClasse::ColNom).size() == 6; }));
  EXPECT_EQ(shownTexts(*w->Joueurs, TClasse::ColNom),
            (std::vector<std::string>{A, B, C, "Denis", Y, Z}));
  std::filesystem::remove(fx.dossier() + "Denis");
}

// "Exporter…" for real: the toolkit's save dialog answered with a folder and a name and a press
// on "Enregistrer", then the message box that says what was written.
TEST_F(ClassOnScreen, ExportThroughTheSaveDialog) {
  struct Watch {
    std::vector<std::string> seen;  // the dialogs answered, in order
  } watch;
  const std::string folder = fx.dir.path();
  auto step = [&] {
    const auto& open = backend.openDialogs();
    if (open.empty()) return;
    GtkWidget* d = open.back();
    if (g_object_get_data(G_OBJECT(d), "answered") || !gtk_widget_get_mapped(d)) return;
    g_object_set_data(G_OBJECT(d), "answered", GINT_TO_POINTER(1));
    settle();
    if (GTK_IS_FILE_CHOOSER(d)) {
      gchar* title = nullptr;
      g_object_get(d, "title", &title, nullptr);
      watch.seen.push_back(title ? title : "");
      g_free(title);
      // It opens in the documents folder, offering the French spreadsheet's kind first.
      gchar* opened = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(d));
      watch.seen.push_back(opened ? opened : "");
      g_free(opened);
      GtkWidget* extra = gtk_file_chooser_get_extra_widget(GTK_FILE_CHOOSER(d));
      ASSERT_TRUE(extra && GTK_IS_BOX(extra));
      GList* parts = gtk_container_get_children(GTK_CONTAINER(extra));
      GtkWidget* kinds = GTK_WIDGET(g_list_last(parts)->data);
      g_list_free(parts);
      ASSERT_TRUE(GTK_IS_COMBO_BOX(kinds));
      EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(kinds)), 0);
      gtk_combo_box_set_active(GTK_COMBO_BOX(kinds), TClasse::ResultatsStandard);
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), folder.c_str());
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), "résultats.csv");
      settle();
      GtkWidget* save = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
      ASSERT_TRUE(save);
      EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(save)), "Enregistrer");
      gint x = 0, y = 0;
      gtk_widget_translate_coordinates(save, d, save->allocation.width / 2,
                                       save->allocation.height / 2, &x, &y);
      for (GdkEventType t : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE})
        gdk_test_simulate_button(d->window, x, y, 1, static_cast<GdkModifierType>(0), t);
    } else {
      gchar* text = nullptr;
      g_object_get(d, "text", &text, nullptr);
      watch.seen.push_back(text ? text : "");
      g_free(text);
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    }
  };
  std::function<void()> stepFn = step;
  guint source = every20ms(stepFn);
  GtkWidget* button = backend.widgetOf(*w->Exporter);
  ASSERT_TRUE(button);
  pressAt(button, button->allocation.width / 2, button->allocation.height / 2);
  EXPECT_TRUE(waitFor([&] { return watch.seen.size() == 3 && backend.openDialogs().empty(); }));
  g_source_remove(source);
  const std::string path = folder + "/résultats.csv";
  ASSERT_EQ(watch.seen.size(), 3u);
  EXPECT_EQ(watch.seen[0], "Exporter les résultats de la classe");
  EXPECT_EQ(watch.seen[1], documentsFolder());
  EXPECT_EQ(watch.seen[2],
            "Exporté : 9 lignes dans " + path + ".\n1 fichier illisible n'a pas été exporté.");
  EXPECT_EQ(testing::readBytes(path), testing::kExpectedCsv);
}

// The window resized by the window manager: the table and the history follow, the buttons keep
// to the right edge; then smaller again (nothing keeps it from shrinking back).
TEST_F(ClassOnScreen, ResizeFollowsTheWindow) {
  EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(window())));
  auto tableWidth = [&] { return backend.widgetOf(*w->Joueurs)->allocation.width; };
  // Opened as wide as its columns need.
  EXPECT_EQ(tableWidth(), w->Width() - 20);
  EXPECT_EQ(tableWidth(), w->tableWidthNeeded());
  gtk_window_resize(GTK_WINDOW(window()), 1400, 900);
  EXPECT_TRUE(waitFor([&] { return w->Width() == 1400 && tableWidth() == 1380; }))
      << w->Width() << " " << tableWidth();
  GtkWidget* niveau = backend.widgetOf(*w->Niveau);
  gint x = 0, y = 0;
  gtk_widget_translate_coordinates(niveau, window(), 0, 0, &x, &y);
  EXPECT_EQ(x + niveau->allocation.width, 1390);
  snapshot().save("classe-resized.png");
  gtk_window_resize(GTK_WINDOW(window()), 900, 520);
  EXPECT_TRUE(waitFor([&] { return w->Width() == 900 && tableWidth() == 880; }))
      << w->Width() << " " << tableWidth();
  EXPECT_EQ(w->Height(), 520);
}

// A management action for real: "Retirer…" on the selected child, its question answered with a
// press on OK, then the message saying where the file went; the row is gone.
TEST_F(ClassOnScreen, RemoveAChildThroughItsQuestion) {
  pressRow(*w->Joueurs, 4);  // Zélie
  std::vector<std::string> seen;
  std::function<void()> step = [&] {
    const auto& open = backend.openDialogs();
    if (open.empty()) return;
    GtkWidget* d = open.back();
    if (g_object_get_data(G_OBJECT(d), "answered") || !gtk_widget_get_mapped(d)) return;
    g_object_set_data(G_OBJECT(d), "answered", GINT_TO_POINTER(1));
    gchar* text = nullptr;
    g_object_get(d, "text", &text, nullptr);
    seen.push_back(text ? text : "");
    g_free(text);
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    if (!ok) return;
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(ok, d, ok->allocation.width / 2, ok->allocation.height / 2, &x,
                                     &y);
    for (GdkEventType t : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE})
      gdk_test_simulate_button(d->window, x, y, 1, static_cast<GdkModifierType>(0), t);
  };
  guint source = every20ms(step);
  GtkWidget* button = backend.widgetOf(*w->Retirer);
  pressAt(button, button->allocation.width / 2, button->allocation.height / 2);
  EXPECT_TRUE(waitFor([&] { return seen.size() == 2 && backend.openDialogs().empty(); }));
  g_source_remove(source);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].rfind("Retirer Zélie de la classe ?", 0), 0u) << seen[0];
  const std::string to = fx.dossier() + "Archives/Retirés/Zélie";
  EXPECT_EQ(seen[1], "Zélie ne fait plus partie de la classe ; son fichier est " + to + ".");
  EXPECT_TRUE(std::filesystem::exists(to));
  EXPECT_EQ(shownTexts(*w->Joueurs, TClasse::ColNom), (std::vector<std::string>{A, B, C, Y}));
  before = folderState(fx.dossier());  // the one change asked for
}

// A removal while a child's recording holds the player's file: the view keeps drawing and
// ticking while it waits (nothing done on the window's thread), and the removal is made once
// the recording lets the file go.
TEST_F(ClassOnScreen, RemovalWaitsForARecordingWithoutFreezing) {
  pressRow(*w->Joueurs, 4);  // Zélie
  const std::string file = fx.dossier() + "Zélie";
  // Another recording's hold on the file (an open file description of its own).
  int held = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);
  int answered = 0, ticksWhileHeld = 0;
  std::vector<std::string> seen;
  std::function<void()> step = [&] {
    const auto& open = backend.openDialogs();
    if (held >= 0 && answered == 1) {
      // The question is answered and the removal waits: the window's loop still turns.
      if (++ticksWhileHeld == 25) {
        ::close(held);  // the recording ends
        held = -1;
      }
    }
    if (open.empty()) return;
    GtkWidget* d = open.back();
    if (g_object_get_data(G_OBJECT(d), "answered") || !gtk_widget_get_mapped(d)) return;
    g_object_set_data(G_OBJECT(d), "answered", GINT_TO_POINTER(1));
    ++answered;
    gchar* text = nullptr;
    g_object_get(d, "text", &text, nullptr);
    seen.push_back(text ? text : "");
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  };
  guint source = every20ms(step);
  GtkWidget* button = backend.widgetOf(*w->Retirer);
  pressAt(button, button->allocation.width / 2, button->allocation.height / 2);
  EXPECT_TRUE(waitFor([&] { return seen.size() == 2 && backend.openDialogs().empty(); }));
  g_source_remove(source);
  if (held >= 0) ::close(held);
  EXPECT_EQ(ticksWhileHeld, 25) << "the window's loop stopped while the file was held";
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].rfind("Zélie ne fait plus partie de la classe", 0), 0u) << seen[1];
  EXPECT_TRUE(std::filesystem::exists(fx.dossier() + "Archives/Retirés/Zélie"));
  before = folderState(fx.dossier());  // the one change asked for
}

// A refused name 300 characters long, typed into the real rename dialog: the message box that
// says why wraps it, narrow enough for a 1280-pixel screen, its OK button on it; pressed, it
// closes and nothing was renamed.
TEST_F(ClassOnScreen, LongNameWrapsInItsMessageBox) {
  pressRow(*w->Joueurs, 0);  // Anaïs
  const std::string longName(300, 'M');
  struct Seen {
    std::string prompt, text;
    int width = 0, okRight = 0, ticksOpen = 0;
    bool forced = false;
  } seen;
  std::function<void()> step = [&] {
    const auto& open = backend.openDialogs();
    if (open.empty()) return;
    GtkWidget* d = open.back();
    if (!gtk_widget_get_mapped(d)) return;
    if (g_object_get_data(G_OBJECT(d), "answered")) {
      // A press that missed (a button off the screen) fails the test below, not hangs it.
      if (GTK_IS_MESSAGE_DIALOG(d) && ++seen.ticksOpen > 50) {
        seen.forced = true;
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      }
      return;
    }
    g_object_set_data(G_OBJECT(d), "answered", GINT_TO_POINTER(1));
    settle();
    if (!GTK_IS_MESSAGE_DIALOG(d)) {
      // The rename's question: the name typed into its entry, then OK.
      GList* parts =
          gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(d))));
      for (GList* p = parts; p; p = p->next) {
        if (GTK_IS_LABEL(p->data)) seen.prompt = gtk_label_get_text(GTK_LABEL(p->data));
        if (GTK_IS_ENTRY(p->data)) gtk_entry_set_text(GTK_ENTRY(p->data), longName.c_str());
      }
      g_list_free(parts);
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      return;
    }
    gchar* text = nullptr;
    g_object_get(d, "text", &text, nullptr);
    seen.text = text ? text : "";
    g_free(text);
    seen.width = d->allocation.width;
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    if (!ok) return;
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(ok, d, ok->allocation.width / 2, ok->allocation.height / 2, &x,
                                     &y);
    gint dx = 0, dy = 0;
    gdk_window_get_origin(d->window, &dx, &dy);
    seen.okRight = dx + x + ok->allocation.width / 2;
    Snapshot(gdk_pixbuf_get_from_drawable(nullptr, d->window, nullptr, 0, 0, 0, 0,
                                          d->allocation.width, d->allocation.height))
        .save("classe-long-name.png");
    for (GdkEventType t : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE})
      gdk_test_simulate_button(d->window, x, y, 1, static_cast<GdkModifierType>(0), t);
  };
  guint source = every20ms(step);
  GtkWidget* button = backend.widgetOf(*w->Renommer);
  pressAt(button, button->allocation.width / 2, button->allocation.height / 2);
  EXPECT_TRUE(waitFor([&] { return !seen.text.empty() && backend.openDialogs().empty(); }));
  g_source_remove(source);
  EXPECT_EQ(seen.prompt, "Nouveau nom d'Anaïs :");
  EXPECT_EQ(seen.text, "« " + longName +
                           " » ne peut pas être le nouveau nom : nom trop long pour le dossier "
                           "des joueurs.");
  EXPECT_GT(seen.width, 200);
  EXPECT_LE(seen.width, 800);
  EXPECT_LE(seen.okRight, 1280);
  // A loaded machine may take a few ticks to deliver the press; a second without it is a miss.
  EXPECT_FALSE(seen.forced) << "the press on OK did not close the box";
}

// Every column title whole in the real window, with the sort arrow beside it, in French and in
// each shipped language: the columns are measured from the titles of the language in use.
TEST_F(ClassOnScreen, ColumnTitlesWholeInEveryShippedLanguage) {
  if (!std::getenv("LOCPATH")) GTEST_SKIP() << "run through ctest: LOCPATH is not set";
  struct Language {
    const char* code;
    const char* locale;
  };
  const Language locales[] = {{"fr", "fr_FR.UTF-8"},   {"de", "de_DE.UTF-8"}, {"en", "en_GB.UTF-8"},
                              {"es", "es_ES.UTF-8"},   {"it", "it_IT.UTF-8"}, {"pt", "pt_PT.UTF-8"},
                              {"pt_BR", "pt_BR.UTF-8"}};
  std::istringstream shipped(std::string("fr ") + FRAC_LINGUAS);
  for (std::string code; shipped >> code;) {
    SCOPED_TRACE(code);
    const Language* l = nullptr;
    for (const Language& x : locales)
      if (code == x.code) l = &x;
    ASSERT_NE(l, nullptr) << "no test locale for the shipped language " << code;
    ::setenv("LC_ALL", l->locale, 1);
    ::setenv("LANGUAGE", l->code, 1);
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << l->locale;
    initTranslations();
    w = std::make_unique<TClasse>(app, fx.dossier());
    w->Show();
    ASSERT_TRUE(waitFor([&] {
      GtkWidget* win = window();
      return win && win->window && gdk_window_is_viewable(win->window);
    }));
    w->Joueurs->selectFromUser(1);
    settle();
    // The players' table opens wide enough for its columns: no name cut, no scroll bar across.
    {
      GtkWidget* across =
          gtk_scrolled_window_get_hscrollbar(GTK_SCROLLED_WINDOW(backend.widgetOf(*w->Joueurs)));
      int columns = 0;
      for (std::size_t i = 0; i < w->Joueurs->Columns().size(); ++i)
        columns += gtk_tree_view_column_get_width(
            gtk_tree_view_get_column(view(*w->Joueurs), static_cast<gint>(i)));
      EXPECT_FALSE(across && gtk_widget_get_visible(across))
          << "columns " << columns << " in a table of " << w->Joueurs->Width();
      EXPECT_LE(columns, GTK_WIDGET(view(*w->Joueurs))->allocation.width);
    }
    // Whichever column the rows are sorted by, its arrow beside it: every title whole.
    for (Table* t : {w->Joueurs, w->Historique}) {
      EXPECT_FALSE(t->Rows().empty()) << t->Name();
      for (std::size_t sorted = 0; sorted < t->Columns().size(); ++sorted) {
        if (sorted == 1)
          pressTitle(*t, 1);  // as the user sorts, through the widget
        else
          t->clickTitle(static_cast<int>(sorted));
        settle();
        ASSERT_EQ(t->SortColumn(), static_cast<int>(sorted));
        for (std::size_t i = 0; i < t->Columns().size(); ++i) {
          GtkTreeViewColumn* col = gtk_tree_view_get_column(view(*t), static_cast<gint>(i));
          EXPECT_EQ(gtk_tree_view_column_get_sort_indicator(col), i == sorted);
          GtkRequisition need{};
          gtk_widget_size_request(col->button, &need);
          EXPECT_LE(need.width, gtk_tree_view_column_get_width(col))
              << t->Name() << ": " << t->Columns()[i].title << ", sorted by " << sorted;
        }
      }
    }
    snapshot().save("classe-" + code + ".png");
  }
  for (const char* v : {"LC_ALL", "LANGUAGE"}) ::unsetenv(v);
  std::setlocale(LC_ALL, "C");
  initTranslations();
}

// "Imprimer…" through GTK's printing, sent to a PDF file: a page for the class and one per
// readable child, their names in the text.
TEST_F(ClassOnScreen, PrintToAPdfFile) {
  const std::string pdf = fx.dir.path() + "/impression.pdf";
  backend.printToFile = pdf;
  GtkWidget* button = backend.widgetOf(*w->Imprimer);
  pressAt(button, button->allocation.width / 2, button->allocation.height / 2);
  EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(pdf); }));
  settle();
  const std::string bytes = testing::readBytes(pdf);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  const std::string text = testing::commandOutput("pdftotext -layout '" + pdf + "' -");
  for (const std::string& name : {A, B, C, Z, std::string("Tableau de la classe")})
    EXPECT_NE(text.find(name), std::string::npos) << name;
  // The class and four readable children: five pages, as the form feeds between them say.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 5) << text;
}
}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  return frac::testing::guiTestMain(argc, argv);
}
