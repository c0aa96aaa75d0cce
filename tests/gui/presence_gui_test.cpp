// A real copy of the child's program, in a process of its own and its own window, makes its
// presence known in the class folder, and the teacher's view (its display-less window, in this
// process) reads it: the child shown playing on this machine, a new year refused meanwhile. A
// copy killed leaves its presence behind, judged stale once the bound passes by the folder's
// clock (given to the judging functions, not waited for); a copy that quits takes it away, by
// its menu or its window closed. And the teacher's changes while a real copy plays: a rename or
// a removal made in the view while a level is in progress, then the level recorded by the copy,
// lands where the view moved the file, nothing made again under the old name.
//
// The copies are this program started again (RealCopy.Child) with the folder and the player in
// its environment, driven by one-line commands on its standard input; each answers "@" and a
// word on its standard output, where its other lines (GoogleTest's) are passed on to this
// process's standard error.
#include <glib.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "classroom/class_window.h"
#include "classroom/columns.h"
#include "components/application.h"
#include "components/headless/headless_backend.h"
#include "players/class_folder.h"
#include "players/presence.h"
#include "support/child_process.h"
#include "support/gtk_program.h"
#include "support/temp_dir.h"
#include "support/window_child.h"

// After the program's headers: X's macros (Button5) would rename their members.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace frac {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

constexpr char kDossierVar[] = "FRAC_COPY_DOSSIER";
constexpr char kPlayerVar[] = "FRAC_COPY_PLAYER";
const std::string kNewFile = "Ton niveau :\n1\nTes résultats :\n";
// The line a run of ten right answers at level 1 records on the copy's date.
const std::string kTenPoints = "14-12-26 -> Niveau 1 - Fractionner une unité : 10 point(s).";

// ---- The copy's side, in its own process

void answer(const std::string& word) {
  std::printf("@%s\n", word.c_str());
  std::fflush(stdout);
}

// The next command on standard input; the window goes on answering meanwhile.
std::string nextCommand(testing::GtkProgram& p) {
  std::string line;
  const bool came = p.waitFor(
      [&] {
        pollfd in{0, POLLIN, 0};
        if (::poll(&in, 1, 0) != 1) return false;
        char c = 0;
        while (::read(0, &c, 1) == 1 && c != '\n') line += c;
        return true;
      },
      testing::kChildDeadline);
  return came ? line : "";
}

// The window closed as a window manager asks it to: WM_DELETE_WINDOW through the X server.
void closeWindow(testing::GtkProgram& p) {
  GdkWindow* w = p.window()->window;
  Display* dpy = GDK_WINDOW_XDISPLAY(w);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = GDK_WINDOW_XID(w);
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  ASSERT_NE(XSendEvent(dpy, GDK_WINDOW_XID(w), False, NoEventMask, &ev), 0);
  XSync(dpy, False);
}

// The copy: the player typed into the roster's field, then the parent's commands.
TEST(RealCopy, Child) {
  const char* dossier = std::getenv(kDossierVar);
  const char* player = std::getenv(kPlayerVar);
  if (!dossier || !player) GTEST_SKIP() << "started as the teacher's side";
  testing::GtkProgram p(1, Date{14, 12, 2026}, dossier, {}, /*presence=*/true);
  testing::typePlayer(p, player);
  ASSERT_EQ(p.f.st.joueur, player);
  answer("ready");
  for (;;) {
    const std::string command = nextCommand(p);
    if (command == "play") {
      // A level in progress: "Jouer", "Commencer", ten right answers.
      p.click(*p.f.BitBtn1);
      p.click(*p.f.commence);
      ASSERT_TRUE(p.f.Timer2->Enabled());
      for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(testing::answerRight(p));
      answer("played");
    } else if (command == "record") {
      // Left through the menu, which judges the level.
      ASSERT_TRUE(p.chooseMenu({"Fichier", "Changer de joueur"}));
      ASSERT_TRUE(p.widgetShowing(*p.f.Entree));
      answer("as " + p.f.st.joueur.value_or(""));
    } else if (command == "beat") {
      p.clock.advance(static_cast<int>(kPresenceBeatSeconds * 1000));
      p.settle();
      answer("beat");
    } else if (command == "quit by the menu") {
      ASSERT_TRUE(p.chooseMenu({"Fichier", "Quitter"}));
      ASSERT_TRUE(p.program.app.Terminated());
      return;
    } else if (command == "quit by closing the window") {
      ASSERT_NO_FATAL_FAILURE(closeWindow(p));
      ASSERT_TRUE(p.waitFor([&] { return p.program.app.Terminated(); }));
      return;
    } else {
      FAIL() << "command \"" << command << "\" (empty: none came)";
    }
  }
}

// ---- The teacher's side

