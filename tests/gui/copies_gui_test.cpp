// Two copies of the program, each in its own process and its own real window on one X server,
// share one data folder and have both loaded the same player. Copy A passes a level and
// records it through the menu ("Changer de joueur"); then copy B, which loaded the file before
// A wrote it, records its own level through the same menu. Both lines stay, in that order, and
// B's judgement builds on the level A left in the file. The copies take turns, so that their
// real presses never share the pointer.
//
// The same pair also judges its levels at the same moment, round after round: both copies play a
// level to a pass, meet at a barrier, and each then chooses the menu command that judges it. The
// file keeps both lines once each, and its level counts both passes.
//
//   gui_copies_test [local|sshfs] [turns|at-once] [GoogleTest options]
//
// local (the default) shares one folder on this disk; sshfs serves a folder through sshfs and
// mounts it twice (tests/support/two_mounts.sh), copy A working through one mount and copy B
// through the other, as two classroom machines do; it exits 77 with the reason where the
// mounts cannot be made here. turns (the default) is the turn-taking pair, at-once the rounds
// judged at the same moment.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "players/lockfile.h"
#include "players/playerfile.h"
#include "support/child_process.h"
#include "support/gtk_program.h"
#include "support/window_child.h"

namespace frac {
namespace {

using testing::GtkProgram;
using testing::readBytes;

// The classroom's shared data folder, made before the copies start: as copy A and copy B
// reach it (one folder on a local disk; on sshfs, each copy's own mount) and as the server
// keeps it on its disk, which the checks read past any client's cache.
std::string gFolderA, gFolderB, gServed;
enum class Scenario { Turns, AtOnce };
Scenario gScenario = Scenario::Turns;
int gAToB[2], gBToA[2];

void signal(int fd) {
  const char c = 's';
  (void)!::write(fd, &c, 1);
}
// The other copy's signal, within the deadline.
bool await(int fd) {
  return testing::readByteBefore(fd);
}

// One copy of the program in a real window, driven by real presses and keys.
struct Copy {
  explicit Copy(const std::string& folder) : p(1, Date{14, 12, 2026}, folder), f(p.f) {}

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
    testing::typePlayer(p, name);
  }

  void answerRight() { testing::answerRight(p); }

  // "Jouer", "Commencer", then n right answers.
  void playRun(int n) {
    takeTurn();
    p.click(*f.BitBtn1);
    p.click(*f.commence);
    ASSERT_TRUE(f.Timer2->Enabled());
    for (int i = 0; i < n; ++i) ASSERT_NO_FATAL_FAILURE(answerRight());
  }

  // A run of n right answers, then left through the menu, which judges it.
  void recordRun(int n) {
    ASSERT_NO_FATAL_FAILURE(playRun(n));
    ASSERT_TRUE(p.chooseMenu({"Fichier", "Changer de joueur"}));
    ASSERT_TRUE(p.widgetShowing(*f.Entree));
  }

