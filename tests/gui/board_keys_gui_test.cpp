// The board by keyboard in the real window: Tab through the working screen, the mark drawn by
// the arrows and Space read back from pixels, and the board's accessible object (its children,
// their names and states, the announcements) read straight from ATK.
#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "board/pieces.h"
#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::GtkProgram;
using testing::Point;
using testing::Rgb;
using testing::rgbOf;
using testing::Snapshot;

const Rgb kBlue = rgbOf(clBlue);
const Rgb kYellow = rgbOf(clYellow);
const Rgb kSelected{170, 247, 8};

// Learning mode with three strips: tops 22, 150, 278 on the board, 116 high, 907 wide at 30.
class ThreeStrips : public ::testing::Test {
 protected:
  void SetUp() override {
    p.click(*p.f.BitBtn12);
    p.f.Eunite->setText("3");
    p.click(*p.f.BitBtn6);
    ASSERT_EQ(p.f.st.nbShapes, 3);
    ASSERT_TRUE(p.f.Dpanel);
  }
  // The control whose widget holds the keyboard focus in the window.
  Control* focusedControl() {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(p.window()));
    if (!focus) return nullptr;
    for (Component* c : p.f.components())
      if (auto* ctl = dynamic_cast<Control*>(c))
        if (GtkWidget* w = p.backend.widgetOf(*ctl);
            w && (w == focus || gtk_widget_is_ancestor(focus, w)) && !dynamic_cast<Form*>(ctl)) {
          // The innermost control holding the focus.
          bool inner = true;
          for (Component* d : p.f.components())
            if (auto* o = dynamic_cast<Control*>(d); o && o != ctl && o->Parent() == ctl)
              if (GtkWidget* ow = p.backend.widgetOf(*o);
                  ow && (ow == focus || gtk_widget_is_ancestor(focus, ow)))
                inner = false;
          if (inner) return ctl;
        }
    return nullptr;
  }
  // Blue pixels on the board.
  int bluePixels(const Snapshot& s) {
    const Point o = p.toWindow(*p.f.Dpanel);
    int n = 0;
    for (int y = 0; y < p.f.Dpanel->Height(); ++y)
      for (int x = 0; x < p.f.Dpanel->Width(); ++x) n += s.at(o.x + x, o.y + y) == kBlue;
    return n;
  }
  Rgb at(const Snapshot& s, int boardX, int boardY) {
    const Point o = p.toWindow(*p.f.Dpanel, boardX, boardY);
    return s.at(o.x, o.y);
  }

  GtkProgram p;
};

// The working screen's tab order as its layout gives it, from "Bande unité" round to it again:
// the controls a key can reach on the form and on its small panels (by the panel's place, then
// their own), shown and enabled, the board in the strip count's place right after it.
std::vector<std::string> workingTabOrder(const TForm1& f) {
  const auto layout = mainLayout();
  auto tabOf = [&](const char* name) {
    for (const LayoutRow& row : layout)
      if (std::string_view(row.name) == name) return row.tab;
    return -1;
  };
  std::vector<std::pair<std::pair<int, int>, std::string>> order;
  for (const LayoutRow& row : layout) {
    const bool keyed = row.kind == Kind::BitBtn || row.kind == Kind::Button ||
                       row.kind == Kind::Edit || row.kind == Kind::Memo ||
                       row.kind == Kind::ComboBox || row.kind == Kind::ListBox;
    const auto* c = f.find<Control>(row.name);
    if (!keyed || row.tab < 0 || !c->Visible() || !c->Enabled()) continue;
    if (row.parent && !f.find<Control>(row.parent)->Visible()) continue;
    if (row.parent && tabOf(row.parent) < 0) continue;
    if (row.parent && f.find<Control>(row.parent)->Parent() != &f) continue;
    const auto place = row.parent ? std::pair{tabOf(row.parent), row.tab} : std::pair{row.tab, -1};
    order.push_back({place, row.name});
  }
  std::sort(order.begin(), order.end());
  std::vector<std::string> names;
  for (const auto& [place, name] : order) {
    names.push_back(name);
    if (name == "Eunite") names.push_back("FPanel1");
  }
  const auto from = std::find(names.begin(), names.end(), "BitBtn6");
  std::rotate(names.begin(), from, names.end());
  names.push_back("BitBtn6");
  names.erase(names.begin());
  return names;
}