// A copy of the child's program started with a player of dossier.
class RealCopy {
 public:
  // scratch: where the copy makes its own data folder.
  RealCopy(const std::string& dossier, const std::string& player, const std::string& scratch) {
    std::vector<std::string> args = {fs::read_symlink("/proc/self/exe").string(),
                                     "--gtest_filter=RealCopy.Child", "--gtest_brief=1"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, kDossierVar, dossier.c_str(), TRUE);
    env = g_environ_setenv(env, kPlayerVar, player.c_str(), TRUE);
    // Removed with the test's folder: a killed copy cannot remove its own.
    env = g_environ_setenv(env, "TMPDIR", scratch.c_str(), TRUE);
    GError* err = nullptr;
    const gboolean started =
        g_spawn_async_with_pipes(nullptr, argv.data(), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                 nullptr, &pid_, &in_, &out_, nullptr, &err);
    g_strfreev(env);
    if (!started) {
      ADD_FAILURE() << "the copy did not start: " << err->message;
      g_error_free(err);
    }
  }
  ~RealCopy() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) testing::waitChild(pid_);
  }
  RealCopy(const RealCopy&) = delete;
  RealCopy& operator=(const RealCopy&) = delete;

  pid_t pid() const { return pid_; }

  // The copy's next answer, its other lines passed on; empty when it ended or said nothing in
  // time.
  std::string reply() {
    const auto end = std::chrono::steady_clock::now() + testing::kChildDeadline;
    for (;;) {
      const std::size_t eol = buffered_.find('\n');
      if (eol != std::string::npos) {
        const std::string line = buffered_.substr(0, eol);
        buffered_.erase(0, eol + 1);
        if (line.starts_with("@")) return line.substr(1);
        std::fprintf(stderr, "  copy: %s\n", line.c_str());
        continue;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd p{out_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) return {};
      char chunk[512];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffered_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // A command; the copy's answer.
  std::string ask(const std::string& command) {
    tell(command);
    return reply();
  }
  void tell(const std::string& command) {
    const std::string line = command + "\n";
    EXPECT_EQ(::write(in_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

  // How the copy ended, its lines read to the end first.
  int status() {
    while (!reply().empty()) {
    }
    const int s = testing::waitChild(pid_);
    pid_ = -1;
    return s;
  }

 private:
  GPid pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffered_;
};

// The presences of dossier once one names player: the copy writes its own on the folder's
// worker, a moment after the player is chosen.
std::vector<Presence> awaitPresenceOf(const std::string& dossier, const std::string& player) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::vector<Presence> all = readPresences(dossier, presenceClock(dossier));
    for (const Presence& p : all)
      if (p.player == player) return all;
    if (std::chrono::steady_clock::now() > end) return all;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Every name in the presences' folder, half-written ones too.
std::vector<std::string> presenceFiles(const std::string& dossier) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(presenceFolder(dossier), ec))
    names.push_back(e.path().filename().string());
  return names;
}

// A class folder of two children, and the teacher's view of it on the display-less backend,
// its folder clock the test's.
class Teacher : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(markerDirectory(dossier));
    writeBytes(dossier + "Anaïs", kNewFile);
    writeBytes(dossier + "Zélie", kNewFile);
    view = std::make_unique<TClasse>(app, dossier);
    view->folderClock = [this](const std::string&) { return now; };
    view->Show();
  }
  // The view's "En jeu" cell of name, read afresh.
  std::string playing(const std::string& name) {
    view->relire();
    const auto& players = view->classe().players;
    for (std::size_t i = 0; i < players.size(); ++i)
      if (players[i].name == name) return view->Joueurs->Rows()[i][TClasse::ColEnJeu].text;
    ADD_FAILURE() << "no row for " << name;
    return {};
  }
  void select(const std::string& name) {
    view->relire();
    const auto& players = view->classe().players;
    for (std::size_t i = 0; i < players.size(); ++i)
      if (players[i].name == name) view->Joueurs->selectFromUser(i);
  }

  testing::TempDir tmp;
  const std::string dossier = tmp.path() + "/classe/";
  const std::string host = g_get_host_name();
  std::int64_t now = 0;
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  std::unique_ptr<TClasse> view;
};

TEST_F(Teacher, SeenPlayingThenStaleOnceKilled) {
  const std::int64_t started = g_get_real_time() / G_USEC_PER_SEC;
  RealCopy copy(dossier, "Anaïs", tmp.path());
  ASSERT_EQ(copy.reply(), "ready");
  const std::vector<Presence> seen = awaitPresenceOf(dossier, "Anaïs");
  ASSERT_EQ(seen.size(), 1u);
  const Presence& p = seen.front();
  EXPECT_EQ(p.machine, host);
  EXPECT_NE(p.file.find("-" + std::to_string(copy.pid()) + "-"), std::string::npos) << p.file;
  EXPECT_FALSE(p.stale);
  EXPECT_GE(p.since, started);
  EXPECT_LE(p.since, g_get_real_time() / G_USEC_PER_SEC);

  // The view: Anaïs playing here since the copy chose her, Zélie not; a new year refused.
  now = p.beat;
  const std::string shown = "sur " + host + " depuis " + shownTimeOfDay(p.since);
  EXPECT_EQ(playing("Anaïs"), shown);
  EXPECT_EQ(playing("Zélie"), "");
  view->Annee->click();
  EXPECT_TRUE(backend.confirmations.empty());
  ASSERT_EQ(backend.messages.size(), 1u);
  EXPECT_NE(backend.messages.back().find("(Anaïs " + shown + ")"), std::string::npos)
      << backend.messages.back();
  EXPECT_TRUE(fs::exists(dossier + "Anaïs"));

  // Killed: nothing taken away, the presence is the copy's last beat.
  ASSERT_EQ(::kill(copy.pid(), SIGKILL), 0);
  const int status = copy.status();
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  const std::vector<Presence> left = readPresences(dossier, p.beat + kPresenceStaleSeconds);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.front().file, p.file);
  EXPECT_FALSE(left.front().stale) << "still within the bound";
  now = p.beat + kPresenceStaleSeconds;
  EXPECT_EQ(playing("Anaïs"), shown);
  // Past it: stale, no longer shown, the new year asked for.
  const std::vector<Presence> later = readPresences(dossier, p.beat + kPresenceStaleSeconds + 1);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_TRUE(later.front().stale);
  now = p.beat + kPresenceStaleSeconds + 1;
  EXPECT_EQ(playing("Anaïs"), "");
  backend.confirmAnswer = false;
  view->Annee->click();
  EXPECT_EQ(backend.confirmations.size(), 1u);
  EXPECT_EQ(backend.messages.size(), 1u);
  // Forgotten a day later: the next copy to start clears it.
  EXPECT_EQ(removeForgottenPresences(dossier, p.beat + kPresenceForgottenSeconds + 1), 1);
  EXPECT_TRUE(presenceFiles(dossier).empty());
}

