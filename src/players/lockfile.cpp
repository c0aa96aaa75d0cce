// The lock file of a shared folder: taking, checking, breaking and releasing it, and reads
// that pass the client's caches.
#include "players/lockfile.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include "players/glib_owned.h"

namespace frac {

namespace {

constexpr std::string_view kMagic = "fractions-verrou";
// Same as the player file's temporary prefix: the roster never lists these names.
constexpr std::string_view kPrefix = ".fractions-tmp-";
constexpr std::string_view kLockName = "verrou-";

std::string firstLineOf(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The start of process pid in clock ticks since the boot (field 22 of /proc/PID/stat), or -1
// when there is no such process.
long long processStart(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command's name is in brackets and may hold spaces: fields are counted after it.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return std::atoll(field.c_str());
  }
  return -1;
}

// What every lock this process takes records about it besides its token, read once per process
// rather than at each recording. A child made by fork has its own number and start.
struct ProcessFacts {
  std::string boot;
  long pid = 0;
  long long start = 0;
};

const ProcessFacts& processFacts() {
  static const ProcessFacts facts = [] {
    ProcessFacts f;
    f.boot = firstLineOf("/proc/sys/kernel/random/boot_id");
    f.pid = static_cast<long>(::getpid());
    f.start = processStart(f.pid);
    return f;
  }();
  return facts;
}

// A token unique to one taking of a lock: 128 random bits, from the kernel without opening a
// file.
std::string randomToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      GOwned uuid(g_uuid_string_random());
      return uuid.get();
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Writes a new file with text, failing if the name exists. Returns 0 or errno; the file is
// removed again when the write fails.
int createWith(const std::string& path, const std::string& text) {
  const int fd = retryOnSignal([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  });
  if (fd < 0) return errno;
  int err = 0;
  const ssize_t n = retryOnSignal([&] { return ::write(fd, text.data(), text.size()); });
  if (n < 0)
    err = errno;
  else if (static_cast<std::size_t>(n) != text.size())
    err = ENOSPC;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) unlinkWhenClosed(path);
  return err;
}

// Makes a file of this taking; a name that a removal refused for good in an earlier round is
// ours (its token is this taking's), and is removed first. Files of a taking are removed with
// unlinkWhenClosed: left there, the next round of the taking would find its name taken.
int createOwn(const std::string& path, const std::string& text) {
  int err = createWith(path, text);
  if (err == EEXIST && unlinkWhenClosed(path) == 0) err = createWith(path, text);
  return err;
}

constexpr char kRecordInDirectory[] = "/proprietaire";

int readFreshUpTo(const std::string& path, std::string& out, std::size_t limit, bool patient,
                  const std::string* ours);

// The record of the lock at path: the file itself, or the record inside a lock directory.
// ours: our own record, if known; a first read that returns it whole ends the read, since no
// other record begins with ours (it holds a token unique to one taking).
int readLock(const std::string& path, std::string& text, const std::string* ours = nullptr) {
  int err = readFreshUpTo(path, text, 4096, false, ours);
  if (err == EISDIR) {
    // A lock directory whose record is not written yet: there, with an empty record.
    err = readFreshUpTo(path + kRecordInDirectory, text, 4096, false, ours);
    if (err == ENOENT) {
      text.clear();
      err = 0;
    }
  }
  return err;
}

// Removes a lock file, or a lock directory with its record; directory: known to be one.
void removeLock(const std::string& path, bool directory = false) {
  if (!directory && ::unlink(path.c_str()) == 0) return;
  const std::string record = path + kRecordInDirectory;
  unlinkWhenClosed(record);
  removeWhenClosed([&] { return ::rmdir(path.c_str()); });
}

bool linkRefused(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK || err == EXDEV;
}

// Whether the mount makes links at all: a link of our unique file to a name of ours, which no
// other copy takes.
bool linksWork(const std::string& unique) {
  const std::string probe = unique + "-essai";
  if (retryOnSignal([&] { return ::link(unique.c_str(), probe.c_str()); }) != 0) return false;
  unlinkWhenClosed(probe);
  return true;
}

// The server's time now, seen as the modification time of a file just made there.
bool serverNow(const std::string& uniquePath, struct timespec& now) {
  struct stat st;
  if (::stat(uniquePath.c_str(), &st) != 0) return false;
  now = st.st_mtim;
  return true;
}

}  // namespace

void readProcessFacts() {
  (void)processFacts();
}

