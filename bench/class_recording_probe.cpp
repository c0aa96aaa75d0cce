// A class recording in the same second: copies of the program, each in its own process and
// its own real window on one X server, work through four sshfs mounts of one served folder (four
// machines of a classroom; tests/support/two_mounts.sh). Each copy plays a run in turn with real
// presses, then all of them judge their run through "Fichier › Changer de joueur" at one instant
// (a barrier on the machine's monotonic clock), round after round. Meanwhile a thread of this
// process sends the window manager's ping (_NET_WM_PING) to every window from a connection of
// its own and times each answer: a window whose main loop is held answers late.
//
// Players: the first four copies (one on each mount) share one player file, each scoring its
// own number of points so that their lines differ; every other copy has a file of its own. Each
// round has its own date, so that every expected results line is unique.
//
// Prints, for each run: the copies, the rounds, the spread of the instants the copies judged,
// how long judging held each window's command, the results lines expected, kept, lost, doubled
// and stray (read on the server's side of the folder), and the worst and 99th percentile ping
// answer; then where the time went: how busy the machine's processors were meanwhile, the
// processor time of a copy's judging and of the X server, and the longest each window's own
// loop went unrun (a tick of its own), which tells a window held by its own work from one
// waiting for the X server or for a processor. Exits 1 when a line is lost, doubled or stray, or
// a copy could not be driven; the timing is reported, never judged. Skips (exit 0, with the
// reason) where there is no display or sshfs cannot be mounted.
//
//   class_recording_probe [--copies N --rounds R]... [--ping-ms P] [--local]
//
// Without --copies: 16 copies for 5 rounds, then 28 copies for 3 rounds. --local: every copy on
// one folder of this machine's disk instead, no network, to tell the network's part from the
// windows' and the X server's.
#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "players/folder_service.h"
#include "support/child_process.h"
#include "support/gtk_program.h"
#include "support/temp_dir.h"
#include "support/window_child.h"

// Xlib's macros (None, Button1, ...) would rename names of the program and of GoogleTest: its
// headers come after theirs.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace frac {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

constexpr int kMounts = 4;
constexpr int kSharing = 4;  // copies sharing one player file, one on each mount
const std::string kHeading = "Ton niveau :\n1\nTes résultats :\n";

// ---- Between this process and the copies: fixed records on pipes, each written whole (far
// below PIPE_BUF, so never split).

struct ToCopy {
  enum Kind : int { Play, Go, Finish, Quit } kind = Play;
  std::int64_t atNs = 0;  // Go: the instant to judge at, on the monotonic clock
};

struct FromCopy {
  enum Kind : int { Shown, Ready, Judged, Done } kind = Shown;
  std::uint64_t xid = 0;                // Shown: the window
  std::int64_t startNs = 0, endNs = 0;  // Judged: the menu entry activated, and returned
  std::int64_t windowCpuNs = 0;   // Judged: processor time of the judging and the drawing after
                                  // it, on the window's thread
  std::int64_t processCpuNs = 0;  //   and on all the copy's threads
  std::int64_t loopGapNs = 0;     // Judged: the longest the window's loop went unrun
  int boxes = 0;                  // message boxes shown since the last report
  int pending = 0;                // results still in the copy's journal
  char text[240] = {};            // Judged: the last line the window shows; else a box
};

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

