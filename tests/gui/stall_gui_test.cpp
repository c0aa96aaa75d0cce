// The players' folder failing under a child who plays, in a real window. The folder is served
// through sshfs (tests/support/two_mounts.sh); the program works through mount a, with a state
// folder of its own for its journal of results.
//
// Stalled: the server of mount a stops answering (its sshd processes stopped) just before a
// passed level is judged through the menu, and stays so for 70 s. All along, the window must
// answer the window manager's ping (_NET_WM_PING, sent from a second connection to the X server)
// within 100 ms; the child reads once that the result is kept on this machine; the player's
// file on the server stays as it was. Once the server answers again, the result is written
// there once, and nothing else is left in the folder.
//
// Dropped: mount a is unmounted while the program runs, its path then an empty directory of the
// local disk, and a passed level is judged: nothing is made under that path, the child is told,
// the result waits in the journal; mounted again, the result is written once.
//
// Two copies, one stalled: a second copy of the program, in a process of its own with its own
// window, works through mount b (another machine of the class). Both have played a level to a
// pass for the same player; mount a stalls, and both judge at the same moment. The copy on b
// writes its line at once, never told to wait and its window answering every ping; the copy on
// a tells its child once. The stall outlasts the lock's stale age (20 s). Once the server
// answers again, the file holds both lines once each and a level raised twice.
//
// Dead server: the server is killed outright (every sshd process, kill -9) and a passed level
// is judged: nothing is made under the mount point the client let go of, the child is told
// once, and once the server is started again and mounted, the result is written once and
// nothing is left behind.
//
// Exits 77 with the reason where the mounts cannot be made here.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "players/folder_service.h"
#include "support/child_process.h"
#include "support/gtk_program.h"
#include "support/window_child.h"

// Xlib's macros (None, Button1, ...) would rename names of the program and of GoogleTest: its
// headers come after theirs.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace frac {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::GtkProgram;
using testing::readBytes;

std::string gWork;    // the servers' and mounts' own folder
std::string gMount;   // mount a, where the program keeps its players
std::string gMountB;  // mount b, the second copy's
std::string gServed;  // the folder on the server's disk, read directly

// The second copy's process and the pipes between the two copies; -1 where there are none.
char gRole = 'A';
pid_t gChild = -1;
int gAToB[2] = {-1, -1}, gBToA[2] = {-1, -1};

const std::string kHeading = "Ton niveau :\n1\nTes résultats :\n";
const std::string kPendingText =
    "Le dossier de la classe ne répond pas. Ton résultat est gardé sur cet ordinateur : il sera "
    "écrit dès que le dossier répondra.";
constexpr auto kStall = 70s;
// Longer than the lock's stale age, so that a lock the stalled copy might hold would be broken
// by the other copy meanwhile.
constexpr auto kStallBesideOther = 32s;
constexpr auto kPingEvery = 200ms;
constexpr auto kPingBound = 100ms;

