// The player files in one folder mounted twice, as two machines of a school mount the school's
// file server: through sshfs or through SMB (tests/support/two_mounts.sh serves and mounts it,
// privately). Copies of the file layer, each through its own mount, record and register at
// once; nothing may be lost or doubled, and a read must see what the other mount wrote just
// before.
//
//   shared_folder_test sshfs|smb [GoogleTest options]
//
// Exits 77 (skipped) with the reason where the mounts cannot be made here (no FUSE).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "players/foldercheck.h"
#include "players/lockfile.h"
#include "players/playerfile.h"

namespace frac {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kNewPlayer = "Ton niveau :\n1\nTes résultats :\n";

// The one folder as each mount shows it, set once by main before the tests run.
struct Mounts {
  std::string kind, a, b;
};
Mounts& mounts() {
  static Mounts m;
  return m;
}

// Two processes writing through smbnetfs at once were seen to leave a request of the mount
// unanswered for good (the process waits in the kernel for the FUSE daemon), and, when it does
// answer, to give EIO after a few dozen rounds to link, mkdir, open and unlink on the lock's and
// its own names, for a second and more at a stretch: every copy then reports the failure, and a
// count of lost lines would measure the client. The races are run on sshfs only until a client
// that holds is found (FRAC_SMB_RACES=1 runs them on SMB too). A skip in a helper ends only the
// helper: each test returns when it is skipped.
void skipRacesOnSmb() {
  if (mounts().kind == "smb" && !getenv("FRAC_SMB_RACES"))
    GTEST_SKIP() << "smbnetfs hangs or answers EIO under two writers";
}

std::string fresh(const std::string& path) {
  std::string bytes;
  EXPECT_EQ(readFresh(path, bytes, kMaxPlayerFileBytes), 0) << path;
  return bytes;
}

// A sub-folder of the shared folder for one test, as seen through each mount.
class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    a_ = mounts().a + "/" + name + "/";
    b_ = mounts().b + "/" + name + "/";
    fs::remove_all(a_);
    ASSERT_TRUE(fs::create_directory(a_));
    for (int i = 0; i < 100 && !fs::is_directory(b_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::is_directory(b_)) << "the other mount does not show " << b_;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(a_, ec);
  }

  // The names in the folder, through mount a.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(a_)) names.insert(e.path().filename().string());
    return names;
  }

  // Each name in the folder, and the record of each lock file (or lock directory), read
  // afresh through both mounts: what a lock wait that should not have been was waiting for.
  std::string holders() const {
    std::ostringstream out;
    for (const std::string& name : entries()) {
      out << name << "\n";
      if (!isTemporaryName(name) || name.find("verrou-") == std::string::npos) continue;
      for (const std::string& dir : {a_, b_}) {
        const std::string path = dir + name;
        std::string record;
        int err = readFresh(path, record, 4096, false);
        if (err == EISDIR) {
          out << "  a directory; its record:\n";
          err = readFresh(path + "/proprietaire", record, 4096, false);
        }
        out << "  through " << dir << ": " << (err == 0 ? record : std::strerror(err)) << "\n";
      }
    }
    return out.str();
  }

  std::string a_, b_;
};

// A started player_writer: its pid and, when asked, the read end of its standard output.
struct Child {
  pid_t pid = -1;
  int out = -1;
};

// startWrite, the write end of the start pipe, is closed in the child so that only the test
// holds it.
Child spawn(const std::vector<std::string>& args, int startWrite, bool capture) {
  int pipeOut[2] = {-1, -1};
  if (capture && ::pipe(pipeOut) != 0) return {};
  Child c;
  c.pid = ::fork();
  if (c.pid == 0) {
    if (startWrite >= 0) ::close(startWrite);
    if (capture) {
      ::dup2(pipeOut[1], 1);
      ::close(pipeOut[0]);
      ::close(pipeOut[1]);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(FRAC_PLAYER_WRITER, argv.data());
    ::_exit(127);
  }
  if (capture) {
    ::close(pipeOut[1]);
    c.out = pipeOut[0];
  }
  return c;
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(fd);
  return text;
}

// The points of each copy's lines, in file order (copy 1 records activity 1).
std::map<int, std::vector<int>> pointsByCopy(const Lines& lines) {
  std::map<int, std::vector<int>> recorded;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const int copy = lines[i].find("Fractionner") != std::string::npos ? 1 : 2;
    recorded[copy].push_back(std::stoi(lines[i].substr(lines[i].rfind(" : ") + 3)));
  }
  return recorded;
}

