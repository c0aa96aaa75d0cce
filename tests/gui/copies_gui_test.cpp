// Two copies of the program, each in its own process and its own real window on one X server,
// share one data folder and have both loaded the same player. Copy A passes a level and
// records it through the menu ("Changer de joueur"); then copy B, which loaded the file before
// A wrote it, records its own level through the same menu. Both lines stay, in that order, and
// B's judgement builds on the level A left in the file. The copies take turns, so that their
// real presses never share the pointer.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/cut_buttons.h"
#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::GtkProgram;
using testing::readBytes;

std::string gShared;  // the classroom's shared data folder, made before the copies start
int gAToB[2], gBToA[2];

void signal(int fd) {
  const char c = 's';
  (void)!::write(fd, &c, 1);
}
// The other copy's signal, within the deadline.
bool await(int fd) {
  return testing::readByteBefore(fd);
}

int askedPieces(const std::string& instruction) {
  const std::string head = " Coupe une bande unité en ", tail = " morceaux identiques.";
  if (!instruction.starts_with(head) || !instruction.ends_with(tail)) return 0;
  return std::stoi(instruction.substr(head.size(), instruction.size() - head.size() - tail.size()));
}

// One copy of the program in a real window, driven by real presses and keys.
struct Copy {
  Copy() : p(1, Date{14, 12, 2026}, gShared), f(p.f) {}

  // This copy's turn: its window raised over the other's (no window manager does it), so
  // that the presses and keys sent at its place reach it.
  void takeTurn() {
    GtkWidget* w = p.window();
    gdk_window_raise(w->window);
    gdk_window_focus(w->window, GDK_CURRENT_TIME);
    p.settle();
  }

  // The player's name typed into the roster's field.
  void load(const std::string& name) {
    takeTurn();
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(p.backend.widgetOf(*f.ComboBox1)));
    p.pressWidget(entry);
    p.key(GDK_KEY_End);
    for (std::size_t left = g_utf8_strlen(f.ComboBox1->Text().c_str(), -1); left > 0; --left)
      p.key(GDK_KEY_BackSpace);
    p.typeText(name);
  }

  // The exercise on screen answered right: one strip cut into the pieces asked for.
  void answerRight() {
    const int n = askedPieces(f.Label1->Caption());
    ASSERT_GT(n, 1) << f.Label1->Caption();
    p.click(*f.BitBtn6);  // "Bande unité", 1 in its field
    ASSERT_NE(f.Dpanel, nullptr);
    const Rect strip = f.pieces[1].rect();
    p.pressOn(*f.Dpanel, strip.left + strip.width / 2, strip.top + strip.height / 2);
    int rest = n;
    bool first = true;
    for (int k : {2, 3, 5, 7, 11}) {
      for (; rest % k == 0; rest /= k) {
        if (!first) p.click(*f.BitTout);
        p.click(*testing::cutButton(f, k));
        first = false;
      }
    }
    ASSERT_EQ(rest, 1);
    const int points = f.st.points;
    p.click(*f.BitBtn5);  // "Vérifier"
    ASSERT_EQ(f.st.points, points + 1);
    p.clock.advance(500);
  }

  // "Jouer", "Commencer", n right answers, then the run left through the menu.
  void recordRun(int n) {
    takeTurn();
    p.click(*f.BitBtn1);
    p.click(*f.commence);
    ASSERT_TRUE(f.Timer2->Enabled());
    for (int i = 0; i < n; ++i) ASSERT_NO_FATAL_FAILURE(answerRight());
    ASSERT_TRUE(p.chooseMenu({"Fichier", "Changer de joueur"}));
    ASSERT_TRUE(p.widgetShowing(*f.Entree));
  }

  GtkProgram p;
  TForm1& f;
};

const std::string kLineA = "14-12-26 -> Niveau 1 - Fractionner une unité : 10 point(s).";
const std::string kLineB = "14-12-26 -> Niveau 1 - Fractionner une unité : 2 point(s).";

char gRole = 'A';   // which copy this process is
pid_t gChild = -1;  // copy B, seen from copy A

// Copy B, in the child process: loads eve, waits for A's record, records its own.
TEST(TwoCopies, CopyB) {
  if (gRole != 'B') GTEST_SKIP() << "copy A's process";
  Copy b;
  ASSERT_TRUE(await(gAToB[0])) << "copy A loaded eve";
  b.load("eve");
  ASSERT_EQ(b.f.st.niveau, 1);
  ASSERT_EQ(b.f.ListBox1->Items().size(), 3u);
  signal(gBToA[1]);
  ASSERT_TRUE(await(gAToB[0])) << "copy A recorded";
  b.recordRun(2);
  // The file's level, which A raised, not the level B read at load time.
  EXPECT_EQ(b.f.st.niveau, 2);
  EXPECT_EQ(b.f.ListBox1->Items(),
            (std::vector<std::string>{"Ton niveau :", "2", "Tes résultats :", kLineA, kLineB}));
}

TEST(TwoCopies, CopyAThenCopyB) {
  if (gRole != 'A') GTEST_SKIP() << "copy B's process";
  {
    Copy a;
    a.load("eve");
    ASSERT_EQ(a.f.ListBox1->Items().size(), 3u);
    signal(gAToB[1]);
    ASSERT_TRUE(await(gBToA[0])) << "copy B loaded eve";
    a.recordRun(10);
    EXPECT_EQ(readBytes(gShared + "eve"), "Ton niveau :\n2\nTes résultats :\n" + kLineA + "\n");
    signal(gAToB[1]);
    const int status = testing::waitChild(gChild);
    gChild = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "copy B";
  }
  EXPECT_EQ(readBytes(gShared + "eve"),
            "Ton niveau :\n2\nTes résultats :\n" + kLineA + "\n" + kLineB + "\n");
}

}  // namespace
}  // namespace frac

// Copy B is forked before either process opens the display, so that each has its own
// connection to the X server.
int main(int argc, char** argv) {
  using namespace frac;
  const frac::testing::TempDir shared;  // removed by copy A alone: copy B leaves by _exit
  gShared = shared.path() + "/";
  std::ofstream(gShared + "eve", std::ios::binary) << "Ton niveau :\n1\nTes résultats :\n";
  if (::pipe(gAToB) != 0 || ::pipe(gBToA) != 0) return 1;
  gChild = ::fork();
  if (gChild == 0) {
    ::close(gAToB[1]);
    ::close(gBToA[0]);
    gRole = 'B';
    ::_exit(frac::testing::guiTestMain(argc, argv));
  }
  ::close(gAToB[0]);
  ::close(gBToA[1]);
  const int result = frac::testing::guiTestMain(argc, argv);
  // A copy A that stopped early lets copy B go: its pipe closes and B's wait ends.
  ::close(gAToB[1]);
  if (gChild > 0 && !WIFEXITED(frac::testing::waitChild(gChild))) return 1;
  return result;
}