int twoMounts(const std::string& verb, const std::string& mount = {}) {
  const int status = std::system(("'" + std::string(FRAC_TWO_MOUNTS) + "' " + verb + " '" + gWork +
                                  "'" + (mount.empty() ? "" : " " + mount) + " >/dev/null")
                                     .c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Whether the path is a mount point: another device than its parent's.
bool mounted(const std::string& path) {
  struct stat self = {}, parent = {};
  return ::stat(path.c_str(), &self) == 0 && ::stat((path + "/..").c_str(), &parent) == 0 &&
         self.st_dev != parent.st_dev;
}

// The server running and both mounts there again, made as two_mounts.sh first made them (so
// that it still knows which sshd session serves which mount).
bool mountAgain() {
  return twoMounts("restart") == 0;
}

std::set<std::string> namesIn(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    names.insert(e.path().filename().string());
  return names;
}

std::size_t occurrences(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

std::string resultLineOf(int points) {
  return "14-12-26 -> Niveau 1 - Fractionner une unité : " + std::to_string(points) + " point(s).";
}

// The served folder as the program must leave it: the players' files and the folder's marker
// holding its identity, no lock or temporary file.
void expectServedClean() {
  EXPECT_EQ(namesIn(gServed), (std::set<std::string>{".fractions-dossier", "eve", "leo"}));
  EXPECT_EQ(namesIn(gServed + ".fractions-dossier"), std::set<std::string>{"identite"});
}

// Mount a stalled while this lives, and never past the bound: a thread of its own lets the
// server go at the bound even when the window hangs on the mount for good, so that a failing
// run still ends and leaves nothing frozen.
class Stall {
 public:
  explicit Stall(std::chrono::seconds bound) {
    frozen_ = twoMounts("freeze", "a") == 0;
    watchdog_ = std::thread([this, bound] {
      std::unique_lock<std::mutex> lock(m_);
      if (!cv_.wait_for(lock, bound, [this] { return over_; })) thawLocked();
    });
  }
  ~Stall() { end(); }
  Stall(const Stall&) = delete;
  Stall& operator=(const Stall&) = delete;

  bool frozen() const { return frozen_; }
  void end() {
    {
      const std::lock_guard<std::mutex> hold(m_);
      over_ = true;
      thawLocked();
    }
    cv_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
  }

 private:
  void thawLocked() {
    if (thawed_) return;
    thawed_ = true;
    EXPECT_EQ(twoMounts("thaw", "a"), 0);
  }
  bool frozen_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  bool over_ = false, thawed_ = false;
  std::thread watchdog_;
};

// How long the window takes to answer the window manager's ping. A thread of its own, on a
// connection of its own to the X server, sends _NET_WM_PING to the window and waits for GTK to
// hand it back to the root window (which GTK does from its main loop), then pings again a
// period after the last ping went; a main loop held anywhere shows as a late answer.
class Pinger {
 public:
  struct Ping {
    Clock::time_point sent;
    Clock::duration delay;
    bool answered;
  };

  explicit Pinger(Window target)
      : dpy_(XOpenDisplay(gdk_display_get_name(gdk_display_get_default()))), target_(target) {
    if (!dpy_) return;
    protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(dpy_, "_NET_WM_PING", False);
    // GTK answers by sending the ping to the root window for its substructure.
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, False);
    thread_ = std::thread([this] { run(); });
  }
  ~Pinger() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (dpy_) XCloseDisplay(dpy_);
  }
  Pinger(const Pinger&) = delete;
  Pinger& operator=(const Pinger&) = delete;

  bool connected() const { return dpy_ != nullptr; }
  // Stops after the answer to the ping in flight (the main loop must run until finished()).
  void stop() { stop_ = true; }
  bool finished() const { return finished_; }
  // Every ping, once finished.
  std::vector<Ping> pings() {
    if (thread_.joinable()) thread_.join();
    return pings_;
  }

 private:
  void send(long serial) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target_;
    ev.xclient.message_type = protocols_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(ping_);
    ev.xclient.data.l[1] = serial;  // as the timestamp: GTK hands it back untouched
    ev.xclient.data.l[2] = static_cast<long>(target_);
    ev.xclient.data.l[3] = serial;
    XSendEvent(dpy_, target_, False, NoEventMask, &ev);
    XFlush(dpy_);
  }

  bool answered(long serial) {
    while (XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (ev.type == ClientMessage && ev.xclient.message_type == protocols_ &&
          ev.xclient.data.l[0] == static_cast<long>(ping_) && ev.xclient.data.l[3] == serial)
        return true;
    }
    return false;
  }

  void run() {
    pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
    for (long serial = 1; !stop_; ++serial) {
      const Clock::time_point sent = Clock::now();
      send(serial);
      bool got = false;
      // Waited for as long as it takes while the stall lasts; after stop(), the window's loop
      // is known to run for a while more, after which a ping counts as never answered.
      while (!(got = answered(serial)) && !(stop_ && Clock::now() - sent > 3s)) ::poll(&fd, 1, 5);
      pings_.push_back({sent, Clock::now() - sent, got});
      while (!stop_ && Clock::now() < sent + kPingEvery) std::this_thread::sleep_for(5ms);
    }
    finished_ = true;
  }

  Display* dpy_;
  Window target_;
  Atom protocols_ = None, ping_ = None;
  std::atomic<bool> stop_{false}, finished_{false};
  std::vector<Ping> pings_;
  std::thread thread_;
};