  // The run judged through the menu at the instant the other copy judges its own. One X
  // pointer cannot press two windows at once, so the entry the backend built is activated as
  // a press on it would: the same handler, at the barrier's instant.
  void judgeNow() {
    GtkWidget* item = p.menuItem({"Fichier", "Changer de joueur"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(gtk_widget_is_sensitive(item));
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    p.settle();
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
  if (gScenario != Scenario::Turns) GTEST_SKIP() << "turns not asked for";
  if (gRole != 'B') GTEST_SKIP() << "copy A's process";
  Copy b(gFolderB);
  signal(gBToA[1]);  // its window is up before A presses anything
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
  if (gScenario != Scenario::Turns) GTEST_SKIP() << "turns not asked for";
  if (gRole != 'A') GTEST_SKIP() << "copy B's process";
  {
    Copy a(gFolderA);
    ASSERT_TRUE(await(gBToA[0])) << "copy B's window is up";
    a.load("eve");
    ASSERT_EQ(a.f.ListBox1->Items().size(), 3u);
    signal(gAToB[1]);
    ASSERT_TRUE(await(gBToA[0])) << "copy B loaded eve";
    a.recordRun(10);
    EXPECT_EQ(readBytes(gServed + "eve"), "Ton niveau :\n2\nTes résultats :\n" + kLineA + "\n");
    signal(gAToB[1]);
    const int status = testing::waitChild(gChild);
    gChild = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "copy B";
  }
  EXPECT_EQ(readBytes(gServed + "eve"),
            "Ton niveau :\n2\nTes résultats :\n" + kLineA + "\n" + kLineB + "\n");
}

// ---- Judged at the same moment

constexpr int kRounds = 3;                   // a lost line or level has a few chances to show
constexpr int kPointsA = 10, kPointsB = 11;  // both pass; the points tell the lines apart

std::string lineOf(int niveau, int points) {
  return "14-12-26 -> Niveau " + std::to_string(niveau) +
         " - Fractionner une unité : " + std::to_string(points) + " point(s).";
}

// The level each round is played at: both copies load the player afresh, and each round's two
// passes raise the file's level by two (whichever judges second builds on the first's level).
int roundLevel(int round) {
  return 1 + 2 * round;
}

// One copy's part of a round up to the barrier: eve loaded afresh, then a run of `points` right
// answers. The copies play in turn (A, then B), so that their real presses never share the
// pointer; only the judgements meet.
void playRoundAtOnce(Copy& c, int round, int points) {
  const int level = roundLevel(round);
  ASSERT_NO_FATAL_FAILURE(c.load("eve"));
  ASSERT_EQ(c.f.st.niveau, level) << "eve as the file says after round " << round;
  ASSERT_NO_FATAL_FAILURE(c.playRun(points));
  ASSERT_EQ(c.f.st.points, points);
}

// What a copy shows once its own judgement is written: its line last, and the level of the
// file as it wrote it; the copy that wrote second also shows the other's line, and the level
// both passes made.
void expectShownAfter(Copy& c, int round, int points, int otherPoints) {
  const int level = roundLevel(round);
  const std::vector<std::string> shown = c.f.ListBox1->Items();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.back(), lineOf(level, points));
  const bool second = shown[shown.size() - 2] == lineOf(level, otherPoints);
  EXPECT_EQ(c.f.st.niveau, second ? level + 2 : level + 1) << ::testing::PrintToString(shown);
  EXPECT_EQ(shown[1], std::to_string(c.f.st.niveau));
  for (const testing::MessageBox& box : c.p.messages)
    EXPECT_FALSE(box.error) << "an error box: " << box.text << " " << box.secondary;
}

// Copy B, in the child process.
TEST(TwoCopiesAtOnce, CopyB) {
  if (gScenario != Scenario::AtOnce) GTEST_SKIP() << "judging at once not asked for";
  if (gRole != 'B') GTEST_SKIP() << "copy A's process";
  Copy b(gFolderB);
  // Its window is up before A presses anything: a window mapped meanwhile would lie over A's
  // and take A's presses.
  signal(gBToA[1]);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(await(gAToB[0])) << "copy A played its run";
    ASSERT_NO_FATAL_FAILURE(playRoundAtOnce(b, round, kPointsB));
    signal(gBToA[1]);  // at the barrier
    ASSERT_TRUE(await(gAToB[0])) << "copy A at the barrier";
    ASSERT_NO_FATAL_FAILURE(b.judgeNow());
    expectShownAfter(b, round, kPointsB, kPointsA);
    signal(gBToA[1]);  // judged
  }
}

// The names in the served folder: the player's file alone, no temporary file or lock left.
std::set<std::string> servedNames() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(gServed))
    names.insert(e.path().filename().string());
  return names;
}

