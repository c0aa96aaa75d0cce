// The main window for real: its place and frame on the screen, the entry panel at start, and
// the first board of unit strips made with real presses and real typing, read back in pixels.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board/pieces.h"
#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::GtkProgram;
using testing::Rgb;
using testing::rgbOf;
using testing::Snapshot;

// The client area starts below the 25-pixel menu bar; the board panel lies at 30, 75 in it.
constexpr int kMenu = 25;
constexpr int kBoardX = 30, kBoardY = 75 + kMenu;

const Rgb kRed = rgbOf(clRed);
const Rgb kYellow = rgbOf(clYellow);
const Rgb kBlack = rgbOf(clBlack);
const Rgb kWhite = rgbOf(clWhite);
const Rgb kSelected{170, 247, 8};
const Rgb kEntree{221, 221, 255};
const Rgb kShape2{243, 221, 255};

std::string gtkEntryText(GtkProgram& p, const Control& c) {
  GtkWidget* w = p.backend.widgetOf(c);
  return w && GTK_IS_ENTRY(w) ? gtk_entry_get_text(GTK_ENTRY(w)) : "<no entry>";
}

TEST(MainWindow, BorderlessCentredOnTheScreenAtItsSize) {
  GtkProgram p;
  GtkWidget* w = p.window();
  ASSERT_NE(w, nullptr);
  GdkScreen* screen = gdk_screen_get_default();
  const int sw = gdk_screen_get_width(screen), sh = gdk_screen_get_height(screen);
  EXPECT_EQ(sw, 1920) << "run under tools/with-xvfb.sh";
  EXPECT_EQ(sh, 1080);

  gint x = 0, y = 0, width = 0, height = 0;
  gdk_window_get_origin(w->window, &x, &y);
  gdk_drawable_get_size(w->window, &width, &height);
  EXPECT_EQ(width, 1167);
  EXPECT_EQ(height, 688);
  EXPECT_EQ(x, (sw - 1167) / 2);
  EXPECT_EQ(y, (sh - 688) / 2);

  // The client area: 1167 x 663 below the menu bar.
  EXPECT_EQ(p.clientOrigin().x, 0);
  EXPECT_EQ(p.clientOrigin().y, kMenu);
  GtkWidget* client = p.backend.widgetOf(p.f);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->allocation.width, 1167);
  EXPECT_EQ(client->allocation.height, 663);

  // No title bar, border or border icons: what a window manager reads from the window.
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(w)));
  GdkAtom type = nullptr;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  // Five 32-bit items; GDK hands them back as longs.
  ASSERT_TRUE(gdk_property_get(w->window, gdk_atom_intern_static_string("_MOTIF_WM_HINTS"),
                               GDK_NONE, 0, 5 * 4, FALSE, &type, &format, &length, &data));
  ASSERT_EQ(format, 32);
  ASSERT_GE(length, static_cast<gint>(3 * sizeof(long)));
  const long* hints = reinterpret_cast<const long*>(data);
  EXPECT_EQ(hints[0] & 2, 2) << "decorations field in use";
  EXPECT_EQ(hints[2], 0) << "no decorations";
  g_free(data);
  p.savePng("spine-start");
}

