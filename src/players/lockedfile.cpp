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
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "components/i18n.h"
#include "players/glib_owned.h"
#include "players/lockfile.h"
#include "players/network_causes.h"

namespace frac {

// The players' folder is listed and its files stat'ed whatever their inode numbers: a 32-bit
// build must have 64-bit file offsets (CMakeLists.txt asks for them).
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8, "built without _FILE_OFFSET_BITS=64");

namespace {

[[noreturn]] void fail(const std::string& path, int err) {
  throw IoError(path, frenchCause(err), err);
}

// A failure of an operation on the folder's names (rename, link, create, remove), where a
// network share gives EINVAL, EPERM or EBUSY for what it refuses to do.
[[noreturn]] void failOnFolder(const std::string& path, int err) {
  if (const char* cause = folderRefusalCause(err)) throw IoError(path, cause, err);
  fail(path, err);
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

struct Temporary {
  Fd fd;
  std::string name;
  struct stat made;  // its owner, group and mode as made
};

constexpr char kLockLostCause[] =
    N_("un autre poste a repris le verrou de ce fichier, l'écriture ayant trop duré ; le "
       "résultat n'a pas été écrit");

// Where the temporary files of a write to path go.
std::string workDirectoryOf(const std::string& path, const WriteOptions& options) {
  return options.workDirectory.empty() ? directoryOf(path) : options.workDirectory;
}

// A new locked temporary file in directory (ending with "/"): the writing file of lock's taking
// when a lock is held, else a fresh name. The byte-range lock tells a start-up clean-up that
// its writer is alive. A clean-up may remove the file between its creation and the lock: then
// another is made.
Temporary makeTemporary(const std::string& directory, const std::string& path, mode_t mode,
                        const LockFile* lock) {
  for (;;) {
    // Named after its writer, so that a clean-up on another machine leaves it alone (the
    // lock is not carried over a network share) and one on this machine sees when it is gone.
    std::string name;
    Fd fd;
    if (lock != nullptr) {
      // The name is this taking's alone: one found there is ours, left by an earlier round.
      name = directory + writingTemporaryName(lock->owner());
      const int flags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
      fd.reset(retryOnSignal([&] { return ::open(name.c_str(), flags, mode); }));
      if (fd.get() < 0 && errno == EEXIST && unlinkWhenClosed(name) == 0)
        fd.reset(retryOnSignal([&] { return ::open(name.c_str(), flags, mode); }));
    } else {
      name = directory + std::string(kTemporaryPrefix) + thisProcessTemporaryTag() + "XXXXXX";
      fd.reset(g_mkstemp_full(name.data(), O_RDWR | O_CLOEXEC, static_cast<int>(mode)));
    }
    if (fd.get() < 0) failOnFolder(path, errno);
    // Closed before it is removed: an SMB share refuses to remove an open file.
    if (int err = lockFile(fd.get(), true); err != 0) {
      fd.reset();
      unlinkWhenClosed(name);
      fail(path, err);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
      int err = errno;
      fd.reset();
      unlinkWhenClosed(name);
      fail(path, err);
    }
    if (st.st_nlink > 0) return {std::move(fd), std::move(name), st};
  }
}

// Writes content to a fresh temporary file and flushes it; the caller publishes it.
Temporary writeTemporary(const std::string& directory, const std::string& path,
                         std::string_view content, mode_t mode, const WriteOptions& options,
                         const LockFile* lock) {
  Temporary t = makeTemporary(directory, path, mode, lock);
  step(options, WriteStep::TemporaryCreated);
  int err = writeAll(t.fd.get(), content);
  if (err == 0) step(options, WriteStep::TemporaryWritten);
  if (err == 0) err = syncFile(t.fd.get());
  if (err != 0) {
    t.fd.reset();
    unlinkWhenClosed(t.name);
    fail(path, err);
  }
  step(options, WriteStep::TemporarySynced);
  return t;
}

// Flushes the directory so that a rename or link in it lasts. A file system that cannot sync
// directories says EINVAL; the change has happened there all the same.
void syncDirectory(const std::string& directory, const std::string& path) {
  Fd dirFd(
      retryOnSignal([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  int err = dirFd.get() < 0 ? errno : syncFile(dirFd.get());
  if (err != 0 && err != EINVAL) {
    throw IoError(
        path,
        frenchCause(err) +
            _(" (le nouveau contenu est en place mais peut-être pas encore sur le disque)"),
        err);
  }
}

[[noreturn]] void tooLarge(const std::string& path) {
  throw IoError(path,
                formatText(_("fichier trop gros (plus de %d Mo), sans doute abîmé ; il est laissé "
                             "tel quel"),
                           static_cast<int>(kMaxFileBytes >> 20)),
                EFBIG);
}

// Reads a regular file of at most kMaxFileBytes through fd (opened by openFresh), from its
// start. known: fd's fstat, when the caller has just made it.
std::string readDescriptor(int fd, const std::string& path, const struct stat* known = nullptr) {
  struct stat st;
  if (known != nullptr)
    st = *known;
  else if (::fstat(fd, &st) != 0)
    fail(path, errno);
  // A device or FIFO could never end; a directory has no lines.
  if (!S_ISREG(st.st_mode)) fail(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) tooLarge(path);
  // Past the client's caches: on a shared folder another machine may have just rewritten it.
  std::string content;
  content.reserve(static_cast<std::size_t>(st.st_size));
  // A file still growing past the limit is refused as well.
  if (int err = readFreshFd(fd, content, kMaxFileBytes); err == EFBIG)
    tooLarge(path);
  else if (err != 0)
    fail(path, err);
  return content;
}

}  // namespace

std::optional<mode_t> sharedFileMode(const std::string& directory) {
  struct stat st;
  if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      (st.st_mode & (S_ISGID | S_IWGRP)) != (S_ISGID | S_IWGRP))
    return std::nullopt;
  return st.st_mode & 0666;
}

void makeSharedFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (::mkdir(path.c_str(), 0777) != 0) {
    if (errno != EEXIST) failOnFolder(path, errno);
    return;
  }
  const std::size_t slash = path.rfind('/');
  struct stat parent;
  // Set-group-ID is inherited; the group's write bit is not, under the usual umask.
  if (::stat(slash == std::string::npos ? "." : path.substr(0, slash + 1).c_str(), &parent) == 0 &&
      (parent.st_mode & (S_ISGID | S_IWGRP)) == (S_ISGID | S_IWGRP))
    (void)::chmod(path.c_str(), parent.st_mode & 07777);
}

bool isTemporaryName(std::string_view name) {
  return name.starts_with(kTemporaryPrefix);
}

std::string readFile(const std::string& path) {
  // O_NONBLOCK: a FIFO placed in the data directory must not hang the program on open.
  Fd fd(openFresh(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, true));
  if (fd.get() < 0) fail(path, errno);
  return readDescriptor(fd.get(), path);
}

namespace {

using Clock = std::chrono::steady_clock;

// Renames temporary over path. An SMB share refuses to replace a file that this machine holds
// open (EBUSY): then held, the descriptor of the old file, is closed (its byte-range lock goes
// with it; the lock file still holds the others off) and the rename tried again. It also
// refuses while another machine has the file open, for a moment (EEXIST or EBUSY): tried again
// until the deadline. Returns 0 or errno.
int renameOver(const std::string& temporary, const std::string& path, Fd* held,
               Clock::time_point deadline) {
  for (int wait = 1;; wait = std::min(wait * 2, 50)) {
    if (::rename(temporary.c_str(), path.c_str()) == 0) return 0;
    const int err = errno;
    if (err == EBUSY && held != nullptr && held->get() >= 0) {
      held->reset();
      continue;
    }
    if ((err != EBUSY && err != EEXIST) || Clock::now() >= deadline) return err;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
}

// A new file in a folder shared by a group takes the folder's bits. Only this account's own new
// file is changed, so a refusal (a share that keeps its own modes) is no reason to fail.
void giveFolderMode(int fd, const struct stat& made, const std::string& directory) {
  if (const std::optional<mode_t> mode = sharedFileMode(directory);
      mode && (made.st_mode & 07777) != *mode)
    (void)::fchmod(fd, *mode);
}

// writeFileAtomically, with the mode, owner and group to give the new file (from the old one),
// the descriptor of the old file when the caller holds it open, and the lock file it holds.
void replaceFile(const std::string& path, std::string_view content, const struct stat* old,
                 const WriteOptions& options, Fd* held = nullptr, const LockFile* lock = nullptr) {
  const std::string directory = directoryOf(path);
  auto [fd, temporary, made] =
      writeTemporary(workDirectoryOf(path, options), path, content, 0666, options, lock);
  int err = 0;
  if (old != nullptr) {
    // Another account of a shared folder may have to read the file next: keep its owner and
    // group where this process may give them (only root may give a file away), its
    // permission bits always. Each is a round trip on a share: skipped when the new file
    // already has them (the usual case of a file rewritten by the account that made it).
    // Failing both, the new file keeps this account's group: the rewrite still goes on.
    const bool sameOwner = made.st_uid == old->st_uid && made.st_gid == old->st_gid;
    if (!sameOwner && ::fchown(fd.get(), old->st_uid, old->st_gid) != 0 &&
        ::fchown(fd.get(), static_cast<uid_t>(-1), old->st_gid) != 0) {
    }
    // A change of owner may clear the set-id bits: then the mode is given again.
    const bool sameMode = sameOwner && (made.st_mode & 07777) == (old->st_mode & 07777);
    if (!sameMode && ::fchmod(fd.get(), old->st_mode & 07777) != 0) err = errno;
  } else {
    giveFolderMode(fd.get(), made, directory);
  }
  // Closed before it takes the name: SMB refuses to rename an open file.
  fd.reset();
  // The old file is let go before it is replaced: a FUSE client (sshfs) hides a file that is
  // still open when something is renamed over it, by renaming it aside first, so that a rename
  // failing after that (our writing file removed by a copy that broke our lock) would take the
  // player's file away with it. The lock file keeps the other copies out meanwhile.
  if (lock != nullptr && held != nullptr) held->reset();
  // Looked at once the temporary file exists: a copy that breaks the lock after this look
  // removes that file, and the rename below fails instead of replacing what it wrote.
  if (err == 0 && lock != nullptr && !lock->stillHeld()) {
    unlinkWhenClosed(temporary);
    throw IoError(path, _(kLockLostCause), ENOLCK);
  }
  if (err == 0 && lock != nullptr) step(options, WriteStep::LockChecked);
  if (err == 0) err = renameOver(temporary, path, held, Clock::now() + options.lockWait);
  if (err == ENOENT && lock != nullptr && ::access(temporary.c_str(), F_OK) != 0 &&
      errno == ENOENT) {
    throw IoError(path, _(kLockLostCause), ENOLCK);
  }
  struct stat st;
  if (err != 0 && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    // An SMB client replaces a file by removing it and then renaming (libsmbclient): when the
    // rename failed after the removal, the temporary file is the only copy left. It takes the
    // name, or stays, named in the message, rather than be removed.
    if (::rename(temporary.c_str(), path.c_str()) == 0) {
      err = 0;
    } else {
      throw IoError(
          path,
          formatText(_("%s ; le fichier a été retiré par le dossier partagé et son "
                       "contenu est gardé dans « %s »"),
                     folderRefusalCause(err) ? folderRefusalCause(err) : frenchCause(err).c_str(),
                     temporary.c_str()),
          err);
    }
  }
  if (err != 0) {
    unlinkWhenClosed(temporary);
    failOnFolder(path, err);
  }
  step(options, WriteStep::Published);
  syncDirectory(directory, path);
}

// Publishes the new file at path without replacing anything there. renameat2 RENAME_NOREPLACE
// where the file system has it, else a link (NFS, sshfs), else, where the share refuses both
// (SMB), a rename after a look at the name, safe because every writer of the name holds its
// lock file meanwhile.
void publishNew(const std::string& path, std::string_view content, const WriteOptions& options,
                const LockFile& lock) {
  const std::string directory = directoryOf(path);
  auto [fd, temporary, made] =
      writeTemporary(workDirectoryOf(path, options), path, content, 0666, options, &lock);
  giveFolderMode(fd.get(), made, directory);
  fd.reset();  // closed before renaming or removing it, as SMB wants
  // Published without replacing: a file that appeared meanwhile is never emptied.
  int err = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0
                ? 0
                : errno;
  if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) {
    // NFS and older file systems lack RENAME_NOREPLACE; link refuses an existing name as well.
    err = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK) {
      struct stat st;
      if (!lock.stillHeld())
        err = EAGAIN;
      else if (::lstat(path.c_str(), &st) == 0)
        err = EEXIST;
      else if (errno != ENOENT)
        err = errno;
      else
        err = ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    }
  }
  if (err != 0 || ::access(temporary.c_str(), F_OK) == 0) unlinkWhenClosed(temporary);
  if (err != 0) failOnFolder(path, err);
  step(options, WriteStep::Published);
  syncDirectory(directory, path);
}

// The lock file of the player file at path, taken by the deadline; IoError otherwise.
LockFile lockPlayerFile(const std::string& path, const WriteOptions& options) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = directoryOf(path);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  LockFile lock;
  const int err = lock.acquire(directory + lockNameFor(name), Clock::now() + options.lockWait,
                               options.workDirectory);
  if (err == EAGAIN) throw IoError(path, _(kLockTimeoutCause), EAGAIN);
  if (err != 0) failOnFolder(path, err);
  return lock;
}

}  // namespace