LockOwner currentOwner() {
  const ProcessFacts& facts = processFacts();
  LockOwner o;
  o.host = g_get_host_name();
  o.boot = facts.boot;
  o.pid = static_cast<long>(::getpid());
  o.start = o.pid == facts.pid ? facts.start : processStart(o.pid);
  o.token = randomToken();
  return o;
}

std::string formatOwner(const LockOwner& o) {
  return std::string(kMagic) + "\nmachine=" + o.host + "\ndemarrage=" + o.boot +
         "\nprocessus=" + std::to_string(o.pid) + "\ndebut=" + std::to_string(o.start) +
         "\njeton=" + o.token + "\n";
}

bool parseOwner(const std::string& text, LockOwner& o) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return false;
  int seen = 0;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "machine")
      o.host = value, seen |= 1;
    else if (key == "demarrage")
      o.boot = value, seen |= 2;
    else if (key == "processus")
      o.pid = std::atol(value.c_str()), seen |= 4;
    else if (key == "debut")
      o.start = std::atoll(value.c_str()), seen |= 8;
    else if (key == "jeton")
      o.token = value, seen |= 16;
  }
  // The last line ends the record: a lock cut short while written is not a whole record.
  return seen == 31 && !text.empty() && text.back() == '\n';
}

bool ownerGone(const LockOwner& owner, const LockOwner& self) {
  if (owner.host != self.host || owner.host.empty()) return false;
  if (owner.boot != self.boot) return !owner.boot.empty() && !self.boot.empty();
  if (owner.pid <= 0) return false;
  if (::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH) return true;
  const long long start = processStart(owner.pid);
  return start >= 0 && owner.start > 0 && start != owner.start;
}

std::string temporaryTag(const LockOwner& owner) {
  return std::to_string(owner.pid) + "@" + owner.host + "@";
}

std::string thisProcessTemporaryTag() {
  return std::to_string(::getpid()) + "@" + g_get_host_name() + "@";
}

bool isLockFileName(std::string_view name) {
  return name.starts_with(kLockName);
}

bool writerNamed(std::string_view name, std::string& host, long& pid) {
  const std::size_t at = name.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const std::size_t at2 = name.find('@', at + 1);
  if (at2 == std::string_view::npos) return false;
  host = std::string(name.substr(at + 1, at2 - at - 1));
  pid = std::atol(std::string(name.substr(0, at)).c_str());
  return true;
}

bool namesItsWriter(std::string_view name) {
  std::string host;
  long pid = 0;
  return writerNamed(name, host, pid);
}

int readLockRecord(const std::string& lockPath, std::string& record) {
  return readLock(lockPath, record);
}

bool abandonedByAge(const struct timespec& made, const struct timespec& serverNow) {
  const time_t age = serverNow.tv_sec - made.tv_sec;
  return age > static_cast<time_t>(kLockStaleAge.count()) ||
         age < -static_cast<time_t>(kLockFutureSlack.count());
}

std::string writingTemporaryName(const LockOwner& owner) {
  return std::string(kPrefix) + temporaryTag(owner) + "ecrit-" + owner.token;
}

bool temporaryAbandoned(std::string_view name, const struct timespec& modified,
                        const struct timespec& serverNow, const LockOwner& self) {
  if (name.starts_with(kLockName)) return false;
  if (abandonedByAge(modified, serverNow)) return true;
  LockOwner maker = self;  // same boot: a name does not record it
  if (!writerNamed(name, maker.host, maker.pid)) return false;
  maker.start = 0;  // unknown: a reused number keeps the file until it is old
  return maker.pid > 0 && ownerGone(maker, self);
}

std::string lockNameFor(const std::string& name) {
  GOwned sum(g_compute_checksum_for_data(
      G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(name.data()), name.size()));
  return std::string(kPrefix) + std::string(kLockName) + sum.get();
}

LockFile::LockFile(LockFile&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      record_(std::move(other.record_)),
      owner_(std::move(other.owner_)),
      exclusiveCreate_(other.exclusiveCreate_) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::exchange(other.path_, {});
    record_ = std::move(other.record_);
    owner_ = std::move(other.owner_);
    exclusiveCreate_ = other.exclusiveCreate_;
  }
  return *this;
}