double msOf(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// What one window's pings showed, times counted from start.
struct PingSummary {
  double medianMs = 0, worstMs = 0, worstAtS = 0;
  std::string late;  // every ping answered after the bound, or never, for a failure's message
};

PingSummary summarize(const std::vector<Pinger::Ping>& pings, Clock::time_point start) {
  PingSummary s;
  if (pings.empty()) return s;
  const auto worst = std::max_element(
      pings.begin(), pings.end(), [](const auto& a, const auto& b) { return a.delay < b.delay; });
  s.worstMs = msOf(worst->delay);
  s.worstAtS = msOf(worst->sent - start) / 1000;
  std::vector<double> delays;
  for (const Pinger::Ping& ping : pings) delays.push_back(msOf(ping.delay));
  std::sort(delays.begin(), delays.end());
  s.medianMs = delays[delays.size() / 2];
  for (const Pinger::Ping& ping : pings) {
    if (ping.answered && ping.delay <= kPingBound) continue;
    char one[96];
    std::snprintf(one, sizeof one, " %.1f ms (sent %.1f s after the freeze%s);", msOf(ping.delay),
                  msOf(ping.sent - start) / 1000, ping.answered ? "" : ", never answered");
    s.late += one;
  }
  return s;
}

void signalOther(int fd) {
  const char c = 's';
  (void)!::write(fd, &c, 1);
}

// One byte from the other copy, this copy's window drawing and answering meanwhile; false when
// the other end closed or nothing came before the deadline.
bool awaitOther(GtkProgram& p, int fd, std::chrono::milliseconds deadline) {
  bool readable = false;
  p.waitFor(
      [&] {
        pollfd q{fd, POLLIN, 0};
        return readable = ::poll(&q, 1, 0) == 1;
      },
      deadline);
  char c;
  return readable && ::read(fd, &c, 1) == 1;
}

// This copy's window raised over the other's (no window manager does it), so that presses and
// keys sent at its place reach it.
void takeTurn(GtkProgram& p) {
  gdk_window_raise(p.window()->window);
  gdk_window_focus(p.window()->window, GDK_CURRENT_TIME);
  p.settle();
}

// The run judged by "Fichier › Changer de joueur", its entry activated as a press on it would:
// a press would need the pointer, which the message boxes take meanwhile, and two copies judge
// at one instant, which one pointer cannot do.
void activateJudge(GtkProgram& p) {
  GtkWidget* item = p.menuItem({"Fichier", "Changer de joueur"});
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(gtk_widget_is_sensitive(item));
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  p.settle();
  ASSERT_TRUE(p.widgetShowing(*p.f.Entree));
}

// A child at the window: the program on mount a with its own state folder, driven by real
// presses and keys.
class FailingFolder : public ::testing::Test {
 protected:
  FailingFolder() : p(1, Date{14, 12, 2026}, gMount + "/", state.path()), f(p.f) {
    p.onMessageBox([this](testing::MessageBox& m) {
      if (m.text == kPendingText) toldAt = Clock::now();
    });
  }

  // Never leaves the mount frozen or dropped, or the server dead, for what comes next.
  void TearDown() override {
    EXPECT_EQ(twoMounts("thaw", "a"), 0);
    EXPECT_TRUE(mountAgain());
  }

  // The player's name typed into the roster's field, which loads its file.
  void load(const std::string& name) {
    testing::typePlayer(p, name);
    ASSERT_EQ(f.ListBox1->Items(),
              (std::vector<std::string>{"Ton niveau :", "1", "Tes résultats :"}));
  }

  void answerRight() { testing::answerRight(p); }

  // "Jouer", "Commencer", then enough right answers to pass.
  void playToPass() {
    p.click(*f.BitBtn1);
    p.click(*f.commence);
    ASSERT_TRUE(f.Timer2->Enabled());
    for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(answerRight());
  }

  void judge() {
    judgedAt_ = p.messages.size();
    activateJudge(p);
  }

  // The loop run (the window drawing and answering) until the moment, check() looked at now
  // and then.
  void runUntil(Clock::time_point end, const std::function<void()>& check) {
    Clock::time_point next = Clock::now();
    p.waitFor(
        [&] {
          const Clock::time_point now = Clock::now();
          if (now >= next) {
            check();
            next = now + 250ms;
          }
          return now >= end;
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()) + 1s);
  }

  // The message boxes since the run was judged (each right answer has its own before).
  std::vector<testing::MessageBox> messagesSinceJudged() const {
    return {p.messages.begin() + static_cast<std::ptrdiff_t>(judgedAt_), p.messages.end()};
  }
  // Once, and answered.
  void expectToldOnce() {
    const std::vector<testing::MessageBox> told = messagesSinceJudged();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, kPendingText) << told[0].secondary;
    EXPECT_TRUE(told[0].answered);
  }

  // The result written into the player's file on the server, once, and nothing left pending,
  // within the bound; then a while more, through several retries, without a second copy.
  void expectPublishedOnce(const std::string& player, const std::string& line) {
    const std::string expected = "Ton niveau :\n2\nTes résultats :\n" + line + "\n";
    EXPECT_TRUE(p.waitFor(
        [&] { return readBytes(gServed + player) == expected && f.folder().pending().empty(); },
        30s))
        << readBytes(gServed + player);
    runUntil(Clock::now() + 1s, [] {});
    EXPECT_EQ(readBytes(gServed + player), expected);
    EXPECT_TRUE(f.folder().pending().empty());
    // The window shows the file as written.
    EXPECT_EQ(f.ListBox1->Items(),
              (std::vector<std::string>{"Ton niveau :", "2", "Tes résultats :", line}));
  }

  testing::TempDir state;
  GtkProgram p;
  TForm1& f;
  Clock::time_point toldAt{};  // when the result kept for later was told

 private:
  std::size_t judgedAt_ = 0;
};