void writeFileAtomically(const std::string& path, std::string_view content,
                         const WriteOptions& options) {
  struct stat old;
  bool existed = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  replaceFile(path, content, existed ? &old : nullptr, options);
}

void createNewFile(const std::string& path, std::string_view content, const WriteOptions& options) {
  const LockFile lock = lockPlayerFile(path, options);
  publishNew(path, content, options, lock);
}

namespace {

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
      throw IoError(path, _("lien symbolique vers un fichier qui n'existe pas"), ENOENT);
    fail(path, errno);
  }
  GOwned real(::realpath(folder.c_str(), nullptr));
  if (!real) fail(path, errno);
  const std::string inside = std::string(real.get()) + "/";
  if (!std::string_view(target.get()).starts_with(inside)) {
    throw IoError(path, _(kLinkOutsideCause), EXDEV);
  }
  return {target.get(), true};
}

}  // namespace

namespace {

// readFileInside; absent: what to do when lstat sees nothing at path.
std::optional<std::string> readInside(const std::string& folder, const std::string& path,
                                      bool absentIsNothing) {
  // A symbolic link leading out of the folder would show and let a child play another file;
  // refused here as the rewrite refuses it.
  Target target;
  try {
    target = resolveTarget(folder, path);
    if (!target.exists && absentIsNothing) return std::nullopt;
  } catch (const IoError& e) {
    // A link to nowhere reads as a missing file does.
    if (e.error() != ENOENT) throw;
  }
  // Not seen: a network client may answer so for a moment; the read looks again.
  return readFile(target.exists ? target.path : path);
}

}  // namespace