TEST(MainWindow, EntryPanelCoversTheWorkingAreaAtStart) {
  GtkProgram p;
  TForm1& f = p.f;
  EXPECT_EQ(p.widgetRect(*f.Entree), (Rect{10, 10 + kMenu, 1150, 646}));
  EXPECT_TRUE(p.widgetShowing(*f.Entree));

  Snapshot s = p.snapshot();
  s.save("spine-entry-panel");
  // The panel's own colour in its margins, and the game-mode frame where the cutting buttons
  // of the working area lie beneath it.
  for (auto [x, y] : {std::pair{15, 650 + kMenu},
                      {145, 80 + kMenu},
                      {1155, 650 + kMenu},
                      {535, 330 + kMenu},
                      {1150, 20 + kMenu}})
    EXPECT_EQ(s.at(x, y), kEntree) << "at " << x << ", " << y;
  EXPECT_EQ(s.at(f.cutButton(2)->Left() + 10, f.cutButton(2)->Top() + 20 + kMenu), kShape2)
      << "\"Coupe en 2\" shows through the entry panel";
  EXPECT_EQ(s.at(f.BitBtn6->Left() + 140, f.BitBtn6->Top() + 5 + kMenu), kEntree)
      << "\"Bande unité\" shows through the entry panel";

  // "Jouer", "Vérifier" and "Bande unité" are greyed; the end panel and "Commencer" hidden.
  for (Button* b : {f.BitBtn1, f.BitBtn5, f.BitBtn6}) {
    GtkWidget* w = p.backend.widgetOf(*b);
    ASSERT_NE(w, nullptr) << b->Caption();
    EXPECT_FALSE(gtk_widget_is_sensitive(w)) << b->Caption();
  }
  for (Control* c : {static_cast<Control*>(f.Fini), static_cast<Control*>(f.commence)}) {
    GtkWidget* w = p.backend.widgetOf(*c);
    ASSERT_NE(w, nullptr) << c->Name();
    EXPECT_FALSE(gtk_widget_get_visible(w)) << c->Name();
    EXPECT_FALSE(p.widgetShowing(*c)) << c->Name();
  }
  EXPECT_TRUE(p.widgetShowing(*f.BitBtn12));

  // Presses on the greyed "Jouer", and where the buttons of the working area lie under the
  // panel, change nothing.
  // A cut or an erasure would write the summary's first line over the mark.
  for (Button* b :
       {f.BitBtn1, f.BitBtn6, f.cutButton(2), f.cutButton(11), f.BitEffacer, f.BitEffacer2}) {
    f.LiBilan->setLine(1, "mark");
    p.click(*b);
    EXPECT_EQ(f.LiBilan->Lines().at(1), "mark")
        << "a press on the entry panel reached \"" << b->Caption() << "\" beneath it";
  }
  EXPECT_TRUE(f.Entree->Visible());
  EXPECT_TRUE(p.widgetShowing(*f.Entree));
  EXPECT_EQ(f.Dpanel, nullptr);
  EXPECT_TRUE(p.messages.empty());
}

// Checks one strip's place to the pixel: its black outline on the red board, yellow inside.
void expectStrip(const Snapshot& s, int left, int top, int width, int height, Rgb fill, Rgb outline,
                 const std::string& what) {
  const int x0 = kBoardX + left, y0 = kBoardY + top;
  const int x1 = x0 + width - 1, y1 = y0 + height - 1;
  SCOPED_TRACE(what);
  EXPECT_EQ(s.at(x0, y0), outline);
  EXPECT_EQ(s.at(x1, y1), outline);
  EXPECT_EQ(s.at(x1, y0), outline);
  EXPECT_EQ(s.at(x0, y1), outline);
  EXPECT_EQ(s.at((x0 + x1) / 2, y0), outline);
  EXPECT_EQ(s.at(x0 + 1, y0 + 1), fill);
  EXPECT_EQ(s.at(x1 - 1, y1 - 1), fill);
  EXPECT_EQ(s.at((x0 + x1) / 2, (y0 + y1) / 2), fill);
  EXPECT_EQ(s.at(x0 - 1, y0 + 1), kRed);
  EXPECT_EQ(s.at(x1 + 1, y1 - 1), kRed);
  EXPECT_EQ(s.at(x0 + 1, y0 - 1), kRed);
  EXPECT_EQ(s.at(x1 - 1, y1 + 1), kRed);
}