TEST_F(FailingFolder, WindowAnswersThroughAStallAndTheResultIsWrittenOnce) {
  ASSERT_NO_FATAL_FAILURE(load("eve"));
  ASSERT_NO_FATAL_FAILURE(playToPass());
  const std::string line = resultLineOf(10);
  const std::string before = readBytes(gServed + "eve");
  ASSERT_EQ(before, kHeading);

  const Clock::time_point start = Clock::now();
  Stall stall(kStall + 30s);
  ASSERT_TRUE(stall.frozen());
  Pinger pinger(GDK_WINDOW_XID(p.window()->window));
  ASSERT_TRUE(pinger.connected());

  ASSERT_NO_FATAL_FAILURE(judge());
  const Clock::time_point judged = Clock::now();
  EXPECT_EQ(f.st.niveau, 2);
  ASSERT_NO_FATAL_FAILURE(expectToldOnce());
  // Shown as it will be written.
  EXPECT_EQ(f.ListBox1->Items(),
            (std::vector<std::string>{"Ton niveau :", "2", "Tes résultats :", line}));

  bool unchanged = true, askedPending = false;
  runUntil(start + kStall, [&] {
    unchanged = unchanged && readBytes(gServed + "eve") == before;
    // Asked of the journal while the worker hangs on the mount: the answer must not wait.
    if (!askedPending && Clock::now() > start + kStall / 2) {
      askedPending = true;
      EXPECT_EQ(f.folder().pending().size(), 1u);
    }
  });
  EXPECT_TRUE(unchanged) << readBytes(gServed + "eve");
  EXPECT_TRUE(askedPending);
  EXPECT_EQ(messagesSinceJudged().size(), 1u);

  pinger.stop();
  EXPECT_TRUE(p.waitFor([&] { return pinger.finished(); }, 5s));
  const std::vector<Pinger::Ping> pings = pinger.pings();
  stall.end();

  ASSERT_FALSE(pings.empty());
  const PingSummary s = summarize(pings, start);
  std::printf(
      "pings during the stall: %zu, median %.1f ms, worst %.1f ms at %.1f s after the freeze "
      "(judging took %.1f s, the message shown at %.1f s)\n",
      pings.size(), s.medianMs, s.worstMs, s.worstAtS, msOf(judged - start) / 1000,
      toldAt == Clock::time_point{} ? -1.0 : msOf(toldAt - start) / 1000);
  RecordProperty("worst_ping_ms", static_cast<int>(s.worstMs + 0.5));
  EXPECT_TRUE(s.late.empty()) << "pings answered after more than 100 ms:" << s.late;
  // The pings cover the whole stall.
  EXPECT_LE(msOf(pings.front().sent - start), 1000.0);
  EXPECT_GE(msOf(pings.back().sent - start), msOf(kStall - 2s));

  ASSERT_NO_FATAL_FAILURE(expectPublishedOnce("eve", line));
  EXPECT_EQ(occurrences(readBytes(gServed + "eve"), line), 1u);
  EXPECT_EQ(readBytes(gServed + "leo"), kHeading);
  EXPECT_EQ(messagesSinceJudged().size(), 1u);
  expectServedClean();
}

