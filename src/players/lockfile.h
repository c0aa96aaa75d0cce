#pragma once
// A lock that the file server arbitrates, for a folder that several machines mount: the
// byte-range locks of the sshfs and SMB clients stay on each machine, while creating a name
// that does not exist yet is decided on the server for every client. The lock is a file in the
// guarded folder: taken by linking a unique file of ours to the lock's name (where the mount
// refuses links, as SMB clients do, by making a directory of that name, with the record in
// it: an SMB client may turn an exclusive create of a file into a plain one, never a mkdir),
// released by removing it. It records who holds it (machine, boot, process, the process's start) so
// that a lock left by a program that was killed can be broken; see LockFile::acquire for when.
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

struct timespec;

namespace frac {

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto retryOnSignal(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// Runs a removal (unlink, rmdir) again while the share answers EBUSY, for at most about half a
// second; returns 0 or the last errno. An SMB server refuses to remove a file some client still
// has open, and a FUSE client (smbnetfs) closes a file on the server a moment after close() has
// returned: a file just read is "open" for that moment.
int removeWhenClosed(const std::function<int()>& remove);
// unlink through removeWhenClosed: for a file this process has only just closed.
int unlinkWhenClosed(const std::string& path);

// A lock older than this (by the server's clock) is taken as abandoned whoever made it: the
// longest a machine that died or froze holding it keeps the others waiting. A recording holds
// its lock for the rewrite of at most 16 MB, well under a second on a local disk and a few
// seconds on a slow share. Breaking the lock of a holder that is only slow costs it nothing but
// a retry: the breaker removes the holder's temporary file (writingTemporaryName), so that the
// holder's late rename fails instead of replacing what the breaker wrote, and the holder checks
// that it still holds the lock after making that file and before publishing it.
inline constexpr std::chrono::seconds kLockStaleAge{20};
// A lock dated further ahead than this of the server's time now was made under a clock that
// has since been set back (or dated by hand): its age says nothing, and it is taken as
// abandoned at once rather than after its offset plus kLockStaleAge.
inline constexpr std::chrono::seconds kLockFutureSlack{2};

// Whether a lock whose file was last changed at `made` is abandoned by its age alone, against
// the server's time now (both read from the server's files).
bool abandonedByAge(const struct timespec& made, const struct timespec& serverNow);

// Who holds a lock, as its file records it.
struct LockOwner {
  std::string host;     // the machine's name
  std::string boot;     // its boot's identity: a restart ends every process of the boot before
  long pid = 0;         // the process
  long long start = 0;  // the process's start, in clock ticks since the boot (pid reuse)
  std::string token;    // unique to one taking of the lock
};

// This process, with a fresh token. What it records of the process is read from /proc once per
// process (readProcessFacts).
LockOwner currentOwner();
// Reads what the locks of this process record about it (its boot, its start); a program calls it
// at start-up, so that no recording pays for these reads.
void readProcessFacts();
// The lock file's text, and back; parse gives false for a text that is not a whole record
// (a lock being written, or damaged).
std::string formatOwner(const LockOwner& owner);
bool parseOwner(const std::string& text, LockOwner& owner);

// Whether the holder recorded is certainly gone: same machine and boot and no such process
// (or another process under its number); same machine, another boot. A holder on another
// machine is never judged gone by this: only by its lock's age.
bool ownerGone(const LockOwner& owner, const LockOwner& self);

// Moments of LockFile::acquire where tests stop or disturb a taker.
enum class LockStep {
  LinkRefused,    // a link onto the lock's name failed with a refusal (EPERM...), not looked at yet
  DirectoryMade,  // the lock directory exists, its record not written yet
  UniqueMade,     // our unique file (to link, or to read the server's clock) made, not removed yet
};

class LockFile {
 public:
  LockFile() = default;
  ~LockFile() { release(); }
  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the lock at lockPath (in the folder it guards), waiting until deadline. Returns 0,
  // or the errno of the failure: EAGAIN when another holder still has it at the deadline.
  // A lock found is broken when its holder is gone (ownerGone) or it is older than
  // kLockStaleAge by the server's clock (its time against the time of a file just made); it is
  // broken by renaming it to a name of ours, so that of two copies breaking it only one does,
  // and its content is checked after the rename: a lock that turns out to be another's fresh
  // one is put back.
  // A holder's writing temporary file (writingTemporaryName), in the lock's folder or in
  // workDirectory, is removed when its lock is broken. The lock's own unique files are made in
  // workDirectory when one is given (ending with "/"): a folder missing there fails the taking
  // with ENOENT before anything is made.
  int acquire(const std::string& lockPath, std::chrono::steady_clock::time_point deadline,
              const std::string& workDirectory = {});

  // Whether the lock file still holds our record; read afresh from the server. A holder checks
  // this just before it publishes anything.
  bool stillHeld() const;

  // Removes the lock file (nothing when not held).
  void release();

  bool held() const { return !path_.empty(); }
  // The holder as recorded in the lock (its token is this taking's); empty when not held.
  const LockOwner& owner() const { return owner_; }
  // How the lock was taken: by link (false) or as a directory where links are refused.
  bool exclusiveCreate() const { return exclusiveCreate_; }

  // Called at each LockStep of the next acquire; null in the program.
  void onStep(std::function<void(LockStep)> hook) { onStep_ = std::move(hook); }

 private:
  std::string path_;
  std::string record_;
  LockOwner owner_;
  bool exclusiveCreate_ = false;
  std::function<void(LockStep)> onStep_;
};

// The lock file's name for the player file `name`: a temporary file's name (the roster never
// lists it, no player may take it) of bounded length whatever the player's name.
std::string lockNameFor(const std::string& name);

// The part of a temporary file's name after the temporary prefix that tells who made it:
// "PID@MACHINE@". A clean-up on the same machine can then see that its maker is gone.
std::string temporaryTag(const LockOwner& owner);

// The one temporary file a holder of the lock writes the new file into before publishing
// it: named after the taking, so that a copy breaking the lock can remove it and fence off a
// holder that comes back late.
std::string writingTemporaryName(const LockOwner& owner);

// The tag of this process, as temporaryTag gives it, without reading its record.
std::string thisProcessTemporaryTag();
// Whether a name (without the temporary prefix) is that of a lock file, or records its writer.
bool isLockFileName(std::string_view nameAfterPrefix);
bool namesItsWriter(std::string_view nameAfterPrefix);
// The machine and process a temporary file's name records ("PID@MACHINE@..."); false when it
// records none.
bool writerNamed(std::string_view nameAfterPrefix, std::string& host, long& pid);

// The record of the lock at lockPath, read afresh: the lock file itself, or the record inside a
// lock directory (empty while not written yet). Returns 0 or errno.
int readLockRecord(const std::string& lockPath, std::string& record);

// Whether a temporary file left in the folder (name without the prefix, its modification time
// and the server's time now) may be removed by self: its maker, as the name records it, is a
// process of this machine that is gone; or it is older than kLockStaleAge. The lock files
// themselves are never removed this way: LockFile breaks them.
bool temporaryAbandoned(std::string_view nameAfterPrefix, const struct timespec& modified,
                        const struct timespec& serverNow, const LockOwner& self);

// open(path, flags) of a file that exists, looked up again when a network client answers
// ENOENT for a name another machine has just renamed a file over. Returns the descriptor, or
// -1 with errno.
int openExisting(const std::string& path, int flags);

// open(path, flags | O_DIRECT), or without O_DIRECT where the file system refuses it: reads
// through the descriptor then pass the client's caches where the mount allows it (on sshfs only
// such reads see another machine's write of a moment before). patient: through openExisting.
int openFresh(const std::string& path, int flags, bool patient);

// Reads the file at path whole, past the client's caches where the mount allows it (openFresh).
// Returns 0 or the errno of the failure; EFBIG past limit bytes (nothing more is read).
// patient: a missing name is looked up again for a while (openExisting), as it must be for a
// file known to exist; a lock file's reads are not.
int readFresh(const std::string& path, std::string& out, std::size_t limit, bool patient = true);
// Reads fd whole from its start, as readFresh; fd opened by openFresh, or with O_DIRECT set.
int readFreshFd(int fd, std::string& out, std::size_t limit);

}  // namespace frac