// A copy that quits takes its presence away, whichever way it quits.
TEST_F(Teacher, GoneAfterANormalQuit) {
  for (const char* how : {"quit by the menu", "quit by closing the window"}) {
    SCOPED_TRACE(how);
    RealCopy copy(dossier, "Zélie", tmp.path());
    ASSERT_EQ(copy.reply(), "ready");
    const std::vector<Presence> seen = awaitPresenceOf(dossier, "Zélie");
    ASSERT_EQ(seen.size(), 1u);
    now = seen.front().beat;
    EXPECT_NE(playing("Zélie"), "");
    copy.tell(how);
    const int status = copy.status();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(presenceFiles(dossier), std::vector<std::string>{});
    EXPECT_EQ(playing("Zélie"), "");
  }
}

// The teacher changes a child whose real copy is in the middle of a level: warned of the copy
// on this machine, the change made; the level the copy then records lands where the file went,
// and nothing is made again under the old name.
TEST_F(Teacher, ChangedWhileARealCopyPlays) {
  struct Case {
    const char* what;
    Button* TClasse::*button;
    std::string consequence;
    std::string endsIn;             // under the folder
    std::string playsAs;            // the copy's player afterwards, and its presence's next beat
    std::vector<std::string> told;  // the view's messages once done
  };
  const Case cases[] = {
      {"rename",
       &TClasse::Renommer,
       "son jeu continue sous le nouveau nom, où le niveau en cours sera enregistré.",
       "Anaïs B.",
       "Anaïs B.",
       {}},
      {"removal",
       &TClasse::Retirer,
       "le niveau en cours sera ajouté à son fichier rangé, et le programme lui dira que son "
       "fichier a été rangé.",
       "Archives/Retirés/Anaïs",
       "Anaïs",
       {"Anaïs ne fait plus partie de la classe ; son fichier est " + dossier +
        "Archives/Retirés/Anaïs."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(dossier + "Anaïs", kNewFile);
    RealCopy copy(dossier, "Anaïs", tmp.path());
    ASSERT_EQ(copy.reply(), "ready");
    ASSERT_EQ(awaitPresenceOf(dossier, "Anaïs").size(), 1u);
    now = presenceClock(dossier);
    ASSERT_EQ(copy.ask("play"), "played");

    select("Anaïs");
    backend.textAnswer = "Anaïs B.";
    backend.confirmAnswer = true;
    backend.confirmations.clear();
    backend.messages.clear();
    (view.get()->*c.button)->click();
    EXPECT_EQ(backend.messages, c.told);
    ASSERT_EQ(backend.confirmations.size(), 1u);
    EXPECT_TRUE(backend.confirmations.back().starts_with("Anaïs joue en ce moment sur " + host +
                                                         " : " + c.consequence + "\n\n"))
        << backend.confirmations.back();
    ASSERT_FALSE(fs::exists(dossier + "Anaïs"));

    EXPECT_EQ(copy.ask("record"), "as " + c.playsAs);
    EXPECT_EQ(readBytes(dossier + c.endsIn),
              "Ton niveau :\n2\nTes résultats :\n" + kTenPoints + "\n");
    EXPECT_FALSE(fs::exists(dossier + "Anaïs")) << "made again under the old name";
    // The copy's next beat names the player it plays as now.
    EXPECT_EQ(copy.ask("beat"), "beat");
    const std::vector<Presence> after = awaitPresenceOf(dossier, c.playsAs);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front().player, c.playsAs);

    copy.tell("quit by the menu");
    const int status = copy.status();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* name : {"Anaïs", "Anaïs B."}) fs::remove(dossier + name);
  }
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  return frac::testing::guiTestMain(argc, argv);
}