TEST_F(FailingFolder, DroppedMountIsNeverWrittenAndTheResultWaits) {
  ASSERT_NO_FATAL_FAILURE(load("leo"));
  ASSERT_NO_FATAL_FAILURE(playToPass());
  const std::string line = resultLineOf(10);
  const std::string before = readBytes(gServed + "leo");

  // Dropped as a network mount drops: the path is left, an empty folder of the local disk.
  ASSERT_EQ(std::system(
                ("fusermount3 -uz '" + gMount + "' 2>/dev/null || fusermount -uz '" + gMount + "'")
                    .c_str()),
            0);
  ASSERT_TRUE(p.waitFor([] { return !mounted(gMount); }, 10s));
  ASSERT_EQ(namesIn(gMount), std::set<std::string>{});

  ASSERT_NO_FATAL_FAILURE(judge());
  EXPECT_EQ(f.st.niveau, 2);
  // Told once in this run, however often the result is tried again meanwhile.
  runUntil(Clock::now() + 2s, [] {});
  ASSERT_NO_FATAL_FAILURE(expectToldOnce());
  EXPECT_EQ(f.ListBox1->Items(),
            (std::vector<std::string>{"Ton niveau :", "2", "Tes résultats :", line}));
  EXPECT_EQ(f.folder().pending().size(), 1u);
  EXPECT_EQ(namesIn(gMount), std::set<std::string>{}) << "written under the empty mount point";
  EXPECT_EQ(readBytes(gServed + "leo"), before);

  ASSERT_TRUE(mountAgain());
  ASSERT_TRUE(p.waitFor([] { return mounted(gMount); }, 10s));
  ASSERT_NO_FATAL_FAILURE(expectPublishedOnce("leo", line));
  EXPECT_EQ(occurrences(readBytes(gServed + "leo"), line), 1u);
  EXPECT_EQ(messagesSinceJudged().size(), 1u);
  expectServedClean();
}

// ---- Two copies, one stalled

const std::string kLineA = resultLineOf(10);  // both pass; the points tell the lines apart
const std::string kLineB = resultLineOf(11);

std::string fileOf(int niveau, const std::vector<std::string>& lines) {
  std::string bytes = "Ton niveau :\n" + std::to_string(niveau) + "\nTes résultats :\n";
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes;
}

