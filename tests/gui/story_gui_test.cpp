// One child's whole story in the real window, with real presses and typing: Léa registers,
// chooses herself in the roster's drop-down, plays level 1 to the end of its clock (ten right
// answers and one wrong), reads her verdict, has level 2 prepared, tries learning mode, then
// comes back by typing her name in the roster and leaves a level-2 run through the menu, which
// records it. The level clock moves only when the test advances the virtual clock.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/cut_buttons.h"
#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::GtkProgram;
using testing::MessageBox;
using testing::Point;
using testing::Rgb;
using testing::rgbOf;

constexpr int kMenu = 25;
const Rgb kEntree{221, 221, 255};
const Rgb kFini = rgbOf(0x00AA30);
const Rgb kGreen = rgbOf(0xB2F8C5);  // the instruction, new
const Rgb kPink = rgbOf(0xFFAEF9);   // the instruction, judged or answered wrongly

// Today, as the program is told it: results lines carry it.
constexpr Date kToday{28, 2, 2009};
const std::string kLevel1Line = "28-2-09 -> Niveau 1 - Fractionner une unité : 10 point(s).";
const std::string kLevel2Line = "28-2-09 -> Niveau 2 - Fractionner une unité : 3 point(s).";

const std::string kWellDone = "C'est bien !";
const std::string kWrongCount = "Non !\nPas le bon nombre de morceaux !";
const std::string kTimeUp = "C'est fini pour cette fois.";

std::string title(int niveau) {
  return " Activités sur les fractions. Tu es Léa et tu joues au niveau " + std::to_string(niveau) +
         ".";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<no file>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- What the window shows, read from its widgets

std::string labelText(GtkProgram& p, const Control& c) {
  GtkWidget* w = p.backend.widgetOf(c);
  return w && GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : "<no label>";
}

std::string entryText(GtkProgram& p, const Control& c) {
  GtkWidget* w = p.backend.widgetOf(c);
  if (w && GTK_IS_COMBO_BOX(w)) w = gtk_bin_get_child(GTK_BIN(w));
  return w && GTK_IS_ENTRY(w) ? gtk_entry_get_text(GTK_ENTRY(w)) : "<no entry>";
}

std::string windowTitle(GtkProgram& p) {
  const gchar* t = p.window() ? gtk_window_get_title(GTK_WINDOW(p.window())) : nullptr;
  return t ? t : "<no title>";
}

bool sensitive(GtkProgram& p, const Control& c) {
  GtkWidget* w = p.backend.widgetOf(c);
  return w && gtk_widget_is_sensitive(w);
}

// The first column of every row of a tree model.
std::vector<std::string> rowsOf(GtkTreeModel* model) {
  std::vector<std::string> rows;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok;
       ok = gtk_tree_model_iter_next(model, &it)) {
    gchar* s = nullptr;
    gtk_tree_model_get(model, &it, 0, &s, -1);
    rows.emplace_back(s ? s : "");
    g_free(s);
  }
  return rows;
}

