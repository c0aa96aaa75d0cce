// The working area and the end panel, which the entry panel covers at start, get their widgets
// only once the first frame is drawn: start-up does not pay for them, nothing on screen changes,
// and they are there, beneath the entry panel, before anyone can reach them.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::GtkProgram;
using testing::Rgb;

// The entry panel's list of results, which lies over these controls.
const Rgb kList{208, 255, 207};

// Position of a widget's window among its siblings, from the top of the stack (0) down.
int stackIndex(GtkWidget* w) {
  GdkWindow* win = gtk_widget_get_window(w);
  GList* siblings = gdk_window_peek_children(gdk_window_get_parent(win));
  return g_list_index(siblings, win);
}

TEST(HiddenWorkArea, BuiltAfterTheFirstFrameBeneathTheEntryPanel) {
  GtkProgram p;
  // Waiting until the loop is idle after the first frame: then they are built, unasked.
  ASSERT_TRUE(p.waitFor([&] { return !p.backend.waitingForWidgets(); }));
  TForm1& f = p.f;
  GtkWidget* entree = p.backend.widgetOf(*f.Entree);
  ASSERT_NE(entree, nullptr);
  // Fields, the summary and the small panel, all under the entry panel, each beneath it.
  for (Control* c : std::initializer_list<Control*>{f.Eunite, f.EdEfface1, f.LiBilan, f.Panel2}) {
    GtkWidget* w = p.backend.widgetOf(*c);
    ASSERT_NE(w, nullptr) << c->Name();
    ASSERT_TRUE(gtk_widget_get_realized(w)) << c->Name();
    EXPECT_GT(stackIndex(w), stackIndex(entree)) << c->Name() << " is above the entry panel";
    // And on screen the entry panel's list still shows there, not the control.
    const testing::Point centre = p.toWindow(*c, c->Width() / 2, c->Height() / 2);
    EXPECT_EQ(p.pixel(centre.x, centre.y), kList) << c->Name();
  }
  // The end panel, hidden, stays hidden.
  ASSERT_NE(p.backend.widgetOf(*f.Fini), nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(p.backend.widgetOf(*f.Fini)));
  // Once the entry panel goes, the working area shows and works.
  p.click(*f.BitBtn12);  // "Mode apprentissage"
  EXPECT_FALSE(f.Entree->Visible());
  const testing::Point field = p.toWindow(*f.Eunite, 4, f.Eunite->Height() / 2);
  EXPECT_EQ(p.pixel(field.x, field.y), testing::rgbOf(clYellow));
  p.click(*f.BitBtn6);  // "Bande unité": one strip on a new board
  EXPECT_EQ(f.st.nbShapes, 1);
}

// The working area's buttons lie beneath the entry panel at start: a press on the panel there
// reaches none of them, while once the panel goes they take their presses again.
TEST(HiddenWorkArea, ThePanelTakesThePressesOverTheButtonsItCovers) {
  GtkProgram p;
  ASSERT_TRUE(p.waitFor([&] { return !p.backend.waitingForWidgets(); }));
  TForm1& f = p.f;
  int clicks = 0;
  const auto counted = +[](GtkButton*, gpointer n) { ++*static_cast<int*>(n); };
  const std::initializer_list<Control*> covered{f.BitBtn6,      f.cutButton(2), f.cutButton(3),
                                                f.cutButton(5), f.cutButton(7), f.cutButton(11),
                                                f.BitEffacer2};
  for (Control* c : covered) {
    GtkWidget* w = p.backend.widgetOf(*c);
    ASSERT_NE(w, nullptr) << c->Name();
    g_signal_connect(w, "clicked", G_CALLBACK(counted), &clicks);
  }
  for (Control* c : covered) {
    p.click(*c);
    EXPECT_EQ(clicks, 0) << c->Name() << " took a press made on the entry panel";
    clicks = 0;
  }
  EXPECT_EQ(f.st.nbShapes, 0);
  p.click(*f.BitBtn12);  // "Mode apprentissage"
  ASSERT_FALSE(f.Entree->Visible());
  p.click(*f.cutButton(2));  // "Coupe en 2"
  EXPECT_EQ(clicks, 1);
}

TEST(HiddenWorkArea, AskingForAWidgetBuildsItAtOnce) {
  GtkProgram p;
  // Asked for before the loop got to it, a hidden control's widget is made there and then.
  GtkWidget* w = p.backend.widgetOf(*p.f.cutButton(11));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(p.backend.waitingForWidgets());
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(w)))), "Coupe en 11");
}

TEST(HiddenWorkArea, AProgramEndedBeforeTheyAreBuiltLeavesNothingBehind) {
  testing::TempDir dir;
  testing::FixedDate date{{5, 3, 2011}};
  bool drawn = false;
  {
    VirtualClock clock;
    GtkBackend backend;
    backend.onFirstFrame = [&] { drawn = true; };
    Program program(backend, clock, Environment{dir.path() + "/Eleves/KOBA1/", &date, "", ""});
    program.start();
    for (int i = 0; i < 2000 && !drawn; ++i) g_main_context_iteration(nullptr, TRUE);
    ASSERT_TRUE(drawn);
    // Ended right after the first frame: the hidden controls are still to be built.
    EXPECT_TRUE(backend.waitingForWidgets());
  }
  // The loop runs on: nothing may reach the program that is gone (the sanitizers watch).
  for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace
}  // namespace frac