std::vector<int> oneTo(int n) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i + 1;
  return v;
}

// One mount replaces the file again and again; right after each, the other reads the new bytes,
// through the fresh read and through the loader of a player file.
TEST_F(SharedFolder, ReadsSeeWhatTheOtherMountJustWrote) {
  std::string content = kNewPlayer;
  writeFileAtomically(a_ + "eve", content);
  for (int i = 1; i <= 15; ++i) {
    // A read first, so that the other mount's client has the old bytes in its caches.
    (void)readFile(b_ + "eve");
    content += resultLine({1, 1, 2026}, 1, 1, i) + "\n";
    writeFileAtomically(a_ + "eve", content);
    EXPECT_EQ(fresh(b_ + "eve"), content) << "fresh read, write " << i;
    EXPECT_EQ(readFile(b_ + "eve"), content) << "loader, write " << i;
  }
}

// The lock file alone keeps a read-modify-write of each mount from overlapping the other's.
TEST_F(SharedFolder, LockFileExcludesTheOtherMount) {
  skipRacesOnSmb();
  if (IsSkipped()) return;
  writeFileAtomically(a_ + "compte", "0");
  const std::string lockName = lockNameFor("compte");
  auto work = [&](const std::string& dir) {
    for (int i = 0; i < 40; ++i) {
      LockFile lock;
      if (lock.acquire(dir + lockName,
                       std::chrono::steady_clock::now() + std::chrono::seconds(30)) != 0)
        return 1;
      std::string bytes;
      if (readFresh(dir + "compte", bytes, 100) != 0) return 2;
      writeFileAtomically(dir + "compte", std::to_string(std::stoi(bytes) + 1));
      if (!lock.stillHeld()) return 3;
    }
    return 0;
  };
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work(b_));
  EXPECT_EQ(work(a_), 0);
  EXPECT_EQ(waitFor(child), 0);
  EXPECT_EQ(fresh(a_ + "compte"), "80");
  EXPECT_EQ(entries(), std::set<std::string>{"compte"});
}

// A copy that waits for a lock the other mount holds makes and removes files of its own (to read
// the server's clock). On SMB a file the client still holds open cannot be removed: here the
// waiting copy's own file is held open through its mount for a moment after it is made, as
// smbnetfs itself does after close(). When both have let go, nothing of theirs is left, and the
// next taking through that mount is not hindered.
TEST_F(SharedFolder, WaitingForTheOtherMountLeavesNothingBehind) {
  const std::string lockName = lockNameFor("eve");
  LockFile held;
  ASSERT_EQ(
      held.acquire(a_ + lockName, std::chrono::steady_clock::now() + std::chrono::seconds(30)), 0);
  for (int round = 0; round < 3; ++round) {
    LockFile waiting;
    std::vector<std::thread> closers;
    int heldOpen = 0;
    waiting.onStep([&](LockStep step) {
      if (step != LockStep::UniqueMade || heldOpen == 2) return;
      for (const auto& e : fs::directory_iterator(b_)) {
        const std::string name = e.path().filename().string();
        if (!isTemporaryName(name) || name.find("lien-") == std::string::npos) continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ++heldOpen;
        closers.emplace_back([fd] {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          ::close(fd);
        });
      }
    });
    EXPECT_EQ(waiting.acquire(b_ + lockName,
                              std::chrono::steady_clock::now() + std::chrono::milliseconds(300)),
              EAGAIN);
    for (std::thread& t : closers) t.join();
    EXPECT_GT(heldOpen, 0) << "the waiting copy made no file of its own";
  }
  held.release();
  EXPECT_EQ(entries(), std::set<std::string>{}) << holders();
  LockFile next;
  EXPECT_EQ(next.acquire(b_ + lockName, std::chrono::steady_clock::now() + std::chrono::seconds(5)),
            0);
  next.release();
  EXPECT_EQ(entries(), std::set<std::string>{}) << holders();
}