int LockFile::acquire(const std::string& lockPath, std::chrono::steady_clock::time_point deadline,
                      const std::string& workDirectory) {
  release();
  const LockOwner self = currentOwner();
  const std::string record = formatOwner(self);
  const std::string directory = directoryOf(lockPath);
  const std::string& work = workDirectory.empty() ? directory : workDirectory;
  // Named after the holder, so that a clean-up on this machine can tell it is ours.
  const std::string unique =
      work + std::string(kPrefix) + temporaryTag(self) + "lien-" + self.token;
  bool exclusive = false;
  for (int wait = 1;; wait = std::min(wait * 2, 50)) {
    if (std::chrono::steady_clock::now() > deadline + std::chrono::seconds(1)) return EAGAIN;
    int err = 0;
    struct timespec now {};
    bool haveNow = false;
    if (!exclusive) {
      err = createOwn(unique, record);
      if (err != 0) return err;
      if (onStep_) onStep_(LockStep::UniqueMade);
      if (retryOnSignal([&] { return ::link(unique.c_str(), lockPath.c_str()); }) == 0) {
        err = 0;
      } else {
        err = errno;
        // The reply may be lost on a network while the link was made: the lock's content says.
        if (err != EEXIST && !linkRefused(err)) {
          std::string text;
          if (readLock(lockPath, text) == 0 && text == record) err = 0;
        }
      }
      // sshfs answers EPERM, not EEXIST, for a link onto a name that another mount made after
      // this one looked it up: then it is busy.
      bool released = false;
      if (linkRefused(err)) {
        if (onStep_) onStep_(LockStep::LinkRefused);
        struct stat st;
        if (::lstat(lockPath.c_str(), &st) == 0) {
          err = EEXIST;
        } else if (linksWork(unique)) {
          // Its holder let go between the link and the look: the refusal was a busy name,
          // and the lock is still to be taken by link. Taken as a directory instead, it
          // would be one with no record for a moment, which no one can judge if its taker
          // is killed then.
          released = true;
        }
      }
      if (err == EEXIST) haveNow = serverNow(unique, now);
      unlinkWhenClosed(unique);
      if (released) continue;
      if (linkRefused(err)) exclusive = true;
    }
    if (exclusive) {
      // A directory: its creation is decided by the server on every network file system,
      // where an SMB client may turn an exclusive create of a file into a plain one.
      err = ::mkdir(lockPath.c_str(), 0755) == 0 ? 0 : errno;
      if (err == 0) {
        if (onStep_) onStep_(LockStep::DirectoryMade);
        err = createWith(lockPath + kRecordInDirectory, record);
        if (err != 0) {
          ::rmdir(lockPath.c_str());
          return err;
        }
      } else if (err == EEXIST) {
        // The server's clock, from a file made for the purpose.
        if (createOwn(unique, "") == 0) {
          if (onStep_) onStep_(LockStep::UniqueMade);
          haveNow = serverNow(unique, now);
          unlinkWhenClosed(unique);
        }
      }
    }
    if (err == 0) {
      path_ = lockPath;
      record_ = record;
      owner_ = self;
      exclusiveCreate_ = exclusive;
      return 0;
    }
    if (err != EEXIST) return err;

    // Held: by a live holder, or left by one that is gone.
    std::string text;
    const int readErr = readLock(lockPath, text);
    struct stat st;
    const bool statted = readErr == 0 && ::stat(lockPath.c_str(), &st) == 0;
    if (readErr == ENOENT || (readErr == 0 && !statted && errno == ENOENT)) continue;  // released
    LockOwner owner;
    const bool parsed = readErr == 0 && parseOwner(text, owner);
    const bool old = statted && haveNow && abandonedByAge(st.st_mtim, now);
    if (old || (parsed && ownerGone(owner, self))) {
      // Broken by a rename to a name of ours: of two copies breaking it, one gets ENOENT.
      const std::string aside =
          directory + std::string(kPrefix) + temporaryTag(self) + "perime-" + self.token;
      if (::rename(lockPath.c_str(), aside.c_str()) != 0) {
        // Not broken (another copy broke it first, or the share refuses): looked at again.
        if (std::chrono::steady_clock::now() >= deadline) return EAGAIN;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        continue;
      }
      {
        std::string moved;
        if (readLock(aside, moved) == 0 && moved != text) {
          // Between our look and the rename another copy broke it and took it afresh: that
          // lock is live, put it back (if the name was taken again meanwhile, its holder finds
          // its lock gone before it publishes and tries again).
          if (::link(aside.c_str(), lockPath.c_str()) == 0 ||
              ::rename(aside.c_str(), lockPath.c_str()) == 0) {
            continue;
          }
        }
        removeLock(aside);
        // Its holder may be frozen between its last look at the lock and its rename: without
        // the file it would publish, that rename fails rather than replace what we write.
        if (parsed) {
          const std::string fenced = writingTemporaryName(owner);
          unlinkWhenClosed(directory + fenced);
          if (work != directory) unlinkWhenClosed(work + fenced);
        }
      }
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) return EAGAIN;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
}

bool LockFile::stillHeld() const {
  if (path_.empty()) return false;
  std::string text;
  // Taken as a directory, our record is inside it: read there at once. Were the lock broken and
  // taken again as a file, that read fails (ENOTDIR); as a directory, it holds another record.
  if (exclusiveCreate_) {
    return readFreshUpTo(path_ + kRecordInDirectory, text, 4096, false, &record_) == 0 &&
           text == record_;
  }
  return readLock(path_, text, &record_) == 0 && text == record_;
}

void LockFile::release() {
  if (path_.empty()) return;
  // Only our own record is removed: a lock broken as abandoned and taken by another stays.
  if (stillHeld()) removeLock(path_, exclusiveCreate_);
  path_.clear();
  record_.clear();
  owner_ = {};
}

namespace {

int readFreshFdUpTo(int fd, std::string& out, std::size_t limit, const std::string* ours) {
  out.clear();
  constexpr std::size_t kChunk = 1 << 16;
  // Direct reads need a buffer aligned to the disk's blocks.
  void* raw = nullptr;
  if (::posix_memalign(&raw, 4096, kChunk) != 0) return ENOMEM;
  std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(raw), &std::free);
  bool plain = false;
  for (off_t offset = 0;;) {
    ssize_t n = retryOnSignal([&] { return ::pread(fd, buffer.get(), kChunk, offset); });
    if (n < 0 && errno == EINVAL && !plain) {
      // The file system accepted O_DIRECT at the open but not the read: read through the cache.
      plain = true;
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0 && (flags & O_DIRECT) != 0 && ::fcntl(fd, F_SETFL, flags & ~O_DIRECT) == 0)
        continue;
      errno = EINVAL;
    }
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (out.size() + static_cast<std::size_t>(n) > limit) return EFBIG;
    out.append(buffer.get(), static_cast<std::size_t>(n));
    offset += n;
    if (ours != nullptr && out == *ours) return 0;
  }
}