TEST_F(ThreeStrips, TabReachesEveryCommandAndTheBoardAfterTheStripCount) {
  p.f.BitBtn6->SetFocus();
  p.settle();
  ASSERT_EQ(focusedControl(), p.f.BitBtn6);
  std::vector<std::string> visited;
  for (std::size_t i = 0; i < workingTabOrder(p.f).size(); ++i) {
    p.key(GDK_KEY_Tab);
    Control* c = focusedControl();
    visited.push_back(c ? c->Name() : "<none>");
  }
  EXPECT_EQ(visited, workingTabOrder(p.f));
  // Back from "Tout" to the board, then Return on a button presses it.
  p.f.BitTout->SetFocus();
  p.key(GDK_KEY_Tab, GDK_SHIFT_MASK);
  EXPECT_EQ(focusedControl(), p.f.Dpanel);
  p.key(GDK_KEY_Tab);
  p.key(GDK_KEY_Return);
  EXPECT_EQ(p.f.pieces[1].selected + p.f.pieces[2].selected + p.f.pieces[3].selected, 3);
}

// On the entry screen Tab goes round the entry panel's own controls only: the working area
// beneath it (the cut buttons, the fields, the summary) is out of sight and out of reach. Once
// the panel goes, Tab reaches the working area again.
TEST(EntryScreenKeys, TabStaysOnWhatTheEntryPanelShows) {
  GtkProgram p;
  ASSERT_TRUE(p.waitFor([&] { return !p.backend.waitingForWidgets(); }));
  auto focused = [&]() -> Control* {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(p.window()));
    for (Component* c : p.f.components())
      if (auto* ctl = dynamic_cast<Control*>(c); ctl && !dynamic_cast<Container*>(ctl))
        if (GtkWidget* w = p.backend.widgetOf(*ctl);
            w && focus && (w == focus || gtk_widget_is_ancestor(focus, w)))
          return ctl;
    return nullptr;
  };
  p.f.Edit2->SetFocus();
  p.settle();
  std::set<std::string> visited;
  for (int i = 0; i < 16; ++i) {
    p.key(GDK_KEY_Tab);
    Control* c = focused();
    ASSERT_NE(c, nullptr) << "after " << i + 1 << " Tab";
    EXPECT_EQ(c->Parent(), p.f.Entree) << c->Name() << " has the focus on the entry screen";
    visited.insert(c->Name());
  }
  EXPECT_EQ(visited,
            (std::set<std::string>{"Edit2", "Button5", "ListBox1", "BitBtn12", "ComboBox1"}));
  p.click(*p.f.BitBtn12);  // "Mode apprentissage": the panel goes
  p.f.BitBtn6->SetFocus();
  p.key(GDK_KEY_Tab);
  EXPECT_EQ(focused(), p.f.cutButton(2));
}