// A recording that fails halfway (the file-size limit of the process) through a mount: the
// player's file is as it was, and the temporary file is removed, though the share refuses for a
// moment to remove it: here it is held open through the same mount for a moment after it is
// made, as smbnetfs itself does after close() (on SMB an open file cannot be removed).
TEST_F(SharedFolder, FailedRecordingLeavesNoTemporaryFile) {
  std::string big = kNewPlayer;
  while (big.size() < 70000) big += "1-1-26 -> Niveau 1 - Fractionner une unité : 3 point(s).\n";
  writeFileAtomically(a_ + "eve", big);
  const pid_t child = ::fork();
  if (child == 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 65536;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
    std::thread closer;
    WriteOptions options;
    options.onStep = [&](WriteStep step) {
      if (step != WriteStep::TemporaryCreated) return;
      for (const auto& e : fs::directory_iterator(b_)) {
        const std::string name = e.path().filename().string();
        if (!isTemporaryName(name) || name.find("verrou-") != std::string::npos ||
            name.find("lien-") != std::string::npos)
          continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        closer = std::thread([fd] {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          ::close(fd);
        });
        break;
      }
    };
    try {
      updatePlayerFile(
          b_, "eve",
          [&](const std::string* current) {
            return recordedContent(current, 1, 1, false,
                                   "2-1-26 -> Niveau 1 - Fractionner une unité : 4 point(s).");
          },
          options);
      ::_exit(1);
    } catch (const IoError& e) {
      if (!closer.joinable()) ::_exit(3);
      closer.join();
      ::_exit(e.error() == EFBIG ? 0 : 2);
    }
  }
  EXPECT_EQ(waitFor(child), 0) << "the recording fails with EFBIG, its temporary file held open";
  EXPECT_EQ(fresh(a_ + "eve"), big);
  EXPECT_EQ(entries(), std::set<std::string>{"eve"}) << holders();
}

// A copy frozen past the lock's stale age while it records (its server stalled), before and
// after its last look at the lock; meanwhile the other mount's copy breaks the lock and records.
// When the frozen copy resumes, it publishes nothing: the other copy's line stays, the frozen
// copy is told its line was not written (it stays in its journal), and nothing is left behind.
TEST_F(SharedFolder, CopyFrozenPastTheStaleAgeCostsNoLine) {
  skipRacesOnSmb();
  if (IsSkipped()) return;
  const std::string ours = "1-1-26 -> Niveau 1 - Fractionner une unité : 12 point(s).";
  const std::string theirs = "1-1-26 -> Niveau 1 - Fractionner une unité : 10 point(s).";
  for (const WriteStep at : {WriteStep::TemporarySynced, WriteStep::LockChecked}) {
    SCOPED_TRACE(at == WriteStep::TemporarySynced ? "before its last look" : "after it");
    writeFileAtomically(a_ + "eve", kNewPlayer);
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t frozen = ::fork();
    if (frozen == 0) {
      WriteOptions options;
      options.onStep = [&](WriteStep s) {
        if (s != at) return;
        char c = 'p';
        (void)!::write(toParent[1], &c, 1);
        (void)!::read(toChild[0], &c, 1);
      };
      try {
        updatePlayerFile(
            a_, "eve", [&](const std::string* c) { return recordedContent(c, 1, 2, true, ours); },
            options);
        ::_exit(0);
      } catch (const IoError& e) {
        ::_exit(e.error() == ENOLCK ? 1 : 2);
      }
    }
    char c = 0;
    // The frozen copy is let go whatever happens here, or it would wait for good.
    std::unique_ptr<int, void (*)(int*)> thaw(&toChild[1], [](int* fd) {
      char go = 'g';
      (void)!::write(*fd, &go, 1);
    });
    ASSERT_EQ(::read(toParent[0], &c, 1), 1) << "the copy reached the step";
    // Its lock, as old as a copy frozen that long leaves it.
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= kLockStaleAge.count() + 5;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, (b_ + lockNameFor("eve")).c_str(), times, 0), 0);
    EXPECT_EQ(updatePlayerFile(
                  b_, "eve",
                  [&](const std::string* cur) { return recordedContent(cur, 1, 2, true, theirs); }),
              "Ton niveau :\n2\nTes résultats :\n" + theirs + "\n");
    thaw.reset();
    EXPECT_EQ(waitFor(frozen), 1) << "the frozen copy is told it wrote nothing";
    EXPECT_EQ(fresh(a_ + "eve"), "Ton niveau :\n2\nTes résultats :\n" + theirs + "\n");
    EXPECT_EQ(entries(), std::set<std::string>{"eve"}) << holders();
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
  }
}