class ThreeStrips : public ::testing::Test {
 protected:
  // Learning mode, then "Bande unité" with 3 typed into the field, all with real events.
  void SetUp() override {
    TForm1& f = p.f;
    p.click(*f.BitBtn12);
    ASSERT_FALSE(f.Entree->Visible());
    ASSERT_FALSE(p.widgetShowing(*f.Entree));
    EXPECT_EQ(f.Label1->Caption(), "Mode apprentissage.");
    ASSERT_TRUE(gtk_widget_is_sensitive(p.backend.widgetOf(*f.BitBtn6)));
    p.savePng("spine-learning-mode");

    p.click(*f.Eunite);
    ASSERT_EQ(f.focused(), f.Eunite);
    EXPECT_TRUE(gtk_widget_has_focus(p.backend.widgetOf(*f.Eunite)));
    p.key(GDK_KEY_End);
    p.key(GDK_KEY_BackSpace);
    EXPECT_EQ(f.Eunite->Text(), "");
    // The key filter turns letters away, typed on the keyboard or not.
    p.typeText("aé3.");
    p.key(GDK_KEY_BackSpace);
    ASSERT_EQ(f.Eunite->Text(), "3");
    EXPECT_EQ(gtkEntryText(p, *f.Eunite), "3");
    // The captions follow the field one key behind: the backspace saw "3.".
    EXPECT_EQ(f.Lunite->Caption(), "unités");
    EXPECT_EQ(f.BitBtn6->Caption(), "Bandes unité");

    p.click(*f.BitBtn6);
    ASSERT_NE(f.Dpanel, nullptr);
    ASSERT_EQ(f.st.nbShapes, 3);
    EXPECT_EQ(p.widgetRect(*f.Dpanel), (Rect{kBoardX, kBoardY, 967, 420}));
  }

  GtkProgram p;
};

TEST_F(ThreeStrips, YellowStripsWhereTheLayoutPutsThem) {
  Snapshot s = p.snapshot();
  s.save("spine-three-strips");
  for (int k = 0; k < 3; ++k)
    expectStrip(s, 30, 22 + 128 * k, 907, 116, kYellow, kBlack, "strip " + std::to_string(k + 1));
  // The red board around and between them, and nothing beyond the board.
  EXPECT_EQ(s.at(kBoardX + 5, kBoardY + 5), kRed);
  EXPECT_EQ(s.at(kBoardX + 500, kBoardY + 22 + 116 + 6), kRed);
  EXPECT_EQ(s.at(kBoardX + 966, kBoardY + 419), kRed);
  EXPECT_NE(s.at(kBoardX + 967, kBoardY + 200), kRed);
  EXPECT_NE(s.at(kBoardX + 500, kBoardY + 420), kRed);
}

TEST_F(ThreeStrips, RealPressOnAStripSelectsIt) {
  TForm1& f = p.f;
  // The middle strip, pressed as the X server delivers it.
  p.press(kBoardX + 30 + 450, kBoardY + 150 + 58);
  EXPECT_TRUE(f.pieces[2].selected);
  EXPECT_FALSE(f.pieces[1].selected);
  EXPECT_FALSE(f.pieces[3].selected);
  Snapshot s = p.snapshot();
  s.save("spine-strip-selected");
  expectStrip(s, 30, 150, 907, 116, kSelected, kWhite, "selected strip");
  expectStrip(s, 30, 22, 907, 116, kYellow, kBlack, "strip 1");
  expectStrip(s, 30, 278, 907, 116, kYellow, kBlack, "strip 3");

  // A press on the red board between strips selects nothing.
  p.press(kBoardX + 500, kBoardY + 144);
  EXPECT_FALSE(f.pieces[1].selected);
  EXPECT_TRUE(f.pieces[2].selected);
  EXPECT_FALSE(f.pieces[3].selected);

  // Pressed again: yellow with a black outline.
  p.press(kBoardX + 40, kBoardY + 151);
  EXPECT_FALSE(f.pieces[2].selected);
  expectStrip(p.snapshot(), 30, 150, 907, 116, kYellow, kBlack, "deselected strip");
}

TEST(Menu, AboutBoxAndTheGreyedDisplayEntry) {
  GtkProgram p;
  p.onMessageBox([&](testing::MessageBox& box) {
    p.snapshot(box.dialog).save("spine-about-box");
    p.pressOk(box);
  });
  ASSERT_TRUE(p.chooseMenu({"Information", "A propos ..."}));
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].text,
            "Ce logiciel vous est proposé par the Fractions project\nfractions@localhost");
  // "Affichage" is greyed: its submenu never opens.
  EXPECT_FALSE(p.chooseMenu({"Fichier", "Affichage", "Déplaçable"}));
  EXPECT_FALSE(p.program.form2->shown());
  EXPECT_EQ(p.messages.size(), 1u);
  EXPECT_TRUE(p.widgetShowing(*p.f.Entree));
}