// Copy B, in the child process, on mount b: loads eve and plays after copy A, judges at the
// barrier while A's mount stalls, and keeps its window answering until A's mount is let go.
TEST(StalledCopies, CopyB) {
  if (gRole != 'B') GTEST_SKIP() << "copy A's process";
  // Copy A's case may come after others, or not run at all (its pipe then closes).
  pollfd q{gAToB[0], POLLIN, 0};
  ASSERT_EQ(::poll(&q, 1, 600'000), 1) << "copy A's case never began";
  char c;
  if (::read(gAToB[0], &c, 1) != 1) GTEST_SKIP() << "copy A's case did not run";

  testing::TempDir state;
  GtkProgram p(1, Date{14, 12, 2026}, gMountB + "/", state.path());
  TForm1& f = p.f;
  signalOther(gBToA[1]);  // its window up
  ASSERT_TRUE(awaitOther(p, gAToB[0], 120s)) << "copy A played its level";
  takeTurn(p);
  testing::typePlayer(p, "eve");
  ASSERT_EQ(f.ListBox1->Items(),
            (std::vector<std::string>{"Ton niveau :", "1", "Tes résultats :"}));
  p.click(*f.BitBtn1);
  p.click(*f.commence);
  ASSERT_TRUE(f.Timer2->Enabled());
  for (int i = 0; i < 11; ++i) ASSERT_NO_FATAL_FAILURE(testing::answerRight(p));
  signalOther(gBToA[1]);  // at the barrier
  ASSERT_TRUE(awaitOther(p, gAToB[0], 60s)) << "copy A stalled its mount";

  const Clock::time_point start = Clock::now();
  Pinger pinger(GDK_WINDOW_XID(p.window()->window));
  ASSERT_TRUE(pinger.connected());
  const std::size_t before = p.messages.size();
  ASSERT_NO_FATAL_FAILURE(activateJudge(p));
  const Clock::duration judging = Clock::now() - start;
  // Written at once: the window never waited out its 3 s, nothing was said, nothing waits.
  EXPECT_LT(judging, 3s);
  EXPECT_EQ(p.messages.size(), before) << p.messages.back().text;
  EXPECT_TRUE(f.folder().pending().empty());
  EXPECT_EQ(f.st.niveau, 2);
  EXPECT_EQ(f.ListBox1->Items(),
            (std::vector<std::string>{"Ton niveau :", "2", "Tes résultats :", kLineB}));
  EXPECT_EQ(readBytes(gServed + "eve"), fileOf(2, {kLineB}));
  signalOther(gBToA[1]);  // judged

  const bool thawed = awaitOther(p, gAToB[0], 120s);
  EXPECT_TRUE(thawed) << "copy A let its mount go";
  pinger.stop();
  EXPECT_TRUE(p.waitFor([&] { return pinger.finished(); }, 5s));
  const std::vector<Pinger::Ping> pings = pinger.pings();
  ASSERT_FALSE(pings.empty());
  const PingSummary s = summarize(pings, start);
  std::printf(
      "copy B (mount b) beside the stall: judging took %.1f ms; pings %zu, median %.1f ms, "
      "worst %.1f ms at %.1f s\n",
      msOf(judging), pings.size(), s.medianMs, s.worstMs, s.worstAtS);
  std::fflush(stdout);
  EXPECT_TRUE(s.late.empty()) << "copy B's pings answered after more than 100 ms:" << s.late;
  if (thawed) {
    EXPECT_GE(msOf(pings.back().sent - start), msOf(kStallBesideOther - 2s));
  }
  EXPECT_EQ(p.messages.size(), before);
}

// Copy B let go when copy A's case ends, however it ends: its pipe closed (a copy B still
// waiting on it gives up), its end awaited and its verdict taken into A's.
struct CopyBEnds {
  ~CopyBEnds() {
    if (gAToB[1] >= 0) ::close(gAToB[1]);
    gAToB[1] = -1;
    if (gChild <= 0) return;
    const int status = testing::waitChild(gChild);
    gChild = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "copy B ended with " << status;
  }
};

TEST_F(FailingFolder, TwoCopiesOneStalledKeepBothLinesOnce) {
  ASSERT_GT(gChild, 0) << "no copy B";
  const CopyBEnds copyB;
  testing::writeBytes(gServed + "eve", kHeading);
  signalOther(gAToB[1]);
  ASSERT_TRUE(awaitOther(p, gBToA[0], 60s)) << "copy B's window";
  // The copies play in turn, so that their real presses never share the pointer.
  takeTurn(p);
  ASSERT_NO_FATAL_FAILURE(load("eve"));
  ASSERT_NO_FATAL_FAILURE(playToPass());
  signalOther(gAToB[1]);
  ASSERT_TRUE(awaitOther(p, gBToA[0], 120s)) << "copy B at the barrier";
  ASSERT_EQ(readBytes(gServed + "eve"), kHeading);

  const Clock::time_point start = Clock::now();
  Stall stall(kStallBesideOther + 30s);
  ASSERT_TRUE(stall.frozen());
  Pinger pinger(GDK_WINDOW_XID(p.window()->window));
  ASSERT_TRUE(pinger.connected());
  signalOther(gAToB[1]);  // both judge now
  ASSERT_NO_FATAL_FAILURE(judge());
  const Clock::time_point judged = Clock::now();
  EXPECT_EQ(f.st.niveau, 2);
  ASSERT_NO_FATAL_FAILURE(expectToldOnce());
  EXPECT_EQ(f.ListBox1->Items(),
            (std::vector<std::string>{"Ton niveau :", "2", "Tes résultats :", kLineA}));

  // B's line, and nothing else, reaches the server while A's mount stalls.
  Clock::time_point seenB{};
  bool onlyB = true, judgedB = false;
  runUntil(start + kStallBesideOther, [&] {
    const std::string served = readBytes(gServed + "eve");
    if (seenB == Clock::time_point{} && served == fileOf(2, {kLineB})) seenB = Clock::now();
    onlyB = onlyB && (served == kHeading || served == fileOf(2, {kLineB}));
    pollfd q{gBToA[0], POLLIN, 0};
    char c;
    if (!judgedB && ::poll(&q, 1, 0) == 1) judgedB = ::read(gBToA[0], &c, 1) == 1;
  });
  EXPECT_TRUE(judgedB) << "copy B's judgement never came back";
  EXPECT_TRUE(onlyB) << readBytes(gServed + "eve");
  ASSERT_NE(seenB, Clock::time_point{}) << readBytes(gServed + "eve");
  EXPECT_LT(seenB - start, 5s);
  EXPECT_EQ(f.folder().pending().size(), 1u);
  EXPECT_EQ(messagesSinceJudged().size(), 1u);

  pinger.stop();
  EXPECT_TRUE(p.waitFor([&] { return pinger.finished(); }, 5s));
  const std::vector<Pinger::Ping> pings = pinger.pings();
  stall.end();
  signalOther(gAToB[1]);  // thawed
  ASSERT_FALSE(pings.empty());
  const PingSummary s = summarize(pings, start);
  std::printf(
      "copy A (mount a, stalled %.0f s): judging took %.1f s, told at %.1f s; B's line on the "
      "server %.1f s after the freeze; pings %zu, median %.1f ms, worst %.1f ms at %.1f s\n",
      msOf(kStallBesideOther) / 1000, msOf(judged - start) / 1000,
      toldAt == Clock::time_point{} ? -1.0 : msOf(toldAt - start) / 1000,
      msOf(seenB - start) / 1000, pings.size(), s.medianMs, s.worstMs, s.worstAtS);
  EXPECT_TRUE(s.late.empty()) << "pings answered after more than 100 ms:" << s.late;
  EXPECT_GE(msOf(pings.back().sent - start), msOf(kStallBesideOther - 2s));

  // A's line after B's, once each, and the level both passes made.
  const std::string expected = fileOf(3, {kLineB, kLineA});
  EXPECT_TRUE(p.waitFor(
      [&] { return readBytes(gServed + "eve") == expected && f.folder().pending().empty(); }, 30s))
      << readBytes(gServed + "eve");
  runUntil(Clock::now() + 1s, [] {});
  const std::string served = readBytes(gServed + "eve");
  EXPECT_EQ(served, expected);
  EXPECT_EQ(occurrences(served, kLineA), 1u);
  EXPECT_EQ(occurrences(served, kLineB), 1u);
  EXPECT_TRUE(f.folder().pending().empty());
  EXPECT_EQ(messagesSinceJudged().size(), 1u);
  expectServedClean();
}

// ---- Dead server

TEST_F(FailingFolder, DeadServerIsNeverWrittenAndTheResultWaitsForItsReturn) {
  testing::writeBytes(gServed + "leo", kHeading);
  ASSERT_NO_FATAL_FAILURE(load("leo"));
  ASSERT_NO_FATAL_FAILURE(playToPass());
  const std::string line = resultLineOf(10);

  const Clock::time_point killed = Clock::now();
  ASSERT_EQ(twoMounts("killserver"), 0);
  // The client ends with its connection and lets go of the mount point.
  ASSERT_TRUE(p.waitFor([] { return !mounted(gMount); }, 10s));
  const Clock::duration letGo = Clock::now() - killed;
  std::ifstream mounts("/proc/self/mounts");
  const std::string table{std::istreambuf_iterator<char>(mounts), {}};
  const bool stillListed = table.find(" " + gMount + " ") != std::string::npos;
  std::printf("the mount point let go %.1f ms after the kill (%s)\n", msOf(letGo),
              stillListed ? "still listed, its client gone" : "unmounted");
  ASSERT_EQ(namesIn(gMount), std::set<std::string>{});

  ASSERT_NO_FATAL_FAILURE(judge());
  EXPECT_EQ(f.st.niveau, 2);
  // Tried again every 50 ms meanwhile: nothing made there, told once.
  std::set<std::string> made;
  runUntil(Clock::now() + 3s, [&] {
    for (const std::string& name : namesIn(gMount)) made.insert(name);
  });
  EXPECT_EQ(made, std::set<std::string>{}) << "written under the mount point";
  ASSERT_NO_FATAL_FAILURE(expectToldOnce());
  EXPECT_EQ(f.ListBox1->Items(),
            (std::vector<std::string>{"Ton niveau :", "2", "Tes résultats :", line}));
  EXPECT_EQ(f.folder().pending().size(), 1u);
  EXPECT_EQ(readBytes(gServed + "leo"), kHeading);

  ASSERT_EQ(twoMounts("restart"), 0);
  ASSERT_TRUE(mounted(gMount));
  EXPECT_TRUE(mounted(gMountB));
  ASSERT_NO_FATAL_FAILURE(expectPublishedOnce("leo", line));
  EXPECT_EQ(occurrences(readBytes(gServed + "leo"), line), 1u);
  EXPECT_EQ(messagesSinceJudged().size(), 1u);
  expectServedClean();
}

}  // namespace
}  // namespace frac