std::int64_t cpuNs(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double msOf(std::int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

template <typename T>
bool writeRecord(int fd, const T& r) {
  return ::write(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
}

// One record from fd within the deadline; false when the other end closed or was silent.
template <typename T>
bool readRecord(int fd, T& r, std::chrono::milliseconds deadline) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(deadline.count())) != 1) return false;
  return ::read(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
}

// ---- One copy, in its own process

struct CopyRole {
  bool active = false;
  int index = 0;
  int rounds = 0;
  int points = 1;  // right answers a run
  std::string folder, player;
  int in = -1, out = -1;  // from and to the coordinator
};
CopyRole gCopy;

Date roundDate(int round) {
  return Date{1 + round, 12, 2026};
}

// The longest the window's main loop went without running a source of its own, a tick every
// few milliseconds: the copy's own view of how long its window was held, whatever held it (its
// own work, the X server, or the processor given to others).
class LoopGap {
 public:
  LoopGap() {
    last_ = nowNs();
    id_ = g_timeout_add_full(G_PRIORITY_HIGH, kTickMs, &LoopGap::tick, this, nullptr);
  }
  ~LoopGap() { g_source_remove(id_); }
  LoopGap(const LoopGap&) = delete;
  LoopGap& operator=(const LoopGap&) = delete;
  // The longest gap so far beyond the tick's own period.
  std::int64_t longestNs() {
    tick(this);
    return std::max<std::int64_t>(0, longest_ - kTickMs * 1'000'000);
  }

 private:
  static constexpr guint kTickMs = 10;
  static gboolean tick(gpointer self) {
    auto* g = static_cast<LoopGap*>(self);
    const std::int64_t now = nowNs();
    g->longest_ = std::max(g->longest_, now - g->last_);
    g->last_ = now;
    return TRUE;
  }
  std::int64_t last_ = 0, longest_ = 0;
  guint id_ = 0;
};

gboolean setFlag(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

// The window's loop run as the program's own runs, until the flag is set (by a source the
// caller added) or the deadline. Not the tests' waitFor: its round trip to the X server at every
// turn, in every idle copy, would load the server as no classroom does.
bool runLoopUntil(const bool& flag, std::chrono::milliseconds deadline) {
  bool late = false;
  const guint timer = g_timeout_add(static_cast<guint>(deadline.count()), &setFlag, &late);
  while (!flag && !late) gtk_main_iteration_do(TRUE);
  if (!late) g_source_remove(timer);
  return flag;
}

// The loop run for a while.
void runLoopFor(std::chrono::milliseconds span) {
  bool over = false;
  g_timeout_add(static_cast<guint>(span.count()), &setFlag, &over);
  while (!over) gtk_main_iteration_do(TRUE);
}

// The coordinator's next record, the window drawing and answering meanwhile.
bool awaitCoordinator(ToCopy& m, std::chrono::milliseconds deadline) {
  bool readable = false;
  const guint watch = g_unix_fd_add(
      gCopy.in, G_IO_IN,
      [](gint, GIOCondition, gpointer flag) -> gboolean { return setFlag(flag); }, &readable);
  if (!runLoopUntil(readable, deadline)) {
    g_source_remove(watch);
    return false;
  }
  return ::read(gCopy.in, &m, sizeof m) == static_cast<ssize_t>(sizeof m);
}

// This copy's window raised over the others (no window manager does it), so that the presses
// and keys of its turn reach it.
void takeTurn(testing::GtkProgram& p) {
  gdk_window_raise(p.window()->window);
  gdk_window_focus(p.window()->window, GDK_CURRENT_TIME);
  p.settle();
}

void copyText(FromCopy& r, const std::string& text) {
  std::snprintf(r.text, sizeof r.text, "%s", text.c_str());
}

// The copy's whole life: its window, then for each round a run played on its turn and judged at
// the barrier's instant, then its journal emptied.
TEST(ClassCopy, RecordsAtTheBarrier) {
  if (!gCopy.active) GTEST_SKIP() << "the coordinator's process";
  testing::TempDir state;  // this machine's journal
  testing::GtkProgram p(static_cast<std::uint64_t>(gCopy.index) + 1, roundDate(0),
                        gCopy.folder + "/", state.path());
  TForm1& f = p.f;
  std::size_t told = 0;  // message boxes already reported
  const auto boxesSince = [&](FromCopy& r) {
    r.boxes = static_cast<int>(p.messages.size() - told);
    if (r.boxes > 0 && r.text[0] == '\0') copyText(r, p.messages[told].text);
    told = p.messages.size();
  };
  FromCopy up{FromCopy::Shown};
  up.xid = GDK_WINDOW_XID(p.window()->window);
  ASSERT_TRUE(writeRecord(gCopy.out, up));

  for (int round = 0; round < gCopy.rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    ToCopy m;
    ASSERT_TRUE(awaitCoordinator(m, 600s)) << "no turn to play";
    ASSERT_EQ(m.kind, ToCopy::Play);
    p.today.set(roundDate(round));
    takeTurn(p);
    testing::typePlayer(p, gCopy.player);
    ASSERT_EQ(f.st.joueur, std::optional<std::string>(gCopy.player));
    p.click(*f.BitBtn1);   // "Jouer"
    p.click(*f.commence);  // "Commencer"
    ASSERT_TRUE(f.Timer2->Enabled());
    for (int i = 0; i < gCopy.points; ++i) ASSERT_NO_FATAL_FAILURE(testing::answerRight(p));
    // The boxes of the run itself ("C'est bien !") are not the judging's.
    told = p.messages.size();
    FromCopy ready{FromCopy::Ready};
    ASSERT_TRUE(writeRecord(gCopy.out, ready));

    ASSERT_TRUE(awaitCoordinator(m, 600s)) << "no barrier";
    ASSERT_EQ(m.kind, ToCopy::Go);
    LoopGap gap;
    // The loop runs until the instant (a timer's milliseconds rounded up), then a short wait
    // without it for the instant itself.
    const std::int64_t leftMs =
        std::max<std::int64_t>(0, (m.atNs - nowNs() + 999'999) / 1'000'000 - 1);
    runLoopFor(std::chrono::milliseconds(leftMs));
    while (nowNs() < m.atNs) std::this_thread::sleep_for(100us);
    // The entry activated as a press on it would: one pointer cannot press every window at
    // one instant.
    GtkWidget* item = p.menuItem({"Fichier", "Changer de joueur"});
    ASSERT_NE(item, nullptr);
    FromCopy judged{FromCopy::Judged};
    const std::int64_t windowCpu = cpuNs(CLOCK_THREAD_CPUTIME_ID);
    const std::int64_t processCpu = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
    judged.startNs = nowNs();
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    judged.endNs = nowNs();
    // The loop run as the program's own runs it, a while, the entry panel drawn meanwhile (part
    // of the judging's cost): no round trip to the X server of the tests' settle(), which would
    // hold the window behind every other window's drawing.
    runLoopFor(150ms);
    judged.windowCpuNs = cpuNs(CLOCK_THREAD_CPUTIME_ID) - windowCpu;
    judged.processCpuNs = cpuNs(CLOCK_PROCESS_CPUTIME_ID) - processCpu;
    judged.loopGapNs = gap.longestNs();
    ASSERT_TRUE(p.widgetShowing(*f.Entree));
    const std::vector<std::string> shown = f.ListBox1->Items();
    copyText(judged, shown.empty() ? std::string() : shown.back());
    judged.pending = static_cast<int>(f.folder().pending().size());
    boxesSince(judged);
    ASSERT_TRUE(writeRecord(gCopy.out, judged));
  }

  ToCopy m;
  ASSERT_TRUE(awaitCoordinator(m, 600s)) << "never told the rounds were over";
  ASSERT_EQ(m.kind, ToCopy::Finish);
  // Whatever had to wait is published by now, or soon.
  for (int i = 0; i < 600 && !f.folder().pending().empty(); ++i) runLoopFor(100ms);
  FromCopy done{FromCopy::Done};
  done.pending = static_cast<int>(f.folder().pending().size());
  boxesSince(done);
  ASSERT_TRUE(writeRecord(gCopy.out, done));
  ASSERT_TRUE(awaitCoordinator(m, 600s));
  EXPECT_EQ(m.kind, ToCopy::Quit);
}

// ---- The pings, from this process

// Sends _NET_WM_PING to every window from a connection of its own, a window again once it
// answered and the period has gone since its last ping, and times each answer (GTK hands the
// ping back to the root window from its main loop).
class ClassPinger {
 public:
  struct Ping {
    int window;
    double ms;
    bool answered;
  };

  ClassPinger(Display* dpy, std::vector<Window> windows, std::chrono::milliseconds period)
      : dpy_(dpy), windows_(std::move(windows)), period_(period) {
    protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(dpy_, "_NET_WM_PING", False);
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, False);
    thread_ = std::thread([this] { run(); });
  }
  ~ClassPinger() { stop(); }
  ClassPinger(const ClassPinger&) = delete;
  ClassPinger& operator=(const ClassPinger&) = delete;

  // Every ping, once those in flight are answered (or 3 s have gone).
  std::vector<Ping> stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return pings_;
  }

 private:
  struct InFlight {
    int window;
    Clock::time_point sent;
  };

  void send(Window w, long serial) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(ping_);
    ev.xclient.data.l[1] = serial;  // as the timestamp: GTK hands it back untouched
    ev.xclient.data.l[2] = static_cast<long>(w);
    ev.xclient.data.l[3] = serial;
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
  }

  void run() {
    // Ahead of the copies and the X server for the processor (where this process may: as
    // root), as a window manager on a machine of its own would be: the answers' times are then
    // the windows' and the server's, not this thread's waits for its turn.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -10);
    const std::size_t n = windows_.size();
    std::vector<Clock::time_point> last(n, Clock::time_point{});
    std::vector<bool> busy(n, false);
    std::map<long, InFlight> inFlight;
    long serial = 0;
    Clock::time_point stoppedAt{};
    pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
    for (;;) {
      Clock::time_point now = Clock::now();
      const bool stopping = stop_;
      if (stopping && stoppedAt == Clock::time_point{}) stoppedAt = now;
      if (stopping && (inFlight.empty() || now - stoppedAt > 3s)) break;
      Clock::time_point due = now + period_;
      if (!stopping) {
        for (std::size_t i = 0; i < n; ++i) {
          if (busy[i]) continue;
          if (now >= last[i] + period_) {
            send(windows_[i], ++serial);
            inFlight[serial] = {static_cast<int>(i), now};
            busy[i] = true;
            last[i] = now;
          } else {
            due = std::min(due, last[i] + period_);
          }
        }
        XFlush(dpy_);
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
      ::poll(&fd, 1, static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, 5)));
      while (XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (ev.type != ClientMessage || ev.xclient.message_type != protocols_ ||
            ev.xclient.data.l[0] != static_cast<long>(ping_))
          continue;
        const auto it = inFlight.find(ev.xclient.data.l[3]);
        if (it == inFlight.end()) continue;
        const auto delay = Clock::now() - it->second.sent;
        pings_.push_back(
            {it->second.window, std::chrono::duration<double, std::milli>(delay).count(), true});
        busy[static_cast<std::size_t>(it->second.window)] = false;
        inFlight.erase(it);
      }
    }
    for (const auto& [s, f] : inFlight)
      pings_.push_back({f.window,
                        std::chrono::duration<double, std::milli>(Clock::now() - f.sent).count(),
                        false});
  }

  Display* dpy_;
  std::vector<Window> windows_;
  std::chrono::milliseconds period_;
  Atom protocols_ = 0, ping_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<Ping> pings_;
  std::thread thread_;
};

