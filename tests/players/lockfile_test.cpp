#include "players/lockfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "players/network_causes.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::readBytes;
using testing::writeBytes;

class LockDir : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(FRAC_TEST_OUTPUT);
    std::string pattern = std::string(FRAC_TEST_OUTPUT) + "/locks-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    lock_ = dir_ + lockNameFor("eve");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Sets the lock file's modification time to seconds ago.
  void age(int seconds) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, lock_.c_str(), times, 0), 0);
  }
  // Names in the folder other than the lock itself.
  int othersThanLock() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) n += e.path().string() != lock_;
    return n;
  }

  std::string dir_, lock_;
};

Clock::time_point soon(int ms = 200) {
  return Clock::now() + std::chrono::milliseconds(ms);
}

// A removal refused with EBUSY (an SMB server while the client closes the file it just read)
// is tried again for a bounded time; any other answer is final at once.
TEST(RemoveWhenClosed, WaitsOutABusyFileOnly) {
  struct Case {
    int busyAnswers;  // EBUSY answers before the final one
    int finalErrno;   // 0: removed
    int expected;
    int calls;
  };
  for (const Case c : {Case{0, 0, 0, 1}, Case{3, 0, 0, 4}, Case{0, ENOENT, ENOENT, 1},
                       Case{2, EACCES, EACCES, 3}, Case{1000, 0, EBUSY, 51}}) {
    int calls = 0;
    const int got = removeWhenClosed([&] {
      ++calls;
      errno = calls <= c.busyAnswers ? EBUSY : c.finalErrno;
      return errno == 0 ? 0 : -1;
    });
    EXPECT_EQ(got, c.expected) << c.busyAnswers << " busy answers";
    EXPECT_EQ(calls, c.calls) << c.busyAnswers << " busy answers";
  }
}

TEST(LockOwner, RecordReadsBack) {
  const LockOwner self = currentOwner();
  EXPECT_FALSE(self.host.empty());
  EXPECT_GT(self.start, 0);
  LockOwner back;
  ASSERT_TRUE(parseOwner(formatOwner(self), back));
  EXPECT_EQ(back.host, self.host);
  EXPECT_EQ(back.boot, self.boot);
  EXPECT_EQ(back.pid, self.pid);
  EXPECT_EQ(back.start, self.start);
  EXPECT_EQ(back.token, self.token);
  EXPECT_NE(currentOwner().token, self.token);
  // Cut short while written, or not a lock at all.
  const std::string whole = formatOwner(self);
  for (const std::string& text : {std::string(), whole.substr(0, whole.size() - 1),
                                  whole.substr(0, whole.find("processus")), std::string("x\n")}) {
    EXPECT_FALSE(parseOwner(text, back)) << text;
  }
}

