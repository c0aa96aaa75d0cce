#pragma once
// The player file: one UTF-8 text file per registered player in the data directory, holding
// "Ton niveau :", the level, "Tes résultats :" and one results line per judged level, each
// line ended by LF. Reading, writing and the data directory listing; no GUI.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace frac {

// A file that cannot be read or written; the message names the path and the system's reason.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Longest path (data directory plus name) a player file may have, in bytes.
inline constexpr std::size_t kMaxPlayerPath = 255;

// A name designates a player file unless it is empty, contains "/" (or a NUL byte, which
// would cut the path short), is "." or "..", or makes a path longer than kMaxPlayerPath with
// the data directory. Pure: touches no file.
bool designatesPlayerFile(std::string_view dossier, std::string_view name);

// Something (file, directory, or symbolic link, even a dangling one) exists at dossier + name,
// for a name that designates a file. The link itself is tested, not what it points to.
bool playerFileExists(std::string_view dossier, std::string_view name);

// Split file bytes into lines: a line ends at LF, CR, or CR LF; the ends are not kept. A final
// line without an end counts; an empty file has no lines. Bytes are kept as they are.
std::vector<std::string> splitLines(std::string_view bytes);

// Read the whole file at path; throws IoError, also for a directory, a FIFO or a device.
std::string readFile(const std::string& path);

// The level line as an integer: optional sign, blanks around tolerated, 32 bits; otherwise
// throws InvalidInteger ("\"TEXT\" is an invalid integer").
std::int32_t parseLevel(std::string_view line);

// Lines joined with an LF after each.
std::string joinLines(const std::vector<std::string>& lines);

// Content of a new player's file: "Ton niveau :", levelText, "Tes résultats :".
std::string newPlayerContent(std::string_view levelText);

// Content of a rewrite: "Ton niveau :", niveau, then items[2..] of the loaded file, then the
// new results line.
std::string rewrittenContent(std::int32_t niveau, const std::vector<std::string>& items,
                             std::string_view resultLine);

// Replace the file at path by content without ever leaving it half written: write a
// temporary file ".NAME.XXXXXX" in the same directory, flush it to disk, rename it over path,
// flush the directory. On failure the old file is untouched, the temporary file removed, and
// IoError thrown. The one exception: if only the final flush of the directory fails, the new
// content is already in place when IoError is thrown. The new file has mode 0666 less the
// umask (a symbolic link at path is replaced, not followed). A process killed meanwhile
// leaves the old or the new file, and possibly a stray temporary file.
void writeFileAtomically(const std::string& path, std::string_view content);

// Create a new file at path with content; fails (IoError) if anything exists there already,
// without touching it. A file this call created and could not finish writing is removed.
void createNewFile(const std::string& path, std::string_view content);

struct Date {
  int day;    // 1..31
  int month;  // 1..12
  int year;   // e.g. 2011
};

// Today's local date; tests set their own.
class DateSource {
 public:
  virtual ~DateSource() = default;
  virtual Date today() const = 0;
};
class SystemDate : public DateSource {
 public:
  Date today() const override;
};

// "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s)." Activity 1 gives that text,
// any other activity " - Isoler une fraction inférieure à l'unité : ". The year is written
// modulo 100 on two digits.
std::string resultLine(const Date& d, std::int32_t niveau, std::int32_t activite,
                       std::int32_t points);

// Make the data directory with its missing parents; failure is ignored.
void makeDataDirectory(const std::string& dossier);

struct DirectoryListing {
  std::vector<std::string> players;      // entries that are not directories, hidden included
  std::vector<std::string> directories;  // sub-directories, "." and ".." included
};
// Every entry of dossier in the order the system yields them; an unreadable or missing
// directory gives an empty listing. Symbolic links are followed to tell directories apart: a
// link to a directory is a directory, a dangling link is a player.
DirectoryListing listDataDirectory(const std::string& dossier);

// Sort names once, alphabetically without regard to letter case (Unicode case folding, then
// the locale's collation). Names equal but for case keep their order. Bytes that are not UTF-8
// sort as replacement characters and are kept unchanged in the names.
void sortRoster(std::vector<std::string>& names);

// Why "Inscrire" refuses a name (silently): empty, " ", the prompt, not a file name, or
// something already at the path. True when the name may be registered.
bool acceptableNewName(std::string_view dossier, std::string_view name);

}  // namespace frac