// ---- The coordinator

struct RunPlan {
  int copies = 16;
  int rounds = 5;
};

struct Copy {
  pid_t pid = -1;
  int toCopy = -1, fromCopy = -1;
  Window window = 0;
  std::string player, log;
  int points = 1;
  bool alive = true;
};

std::string playerOf(const RunPlan& plan, int i) {
  char name[40];
  if (i < kSharing)
    std::snprintf(name, sizeof name, "groupe-%d", plan.copies);
  else
    std::snprintf(name, sizeof name, "eleve-%d-%02d", plan.copies, i + 1);
  return name;
}

int pointsOf(int i) {
  return i < kSharing ? i + 1 : 1;
}

std::string lineOf(int round, int points) {
  const Date d = roundDate(round);
  return std::to_string(d.day) + "-" + std::to_string(d.month) + "-" +
         std::to_string(d.year % 100) +
         " -> Niveau 1 - Fractionner une unité : " + std::to_string(points) + " point(s).";
}

struct Work {
  std::string dir, served;
  bool local = false;
  std::vector<std::string> mounts;
  // The command line of tests/support/two_mounts.sh for this folder (appended piece by piece:
  // GCC 12 warns falsely on a chain of + here).
  std::string twoMounts(const std::string& verb) const {
    std::string command = "'";
    for (const std::string& piece : {std::string(FRAC_TWO_MOUNTS), "' "s, verb, " '"s, dir, "'"s})
      command += piece;
    return command;
  }
};