std::string readFileInside(const std::string& folder, const std::string& path) {
  return *readInside(folder, path, false);
}

std::optional<std::string> readFileInsideIfPresent(const std::string& folder,
                                                   const std::string& path) {
  return readInside(folder, path, true);
}

std::string updateLockedFile(const std::string& folder, const std::string& path,
                             const std::function<std::string(const std::string* current)>& change,
                             const WriteOptions& options) {
  const Clock::time_point deadline = Clock::now() + options.lockWait;
  // The lock file first, which the server arbitrates between machines; then, as before, the
  // byte-range lock that copies of older versions take.
  const LockFile lock = lockPlayerFile(path, options);
  for (int attempt = 0;; ++attempt) {
    // Other copies keep replacing or removing the file under us: give up like a lock wait.
    if (attempt > 0 && Clock::now() >= deadline) throw IoError(path, _(kLockTimeoutCause), EAGAIN);
    const Target target = resolveTarget(folder, path);
    if (!target.exists) {
      const std::string content = change(nullptr);
      try {
        publishNew(path, content, options, lock);
        return content;
      } catch (const IoError& e) {
        // Made by another copy meanwhile: lock it and apply the change to it instead.
        if (e.error() != EEXIST) throw;
        continue;
      }
    }

    // Opened for the fresh read under the lock (openFresh), and read-write for the byte-range
    // lock.
    Fd fd(openFresh(target.path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, true));
    if (fd.get() < 0) {
      if (errno == ENOENT) continue;  // removed meanwhile
      fail(path, errno);
    }

    // Polled rather than waited for, so that a copy that never lets go costs a few seconds
    // at most; a signal-based timeout would be process-wide.
    for (int err = lockFile(fd.get(), false); err != 0; err = lockFile(fd.get(), false)) {
      if (!lockBusy(err)) fail(path, err);
      if (Clock::now() >= deadline) throw IoError(path, _(kLockTimeoutCause), EAGAIN);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Looked at once it is locked: the one look serves the checks, the identity below and the
    // read.
    struct stat held;
    if (::fstat(fd.get(), &held) != 0) fail(path, errno);
    if (!S_ISREG(held.st_mode)) fail(path, EINVAL);
    // Marked read-only for everyone: refused even for an account that could override it.
    if ((held.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) fail(path, EACCES);
    // The writer we waited for may have put a new file in this one's place: lock that one.
    struct stat now;
    if (::stat(target.path.c_str(), &now) != 0) {
      if (errno == ENOENT) continue;
      fail(path, errno);
    }
    if (now.st_dev != held.st_dev || now.st_ino != held.st_ino) continue;

    const std::string current = readDescriptor(fd.get(), path, &held);
    std::string content;
    try {
      content = change(&current);
    } catch (const IoError& e) {
      throw IoError(path, e.cause(), e.error());
    }
    // A line more would take the file past what is ever read back: it would then be refused
    // as damaged with every result in it. Refused here, the file stays loadable.
    if (content.size() > kMaxFileBytes) {
      throw IoError(path,
                    formatText(_("le fichier a atteint la taille permise (%d Mo) : rien n'y est "
                                 "ajouté et il reste tel quel"),
                               static_cast<int>(kMaxFileBytes >> 20)),

                    EFBIG);
    }
    // The mode and owner the file has once the lock is held.
    replaceFile(target.path, content, &now, options, &fd, &lock);
    return content;  // the locks go with the descriptor and the lock file
  }
}

int removeStaleTemporaries(const std::string& folder) {
  const std::string& dossier = folder;
  DIR* dir = ::opendir(dossier.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  std::optional<LockOwner> self;
  std::optional<struct timespec> serverNow;
  // The writers' files first, then the locks: breaking a lock also removes its holder's
  // writing file, which is then no longer there to count.
  std::vector<std::string> names, locks;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name)) continue;
    const std::string_view rest = std::string_view(entry->d_name).substr(kTemporaryPrefix.size());
    (isLockFileName(rest) ? locks : names).push_back(entry->d_name);
  }
  for (const std::string& entry : names) {
    const char* const name = entry.c_str();
    const std::string_view rest = std::string_view(entry).substr(kTemporaryPrefix.size());
    // Locked while it is examined, so that its writer, had it just made it, sees it gone once
    // it holds the lock and makes another. An account that may not write it can only look.
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    Fd fd(::openat(::dirfd(dir), name, O_RDWR | kFlags));
    bool stale = fd.get() >= 0 && lockFile(fd.get(), false) == 0;
    if (fd.get() < 0) {
      fd.reset(::openat(::dirfd(dir), name, O_RDONLY | kFlags));
      stale = fd.get() >= 0 && !lockHeld(fd.get());
    }
    // A writer still holds it, or it cannot be examined: left alone.
    if (!stale) continue;
    struct stat held, named;
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
        ::fstatat(::dirfd(dir), name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev)
      continue;
    // The byte-range lock is not carried between the machines of a network share: a file
    // named after its writer is removed only when that writer is gone, or when it is old by
    // the server's clock.
    if (namesItsWriter(rest)) {
      if (!self) self = currentOwner();
      if (!serverNow) {
        serverNow = held.st_mtim;  // made now, if the probe cannot be
        const std::string probe = dossier + std::string(kTemporaryPrefix) +
                                  thisProcessTemporaryTag() + "horloge-" + self->token;
        if (Fd p(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            p.get() >= 0) {
          struct stat st;
          if (::fstat(p.get(), &st) == 0) serverNow = st.st_mtim;
          p.reset();
          unlinkWhenClosed(probe);
        }
      }
      if (!temporaryAbandoned(rest, held.st_mtim, *serverNow, *self)) continue;
    }
    // Closed first: an SMB share refuses to remove an open file.
    fd.reset();
    if (::unlinkat(::dirfd(dir), name, 0) == 0) ++removed;
  }
  for (const std::string& name : locks) {
    // A lock file is removed by the lock's own rules: taken (which breaks it when its holder
    // is gone or it is old) and released at once; a live one is left.
    LockFile lock;
    if (lock.acquire(dossier + name, Clock::now()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

void moveLockedFile(const std::string& path, const std::string& to, const WriteOptions& options) {
  const Clock::time_point deadline = Clock::now() + options.lockWait;
  // The lock file the writers take first, then their byte-range lock, as a rewrite does.
  const LockFile lock = lockPlayerFile(path, options);
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0 && Clock::now() >= deadline) throw IoError(path, _(kLockTimeoutCause), EAGAIN);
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
        if (Clock::now() >= deadline) throw IoError(path, _(kLockTimeoutCause), EAGAIN);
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