// The mounts are made before the display is opened, and ended once the cases are done. Copy B
// of the two copies' case is forked before the display is opened too, so that it has its own
// connection to the X server; it runs its own case alone, and waits for copy A's to begin.
int main(int argc, char** argv) {
  using namespace frac;
  std::filesystem::create_directories(FRAC_TEST_OUTPUT);
  gWork = std::string(FRAC_TEST_OUTPUT) + "/stall-sshfs-XXXXXX";
  if (!::mkdtemp(gWork.data())) return 1;
  const int started = twoMounts("start sshfs");
  if (started == 77) return 77;  // the reason is on standard error
  if (started != 0) {
    std::fprintf(stderr, "gui_stall_test: the mounts could not be made (see %s/log)\n",
                 gWork.c_str());
    return 1;
  }
  gMount = gWork + "/a";
  gMountB = gWork + "/b";
  gServed = gWork + "/served/";
  // Made before the program first looks, so that no client's cache has seen the folder without
  // them.
  frac::testing::writeBytes(gServed + "eve", kHeading);
  frac::testing::writeBytes(gServed + "leo", kHeading);
  if (::pipe(gAToB) != 0 || ::pipe(gBToA) != 0) return 1;
  std::fflush(stdout);
  gChild = ::fork();
  if (gChild == 0) {
    ::close(gAToB[1]);
    ::close(gBToA[0]);
    gRole = 'B';
    char filter[] = "--gtest_filter=StalledCopies.CopyB";
    char* args[] = {argv[0], filter, nullptr};
    int nargs = 2;
    ::_exit(frac::testing::guiTestMain(nargs, args));
  }
  ::close(gAToB[0]);
  ::close(gBToA[1]);
  int result = frac::testing::guiTestMain(argc, argv);
  // A copy B whose case never ran learns it here, its pipe closed, and ends.
  if (gAToB[1] >= 0) ::close(gAToB[1]);
  if (gChild > 0) {
    const int status = frac::testing::waitChild(gChild);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result = 1;
  }
  twoMounts("stop");
  std::error_code ec;
  if (result == 0) std::filesystem::remove_all(gWork, ec);
  return result;
}
