// The keyboard focus in the real window after the commands that change what shows, read from
// the toolkit and from the accessibility layer's focused state (the accessibility module is
// loaded in this program): "Continuer" once the level clock has run out, the rebuilt board after
// "Bande unité" pressed from the board, the entry panel after "Changer de joueur" (and Space
// there builds nothing beneath it), the summary's cursor at its start.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

#include "support/gtk_program.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

using testing::GtkProgram;

// The widget that has the window's focus shows the control, and its accessible object says it
// is focused.
::testing::AssertionResult hasFocus(GtkProgram& p, const Control& c) {
  GtkWidget* w = p.backend.widgetOf(c);
  if (!w) return ::testing::AssertionFailure() << c.Name() << " has no widget";
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(p.window()));
  // A combo box takes the focus in its entry.
  if (!focus || (focus != w && gtk_widget_get_parent(focus) != w))
    return ::testing::AssertionFailure()
           << "the focus is on " << (focus ? G_OBJECT_TYPE_NAME(focus) : "nothing") << ", not on "
           << c.Name();
  if (!gtk_widget_has_focus(focus) || !gtk_widget_is_drawable(focus))
    return ::testing::AssertionFailure() << c.Name() << " does not show its focus";
  AtkStateSet* states = atk_object_ref_state_set(gtk_widget_get_accessible(focus));
  const bool focused = atk_state_set_contains_state(states, ATK_STATE_FOCUSED) &&
                       atk_state_set_contains_state(states, ATK_STATE_SHOWING);
  g_object_unref(states);
  if (!focused)
    return ::testing::AssertionFailure() << c.Name() << "'s accessible object is not focused";
  return ::testing::AssertionSuccess();
}

TEST(Focus, ContinuerOnceTheClockHasRunOut) {
  GtkProgram p;
  TForm1& f = p.f;
  testing::writeBytes(p.dossier() + "Léa", "Ton niveau :\n1\nTes résultats :\n");
  f.ComboBox1->userSetText("Léa");
  p.key(GDK_KEY_j, GDK_MOD1_MASK);  // Alt+J: "Jouer"
  p.settle();
  EXPECT_TRUE(hasFocus(p, *f.commence));
  p.key(GDK_KEY_c, GDK_MOD1_MASK);  // Alt+C: "Commencer"
  p.settle();
  EXPECT_TRUE(hasFocus(p, *f.BitBtn6));
  while (f.Timer2->Enabled()) ASSERT_TRUE(p.clock.advanceToNext());
  p.settle();
  ASSERT_FALSE(p.messages.empty());
  EXPECT_EQ(p.messages.back().text, "C'est fini pour cette fois.");
  ASSERT_TRUE(f.Fini->Visible());
  EXPECT_TRUE(hasFocus(p, *f.BitBtn2));
}

TEST(Focus, TheRebuiltBoardKeepsIt) {
  GtkProgram p;
  TForm1& f = p.f;
  p.click(*f.BitBtn12);  // "Mode apprentissage"
  EXPECT_TRUE(hasFocus(p, *f.BitBtn6));
  p.key(GDK_KEY_b, GDK_MOD1_MASK);
  p.settle();
  ASSERT_NE(f.Dpanel, nullptr);
  f.Dpanel->SetFocus();
  p.settle();
  ASSERT_TRUE(hasFocus(p, *f.Dpanel));
  for (int i = 0; i < 2; ++i) {
    const Panel* before = f.Dpanel;
    p.key(GDK_KEY_b, GDK_MOD1_MASK);
    p.settle();
    ASSERT_NE(f.Dpanel, nullptr);
    EXPECT_NE(f.Dpanel, before);
    EXPECT_TRUE(hasFocus(p, *f.Dpanel));
    EXPECT_EQ(f.focused(), f.Dpanel);
  }
  // The summary's text is read from its start.
  GtkTextBuffer* summary = gtk_text_view_get_buffer(GTK_TEXT_VIEW(p.backend.widgetOf(*f.LiBilan)));
  GtkTextIter cursor;
  gtk_text_buffer_get_iter_at_mark(summary, &cursor, gtk_text_buffer_get_insert(summary));
  EXPECT_EQ(gtk_text_iter_get_offset(&cursor), 0);
  EXPECT_GT(gtk_text_buffer_get_char_count(summary), 0);
  AtkObject* text = gtk_widget_get_accessible(p.backend.widgetOf(*f.LiBilan));
  ASSERT_TRUE(ATK_IS_TEXT(text));
  EXPECT_EQ(atk_text_get_caret_offset(ATK_TEXT(text)), 0);
  // Keys typed there write nothing over the program's lines; its plain words are its
  // description.
  const int before = gtk_text_buffer_get_char_count(summary);
  gtk_widget_grab_focus(p.backend.widgetOf(*f.LiBilan));
  p.settle();
  p.typeText("xyz");
  p.key(GDK_KEY_Delete);
  p.settle();
  EXPECT_EQ(gtk_text_buffer_get_char_count(summary), before);
  EXPECT_STREQ(atk_object_get_description(text), f.LiBilan->AccessibleDescription().c_str());
  EXPECT_NE(f.LiBilan->AccessibleDescription().find("bande"), std::string::npos);
}

TEST(Focus, TheEntryPanelTakesItAndSpaceActsThere) {
  GtkProgram p;
  TForm1& f = p.f;
  p.click(*f.BitBtn12);
  ASSERT_TRUE(hasFocus(p, *f.BitBtn6));
  ASSERT_TRUE(p.chooseMenu({"Fichier", "Changer de joueur"}));
  p.settle();
  ASSERT_TRUE(f.Entree->Visible());
  EXPECT_TRUE(hasFocus(p, *f.ComboBox1));
  p.key(GDK_KEY_space);
  p.settle();
  EXPECT_EQ(f.Dpanel, nullptr) << "Space built a board beneath the entry panel";
}

// Read-aloud's menu entry shows its state with a check mark and its key beside the caption;
// F8 pressed in the real window and the entry chosen with real presses both turn the mode over,
// and the mark follows. The window is known to screen readers by the program's name.
TEST(ReadAloudEntry, ShowsItsStateAndItsKey) {
  GtkProgram p;
  TForm1& f = p.f;
  GtkWidget* entry = p.menuItem({"Fichier", "Lecture à voix haute"});
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(entry));
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(entry));
  ASSERT_TRUE(GTK_IS_ACCEL_LABEL(label));
  gtk_accel_label_refetch(GTK_ACCEL_LABEL(label));
  // GTK pads the key's text on its left, away from the caption.
  std::string key =
      GTK_ACCEL_LABEL(label)->accel_string ? GTK_ACCEL_LABEL(label)->accel_string : "";
  key.erase(0, key.find_first_not_of(' '));
  EXPECT_EQ(key, "F8");
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(entry)));

  p.key(GDK_KEY_F8);
  p.settle();
  EXPECT_TRUE(f.readAloud()) << "F8 once, not twice through the entry's accelerator too";
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(entry)));

  ASSERT_TRUE(p.chooseMenu({"Fichier", "Lecture à voix haute"}));
  p.settle();
  EXPECT_FALSE(f.readAloud());
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(entry)));

  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(p.window())), "Fractions en bandes");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(p.window())), "Titre");
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  // The toolkit's accessibility module, for the focused states a screen reader reads.
  g_setenv("GTK_MODULES", "gail", TRUE);
  return frac::testing::guiTestMain(argc, argv);
}