// Two copies, one per mount, record 60 results each for one player at once.
TEST_F(SharedFolder, TwoCopiesRecordingForOnePlayer) {
  skipRacesOnSmb();
  if (IsSkipped()) return;
  writeFileAtomically(a_ + "eve", kNewPlayer);
  const int count = 60;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  const Child one =
      spawn({"player_writer", a_, "eve", "1", std::to_string(count), std::to_string(start[0])},
            start[1], false);
  const Child two =
      spawn({"player_writer", b_, "eve", "2", std::to_string(count), std::to_string(start[0])},
            start[1], false);
  ::close(start[0]);
  ::close(start[1]);
  EXPECT_EQ(waitFor(one.pid), 0);
  EXPECT_EQ(waitFor(two.pid), 0);

  const Lines lines = splitLines(fresh(a_ + "eve"));
  ASSERT_GE(lines.size(), 3u);
  auto recorded = pointsByCopy(lines);
  EXPECT_EQ(recorded[1], oneTo(count)) << "copy through the first mount";
  EXPECT_EQ(recorded[2], oneTo(count)) << "copy through the second mount";
  EXPECT_EQ(lines[1], std::to_string(1 + 2 * ((count + 2) / 3))) << "every pass raised the level";
  std::cout << mounts().kind << ": " << 2 * count << " results recorded through two mounts, "
            << 2 * count - static_cast<int>(lines.size() - 3) << " lost\n";
  EXPECT_EQ(entries(), std::set<std::string>{"eve"});
}

