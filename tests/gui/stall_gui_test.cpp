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
std::string gServed;  // the folder on the server's disk, read directly

const std::string kHeading = "Ton niveau :\n1\nTes résultats :\n";
const std::string kPendingText =
    "Le dossier de la classe ne répond pas. Ton résultat est gardé sur cet ordinateur : il sera "
    "écrit dès que le dossier répondra.";
constexpr auto kStall = 70s;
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

// Mount a made again with the command two_mounts.sh makes it with, on the same server.
bool mountAgain() {
  std::ifstream config(gWork + "/sshd_config");
  std::string key, port;
  while (config >> key && key != "Port") config.ignore(1 << 16, '\n');
  config >> port;
  if (port.empty()) return false;
  const std::string command =
      "sshfs -o 'port=" + port + ",IdentityFile=" + gWork +
      "/keys/client,StrictHostKeyChecking=no' -o "
      "'UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR' \"$(id -un)@127.0.0.1:" +
      gWork + "/served\" '" + gMount + "' 2>>'" + gWork + "/log/sshfs-a.log'";
  return std::system(command.c_str()) == 0;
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

// A child at the window: the program on mount a with its own state folder, driven by real
// presses and keys.
class FailingFolder : public ::testing::Test {
 protected:
  FailingFolder() : p(1, Date{14, 12, 2026}, gMount + "/", state.path()), f(p.f) {
    p.onMessageBox([this](testing::MessageBox& m) {
      if (m.text == kPendingText) toldAt = Clock::now();
    });
  }

  // Never leaves the mount frozen or dropped for what comes next.
  void TearDown() override {
    EXPECT_EQ(twoMounts("thaw", "a"), 0);
    if (!mounted(gMount)) {
      EXPECT_TRUE(mountAgain());
    }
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

  // The run judged by "Fichier › Changer de joueur", its entry activated as a press on it
  // would: a press would need the pointer, which the message boxes take meanwhile.
  void judge() {
    GtkWidget* item = p.menuItem({"Fichier", "Changer de joueur"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(gtk_widget_is_sensitive(item));
    judgedAt_ = p.messages.size();
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    p.settle();
    ASSERT_TRUE(p.widgetShowing(*f.Entree));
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
  auto worst = std::max_element(pings.begin(), pings.end(),
                                [](const auto& a, const auto& b) { return a.delay < b.delay; });
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  std::vector<double> delays;
  for (const Pinger::Ping& ping : pings) delays.push_back(ms(ping.delay));
  std::sort(delays.begin(), delays.end());
  std::printf(
      "pings during the stall: %zu, median %.1f ms, worst %.1f ms at %.1f s after the freeze "
      "(judging took %.1f s, the message shown at %.1f s)\n",
      pings.size(), delays[delays.size() / 2], ms(worst->delay), ms(worst->sent - start) / 1000,
      ms(judged - start) / 1000, toldAt == Clock::time_point{} ? -1.0 : ms(toldAt - start) / 1000);
  RecordProperty("worst_ping_ms", static_cast<int>(ms(worst->delay) + 0.5));
  std::string late;
  for (const Pinger::Ping& ping : pings) {
    if (ping.answered && ping.delay <= kPingBound) continue;
    char one[96];
    std::snprintf(one, sizeof one, " %.1f ms (sent %.1f s after the freeze%s);", ms(ping.delay),
                  ms(ping.sent - start) / 1000, ping.answered ? "" : ", never answered");
    late += one;
  }
  EXPECT_TRUE(late.empty()) << "pings answered after more than 100 ms:" << late;
  // The pings cover the whole stall.
  EXPECT_LE(ms(pings.front().sent - start), 1000.0);
  EXPECT_GE(ms(pings.back().sent - start), ms(kStall - 2s));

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

}  // namespace
}  // namespace frac

// The mounts are made before the display is opened, and ended once the cases are done.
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
  gServed = gWork + "/served/";
  // Made before the program first looks, so that no client's cache has seen the folder without
  // them.
  frac::testing::writeBytes(gServed + "eve", kHeading);
  frac::testing::writeBytes(gServed + "leo", kHeading);
  const int result = frac::testing::guiTestMain(argc, argv);
  twoMounts("stop");
  std::error_code ec;
  if (result == 0) std::filesystem::remove_all(gWork, ec);
  return result;
}