// The machine's processor time so far, busy and in all, in clock ticks (/proc/stat).
struct MachineCpu {
  std::int64_t busy = 0, total = 0;
};
MachineCpu machineCpu() {
  std::ifstream in("/proc/stat");
  std::string cpu;
  in >> cpu;
  MachineCpu m;
  for (int field = 0; field < 8; ++field) {
    std::int64_t v = 0;
    in >> v;
    m.total += v;
    if (field != 3 && field != 4) m.busy += v;  // idle and waiting for the disk
  }
  return m;
}

// A process's processor time so far, in clock ticks; 0 when it cannot be read.
std::int64_t processTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const std::size_t close = stat.rfind(')');  // the command's name may hold spaces
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  std::int64_t utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

std::string commandOf(pid_t pid) {
  std::string comm = testing::readBytes("/proc/" + std::to_string(pid) + "/comm");
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

pid_t parentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string state;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

// The X server this run uses, where it is an Xvfb started beside one of this process's
// ancestors (as tools/with-xvfb.sh does); -1 when none is found.
pid_t xServerPid() {
  std::vector<pid_t> ancestors;
  for (pid_t p = ::getppid(); p > 1; p = parentOf(p)) ancestors.push_back(p);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::atoi(name.c_str());
    if (commandOf(pid) != "Xvfb") continue;
    if (std::find(ancestors.begin(), ancestors.end(), parentOf(pid)) != ancestors.end()) return pid;
  }
  return -1;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto at = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

std::string tailOf(const std::string& path, std::size_t bytes = 3000) {
  const std::string all = testing::readBytes(path);
  return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}

// Starts copy i in a process of its own: forked before this process opens the display, with
// only its own ends of the pipes, its output in a log.
bool startCopy(const Work& work, const RunPlan& plan, int i, std::vector<Copy>& copies,
               char* argv0) {
  int down[2], up[2];
  if (::pipe(down) != 0 || ::pipe(up) != 0) return false;
  Copy& c = copies[static_cast<std::size_t>(i)];
  c.player = playerOf(plan, i);
  c.points = pointsOf(i);
  c.log = work.dir + "/copy-" + std::to_string(plan.copies) + "-" + std::to_string(i + 1) + ".log";
  std::fflush(stdout);
  std::fflush(stderr);
  c.pid = ::fork();
  if (c.pid < 0) return false;
  if (c.pid == 0) {
    for (const Copy& other : copies) {
      if (other.toCopy >= 0) ::close(other.toCopy);
      if (other.fromCopy >= 0) ::close(other.fromCopy);
    }
    ::close(down[1]);
    ::close(up[0]);
    const int log = ::open(c.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::close(log);
    }
    gCopy = {true,
             i,
             plan.rounds,
             c.points,
             work.mounts[static_cast<std::size_t>(i % kMounts)],
             c.player,
             down[0],
             up[1]};
    char filter[] = "--gtest_filter=ClassCopy.*";
    char* args[] = {argv0, filter, nullptr};
    int nargs = 2;
    ::_exit(testing::guiTestMain(nargs, args));
  }
  ::close(down[0]);
  ::close(up[1]);
  c.toCopy = down[1];
  c.fromCopy = up[0];
  FromCopy r;
  if (!readRecord(c.fromCopy, r, 60s) || r.kind != FromCopy::Shown) return false;
  c.window = static_cast<Window>(r.xid);
  return true;
}

// The results lines of a player file on the server's disk.
std::vector<std::string> resultsLines(const std::string& path) {
  std::istringstream in(testing::readBytes(path));
  std::vector<std::string> lines;
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (++n > 3) lines.push_back(line);
  return lines;
}

// One run: the copies started, the rounds played and judged at their barriers, the lines counted
// on the server. False when the run could not be carried out or a line was lost, doubled or
// stray.
bool runClass(const Work& work, const RunPlan& plan, std::chrono::milliseconds pingPeriod,
              char* argv0) {
  if (work.local)
    std::printf("== %d copies on one folder of this machine's disk, %d rounds\n", plan.copies,
                plan.rounds);
  else
    std::printf("== %d copies on %d sshfs mounts of one folder, %d rounds\n", plan.copies, kMounts,
                plan.rounds);
  std::printf(
      "players: copies 1 to %d (one on each mount) share one file (%d to %d points a run); the "
      "other %d each have their own (1 point a run)\n",
      std::min(kSharing, plan.copies), 1, std::min(kSharing, plan.copies),
      std::max(0, plan.copies - kSharing));
  std::fflush(stdout);
  std::vector<Copy> copies(static_cast<std::size_t>(plan.copies));
  bool ok = true;
  std::string why;
  const auto fail = [&](const std::string& what) {
    if (ok) why = what;
    ok = false;
  };

  const Clock::time_point started = Clock::now();
  for (int i = 0; i < plan.copies && ok; ++i)
    if (!startCopy(work, plan, i, copies, argv0))
      fail("copy " + std::to_string(i + 1) + " did not show its window");
  if (ok)
    std::printf("windows up: %d in %.1f s\n", plan.copies,
                std::chrono::duration<double>(Clock::now() - started).count());
  std::fflush(stdout);

  Display* dpy = ok ? XOpenDisplay(nullptr) : nullptr;
  if (ok && !dpy) fail("no connection to the X server for the pings");

  std::vector<double> delays;  // every ping answered during the judging, in ms
  std::vector<double> worstOf(copies.size(), 0);
  int unanswered = 0, boxes = 0, pendingAfter = 0, waitedAtJudging = 0, misshown = 0;
  std::string aBox;
  std::vector<double> spreads, judgeMax;
  std::vector<double> windowCpu, processCpu;  // each judging's, in ms
  std::int64_t busy = 0, total = 0;           // the machine's ticks while the copies judged
  std::int64_t xTicks = 0;                    // the X server's meanwhile
  std::vector<double> loopGaps;               // each judging's longest, in ms
  const pid_t xServer = xServerPid();
  std::map<std::string, std::vector<std::string>> expected;  // player -> its lines
  std::vector<Window> windows;
  for (const Copy& c : copies) windows.push_back(c.window);

  for (int round = 0; round < plan.rounds && ok; ++round) {
    // Each copy plays its run in turn: one pointer for all the windows.
    for (Copy& c : copies) {
      FromCopy r;
      if (!writeRecord(c.toCopy, ToCopy{ToCopy::Play}) || !readRecord(c.fromCopy, r, 120s) ||
          r.kind != FromCopy::Ready) {
        fail("a copy did not play its run (round " + std::to_string(round + 1) + ")");
        break;
      }
    }
    if (!ok) break;

    ClassPinger pinger(dpy, windows, pingPeriod);
    const MachineCpu cpuBefore = machineCpu();
    const std::int64_t xBefore = xServer > 0 ? processTicks(xServer) : 0;
    std::this_thread::sleep_for(200ms);
    ToCopy go{ToCopy::Go, nowNs() + 300'000'000};
    for (Copy& c : copies)
      if (!writeRecord(c.toCopy, go)) fail("a copy left before the barrier");
    std::vector<FromCopy> judged(copies.size());
    for (std::size_t i = 0; i < copies.size() && ok; ++i) {
      if (!readRecord(copies[i].fromCopy, judged[i], 120s) || judged[i].kind != FromCopy::Judged)
        fail("copy " + std::to_string(i + 1) + " did not judge its run (round " +
             std::to_string(round + 1) + ")");
    }
    std::this_thread::sleep_for(300ms);
    const MachineCpu cpuAfter = machineCpu();
    xTicks += xServer > 0 ? processTicks(xServer) - xBefore : 0;
    busy += cpuAfter.busy - cpuBefore.busy;
    total += cpuAfter.total - cpuBefore.total;
    const std::vector<ClassPinger::Ping> pings = pinger.stop();
    if (!ok) break;

    std::int64_t first = judged[0].startNs, last = judged[0].startNs, longest = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      const FromCopy& j = judged[i];
      first = std::min(first, j.startNs);
      last = std::max(last, j.startNs);
      longest = std::max(longest, j.endNs - j.startNs);
      windowCpu.push_back(msOf(j.windowCpuNs));
      processCpu.push_back(msOf(j.processCpuNs));
      loopGaps.push_back(msOf(j.loopGapNs));
      boxes += j.boxes;
      if (j.pending > 0) ++waitedAtJudging;
      if (j.boxes > 0 && aBox.empty()) aBox = j.text;
      const std::string line = lineOf(round, copies[i].points);
      expected[copies[i].player].push_back(line);
      if (j.text != line) {
        ++misshown;
        std::printf("copy %zu shows \"%s\" as its last line, not \"%s\"\n", i + 1, j.text,
                    line.c_str());
      }
    }
    double roundWorst = 0;
    int roundWorstCopy = 0;
    for (const ClassPinger::Ping& ping : pings) {
      if (!ping.answered) ++unanswered;
      delays.push_back(ping.ms);
      double& w = worstOf[static_cast<std::size_t>(ping.window)];
      w = std::max(w, ping.ms);
      if (ping.ms > roundWorst) {
        roundWorst = ping.ms;
        roundWorstCopy = ping.window + 1;
      }
    }
    spreads.push_back(msOf(last - first));
    judgeMax.push_back(msOf(longest));
    std::printf(
        "round %d: judged within %.1f ms of each other; the longest judging held its window's "
        "command %.1f ms; %zu pings, worst answer %.1f ms (copy %d)\n",
        round + 1, msOf(last - first), msOf(longest), pings.size(), roundWorst, roundWorstCopy);
    std::fflush(stdout);
  }

  // Every copy's journal emptied, then the copies let go.
  if (ok) {
    for (Copy& c : copies) {
      FromCopy r;
      if (!writeRecord(c.toCopy, ToCopy{ToCopy::Finish}) || !readRecord(c.fromCopy, r, 90s) ||
          r.kind != FromCopy::Done) {
        fail("a copy did not empty its journal");
        break;
      }
      boxes += r.boxes;
      pendingAfter += r.pending;
      if (r.boxes > 0 && aBox.empty()) aBox = r.text;
    }
  }
  for (Copy& c : copies)
    if (c.toCopy >= 0) (void)writeRecord(c.toCopy, ToCopy{ToCopy::Quit});
  int failedCopies = 0;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    Copy& c = copies[i];
    if (c.pid <= 0) continue;
    if (c.toCopy >= 0) ::close(c.toCopy);
    const int status = testing::waitChild(c.pid, 30s);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (++failedCopies <= 2)
        std::printf("copy %zu ended with status %d; its output:\n%s\n", i + 1, status,
                    tailOf(c.log).c_str());
    }
    if (c.fromCopy >= 0) ::close(c.fromCopy);
  }
  if (dpy) XCloseDisplay(dpy);
  if (failedCopies > 0) fail(std::to_string(failedCopies) + " copies failed");
  if (!ok) {
    std::printf("run not carried out: %s\n", why.c_str());
    return false;
  }

  // The lines, on the server's disk.
  int want = 0, kept = 0, lost = 0, doubled = 0, stray = 0;
  for (const auto& [player, lines] : expected) {
    const std::vector<std::string> found = resultsLines(work.served + player);
    std::map<std::string, int> count;
    for (const std::string& l : found) ++count[l];
    for (const std::string& l : lines) {
      ++want;
      const int n = count[l];
      if (n >= 1) ++kept;
      if (n == 0) ++lost;
      if (n > 1) doubled += n - 1;
      count[l] = 0;
    }
    for (const auto& [l, n] : count) stray += n;
  }
  std::vector<double> windowWorst = worstOf;
  const double worst = delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end());
  const int over = static_cast<int>(
      std::count_if(windowWorst.begin(), windowWorst.end(), [](double w) { return w > 100; }));
  std::printf(
      "copies %d, rounds %d: recording instants spread over %.1f ms at most (median %.1f ms); "
      "judging held a window's command %.0f ms at most\n",
      plan.copies, plan.rounds, *std::max_element(spreads.begin(), spreads.end()),
      percentile(spreads, 0.5), *std::max_element(judgeMax.begin(), judgeMax.end()));
  std::printf(
      "results lines: expected %d, kept %d, lost %d, doubled %d, stray %d; kept for later at "
      "judging %d, still waiting at the end %d; message boxes %d%s%s\n",
      want, kept, lost, doubled, stray, waitedAtJudging, pendingAfter, boxes,
      aBox.empty() ? "" : ", the first: ", aBox.c_str());
  std::printf(
      "pings (every %lld ms per window while judging): %zu, %d unanswered; worst answer %.1f ms, "
      "99th percentile %.1f ms, median %.1f ms; a window's worst: median %.1f ms; windows "
      "over 100 ms: %d of %d\n",
      static_cast<long long>(pingPeriod.count()), delays.size(), unanswered, worst,
      percentile(delays, 0.99), percentile(delays, 0.5), percentile(windowWorst, 0.5), over,
      plan.copies);
  std::printf(
      "processor while the copies judged: the machine's %ld cores %.0f %% busy; a copy's judging "
      "and drawing used %.1f ms on its window's thread (median; at most %.1f ms), %.1f ms on all "
      "its threads (median); all copies' %.0f ms a round\n",
      ::sysconf(_SC_NPROCESSORS_ONLN),
      total > 0 ? 100.0 * static_cast<double>(busy) / static_cast<double>(total) : 0.0,
      percentile(windowCpu, 0.5), percentile(windowCpu, 1), percentile(processCpu, 0.5),
      std::accumulate(processCpu.begin(), processCpu.end(), 0.0) / plan.rounds);
  const double tick = 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::printf(
      "the windows' own loops (a tick every 10 ms) went unrun %.1f ms at most, %.1f ms for "
      "the median judging; the X server used %s ms of processor a round\n",
      percentile(loopGaps, 1), percentile(loopGaps, 0.5),
      xServer > 0
          ? std::to_string(static_cast<long long>(static_cast<double>(xTicks) * tick / plan.rounds))
                .c_str()
          : "(not found)");
  std::printf("goal, no window blocked more than 100 ms: %s\n",
              worst <= 100 && unanswered == 0 ? "met" : "NOT met");
  std::fflush(stdout);
  return lost == 0 && doubled == 0 && stray == 0 && misshown == 0;
}

