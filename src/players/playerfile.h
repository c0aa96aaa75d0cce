#pragma once
// The player file: one UTF-8 text file per registered player in the data directory, holding
// "Ton niveau :", the level, "Tes résultats :" and one results line per judged level, each
// line ended by LF. The format, the names, the one read-modify-write and the data directory
// listing; no GUI. The locking, reading and publishing beneath are lockedfile.h's.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "players/dates.h"
#include "players/lockedfile.h"
#include "players/system_errors.h"

namespace frac {

// Largest player file that is read or rewritten; a larger one is refused and left untouched.
inline constexpr std::size_t kMaxPlayerFileBytes = kMaxFileBytes;

// Longest path (data directory plus name) a player file may have, in bytes.
inline constexpr std::size_t kMaxPlayerPath = 255;

// A name designates a player file unless it is empty, contains "/" (or a NUL byte, which
// would cut the path short), is "." or "..", is a temporary file's name, or makes a path longer
// than kMaxPlayerPath with the data directory. Pure: touches no file.
bool designatesPlayerFile(std::string_view dossier, std::string_view name);

// Something (file, directory, or symbolic link, even a dangling one) exists at dossier + name,
// for a name that designates a file. The link itself is tested, not what it points to.
bool playerFileExists(std::string_view dossier, std::string_view name);

// Split file bytes into lines: a line ends at LF, CR, or CR LF; the ends are not kept. A final
// line without an end counts; an empty file has no lines. Bytes are kept as they are.
std::vector<std::string> splitLines(std::string_view bytes);

// What ListBox1 shows of a player file's lines: all of them up to kShownLines; past that the
// three heading lines and the latest results. The headings and the results lines are shown in
// the language in use (shownResultsLine), each line as it stands in French. Each line is then
// cut to kShownChars characters (whole UTF-8 sequences) followed by "…". For display only:
// rewrites keep every byte.
inline constexpr std::size_t kShownLines = 400;
inline constexpr std::size_t kShownChars = 300;
std::vector<std::string> shownLines(const std::vector<std::string>& lines);

// The level line (a file's second line) as a level: decimal digits with an optional sign,
// spaces and tabs around tolerated, within 32 bits; nothing otherwise. The one reading of that
// line, for the game and the teacher's view alike.
std::optional<std::int32_t> readLevel(std::string_view line);
// readLevel's value; throws InvalidInteger ("\"TEXT\" is an invalid integer") for nothing.
std::int32_t parseLevel(std::string_view line);

// Lines joined with an LF after each.
std::string joinLines(const std::vector<std::string>& lines);

// Content of a new player's file: "Ton niveau :", levelText, "Tes résultats :".
std::string newPlayerContent(std::string_view levelText);

// Content of a rewrite: "Ton niveau :", niveau, then items[2..] of the loaded file, then the
// new results line.
std::string rewrittenContent(std::int32_t niveau, const std::vector<std::string>& items,
                             std::string_view resultLine);

// The one read-modify-write of a player file. Locks dossier + name (an open file description
// lock, fcntl F_OFD_SETLK, on one byte past any content), reads it again under the lock, passes its
// bytes to change (null when the file does not exist: it is then created without replacing anything
// that appears meanwhile) and publishes what change returns atomically, with the old file's
// permission bits and owner. A symbolic link is written through to its target when that lies
// inside the data directory, and refused otherwise. A file no one may write (no write bit, or
// not writable by this process), a file past kMaxPlayerFileBytes, and a lock not obtained
// within options.lockWait are refused (IoError) with the file left as it was; so is anything
// change throws. Returns the content written. A name that designates no player file is refused
// (EINVAL); the rest is updateLockedFile.
std::string updatePlayerFile(const std::string& dossier, const std::string& name,
                             const std::function<std::string(const std::string* current)>& change,
                             const WriteOptions& options = {});

// Moves the player file dossier + name to the path to (in the same file system), under the
// writers' lock so that no rewrite is cut short, never replacing anything at to. A symbolic
// link is moved as it is. Throws IoError, leaving the file where it was. The move is noted in
// the folder's marker (movedPlayerFile), so that a copy still playing under the old name
// records its result where the file went rather than start a new file under that name.
void movePlayerFile(const std::string& dossier, const std::string& name, const std::string& to,
                    const WriteOptions& options = {});

// Where the teacher's view moved a player's file (renamed, removed or archived by a new school
// year), as its moves record them in the folder's marker: the folder (ending with "/") and the
// name the file has now, following one move after another. Nothing when no move of that name is
// recorded. A copy of the program that recorded nothing yet of a run writes there rather than
// make a new file under the old name.
struct MovedFile {
  std::string dossier;
  std::string name;
};
std::optional<MovedFile> movedPlayerFile(const std::string& dossier, const std::string& name);
// Notes in dossier's marker that name's file went to the path to (nothing for a path outside
// dossier); a file brought back under name is noted as moved to name, which ends the following.
void notePlayerMove(const std::string& dossier, const std::string& name, const std::string& to);
// The name whose latest noted move took it to where (a path under dossier, "Archives/x/y").
std::optional<std::string> nameMovedTo(const std::string& dossier, const std::string& where);

// The player file after one more judged level: the file's current lines (current, or a new
// file when null) with the level line set and the results line appended. niveauLu is the level
// this copy of the program last read from the file and niveau the level it now holds. When the
// file still says niveauLu the level line is niveau; when another copy changed it meanwhile the
// level line is the file's level, raised by one after a pass. resultsLu, when known, is how
// many results lines the file held when it was read: a level changed with no line added since
// was set by hand (the teacher's view) and is kept as it is, the level the child plays next.
// A file whose level line cannot be read is refused (IoError with an empty path) rather than
// have that line replaced.
std::string recordedContent(const std::string* current, std::int32_t niveauLu, std::int32_t niveau,
                            bool passed, std::string_view line,
                            std::optional<std::size_t> resultsLu = std::nullopt);
// A player file's headings: "Ton niveau :", the level, "Tes résultats :"; results lines follow.
inline constexpr std::size_t kHeadingLines = 3;
// How many results lines a player file's content (or its lines) holds.
std::size_t resultsCount(std::string_view content);
std::size_t resultsCount(const std::vector<std::string>& lines);

// "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s)." Activity 1 gives that text,
// any other activity " - Isoler une fraction inférieure à l'unité : ". The year is written
// modulo 100 on two digits.
std::string resultLine(const Date& d, std::int32_t niveau, std::int32_t activite,
                       std::int32_t points);

// Make the data directory with its missing parents. Empty when it is there, else why not, in
// French: a file in its place, or the folder cannot be made.
std::string makeDataDirectory(const std::string& dossier);

struct DirectoryListing {
  std::vector<std::string> players;      // entries that are not directories, hidden included
  std::vector<std::string> directories;  // sub-directories, "." and ".." included
};
// Every entry of dossier in the order the system yields them, temporary files of a write
// left out; an unreadable or missing
// directory gives an empty listing. Symbolic links are followed to tell directories apart: a
// link to a directory is a directory, a dangling link is a player.
DirectoryListing listDataDirectory(const std::string& dossier);

// Sort names once, alphabetically without regard to letter case (Unicode case folding, then
// the locale's collation). Names equal but for case keep their order. Bytes that are not UTF-8
// sort as replacement characters and are kept unchanged in the names.
void sortRoster(std::vector<std::string>& names);

// True when "Inscrire" accepts the name (newNameRefusal, with no other player to compare).
bool acceptableNewName(std::string_view dossier, std::string_view name);

// The bytes of the player file dossier + name, as readFile gives them; a symbolic link is
// read when it leads to a file inside the data directory and refused otherwise (IoError,
// error EXDEV).
std::string readPlayerFile(const std::string& dossier, const std::string& name);
// The same, or nothing when no player file of that name is there (playerFileExists), in one
// look at the name.
std::optional<std::string> readPlayerFileIfPresent(const std::string& dossier,
                                                   const std::string& name);

}  // namespace frac
