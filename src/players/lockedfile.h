#pragma once
// The file-system mechanics beneath the players' files, knowing nothing of players: reading a
// whole file, publishing a new one or a replacement atomically through a locked temporary file,
// and the locked read-modify-write of a file shared by several copies of the program, on one
// machine or several mounting one folder (a lock file the server arbitrates, lockfile.h, then
// an open file description lock, fcntl F_OFD_SETLK, on one byte past any content, for copies of
// older versions). Reads pass the client's caches. Failures are IoError with a French cause.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "components/i18n.h"
#include "players/system_errors.h"

namespace frac {

// Largest file that is read or rewritten; a larger one is refused and left untouched.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;

// Temporary files of a write start with this. Listings leave them out.
inline constexpr std::string_view kTemporaryPrefix = ".fractions-tmp-";
bool isTemporaryName(std::string_view name);

// Read the whole file at path; throws IoError, also for a directory, a FIFO or a device, and
// for a file larger than kMaxFileBytes (nothing past the limit is read).
std::string readFile(const std::string& path);

// The steps of a write, in order; tests stop a writer at each of them.
enum class WriteStep {
  TemporaryCreated,  // an empty temporary file exists, locked
  TemporaryWritten,  // it holds the whole content
  TemporarySynced,   // and is on disk
  LockChecked,       // a locked write found its lock still its own; the rename comes next
  Published,         // it has taken the player file's name
};

struct WriteOptions {
  // How long a rewrite waits for another copy of the program to release the player file.
  std::chrono::milliseconds lockWait{5000};
  // Called at each step; null in the program.
  std::function<void(WriteStep)> onStep;
  // Where a locked write makes its temporary files and its lock's unique files (ending with
  // "/"): the players' folder's own marker folder, so that a write into a folder that lacks it
  // (a mount point left empty by a dropped mount) fails before it makes anything. Empty:
  // beside the file.
  std::string workDirectory;
};

// Replace the file at path by content without ever leaving it half written: write a locked
// temporary file kTemporaryPrefix + "XXXXXX" in the same directory, flush it to disk, give it
// the old file's permission bits and (where the process may) owner and group, rename it over
// path, flush the directory. On failure the old file is untouched, the temporary file removed,
// and IoError thrown. The one exception: if only the final flush of the directory fails, the
// new content is already in place when IoError is thrown. A file that did not exist gets mode
// 0666 less the umask, or sharedFileMode (a symbolic link at path is replaced, not followed). A
// process killed meanwhile leaves the old or the new file, and possibly a temporary file that no
// listing shows and removeStaleTemporaries removes.
void writeFileAtomically(const std::string& path, std::string_view content,
                         const WriteOptions& options = {});

// Create a new file at path with content; fails (IoError) if anything exists there already,
// without touching it. The content is written to a temporary file first and then published
// without replacing anything (renameat2 RENAME_NOREPLACE, or link where the file system lacks
// it), so a process killed at any moment leaves no file or the whole file, never a part.
void createNewFile(const std::string& path, std::string_view content,
                   const WriteOptions& options = {});

// readFile of path inside folder (ending with "/"): a symbolic link is read when it leads to a
// file inside folder, and refused otherwise (IoError with kLinkOutsideCause, error EXDEV).
std::string readFileInside(const std::string& folder, const std::string& path);
// The same, or nothing when there is nothing at path (as lstat sees it: a link to nowhere is
// something, and its reading fails).
std::optional<std::string> readFileInsideIfPresent(const std::string& folder,
                                                   const std::string& path);

// Why a rewrite through a symbolic link is refused.
inline constexpr char kLinkOutsideCause[] =
    N_("lien symbolique vers un fichier hors du dossier des joueurs");

// The one read-modify-write of the file at path, inside folder (ending with "/"). Locks it, reads
// it again under the lock, passes its bytes to change (null when the file does not exist: it is
// then created without replacing anything that appears meanwhile) and publishes what change
// returns atomically, with the old file's permission bits and owner. A symbolic link is written
// through to its target when that lies inside folder, and refused otherwise. A file no one may
// write, a file past kMaxFileBytes, and a lock not obtained within options.lockWait are refused
// (IoError) with the file left as it was; so is anything change throws. Returns the content
// written.
std::string updateLockedFile(const std::string& folder, const std::string& path,
                             const std::function<std::string(const std::string* current)>& change,
                             const WriteOptions& options = {});

// Moves the file at path to the path to (in the same file system) under the writers' lock, so
// that no rewrite is cut short, never replacing anything at to. A symbolic link is moved as it
// is. Throws IoError, leaving the file where it was.
void moveLockedFile(const std::string& path, const std::string& to,
                    const WriteOptions& options = {});

// The permission bits a new file gets in directory when the folder is shared by a group
// (set-group-ID and group-writable, as 2775): the folder's own read and write bits (0664 there),
// so that the group's other accounts, a teacher's among them, may rewrite it. Nothing for
// another folder: there a new file gets 0666 less the umask.
std::optional<mode_t> sharedFileMode(const std::string& directory);

// Makes folder when missing; in a folder shared by a group it gets its parent's mode (2775), so
// that the group's other accounts may write in it too. Throws IoError.
void makeSharedFolder(const std::string& folder);

// Remove the temporary files in folder that no writer holds locked any more (left by a
// process that was killed or crashed). Returns how many were removed.
int removeStaleTemporaries(const std::string& folder);

}  // namespace frac