// The rows of a list box as its tree view shows them.
std::vector<std::string> listRows(GtkProgram& p, const ListBox& l) {
  GtkWidget* scrolled = p.backend.widgetOf(l);
  GtkWidget* view = scrolled ? gtk_bin_get_child(GTK_BIN(scrolled)) : nullptr;
  if (!view || !GTK_IS_TREE_VIEW(view)) return {"<no list>"};
  return rowsOf(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
}

void findToggle(GtkWidget* w, gpointer found) {
  if (GTK_IS_TOGGLE_BUTTON(w)) *static_cast<GtkWidget**>(found) = w;
}

// ---- The child's reading and cutting

// The number of pieces an instruction asks for; 0 when it asks for something else.
int askedPieces(const std::string& instruction) {
  const std::string head = " Coupe une bande unité en ", tail = " morceaux identiques.";
  if (!instruction.starts_with(head) || !instruction.ends_with(tail)) return 0;
  const std::string n =
      instruction.substr(head.size(), instruction.size() - head.size() - tail.size());
  if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(n);
}

using testing::cutButton;

// The cuts that make n pieces of one strip, one stage each; empty when there are none.
std::vector<int> cutsFor(int n) {
  std::vector<int> cuts;
  for (const CutSize& c : kCutSizes)
    for (; n > 1 && n % c.k == 0; n /= c.k) cuts.push_back(c.k);
  if (n != 1) cuts.clear();
  return cuts;
}

class Story : public ::testing::Test {
 protected:
  Story() : p(7, kToday), f(p.f) {
    p.onMessageBox([this](MessageBox& box) {
      if (box.text == kWellDone && !messageSaved) {
        p.snapshot(box.dialog).save("story-message");
        messageSaved = true;
      }
      if (box.text == kTimeUp) {
        timeUpAt = p.clock.now();
        finiShownWithTheBox = f.Fini->Visible() || p.widgetShowing(*f.Fini);
      }
      p.pressOk(box);
    });
  }

  std::string leaFile() const { return readFile(p.dossier() + "Léa"); }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const MessageBox& m : p.messages) t.push_back(m.text);
    return t;
  }
  // The colour behind the instruction, as on screen.
  Rgb instructionColour() {
    const Point at = p.toWindow(*f.Label1, 1, 1);
    return p.pixel(at.x, at.y);
  }
  // The instruction as the window shows it; the component's caption says the same.
  std::string instruction() {
    const std::string shown = labelText(p, *f.Label1);
    EXPECT_EQ(shown, f.Label1->Caption());
    return shown;
  }
  int visiblePieces() const {
    int n = 0;
    for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(f.st.nbShapes); ++i)
      n += f.pieces[i].visible ? 1 : 0;
    return n;
  }

  // A new board of one unit strip ("Bande unité" with 1 in its field), the strip pressed, then
  // cut into n pieces by the "Coupe en" buttons; past the first stage "Tout" selects every piece.
  void cutOneStripInto(int n) {
    ASSERT_EQ(f.Eunite->Text(), "1");
    ASSERT_EQ(entryText(p, *f.Eunite), "1");
    p.click(*f.BitBtn6);
    ASSERT_NE(f.Dpanel, nullptr);
    ASSERT_EQ(f.st.nbShapes, 1);
    const Rect strip = f.pieces[1].rect();
    p.pressOn(*f.Dpanel, strip.left + strip.width / 2, strip.top + strip.height / 2);
    ASSERT_TRUE(f.pieces[1].selected);
    const std::vector<int> cuts = cutsFor(n);
    ASSERT_FALSE(cuts.empty()) << "no cuts make " << n << " pieces";
    int made = 1;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      if (i > 0) p.click(*f.BitTout);
      p.click(*cutButton(f, cuts[i]));
      made *= cuts[i];
      ASSERT_EQ(visiblePieces(), made) << "after the cut in " << cuts[i];
    }
  }

  // The exercise on screen answered right: the instruction read, the board made, "Vérifier";
  // the box answered with OK, then the pause that brings the next exercise.
  void answerRight(const std::function<void()>& beforeVerifying = {}) {
    const int n = askedPieces(instruction());
    ASSERT_EQ(n, f.st.ex.nbDemande) << "the instruction: \"" << instruction() << "\"";
    ASSERT_NO_FATAL_FAILURE(cutOneStripInto(n));
    if (beforeVerifying) beforeVerifying();
    const std::size_t boxes = p.messages.size();
    const int points = f.st.points;
    p.click(*f.BitBtn5);
    ASSERT_EQ(p.messages.size(), boxes + 1);
    ASSERT_EQ(p.messages.back().text, kWellDone);
    EXPECT_TRUE(p.backend.openDialogs().empty());
    EXPECT_EQ(f.st.points, points + 1);
    EXPECT_EQ(instructionColour(), kPink);
    // Judged already: "Vérifier" does nothing until the next exercise.
    p.click(*f.BitBtn5);
    EXPECT_EQ(p.messages.size(), boxes + 1);
    EXPECT_EQ(f.st.points, points + 1);
    p.clock.advance(500);
    EXPECT_EQ(f.st.dejaVerifie, 0) << "the next exercise comes 500 ms after the box is closed";
    EXPECT_EQ(instructionColour(), kGreen);
  }

  // The entry panel's roster: its drop-down opened with a press on its arrow, the name pressed.
  void chooseInTheDropDown(const std::string& name) {
    GtkWidget* combo = p.backend.widgetOf(*f.ComboBox1);
    ASSERT_TRUE(combo && GTK_IS_COMBO_BOX(combo));
    GtkWidget* arrow = nullptr;
    gtk_container_forall(GTK_CONTAINER(combo), findToggle, &arrow);
    ASSERT_NE(arrow, nullptr);
    const guint32 opened = p.serverTime();
    p.pressWidget(arrow);
    GList* menus = gtk_menu_get_for_attach_widget(combo);
    GtkWidget* menu = menus ? static_cast<GtkWidget*>(menus->data) : nullptr;
    ASSERT_NE(menu, nullptr) << "the drop-down is a list, not a menu";
    ASSERT_TRUE(p.waitFor([menu] { return gtk_widget_get_mapped(menu) != 0; }));
    // The drop-down's rows, in the order of its menu's items.
    const std::vector<std::string> rows = rowsOf(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
    ASSERT_EQ(rows, f.ComboBox1->Items());
    std::size_t row = 0;
    while (row < rows.size() && rows[row] != name) ++row;
    ASSERT_LT(row, rows.size()) << name << " is not in the drop-down";
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkWidget* item = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(row)));
    g_list_free(items);
    ASSERT_NE(item, nullptr);
    // A drop-down takes no release within half a second of its opening: the press on the
    // name comes later, as a child's would.
    ASSERT_TRUE(p.waitFor([&] { return p.serverTime() - opened > 600; }, std::chrono::seconds(3)));
    p.pressWidget(item);
    ASSERT_TRUE(p.waitFor([menu] { return gtk_widget_get_mapped(menu) == 0; }));
    p.settle();
  }

  GtkProgram p;
  TForm1& f;
  bool messageSaved = false;
  std::int64_t timeUpAt = -1;
  bool finiShownWithTheBox = true;
};