TEST(TwoCopiesAtOnce, EachRecordsOnce) {
  if (gScenario != Scenario::AtOnce) GTEST_SKIP() << "judging at once not asked for";
  if (gRole != 'A') GTEST_SKIP() << "copy B's process";
  {
    Copy a(gFolderA);
    ASSERT_TRUE(await(gBToA[0])) << "copy B's window is up";
    std::string results;  // the results lines written in the rounds before
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      ASSERT_NO_FATAL_FAILURE(playRoundAtOnce(a, round, kPointsA));
      signal(gAToB[1]);  // copy B's turn to play
      ASSERT_TRUE(await(gBToA[0])) << "copy B at the barrier";
      signal(gAToB[1]);
      ASSERT_NO_FATAL_FAILURE(a.judgeNow());
      expectShownAfter(a, round, kPointsA, kPointsB);
      ASSERT_TRUE(await(gBToA[0])) << "copy B judged its run";

      // Both lines once each, in either order, and the level both passes made; the same
      // through the server's disk and through each mount read past its cache.
      const int level = roundLevel(round);
      const std::string head = "Ton niveau :\n" + std::to_string(level + 2) + "\nTes résultats :\n";
      const std::string la = lineOf(level, kPointsA) + "\n", lb = lineOf(level, kPointsB) + "\n";
      const std::string served = readBytes(gServed + "eve");
      EXPECT_TRUE(served == head + results + la + lb || served == head + results + lb + la)
          << served;
      for (const std::string& folder : {gFolderA, gFolderB}) {
        std::string seen;
        EXPECT_EQ(readFresh(folder + "eve", seen, kMaxPlayerFileBytes), 0) << folder;
        EXPECT_EQ(seen, served) << "through " << folder;
      }
      EXPECT_EQ(servedNames(), (std::set<std::string>{".fractions-dossier", "eve"}));
      results = served.substr(std::min(served.size(), head.size()));
    }
  }
  const int status = testing::waitChild(gChild);
  gChild = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "copy B";
}

}  // namespace
}  // namespace frac

// Copy B is forked before either process opens the display, so that each has its own
// connection to the X server. The mounts too are made before, and ended by copy A once copy B
// is gone.
int main(int argc, char** argv) {
  using namespace frac;
  std::string kind = "local";
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "local" || arg == "sshfs")
      kind = arg;
    else if (arg == "turns" || arg == "at-once")
      gScenario = arg == "turns" ? Scenario::Turns : Scenario::AtOnce;
    else
      args.push_back(argv[i]);
  }
  int nargs = static_cast<int>(args.size());
  args.push_back(nullptr);

  const frac::testing::TempDir shared;  // removed by copy A alone: copy B leaves by _exit
  std::string work;                     // sshfs: the servers' and mounts' own folder
  // sshfs only: two writers through smbnetfs were seen to leave a request of the mount
  // unanswered for good (tests/players/shared_folder_test.cpp), which would hang both windows.
  const auto twoMounts = [&work](const std::string& verb) {
    const int status =
        std::system(("'" + std::string(FRAC_TWO_MOUNTS) + "' " + verb + " '" + work + "'" +
                     (verb == "start sshfs" ? " > '" + work + "/folders-printed'" : ""))
                        .c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  };
  if (kind == "sshfs") {
    std::filesystem::create_directories(FRAC_TEST_OUTPUT);
    work = std::string(FRAC_TEST_OUTPUT) + "/copies-sshfs-XXXXXX";
    if (!::mkdtemp(work.data())) return 1;
    const int started = twoMounts("start sshfs");
    if (started == 77) return 77;  // the reason is on standard error
    if (started != 0) {
      std::fprintf(stderr, "gui_copies_test: the two mounts could not be made (see %s/log)\n",
                   work.c_str());
      return 1;
    }
    std::ifstream in(work + "/folders-printed");
    std::getline(in, gFolderA);
    std::getline(in, gFolderB);
    gFolderA += "/";
    gFolderB += "/";
    gServed = work + "/served/";
  } else {
    gFolderA = gFolderB = gServed = shared.path() + "/";
  }
  std::ofstream(gServed + "eve", std::ios::binary) << "Ton niveau :\n1\nTes résultats :\n";
  if (::pipe(gAToB) != 0 || ::pipe(gBToA) != 0) return 1;
  gChild = ::fork();
  if (gChild == 0) {
    ::close(gAToB[1]);
    ::close(gBToA[0]);
    gRole = 'B';
    ::_exit(frac::testing::guiTestMain(nargs, args.data()));
  }
  ::close(gAToB[0]);
  ::close(gBToA[1]);
  int result = frac::testing::guiTestMain(nargs, args.data());
  // A copy A that stopped early lets copy B go: its pipe closes and B's wait ends.
  ::close(gAToB[1]);
  if (gChild > 0 && !WIFEXITED(frac::testing::waitChild(gChild))) result = 1;
  if (!work.empty()) {
    twoMounts("stop");
    std::error_code ec;
    if (result == 0) std::filesystem::remove_all(work, ec);
  }
  return result;
}