// "2." passes the key filter but is no count: the error box. OK, Escape and closing the box
// carry on with the board unchanged; only "Annuler" ends the program.
enum class Answer { Ok, Cancel, Escape, Close };

class NotAWholeNumber : public ::testing::TestWithParam<Answer> {};

TEST_P(NotAWholeNumber, GoesToTheErrorBox) {
  const Answer answer = GetParam();
  GtkProgram p;
  TForm1& f = p.f;
  p.click(*f.BitBtn12);
  p.click(*f.Eunite);
  p.key(GDK_KEY_End);
  p.key(GDK_KEY_BackSpace);
  p.typeText("2.");
  ASSERT_EQ(f.Eunite->Text(), "2.");
  p.onMessageBox([&](testing::MessageBox& box) {
    switch (answer) {
      case Answer::Ok:
        p.snapshot(box.dialog).save("spine-error-box");
        p.pressButton(box, GTK_RESPONSE_OK);
        break;
      case Answer::Cancel:
        p.pressButton(box, GTK_RESPONSE_CANCEL);
        break;
      case Answer::Escape:
        // A key on the box's own window, as the keyboard delivers it.
        EXPECT_TRUE(gdk_test_simulate_key(box.dialog->window, -1, -1, GDK_KEY_Escape,
                                          static_cast<GdkModifierType>(0), GDK_KEY_PRESS));
        EXPECT_TRUE(gdk_test_simulate_key(box.dialog->window, -1, -1, GDK_KEY_Escape,
                                          static_cast<GdkModifierType>(0), GDK_KEY_RELEASE));
        box.answered = true;
        break;
      case Answer::Close: {
        // The window manager's close button: a delete event on the box.
        GdkEvent* ev = gdk_event_new(GDK_DELETE);
        ev->any.window = GDK_WINDOW(g_object_ref(box.dialog->window));
        ev->any.send_event = TRUE;
        gdk_event_put(ev);
        gdk_event_free(ev);
        box.answered = true;
        break;
      }
    }
  });
  p.click(*f.BitBtn6);
  ASSERT_TRUE(p.waitFor([&] { return p.backend.openDialogs().empty(); }));
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_TRUE(p.messages[0].error);
  EXPECT_EQ(p.messages[0].text, "\"2.\" is an invalid integer");
  EXPECT_EQ(f.Dpanel, nullptr);
  EXPECT_EQ(f.st.nbShapes, 0);
  EXPECT_EQ(p.program.app.Terminated(), answer == Answer::Cancel);
  if (answer != Answer::Cancel) {
    // The program goes on: the next strips are made.
    f.Eunite->setText("2");
    p.click(*f.BitBtn6);
    EXPECT_EQ(f.st.nbShapes, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, NotAWholeNumber,
                         ::testing::Values(Answer::Ok, Answer::Cancel, Answer::Escape,
                                           Answer::Close),
                         [](const auto& info) {
                           switch (info.param) {
                             case Answer::Ok:
                               return "Ok";
                             case Answer::Cancel:
                               return "Cancel";
                             case Answer::Escape:
                               return "Escape";
                             case Answer::Close:
                               return "Close";
                           }
                           return "";
                         });

TEST(EntryPanel, ANameWithAnAccentTypedAndRegistered) {
  GtkProgram p;
  TForm1& f = p.f;
  // A double click empties the field, then the name is typed key by key.
  p.press(p.toWindow(*f.Edit2, 40, 18));
  p.press(p.toWindow(*f.Edit2, 40, 18));
  ASSERT_EQ(f.Edit2->Text(), "");
  EXPECT_EQ(f.focused(), f.Edit2);
  p.typeText("Zoé");
  EXPECT_EQ(f.Edit2->Text(), "Zoé");
  EXPECT_EQ(gtkEntryText(p, *f.Edit2), "Zoé");
  p.savePng("spine-typed-name");

  p.click(*f.Button5);
  std::ifstream in(p.dossier() + "Zoé", std::ios::binary);
  ASSERT_TRUE(in) << "no player file";
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "Ton niveau :\n1\nTes résultats :\n");
  EXPECT_EQ(f.ComboBox1->Items(), std::vector<std::string>{"Zoé"});
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  return frac::testing::guiTestMain(argc, argv);
}