int coordinate(int argc, char** argv) {
  std::vector<RunPlan> plans;
  std::chrono::milliseconds pingPeriod = 50ms;
  bool local = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--copies" && hasValue) {
      plans.push_back({std::atoi(argv[++i]), 1});
    } else if (a == "--rounds" && hasValue && !plans.empty()) {
      plans.back().rounds = std::atoi(argv[++i]);
    } else if (a == "--ping-ms" && hasValue) {
      pingPeriod = std::chrono::milliseconds(std::atoi(argv[++i]));
    } else if (a == "--local") {
      local = true;
    } else {
      std::fprintf(
          stderr,
          "usage: class_recording_probe [--copies N [--rounds R]]... [--ping-ms P] [--local]\n");
      return 2;
    }
  }
  if (plans.empty()) plans = {{16, 5}, {28, 3}};
  for (const RunPlan& p : plans) {
    if (p.copies < 1 || p.copies > 64 || p.rounds < 1 || p.rounds > 28) {
      std::fprintf(stderr, "class_recording_probe: 1 to 64 copies, 1 to 28 rounds\n");
      return 2;
    }
  }
  if (pingPeriod < 1ms) return 2;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("skipped: no display (DISPLAY is not set); run it under tools/with-xvfb.sh\n");
    return 0;
  }

  Work work;
  work.dir = (std::filesystem::temp_directory_path() / "class-recording-XXXXXX").string();
  if (!::mkdtemp(work.dir.data())) return 1;
  work.served = work.dir + "/served/";
  work.local = local;
  // Every player file made before any mount looks at the folder, so that no client's cache has
  // seen it without them.
  std::filesystem::create_directories(work.served);
  for (const RunPlan& plan : plans)
    for (int i = 0; i < plan.copies; ++i)
      testing::writeBytes(work.served + playerOf(plan, i), kHeading);
  if (local) {
    work.mounts.assign(kMounts, work.dir + "/served");
  } else {
    const std::string printed = work.dir + "/folders";
    const int status = std::system(
        (work.twoMounts("start sshfs") + " " + std::to_string(kMounts) + " > '" + printed + "'")
            .c_str());
    const int started = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (started != 0) {
      // The reason: two_mounts.sh's own line above, or the clients' and server's logs.
      std::printf("skipped: %d sshfs mounts could not be made here\n", kMounts);
      std::error_code ec;
      for (const auto& log : std::filesystem::directory_iterator(work.dir + "/log", ec))
        std::printf("%s:\n%s", log.path().filename().c_str(),
                    tailOf(log.path().string(), 600).c_str());
      (void)std::system((work.twoMounts("stop") + " 2>/dev/null").c_str());
      std::filesystem::remove_all(work.dir, ec);
      return 0;
    }
    std::ifstream in(printed);
    for (std::string m; std::getline(in, m);) work.mounts.push_back(m);
  }

  bool ok = work.mounts.size() == static_cast<std::size_t>(kMounts);
  for (std::size_t i = 0; i < plans.size() && ok; ++i) {
    if (i > 0) std::this_thread::sleep_for(1s);  // the server done with the last windows
    ok = runClass(work, plans[i], pingPeriod, argv[0]);
  }
  if (!local) (void)std::system(work.twoMounts("stop").c_str());
  if (ok) {
    std::error_code ec;
    std::filesystem::remove_all(work.dir, ec);
  } else {
    std::printf("kept for a look: %s\n", work.dir.c_str());
  }
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  return frac::coordinate(argc, argv);
}
