// The file-system mechanics beneath the players' files: locking, reading and publishing a whole
// file. Every system call is checked; a rewrite goes through a temporary file so that a file is
// never left half written.
#include "players/lockedfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>
#include <utility>

namespace frac {

namespace {

[[noreturn]] void fail(const std::string& path, int err) {
  throw IoError(path, frenchCause(err), err);
}

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto retryOnSignal(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// Writes every byte, whatever the kernel accepts per call; errno of the failure otherwise.
int writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = retryOnSignal([&] { return ::write(fd, content.data(), content.size()); });
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;  // no progress and no reason given: treat as a full disk
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int syncFile(int fd) {
  return retryOnSignal([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

// Where the lock lies: one byte far past the end of any player file (they are refused past
// 16 MB). Every copy locks that same byte, so they exclude each other, while reading and
// writing the content stay free: an SMB server enforces byte-range locks on reads and writes
// of the locked bytes, so a lock over the content would make a copy that only loads the file
// fail while another rewrites it.
constexpr off_t kLockOffset = off_t{1} << 30;

struct flock lockRange(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockOffset;
  lock.l_len = 1;
  return lock;
}

// An open file description lock: held by this descriptor only (not by the process, so that
// another descriptor of ours opened and closed on the same file keeps it), and carried to the
// server by NFS and SMB clients like any POSIX byte-range lock. Kernels older than 3.15 lack
// it; the process-wide POSIX lock is used there.
int lockFile(int fd, bool wait) {
  struct flock lock = lockRange(F_WRLCK);
  int r = retryOnSignal([&] { return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock); });
  if (r == 0) return 0;
  if (errno != EINVAL) return errno;
  r = retryOnSignal([&] { return ::fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock); });
  return r == 0 ? 0 : errno;
}

// Whether some process holds the lock of fd's file; needs only read access.
bool lockHeld(int fd) {
  struct flock lock = lockRange(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    lock = lockRange(F_WRLCK);
    if (::fcntl(fd, F_GETLK, &lock) != 0) return true;  // cannot tell: assume alive
  }
  return lock.l_type != F_UNLCK;
}

bool lockBusy(int err) {
  return err == EAGAIN || err == EACCES;
}

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void step(const WriteOptions& options, WriteStep s) {
  if (options.onStep) options.onStep(s);
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// A new locked temporary file in directory (ending with "/"). The lock tells a start-up
// clean-up that its writer is alive. A clean-up may remove the file between its creation and
// the lock: then another is made.
std::pair<Fd, std::string> makeTemporary(const std::string& directory, const std::string& path,
                                         mode_t mode) {
  for (;;) {
    std::string name = directory + std::string(kTemporaryPrefix) + "XXXXXX";
    Fd fd(g_mkstemp_full(name.data(), O_RDWR | O_CLOEXEC, static_cast<int>(mode)));
    if (fd.get() < 0) fail(path, errno);
    if (int err = lockFile(fd.get(), true); err != 0) {
      ::unlink(name.c_str());
      fail(path, err);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
      int err = errno;
      ::unlink(name.c_str());
      fail(path, err);
    }
    if (st.st_nlink > 0) return {std::move(fd), std::move(name)};
  }
}

// Writes content to a fresh temporary file and flushes it; the caller publishes it.
std::pair<Fd, std::string> writeTemporary(const std::string& directory, const std::string& path,
                                          std::string_view content, mode_t mode,
                                          const WriteOptions& options) {
  auto [fd, name] = makeTemporary(directory, path, mode);
  step(options, WriteStep::TemporaryCreated);
  int err = writeAll(fd.get(), content);
  if (err == 0) step(options, WriteStep::TemporaryWritten);
  if (err == 0) err = syncFile(fd.get());
  if (err != 0) {
    ::unlink(name.c_str());
    fail(path, err);
  }
  step(options, WriteStep::TemporarySynced);
  return {std::move(fd), std::move(name)};
}

// Flushes the directory so that a rename or link in it lasts. A file system that cannot sync
// directories says EINVAL; the change has happened there all the same.
void syncDirectory(const std::string& directory, const std::string& path) {
  Fd dirFd(
      retryOnSignal([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  int err = dirFd.get() < 0 ? errno : syncFile(dirFd.get());
  if (err != 0 && err != EINVAL) {
    throw IoError(path,
                  frenchCause(err) +
                      " (le nouveau contenu est en place mais peut-être pas encore sur le disque)",
                  err);
  }
}

[[noreturn]] void tooLarge(const std::string& path) {
  throw IoError(path,
                "fichier trop gros (plus de " + std::to_string(kMaxFileBytes >> 20) +
                    " Mo), sans doute abîmé ; il est laissé tel quel",
                EFBIG);
}

// Reads a regular file of at most kMaxFileBytes through fd, from its start.
std::string readDescriptor(int fd, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) fail(path, errno);
  // A device or FIFO could never end; a directory has no lines.
  if (!S_ISREG(st.st_mode)) fail(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) tooLarge(path);
  std::string content;
  content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (off_t offset = 0;;) {
    ssize_t n = retryOnSignal([&] { return ::pread(fd, buffer, sizeof buffer, offset); });
    if (n < 0) fail(path, errno);
    if (n == 0) break;
    // A file still growing past the limit is refused as well.
    if (content.size() + static_cast<std::size_t>(n) > kMaxFileBytes) tooLarge(path);
    content.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
  return content;
}

struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GOwned = std::unique_ptr<gchar, GFree>;

}  // namespace

bool isTemporaryName(std::string_view name) {
  return name.starts_with(kTemporaryPrefix);
}

std::string readFile(const std::string& path) {
  // O_NONBLOCK: a FIFO placed in the data directory must not hang the program on open.
  Fd fd(retryOnSignal(
      [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
  if (fd.get() < 0) fail(path, errno);
  return readDescriptor(fd.get(), path);
}

namespace {

// writeFileAtomically, with the mode, owner and group to give the new file (from the old one).
void replaceFile(const std::string& path, std::string_view content, const struct stat* old,
                 const WriteOptions& options) {
  const std::string directory = directoryOf(path);
  auto [fd, temporary] = writeTemporary(directory, path, content, 0666, options);
  int err = 0;
  if (old != nullptr) {
    // Another account of a shared folder may have to read the file next: keep its owner and
    // group where this process may give them (only root may give a file away), its
    // permission bits always.
    // Failing both, the new file keeps this account's group: the rewrite still goes on.
    if (::fchown(fd.get(), old->st_uid, old->st_gid) != 0 &&
        ::fchown(fd.get(), static_cast<uid_t>(-1), old->st_gid) != 0) {
    }
    if (::fchmod(fd.get(), old->st_mode & 07777) != 0) err = errno;
  }
  if (err == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    fail(path, err);
  }
  step(options, WriteStep::Published);
  syncDirectory(directory, path);
}

}  // namespace

void writeFileAtomically(const std::string& path, std::string_view content,
                         const WriteOptions& options) {
  struct stat old;
  bool existed = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  replaceFile(path, content, existed ? &old : nullptr, options);
}

void createNewFile(const std::string& path, std::string_view content, const WriteOptions& options) {
  const std::string directory = directoryOf(path);
  auto [fd, temporary] = writeTemporary(directory, path, content, 0666, options);
  // Published without replacing: a file that appeared meanwhile is never emptied.
  int err = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0
                ? 0
                : errno;
  if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) {
    // NFS and older file systems lack RENAME_NOREPLACE; link refuses an existing name as well.
    err = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(temporary.c_str());
    if (err == 0) step(options, WriteStep::Published);
  } else if (err == 0) {
    step(options, WriteStep::Published);
  } else {
    ::unlink(temporary.c_str());
  }
  if (err != 0) fail(path, err);
  syncDirectory(directory, path);
}

namespace {

using Clock = std::chrono::steady_clock;

// What a rewrite of path must write to: the file itself, or the target of a symbolic link
// that lies inside the data directory. Empty when nothing is at path.
struct Target {
  std::string path;
  bool exists = false;
};

Target resolveTarget(const std::string& folder, const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {path, false};
    fail(path, errno);
  }
  if (S_ISDIR(st.st_mode)) fail(path, EISDIR);
  if (!S_ISLNK(st.st_mode)) {
    if (!S_ISREG(st.st_mode)) fail(path, EINVAL);
    return {path, true};
  }
  GOwned target(::realpath(path.c_str(), nullptr));
  if (!target) {
    if (errno == ENOENT)
      throw IoError(path, "lien symbolique vers un fichier qui n'existe pas", ENOENT);
    fail(path, errno);
  }
  GOwned real(::realpath(folder.c_str(), nullptr));
  if (!real) fail(path, errno);
  const std::string inside = std::string(real.get()) + "/";
  if (!std::string_view(target.get()).starts_with(inside)) {
    throw IoError(path, kLinkOutsideCause, EPERM);
  }
  return {target.get(), true};
}

}  // namespace

std::string updateLockedFile(const std::string& folder, const std::string& path,
                             const std::function<std::string(const std::string* current)>& change,
                             const WriteOptions& options) {
  const Clock::time_point deadline = Clock::now() + options.lockWait;
  for (int attempt = 0;; ++attempt) {
    // Other copies keep replacing or removing the file under us: give up like a lock wait.
    if (attempt > 0 && Clock::now() >= deadline) throw IoError(path, kLockTimeoutCause, EAGAIN);
    const Target target = resolveTarget(folder, path);
    if (!target.exists) {
      const std::string content = change(nullptr);
      try {
        createNewFile(path, content, options);
        return content;
      } catch (const IoError& e) {
        // Made by another copy meanwhile: lock it and apply the change to it instead.
        if (e.error() != EEXIST) throw;
        continue;
      }
    }

    Fd fd(retryOnSignal(
        [&] { return ::open(target.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
    if (fd.get() < 0) {
      if (errno == ENOENT) continue;  // removed meanwhile
      fail(path, errno);
    }
    struct stat held;
    if (::fstat(fd.get(), &held) != 0) fail(path, errno);
    if (!S_ISREG(held.st_mode)) fail(path, EINVAL);
    // Marked read-only for everyone: refused even for an account that could override it.
    if ((held.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) fail(path, EACCES);

    // Polled rather than waited for, so that a copy that never lets go costs a few seconds
    // at most; a signal-based timeout would be process-wide.
    for (int err = lockFile(fd.get(), false); err != 0; err = lockFile(fd.get(), false)) {
      if (!lockBusy(err)) fail(path, err);
      if (Clock::now() >= deadline) throw IoError(path, kLockTimeoutCause, EAGAIN);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The writer we waited for may have put a new file in this one's place: lock that one.
    struct stat now;
    if (::stat(target.path.c_str(), &now) != 0) {
      if (errno == ENOENT) continue;
      fail(path, errno);
    }
    if (now.st_dev != held.st_dev || now.st_ino != held.st_ino) continue;

    const std::string current = readDescriptor(fd.get(), path);
    std::string content;
    try {
      content = change(&current);
    } catch (const IoError& e) {
      throw IoError(path, e.cause(), e.error());
    }
    // The mode and owner the file has once the lock is held.
    replaceFile(target.path, content, &now, options);
    return content;  // the lock goes with the descriptor
  }
}

int removeStaleTemporaries(const std::string& dossier) {
  DIR* dir = ::opendir(dossier.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name)) continue;
    // Locked while it is examined and removed, so that its writer, had it just made it, sees
    // it gone once it holds the lock and makes another. An account that may not write it
    // can only look.
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    Fd fd(::openat(::dirfd(dir), entry->d_name, O_RDWR | kFlags));
    bool stale = fd.get() >= 0 && lockFile(fd.get(), false) == 0;
    if (fd.get() < 0) {
      fd.reset(::openat(::dirfd(dir), entry->d_name, O_RDONLY | kFlags));
      stale = fd.get() >= 0 && !lockHeld(fd.get());
    }
    // A writer still holds it, or it cannot be examined: left alone.
    if (!stale) continue;
    struct stat held, named;
    if (::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) &&
        ::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev &&
        ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) {
      ++removed;
    }
  }
  ::closedir(dir);
  return removed;
}

void moveLockedFile(const std::string& path, const std::string& to, const WriteOptions& options) {
  const Clock::time_point deadline = Clock::now() + options.lockWait;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0 && Clock::now() >= deadline) throw IoError(path, kLockTimeoutCause, EAGAIN);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) fail(path, errno);
    if (S_ISDIR(st.st_mode)) fail(path, EISDIR);
    Fd fd;
    if (S_ISREG(st.st_mode)) {
      // Held under the writers' lock, so that no copy of the program is half way through a
      // rewrite of it.
      fd = Fd(retryOnSignal(
          [&] { return ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
      if (fd.get() < 0) {
        if (errno == ENOENT) continue;
        fail(path, errno);
      }
      for (int err = lockFile(fd.get(), false); err != 0; err = lockFile(fd.get(), false)) {
        if (!lockBusy(err)) fail(path, err);
        if (Clock::now() >= deadline) throw IoError(path, kLockTimeoutCause, EAGAIN);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      struct stat held, now;
      if (::fstat(fd.get(), &held) != 0) fail(path, errno);
      if (::lstat(path.c_str(), &now) != 0) {
        if (errno == ENOENT) continue;
        fail(path, errno);
      }
      if (now.st_dev != held.st_dev || now.st_ino != held.st_ino) continue;
    } else if (!S_ISLNK(st.st_mode)) {
      fail(path, EINVAL);
    }
    // A link is moved as it is; what it leads to stays where it is.
    int err = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0
                  ? 0
                  : errno;
    if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) {
      err = ::link(path.c_str(), to.c_str()) == 0 ? 0 : errno;
      if (err == 0 && ::unlink(path.c_str()) != 0) err = errno;
    }
    if (err != 0) fail(to, err);
    syncDirectory(directoryOf(to), to);
    syncDirectory(directoryOf(path), path);
    return;  // the lock goes with the descriptor
  }
}

}  // namespace frac