TEST_F(Story, FromRegistrationToQuittingDuringARun) {
  // ---- Registration: a double click empties the field, the name is typed with its accent.
  ASSERT_TRUE(p.widgetShowing(*f.Entree));
  EXPECT_EQ(entryText(p, *f.Edit2), "Inscrire nouveau joueur ici.");
  const Point field = p.toWindow(*f.Edit2, 40, 18);
  p.press(field);
  p.press(field);
  ASSERT_EQ(f.Edit2->Text(), "");
  ASSERT_EQ(f.focused(), f.Edit2);
  p.typeText("Léa");
  ASSERT_EQ(f.Edit2->Text(), "Léa");
  EXPECT_EQ(entryText(p, *f.Edit2), "Léa");
  p.click(*f.Button5);
  EXPECT_EQ(leaFile(), "Ton niveau :\n1\nTes résultats :\n");
  ASSERT_EQ(f.ComboBox1->Items(), std::vector<std::string>{"Léa"});
  EXPECT_EQ(entryText(p, *f.ComboBox1), "Qui joue ?");
  EXPECT_FALSE(sensitive(p, *f.BitBtn1));

  // ---- Léa chosen in the roster: her file is read, "Jouer" comes up.
  ASSERT_NO_FATAL_FAILURE(chooseInTheDropDown("Léa"));
  EXPECT_EQ(f.ComboBox1->Text(), "Léa");
  EXPECT_EQ(entryText(p, *f.ComboBox1), "Léa");
  EXPECT_EQ(f.st.joueur, "Léa");
  EXPECT_TRUE(sensitive(p, *f.BitBtn1));
  EXPECT_EQ(listRows(p, *f.ListBox1),
            (std::vector<std::string>{"Ton niveau :", "1", "Tes résultats :"}));
  EXPECT_EQ(windowTitle(p), title(1));
  EXPECT_EQ(p.pixel(15, 650 + kMenu), kEntree);
  p.savePng("story-entry");

  // ---- "Jouer": the run is prepared.
  p.click(*f.BitBtn1);
  EXPECT_FALSE(p.widgetShowing(*f.Entree));
  EXPECT_NE(p.pixel(15, 650 + kMenu), kEntree);
  EXPECT_TRUE(p.widgetShowing(*f.commence));
  EXPECT_TRUE(p.widgetShowing(*f.BitBtn5));
  EXPECT_FALSE(sensitive(p, *f.BitBtn5));
  EXPECT_FALSE(sensitive(p, *f.BitBtn6));
  EXPECT_FALSE(f.Timer2->Enabled());
  EXPECT_EQ(instruction(), "Consigne.");
  p.savePng("story-run-prepared");

  // ---- "Commencer": the level clock runs, every 2 s at level 1.
  p.click(*f.commence);
  const std::int64_t started = p.clock.now();
  EXPECT_FALSE(p.widgetShowing(*f.commence));
  EXPECT_TRUE(sensitive(p, *f.BitBtn5));
  EXPECT_TRUE(sensitive(p, *f.BitBtn6));
  ASSERT_TRUE(f.Timer2->Enabled());
  EXPECT_EQ(f.Timer2->Interval(), 2000);

  // ---- Ten right answers; before the fourth, a wrong one.
  std::vector<int> asked;
  std::int64_t wrongAt = -1;
  int ticksBeforeWrong = -1;
  for (int answered = 0; answered < 10; ++answered) {
    SCOPED_TRACE("exercise " + std::to_string(answered + 1));
    const int n = askedPieces(instruction());
    asked.push_back(n);
    ASSERT_TRUE(n == 2 || n == 3 || n == 5 || n == 7 || n == 11)
        << "level 1 asked: \"" << instruction() << "\"";
    if (answered == 3) {
      // One strip cut in the wrong number of pieces.
      ASSERT_NO_FATAL_FAILURE(cutOneStripInto(n == 2 ? 3 : 2));
      p.click(*f.BitBtn5);
      wrongAt = p.clock.now();
      ticksBeforeWrong = f.st.tempsEcoule;
      ASSERT_EQ(p.messages.size(), 4u);
      EXPECT_EQ(p.messages.back().text, kWrongCount);
      EXPECT_EQ(f.st.points, 3);
      EXPECT_EQ(f.Timer2->Interval(), 2250);
      EXPECT_EQ(askedPieces(instruction()), n) << "the same exercise stays";
      EXPECT_EQ(instructionColour(), kPink);
      EXPECT_EQ(f.st.dejaVerifie, 0);
    }
    ASSERT_NO_FATAL_FAILURE(answerRight([&] {
      if (answered == 5) p.savePng("story-run");
    }));
    EXPECT_EQ(f.st.points, answered + 1);
  }
  const std::vector<std::string> run{kWellDone, kWellDone, kWellDone, kWrongCount,
                                     kWellDone, kWellDone, kWellDone, kWellDone,
                                     kWellDone, kWellDone, kWellDone};
  EXPECT_EQ(texts(), run);
  EXPECT_EQ(ticksBeforeWrong, (wrongAt - started) / 2000);

  // ---- The clock runs out: the ticks before the wrong answer, then the rest 250 ms longer,
  // the one in progress started over.
  const std::int64_t timeUp = wrongAt + (100 - ticksBeforeWrong) * 2250;
  ASSERT_GT(timeUp - 1, p.clock.now());
  p.clock.advance(timeUp - 1 - p.clock.now());
  EXPECT_EQ(f.st.tempsEcoule, 99);
  EXPECT_TRUE(f.Timer2->Enabled());
  EXPECT_EQ(p.messages.size(), run.size());
  p.clock.advance(1);
  ASSERT_EQ(p.messages.size(), run.size() + 1);
  EXPECT_EQ(p.messages.back().text, kTimeUp);
  EXPECT_EQ(timeUpAt, timeUp);
  EXPECT_FALSE(finiShownWithTheBox) << "the end panel comes once the box is closed";
  EXPECT_FALSE(f.Timer2->Enabled());

  // ---- The end panel and the file.
  ASSERT_TRUE(p.widgetShowing(*f.Fini));
  EXPECT_EQ(p.pixel(p.toWindow(*f.Fini, 10, 10).x, p.toWindow(*f.Fini, 10, 10).y), kFini);
  EXPECT_EQ(f.Label4->Caption(), "Bravo !\rTu passes au niveau 2.");
  EXPECT_EQ(labelText(p, *f.Label4), "Bravo !\nTu passes au niveau 2.");
  EXPECT_TRUE(p.widgetShowing(*f.Label4));
  EXPECT_FALSE(sensitive(p, *f.BitBtn5));
  EXPECT_EQ(f.Dpanel, nullptr);
  EXPECT_EQ(leaFile(), "Ton niveau :\n2\nTes résultats :\n" + kLevel1Line + "\n");
  p.savePng("story-end-panel");

  // ---- "Bande unité" is still enabled there: the new board lies under the end panel.
  ASSERT_TRUE(sensitive(p, *f.BitBtn6));
  p.click(*f.BitBtn6);
  ASSERT_NE(f.Dpanel, nullptr);
  const Point overBoard = p.toWindow(*f.Fini, 10, 100);
  ASSERT_TRUE(p.widgetRect(*f.Dpanel).contains(overBoard.x, overBoard.y));
  EXPECT_EQ(p.pixel(overBoard.x, overBoard.y), kFini);
  EXPECT_TRUE(p.widgetShowing(*f.BitBtn2));

  // ---- "Continuer": level 2 prepared.
  p.click(*f.BitBtn2);
  EXPECT_FALSE(p.widgetShowing(*f.Fini));
  EXPECT_TRUE(p.widgetShowing(*f.commence));
  EXPECT_EQ(f.commence->Caption(), "Commencer");
  EXPECT_EQ(windowTitle(p), title(2));
  EXPECT_EQ(f.st.niveau, 2);
  EXPECT_EQ(f.Timer2->Interval(), 2500);
  EXPECT_FALSE(f.Timer2->Enabled());

  // ---- Learning mode, by way of the entry panel.
  ASSERT_TRUE(p.chooseMenu({"Fichier", "Changer de joueur"}));
  EXPECT_TRUE(p.widgetShowing(*f.Entree));
  EXPECT_FALSE(p.widgetShowing(*f.commence));
  EXPECT_FALSE(sensitive(p, *f.BitBtn1));
  EXPECT_EQ(leaFile(), "Ton niveau :\n2\nTes résultats :\n" + kLevel1Line + "\n")
      << "a run not begun records nothing";
  p.click(*f.BitBtn12);
  EXPECT_FALSE(p.widgetShowing(*f.Entree));
  EXPECT_FALSE(p.widgetShowing(*f.commence));
  EXPECT_FALSE(p.widgetShowing(*f.BitBtn5));
  EXPECT_TRUE(sensitive(p, *f.BitBtn6));
  EXPECT_EQ(instruction(), "Mode apprentissage.");
  EXPECT_FALSE(f.st.joueur.has_value());
  ASSERT_NO_FATAL_FAILURE(cutOneStripInto(3));
  p.savePng("story-learning");
  EXPECT_EQ(p.messages.size(), run.size() + 1);

  // ---- Back to the entry panel; Léa's name typed into the roster.
  ASSERT_TRUE(p.chooseMenu({"Fichier", "Changer de joueur"}));
  ASSERT_TRUE(p.widgetShowing(*f.Entree));
  EXPECT_FALSE(sensitive(p, *f.BitBtn1));
  // Léa's name, still in the box, picked again in the drop-down: she is loaded again.
  ASSERT_EQ(entryText(p, *f.ComboBox1), "Léa");
  ASSERT_NO_FATAL_FAILURE(chooseInTheDropDown("Léa"));
  EXPECT_TRUE(sensitive(p, *f.BitBtn1));
  EXPECT_EQ(listRows(p, *f.ListBox1),
            (std::vector<std::string>{"Ton niveau :", "2", "Tes résultats :", kLevel1Line}));
  EXPECT_EQ(entryText(p, *f.ComboBox1), "Léa");
  GtkWidget* rosterEntry = gtk_bin_get_child(GTK_BIN(p.backend.widgetOf(*f.ComboBox1)));
  p.pressWidget(rosterEntry);
  ASSERT_EQ(f.focused(), f.ComboBox1);
  p.key(GDK_KEY_End);
  for (std::size_t left = g_utf8_strlen(f.ComboBox1->Text().c_str(), -1); left > 0; --left)
    p.key(GDK_KEY_BackSpace);
  ASSERT_EQ(entryText(p, *f.ComboBox1), "");
  p.typeText("Léa");
  EXPECT_EQ(entryText(p, *f.ComboBox1), "Léa");
  EXPECT_EQ(f.st.joueur, "Léa");
  EXPECT_TRUE(sensitive(p, *f.BitBtn1));
  EXPECT_EQ(listRows(p, *f.ListBox1),
            (std::vector<std::string>{"Ton niveau :", "2", "Tes résultats :", kLevel1Line}));

  // ---- A level-2 run with three points, left through the menu.
  p.click(*f.BitBtn1);
  EXPECT_EQ(windowTitle(p), title(2));
  p.click(*f.commence);
  ASSERT_TRUE(f.Timer2->Enabled());
  EXPECT_EQ(f.Timer2->Interval(), 2500);
  for (int answered = 0; answered < 3; ++answered) {
    SCOPED_TRACE("level 2, exercise " + std::to_string(answered + 1));
    ASSERT_NO_FATAL_FAILURE(answerRight());
  }
  EXPECT_EQ(f.st.points, 3);
  EXPECT_FALSE(p.program.app.Terminated());
  ASSERT_TRUE(p.chooseMenu({"Fichier", "Quitter"}));
  EXPECT_TRUE(p.program.app.Terminated());
  EXPECT_EQ(leaFile(),
            "Ton niveau :\n2\nTes résultats :\n" + kLevel1Line + "\n" + kLevel2Line + "\n");
  EXPECT_EQ(p.messages.size(), run.size() + 1 + 3);
}