// What a lock records of the process is read once per process: a child made by fork records its
// own number and start all the same, or a live child's lock would be taken for abandoned.
TEST(LockOwner, ChildMadeByForkRecordsItself) {
  const LockOwner parent = currentOwner();
  // At least a clock tick (1/100 s) after the parent's start, so that the child's start differs.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const pid_t child = ::fork();
  if (child == 0) {
    const LockOwner o = currentOwner();
    const bool own = o.pid == static_cast<long>(::getpid()) && o.start != parent.start &&
                     o.boot == parent.boot && o.token != parent.token;
    ::_exit(own && !ownerGone(o, o) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LockOwner, GoneOnlyWhenCertain) {
  const LockOwner self = currentOwner();
  // A child that has exited: its number is free (until reused, which the start time tells).
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  struct Case {
    const char* what;
    void (*edit)(LockOwner&, pid_t);
    bool gone;
  } cases[] = {
      {"this very process", [](LockOwner&, pid_t) {}, false},
      {"a process of this boot that has ended", [](LockOwner& o, pid_t c) { o.pid = c; }, true},
      {"a live process with another start (number reused)",
       [](LockOwner& o, pid_t) { o.start += 1; }, true},
      {"this machine, an earlier boot", [](LockOwner& o, pid_t) { o.boot = "autre"; }, true},
      {"another machine, even with a pid that does not exist here",
       [](LockOwner& o, pid_t c) {
         o.host = "autre-poste";
         o.pid = c;
       },
       false},
      {"another machine of the same number as a dead one here",
       [](LockOwner& o, pid_t c) {
         o.host += "-2";
         o.pid = c;
         o.boot = "autre";
       },
       false},
  };
  for (const Case& c : cases) {
    LockOwner o = self;
    c.edit(o, child);
    EXPECT_EQ(ownerGone(o, self), c.gone) << c.what;
  }
}

TEST_F(LockDir, TakenOnceAndReleased) {
  LockFile a, b;
  ASSERT_EQ(a.acquire(lock_, soon()), 0);
  EXPECT_TRUE(a.stillHeld());
  EXPECT_FALSE(a.exclusiveCreate());  // links work on a local disk
  EXPECT_EQ(b.acquire(lock_, soon(50)), EAGAIN);
  LockOwner owner;
  EXPECT_TRUE(parseOwner(readBytes(lock_), owner));
  EXPECT_EQ(owner.pid, static_cast<long>(::getpid()));
  EXPECT_EQ(othersThanLock(), 0) << "the unique file of the link is removed";
  a.release();
  EXPECT_FALSE(fs::exists(lock_));
  ASSERT_EQ(b.acquire(lock_, soon()), 0);
}

// Which locks found in place are broken, and which are waited for.
TEST_F(LockDir, AbandonedLocksAreBrokenLiveOnesKept) {
  const LockOwner self = currentOwner();
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  auto with = [&](auto edit) {
    LockOwner o = self;
    edit(o);
    return formatOwner(o);
  };
  const int stale = static_cast<int>(kLockStaleAge.count());
  struct Case {
    const char* what;
    std::string text;
    int ageSeconds;
    bool broken;
  } cases[] = {
      {"a process of this machine that has ended", with([&](LockOwner& o) { o.pid = child; }), 0,
       true},
      {"another machine, fresh", with([](LockOwner& o) { o.host = "poste-7"; }), 0, false},
      {"another machine, just under the bound", with([](LockOwner& o) { o.host = "poste-7"; }),
       stale - 5, false},
      {"another machine, past the bound", with([](LockOwner& o) { o.host = "poste-7"; }), stale + 5,
       true},
      {"another machine, dated an hour ahead (a clock set back since)",
       with([](LockOwner& o) { o.host = "poste-7"; }), -3600, true},
      {"another machine, dated a second ahead (timestamps of two files)",
       with([](LockOwner& o) { o.host = "poste-7"; }), -1, false},
      {"a record cut short (being written), fresh", "fractions-verrou\nmachine=poste-7\n", 0,
       false},
      {"a record cut short, past the bound", "fractions-verrou\nmachine=poste-7\n", stale + 5,
       true},
      {"an empty lock (made by exclusive create, not yet written), fresh", "", 0, false},
      {"a live process of this machine", with([](LockOwner& o) { o.token = "x"; }), 0, false},
  };
  for (const Case& c : cases) {
    writeBytes(lock_, c.text);
    if (c.ageSeconds != 0) age(c.ageSeconds);
    LockFile l;
    const int err = l.acquire(lock_, soon(150));
    EXPECT_EQ(err == 0, c.broken) << c.what << " (errno " << err << ")";
    if (c.broken) {
      EXPECT_TRUE(l.stillHeld()) << c.what;
    } else {
      EXPECT_EQ(readBytes(lock_), c.text) << c.what << ": a live lock is left as it was";
    }
    l.release();
    fs::remove(lock_);
    EXPECT_EQ(othersThanLock(), 0) << c.what << ": nothing left aside";
  }
}

// Breaking a lock removes its holder's writing file, beside the lock or in the work folder, so
// that a holder coming back late has nothing to publish; a live holder's file is left.
TEST_F(LockDir, BreakingALockFencesOffItsHolder) {
  LockOwner other = currentOwner();
  other.host = "poste-7";
  const std::string work = dir_ + "travail/";
  fs::create_directory(work);
  const std::string beside = dir_ + writingTemporaryName(other);
  const std::string inWork = work + writingTemporaryName(other);
  writeBytes(lock_, formatOwner(other));
  writeBytes(beside, "contenu");
  writeBytes(inWork, "contenu");
  LockFile l;
  EXPECT_EQ(l.acquire(lock_, soon(100), work), EAGAIN);
  EXPECT_TRUE(fs::exists(beside) && fs::exists(inWork)) << "a live holder's file is left";
  age(static_cast<int>(kLockStaleAge.count()) + 5);
  ASSERT_EQ(l.acquire(lock_, soon(), work), 0);
  EXPECT_FALSE(fs::exists(beside));
  EXPECT_FALSE(fs::exists(inWork));
  EXPECT_TRUE(fs::is_empty(work)) << "the taking's own files went too";
  l.release();
}

// How long a lock found in place may keep the others waiting, by its date against the server's
// time now: at most kLockStaleAge, whatever the clocks did.
TEST(LockAge, AbandonedPastTheBoundEitherWay) {
  const time_t stale = kLockStaleAge.count(), slack = kLockFutureSlack.count();
  const struct {
    time_t age;  // the server's time now minus the lock's
    bool abandoned;
  } cases[] = {
      {0, false},      {stale, false},     {stale + 1, true}, {100000, true},
      {-slack, false}, {-slack - 1, true}, {-86400, true},
  };
  const struct timespec now { 1'800'000'000, 500 };
  for (const auto& c : cases) {
    struct timespec made = now;
    made.tv_sec -= c.age;
    EXPECT_EQ(abandonedByAge(made, now), c.abandoned) << "age " << c.age;
  }
}

// A lock that no longer holds our record whole is not ours: the holder knows it before it
// publishes, and leaves the lock in place when it lets go.
TEST_F(LockDir, HolderWhoseLockWasBrokenKnowsItAndLeavesTheNewOne) {
  LockOwner other = currentOwner();
  other.host = "poste-7";
  struct Case {
    const char* what;
    std::string (*text)(const std::string& ours, const std::string& other);
  } cases[] = {
      {"another machine's copy judged it abandoned and took it",
       [](const std::string&, const std::string& o) { return o; }},
      {"our record with more after it",
       [](const std::string& ours, const std::string&) { return ours + "jeton=autre\n"; }},
      {"our record cut short",
       [](const std::string& ours, const std::string&) { return ours.substr(0, ours.size() - 1); }},
      {"empty", [](const std::string&, const std::string&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    LockFile a;
    ASSERT_EQ(a.acquire(lock_, soon()), 0) << c.what;
    ASSERT_TRUE(a.stillHeld()) << c.what;
    const std::string text = c.text(readBytes(lock_), formatOwner(other));
    fs::remove(lock_);
    writeBytes(lock_, text);
    EXPECT_FALSE(a.stillHeld()) << c.what;
    a.release();
    EXPECT_EQ(readBytes(lock_), text) << c.what;
    fs::remove(lock_);
  }
}

// Two processes add one to a counter file 200 times each, the read-modify-write guarded by the
// lock file alone: every increment counts.
TEST_F(LockDir, ExcludesAnotherProcess) {
  const std::string counter = dir_ + "compte";
  writeBytes(counter, "0");
  auto work = [&] {
    for (int i = 0; i < 200; ++i) {
      LockFile l;
      if (l.acquire(lock_, Clock::now() + std::chrono::seconds(20)) != 0) return 1;
      const int n = std::stoi(readBytes(counter));
      writeBytes(counter, std::to_string(n + 1));
      if (!l.stillHeld()) return 2;
    }
    return 0;
  };
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  const int mine = work();
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(mine, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readBytes(counter), "400");
  EXPECT_EQ(othersThanLock(), 1) << "only the counter is left";
}

TEST_F(LockDir, LockNamesAreTemporaryNamesOfBoundedLength) {
  const std::string longName(250, 'e');
  for (const std::string& name : {std::string("eve"), longName, std::string("Zoé")}) {
    const std::string lockName = lockNameFor(name);
    EXPECT_TRUE(lockName.starts_with(".fractions-tmp-")) << lockName;
    EXPECT_LE(lockName.size(), 64u);
  }
  EXPECT_NE(lockNameFor("eve"), lockNameFor("Eve"));
}

TEST_F(LockDir, ReadFreshReadsWholeFilesUpToTheLimit) {
  const std::string path = dir_ + "f";
  const std::string big(200000, 'x');
  std::string out;
  for (const std::string& bytes : {std::string(), std::string("abc"), big}) {
    writeBytes(path, bytes);
    ASSERT_EQ(readFresh(path, out, 1 << 20), 0);
    EXPECT_EQ(out, bytes);
  }
  EXPECT_EQ(readFresh(path, out, 1000), EFBIG);
  EXPECT_EQ(readFresh(dir_ + "absent", out, 1000), ENOENT);
  // A lock taken as a directory is told from a lock file by this answer.
  EXPECT_EQ(readFresh(dir_, out, 1000, false), EISDIR);
}

// Every error a network file system gives has its French cause, never a number.
TEST(NetworkCauses, EveryNetworkErrorSaidInFrench) {
  for (int err : {EBUSY, ESTALE, ETIMEDOUT, EIO, ENOLCK, EFBIG, ENOTCONN, ECONNRESET, EHOSTDOWN,
                  EOPNOTSUPP, ENOSYS}) {
    const char* cause = networkCause(err);
    ASSERT_NE(cause, nullptr) << err;
    EXPECT_EQ(std::string(cause).find_first_of("0123456789"), std::string::npos) << cause;
  }
  for (int err : {EINVAL, EPERM, EBUSY, EXDEV}) {
    const char* cause = folderRefusalCause(err);
    ASSERT_NE(cause, nullptr) << err;
    EXPECT_TRUE(std::string(cause).starts_with("le dossier partagé")) << cause;
  }
  // Local meanings are the general table's.
  EXPECT_EQ(networkCause(EINVAL), nullptr);
  EXPECT_EQ(networkCause(ENOSPC), nullptr);
  EXPECT_EQ(unexpectedCause(EDOM), "erreur inattendue du système de fichiers (EDOM)");
}

}  // namespace
}  // namespace frac