int readFreshUpTo(const std::string& path, std::string& out, std::size_t limit, bool patient,
                  const std::string* ours) {
  const int fd =
      openFresh(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, patient);
  if (fd < 0) return errno;
  const int err = readFreshFdUpTo(fd, out, limit, ours);
  ::close(fd);
  return err;
}

}  // namespace

int readFreshFd(int fd, std::string& out, std::size_t limit) {
  return readFreshFdUpTo(fd, out, limit, nullptr);
}

int openExisting(const std::string& path, int flags) {
  int fd = -1;
  // An sshfs mount that has itself renamed a file over this name answers "no such file" now
  // and then, for a few milliseconds, while another mount renames over it again (measured:
  // up to 40 ms). A name that is really gone costs 100 ms.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    fd = retryOnSignal([&] { return ::open(path.c_str(), flags); });
    if (fd >= 0 || errno != ENOENT) break;
  }
  return fd;
}

int openFresh(const std::string& path, int flags, bool patient) {
  auto open = [&](int f) {
    return patient ? openExisting(path, f) : retryOnSignal([&] { return ::open(path.c_str(), f); });
  };
  // O_DIRECT passes the page cache of the client (sshfs and SMB clients keep pages of a file
  // another machine has since replaced). A file system without it refuses the flag; its pages
  // are the file's own anyway.
  int fd = open(flags | O_DIRECT);
  if (fd < 0 && errno == EINVAL) fd = open(flags);
  return fd;
}

int readFresh(const std::string& path, std::string& out, std::size_t limit, bool patient) {
  return readFreshUpTo(path, out, limit, patient, nullptr);
}

int unlinkWhenClosed(const std::string& path) {
  return removeWhenClosed([&] { return ::unlink(path.c_str()); });
}

int removeWhenClosed(const std::function<int()>& remove) {
  for (int attempt = 0;; ++attempt) {
    if (retryOnSignal(remove) == 0) return 0;
    if (errno != EBUSY || attempt == 50) return errno;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace frac