// One copy records 40 results while the copy on the other mount is started and killed again
// and again at random moments (seeded), wherever it is in its write: every line of the first
// copy is there once, the file stays whole, and what the killed one left behind (a lock, a
// temporary file) is cleared.
TEST_F(SharedFolder, CopyKilledAtRandomMoments) {
  skipRacesOnSmb();
  if (IsSkipped()) return;
  writeFileAtomically(a_ + "eve", kNewPlayer);
  const int count = 40;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  const Child one = spawn(
      {"player_writer", a_, "eve", "1", std::to_string(count), std::to_string(start[0]), "seul"},
      start[1], false);
  ::close(start[0]);
  ::close(start[1]);
  std::mt19937 random(20);
  std::uniform_int_distribution<int> delay(5, 300);
  int kills = 0;
  for (; kills < 12; ++kills) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const Child two = spawn(
        {"player_writer", b_, "eve", "2", "1000", std::to_string(go[0]), "seul"}, go[1], false);
    ::close(go[0]);
    ::close(go[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    ::kill(two.pid, SIGKILL);
    waitFor(two.pid);
  }
  EXPECT_EQ(waitFor(one.pid), 0);

  Lines lines = splitLines(fresh(a_ + "eve"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Ton niveau :");
  EXPECT_EQ(lines[2], "Tes résultats :");
  EXPECT_NO_THROW(parseLevel(lines[1]));
  EXPECT_EQ(pointsByCopy(lines)[1], oneTo(count));
  // A recording after the kills takes the lock a killed copy may have left.
  try {
    updatePlayerFile(b_, "eve", [](const std::string* current) { return *current + "fin\n"; });
  } catch (const IoError& e) {
    FAIL() << e.what() << "\nwhat holds the folder now:\n" << holders();
  }
  EXPECT_EQ(splitLines(fresh(a_ + "eve")).back(), "fin");
  removeStaleTemporaries(a_);
  EXPECT_EQ(entries(), std::set<std::string>{"eve"}) << kills << " kills";
}

// sshfs answers EPERM, as a share that makes no links would, for a link onto a name that
// another mount made after this one looked it up. When that holder has let go again by the
// time the taker looks at the name, the taker must still take the lock by link: as a
// directory, it would hold it for a moment with no record, and killed then, leave a lock no one
// can judge for a minute. Here a copy takes and releases the lock through one mount again and
// again while the taker tries through the other; at the first refused link that copy stops,
// and the taker is killed just after it holds the lock (or in its directory before the
// record): the next recording through either mount breaks what it left, at once.
TEST_F(SharedFolder, HolderLetsGoBetweenTheRefusedLinkAndTheLook) {
  skipRacesOnSmb();
  if (IsSkipped()) return;
  writeFileAtomically(a_ + "eve", kNewPlayer);
  const std::string lockName = lockNameFor("eve");
  const auto soon = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(5); };
  const pid_t taker = ::fork();
  if (taker == 0) {
    int stop[2];
    if (::pipe(stop) != 0) ::_exit(5);
    const pid_t other = ::fork();
    if (other == 0) {
      ::close(stop[1]);
      ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
      for (char c; ::read(stop[0], &c, 1) != 0;) {
        LockFile lock;
        if (lock.acquire(a_ + lockName, soon()) != 0) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(stop[0]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      LockFile lock;
      bool refused = false;
      lock.onStep([&](LockStep step) {
        if (step == LockStep::LinkRefused && !refused) {
          refused = true;
          ::close(stop[1]);
          if (waitFor(other) != 0) ::_exit(6);
        }
        if (step == LockStep::DirectoryMade) ::_exit(3);
      });
      const int err = lock.acquire(b_ + lockName, soon());
      // Ended without letting go, as a copy killed then would.
      if (refused) ::_exit(err != 0 ? 1 : lock.exclusiveCreate() ? 2 : 0);
      if (err != 0) ::_exit(7);
    }
    ::_exit(4);
  }
  EXPECT_EQ(waitFor(taker), 0)
      << "1: not taken, 2: taken as a directory, 3: killed in a directory with no record, 4: no "
         "link refused in a minute";
  for (const std::string& dir : {b_, a_}) {
    EXPECT_NO_THROW(updatePlayerFile(dir, "eve", [&](const std::string* current) {
      return *current + "fin " + dir + "\n";
    })) << dir;
  }
  const Lines lines = splitLines(fresh(a_ + "eve"));
  EXPECT_EQ(lines, (Lines{"Ton niveau :", "1", "Tes résultats :", "fin " + b_, "fin " + a_}));
  removeStaleTemporaries(a_);
  EXPECT_EQ(entries(), std::set<std::string>{"eve"});
}

// Two copies, one per mount, register the same 25 names at once: each name is registered
// once, whole, and the other copy is told it is taken.
TEST_F(SharedFolder, RegistrationRace) {
  skipRacesOnSmb();
  if (IsSkipped()) return;
  const int count = 25;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  Child copies[2];
  const std::string dirs[2] = {a_, b_};
  for (int i = 0; i < 2; ++i) {
    copies[i] = spawn({"player_writer", "--inscrire", dirs[i], "joueur", std::to_string(count),
                       std::to_string(start[0])},
                      start[1], true);
  }
  ::close(start[0]);
  ::close(start[1]);
  std::map<std::string, int> registered;
  for (const Child& c : copies) {
    std::istringstream out(readAll(c.out));
    EXPECT_EQ(waitFor(c.pid), 0) << "a refusal other than a name taken";
    std::string word, name;
    while (out >> word >> name) {
      if (word == "inscrit") ++registered[name];
      std::string rest;
      std::getline(out, rest);
    }
  }
  for (int i = 1; i <= count; ++i) {
    const std::string name = "joueur" + std::to_string(i);
    EXPECT_EQ(registered[name], 1) << name;
    EXPECT_EQ(fresh(a_ + name), kNewPlayer) << name;
  }
  EXPECT_EQ(entries().size(), static_cast<std::size_t>(count));
}

// The technician's check through each mount: the folder is fit for a class, and what the share
// refuses is said.
TEST_F(SharedFolder, TechniciansCheck) {
  for (const std::string& dir : {a_, b_}) {
    const FolderCheckReport r = checkFolder(dir);
    const std::string text = formatFolderReport(r);
    EXPECT_TRUE(r.usable) << text;
    for (const FolderCheckItem& item : r.items) {
      if (item.what == "lien entre deux noms (link)") {
        EXPECT_EQ(item.works, mounts().kind != "smb") << text;
      }
    }
    if (dir == a_) std::cout << text;
  }
  // The check marks the folder as a class folder, and leaves nothing else.
  EXPECT_EQ(entries(), std::set<std::string>{".fractions-dossier"}) << holders();
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: shared_folder_test sshfs|smb\n");
    return 2;
  }
  frac::Mounts& m = frac::mounts();
  m.kind = argv[1];
  std::filesystem::create_directories(FRAC_TEST_OUTPUT);
  std::string work = std::string(FRAC_TEST_OUTPUT) + "/shared-" + m.kind + "-XXXXXX";
  if (!::mkdtemp(work.data())) return 1;
  const std::string folders = work + "/folders-printed";
  const int started = std::system(("'" + std::string(FRAC_TWO_MOUNTS) + "' start " + m.kind + " '" +
                                   work + "' > '" + folders + "'")
                                      .c_str());
  const int code = WIFEXITED(started) ? WEXITSTATUS(started) : 1;
  if (code == 77) return 77;  // the reason is on standard error
  int result = 1;
  if (code == 0) {
    std::ifstream in(folders);
    std::getline(in, m.a);
    std::getline(in, m.b);
    result = RUN_ALL_TESTS();
  } else {
    std::fprintf(stderr, "shared_folder_test: the two mounts could not be made (see %s/log)\n",
                 work.c_str());
  }
  std::system(("'" + std::string(FRAC_TWO_MOUNTS) + "' stop '" + work + "'").c_str());
  if (result == 0 && code == 0) {
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  }
  return code == 0 ? result : 1;
}