// Anne is chosen; Zoé registers. The roster then shows its prompt again, and "Jouer" must not
// play Anne: her file stays as it was, and Paul, chosen next, plays into his own file.
TEST_F(Story, ARegistrationLetsGoOfThePlayerChosenBefore) {
  const std::string anneLine = "14-12-08 -> Niveau 3 - Fractionner une unité : 4 point(s).";
  const std::string anne = "Ton niveau :\n3\nTes résultats :\n" + anneLine + "\n";
  { std::ofstream(p.dossier() + "anne", std::ios::binary) << anne; }
  // The roster is read at start-up: Paul's registration relists it with Anne in it.
  const Point field = p.toWindow(*f.Edit2, 40, 18);
  p.press(field);
  p.press(field);
  p.typeText("Paul");
  p.click(*f.Button5);
  ASSERT_EQ(f.ComboBox1->Items(), (std::vector<std::string>{"anne", "Paul"}));
  ASSERT_NO_FATAL_FAILURE(chooseInTheDropDown("anne"));
  ASSERT_TRUE(sensitive(p, *f.BitBtn1));
  ASSERT_EQ(listRows(p, *f.ListBox1).size(), 4u);

  // Zoé registers while Anne is chosen.
  p.press(field);
  p.press(field);
  p.typeText("Zoé");
  p.click(*f.Button5);
  EXPECT_EQ(entryText(p, *f.ComboBox1), "Qui joue ?");
  EXPECT_EQ(f.st.joueur, "Qui joue ?");
  EXPECT_EQ(listRows(p, *f.ListBox1), std::vector<std::string>{});
  p.click(*f.BitBtn1);
  EXPECT_TRUE(p.widgetShowing(*f.Entree)) << "nobody is chosen: the entry panel stays";
  p.key(GDK_KEY_Return);  // "Commencer" lies under the panel: no run starts there
  EXPECT_FALSE(f.Timer2->Enabled());
  ASSERT_TRUE(p.chooseMenu({"Fichier", "Changer de joueur"}));
  EXPECT_EQ(readFile(p.dossier() + "anne"), anne);

  // Paul chosen: level 1, one right answer, recorded in his file alone.
  ASSERT_NO_FATAL_FAILURE(chooseInTheDropDown("Paul"));
  p.click(*f.BitBtn1);
  ASSERT_TRUE(p.widgetShowing(*f.commence));
  p.click(*f.commence);
  EXPECT_EQ(f.st.niveau, 1);
  ASSERT_NO_FATAL_FAILURE(answerRight());
  ASSERT_TRUE(p.chooseMenu({"Fichier", "Changer de joueur"}));
  EXPECT_EQ(readFile(p.dossier() + "Paul"),
            "Ton niveau :\n1\nTes résultats :\n28-2-09 -> Niveau 1 - Fractionner une unité : "
            "1 point(s).\n");
  EXPECT_EQ(readFile(p.dossier() + "anne"), anne);
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  return frac::testing::guiTestMain(argc, argv);
}