// Nor do their Alt letters reach them: on the entry screen Alt+2 presses no hidden "Coupe en 2";
// with the panel gone it does.
TEST(EntryScreenKeys, AltLettersPassByWhatTheEntryPanelCovers) {
  GtkProgram p;
  ASSERT_TRUE(p.waitFor([&] { return !p.backend.waitingForWidgets(); }));
  int clicks = 0;
  g_signal_connect(p.backend.widgetOf(*p.f.cutButton(2)), "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer n) { ++*static_cast<int*>(n); }), &clicks);
  p.f.Edit2->SetFocus();
  p.settle();
  for (guint letter : {GDK_KEY_2, GDK_KEY_t, GDK_KEY_a}) p.key(letter, GDK_MOD1_MASK);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(p.f.Entree->Visible(), true);
  p.key(GDK_KEY_m, GDK_MOD1_MASK);  // "Mode apprentissage", in sight
  ASSERT_FALSE(p.f.Entree->Visible());
  p.key(GDK_KEY_2, GDK_MOD1_MASK);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ThreeStrips, TheMarkMovesWithTheArrowsAndSpaceSelects) {
  const Snapshot before = p.snapshot();
  EXPECT_EQ(bluePixels(before), 0);
  p.f.Eunite->SetFocus();
  p.key(GDK_KEY_Tab);
  ASSERT_TRUE(p.f.Dpanel->Focused());
  // A blue frame two pixels wide inside the first strip's outline: 4 (w + h) - 32 pixels.
  Snapshot s = p.snapshot();
  EXPECT_EQ(bluePixels(s), 4 * (907 + 116) - 32);
  EXPECT_EQ(at(s, 31, 80), kBlue);
  EXPECT_EQ(at(s, 32, 80), kBlue);
  EXPECT_EQ(at(s, 33, 80), kYellow);

  p.key(GDK_KEY_Down);
  s = p.snapshot();
  EXPECT_EQ(p.f.markedPiece(), 2u);
  EXPECT_EQ(at(s, 31, 80), kYellow) << "the mark has left strip 1";
  EXPECT_EQ(at(s, 31, 200), kBlue);
  EXPECT_EQ(bluePixels(s), 4 * (907 + 116) - 32);

  p.key(GDK_KEY_space);
  s = p.snapshot();
  EXPECT_TRUE(p.f.pieces[2].selected);
  EXPECT_EQ(at(s, 480, 200), kSelected);
  EXPECT_EQ(at(s, 31, 200), kBlue);

  // The focus leaves: no mark at all, the board drawn as for a mouse user.
  p.key(GDK_KEY_Tab);
  EXPECT_FALSE(p.f.Dpanel->Focused());
  s = p.snapshot();
  EXPECT_EQ(bluePixels(s), 0);
  EXPECT_EQ(at(s, 30, 200), rgbOf(clWhite)) << "the selected strip's outline";
  EXPECT_EQ(at(s, 31, 200), kSelected);
  EXPECT_EQ(at(s, 32, 200), kSelected);
  EXPECT_EQ(at(s, 31, 80), kYellow);
}

// Pixels that differ between two snapshots inside a widget's place.
int changedPixels(const Snapshot& a, const Snapshot& b, const Rect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom(); ++y)
    for (int x = r.left; x < r.right(); ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

TEST_F(ThreeStrips, AltAndALetterOfTheCaptionPressesTheButton) {
  const Rect tout = p.widgetRect(*p.f.BitTout);
  const Snapshot plain = p.snapshot();
  // Alt held: the letter's underline appears on "Tout"; released, the caption is as before.
  GdkWindow* win = p.window()->window;
  ASSERT_TRUE(gdk_test_simulate_key(win, -1, -1, GDK_KEY_Alt_L, GdkModifierType(0), GDK_KEY_PRESS));
  // The toolkit shows the underlines a moment after Alt goes down.
  EXPECT_TRUE(p.waitFor([&] { return changedPixels(plain, p.snapshot(), tout) > 0; }))
      << "no underline while Alt is held";
  ASSERT_TRUE(gdk_test_simulate_key(win, -1, -1, GDK_KEY_Alt_L, GDK_MOD1_MASK, GDK_KEY_RELEASE));
  EXPECT_TRUE(p.waitFor([&] { return changedPixels(plain, p.snapshot(), tout) == 0; }))
      << "the underline stays after Alt is released";

  p.key(GDK_KEY_t, GDK_MOD1_MASK);  // "Tout"
  EXPECT_EQ(p.f.pieces[1].selected + p.f.pieces[2].selected + p.f.pieces[3].selected, 3);
  p.key(GDK_KEY_7, GDK_MOD1_MASK);  // "Coupe en 7"
  EXPECT_EQ(p.f.st.nbShapes, 3 + 3 * 7);
  p.key(GDK_KEY_a, GDK_MOD1_MASK);  // "Aucun"
  p.key(GDK_KEY_b, GDK_MOD1_MASK);  // "Bande unité": a fresh board of three strips
  EXPECT_EQ(p.f.st.nbShapes, 3);
}

// The game flow clears the board at the end of a level, whatever has the focus.
TEST_F(ThreeStrips, TheBoardClearedWhileItHasTheFocus) {
  p.f.Eunite->SetFocus();
  p.key(GDK_KEY_Tab);
  ASSERT_TRUE(p.f.Dpanel->Focused());
  p.f.detruireTout();
  p.settle();
  EXPECT_EQ(p.f.focused(), nullptr);
  p.f.LeNouveau(2);
  p.settle();
  p.f.Eunite->SetFocus();
  p.key(GDK_KEY_Tab);
  EXPECT_TRUE(p.f.Dpanel->Focused()) << "the new board takes the old one's place in the tab order";
  p.key(GDK_KEY_Down);
  EXPECT_EQ(p.f.markedPiece(), 2u);
}

struct Heard {
  std::vector<std::string> announced;  // names of the active descendants, in order
};

void onActiveDescendant(AtkObject*, gpointer child, gpointer data) {
  auto* h = static_cast<Heard*>(data);
  AtkObject* o = ATK_OBJECT(child);
  h->announced.push_back(std::string(atk_object_get_name(o)) + " / " +
                         atk_object_get_description(o));
}

bool hasState(AtkObject* o, AtkStateType t) {
  AtkStateSet* set = atk_object_ref_state_set(o);
  bool in = atk_state_set_contains_state(set, t);
  g_object_unref(set);
  return in;
}

TEST_F(ThreeStrips, TheBoardReadsAsAListOfPieces) {
  AtkObject* board = gtk_widget_get_accessible(p.backend.widgetOf(*p.f.Dpanel));
  ASSERT_TRUE(board);
  EXPECT_STREQ(atk_object_get_name(board), "bandes unité");
  EXPECT_EQ(atk_object_get_role(board), ATK_ROLE_LIST);
  ASSERT_EQ(atk_object_get_n_accessible_children(board), 3);
  Heard heard;
  g_signal_connect(board, "active-descendant-changed", G_CALLBACK(onActiveDescendant), &heard);

  AtkObject* strip2 = atk_object_ref_accessible_child(board, 1);
  ASSERT_TRUE(strip2);
  EXPECT_STREQ(atk_object_get_name(strip2), "bande unité");
  EXPECT_STREQ(atk_object_get_description(strip2), "bande 2");
  EXPECT_EQ(atk_object_get_role(strip2), ATK_ROLE_LIST_ITEM);
  EXPECT_EQ(atk_object_get_index_in_parent(strip2), 1);
  EXPECT_EQ(atk_object_get_parent(strip2), board);
  gint x, y, w, h;
  atk_component_get_extents(ATK_COMPONENT(strip2), &x, &y, &w, &h, ATK_XY_WINDOW);
  const Rect placed = p.widgetRect(*p.f.Dpanel);
  EXPECT_EQ((Rect{x, y, w, h}), (Rect{placed.left + 30, placed.top + 150, 907, 116}));
  EXPECT_FALSE(hasState(strip2, ATK_STATE_FOCUSED));

  p.f.Eunite->SetFocus();
  p.key(GDK_KEY_Tab);
  p.key(GDK_KEY_Down);
  p.key(GDK_KEY_space);
  p.settle();
  EXPECT_TRUE(hasState(strip2, ATK_STATE_FOCUSED));
  EXPECT_TRUE(hasState(strip2, ATK_STATE_SELECTED));
  EXPECT_TRUE(hasState(board, ATK_STATE_FOCUSED));
  EXPECT_EQ(heard.announced,
            (std::vector<std::string>{"bande unité / bande 1", "bande unité / bande 2"}));

  // Cut in 7: the strip's object is left defunct, seven sevenths take its place, and the mark
  // goes to the seventh under its centre.
  p.click(*p.f.cutButton(7));
  p.f.Dpanel->SetFocus();
  p.settle();
  EXPECT_TRUE(hasState(strip2, ATK_STATE_DEFUNCT));
  ASSERT_EQ(atk_object_get_n_accessible_children(board), 9);
  for (int i = 1; i <= 7; ++i) {
    AtkObject* seventh = atk_object_ref_accessible_child(board, i);
    EXPECT_STREQ(atk_object_get_name(seventh), "un septième") << i;
    EXPECT_EQ(hasState(seventh, ATK_STATE_FOCUSED), i == 4) << i;
    EXPECT_FALSE(hasState(seventh, ATK_STATE_SELECTED)) << i;
    g_object_unref(seventh);
  }
  ASSERT_FALSE(heard.announced.empty());
  EXPECT_EQ(heard.announced.back(), "un septième / 4 sur 7, bande 2");
  g_object_unref(strip2);
  g_signal_handlers_disconnect_by_func(board, reinterpret_cast<gpointer>(onActiveDescendant),
                                       &heard);
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  return frac::testing::guiTestMain(argc, argv);
}
