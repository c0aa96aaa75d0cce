#pragma once
// The class as the teacher sees it: every player file of the data folder read (never written,
// locked or moved), its results lines parsed, and the figures and CSV export made from them.
// No GUI: the window and the command line both use this.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "players/playerfile.h"
#include "players/results_line.h"

namespace frac {

// One results line as found in the file: its bytes, and its fields when it has the form.
struct HistoryLine {
  std::string raw;
  std::optional<ResultsLine> parsed;
};

struct PlayerRecord {
  std::string name;
  // Why the file could not be read, in French; empty when it was read.
  std::string error;
  // Line 2 as written, and as a level when the game reads it as one (readLevel).
  std::string levelText;
  std::optional<std::int32_t> niveau;
  // Lines 4 and after, in file order; empty lines are no results and are left out.
  std::vector<HistoryLine> lines;

  int judged() const;   // lines that parse
  int passed() const;   // of those, lines with a pass
  int damaged() const;  // lines that do not parse
  // The last line that parses, or null.
  const ResultsLine* last() const;
  // Mean points of the lines that parse (0 without any).
  double meanPoints() const;
};

// A player read from the bytes of its file.
PlayerRecord playerFromBytes(std::string name, std::string_view bytes);

// The bytes of the player file dossier + name, read only: opened without blocking (a FIFO
// never hangs the view), a symbolic link only to a file inside the folder,
// regular files only, at most kMaxPlayerBytes (the limit of the players' own files). Throws
// ReadError with a French reason.
inline constexpr std::size_t kMaxPlayerBytes = kMaxPlayerFileBytes;
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
std::string readPlayerBytes(const std::string& dossier, const std::string& name);

// One player read from dossier + name; an unreadable file gives a record with its error.
PlayerRecord loadPlayer(const std::string& dossier, const std::string& name);

struct ClassRecord {
  std::string dossier;
  bool folderFound = false;           // the data folder exists and could be listed
  std::vector<PlayerRecord> players;  // in the roster's order
};

// Every player of the data folder (every entry that is not a directory), in the roster's
// order. A missing folder gives no players and folderFound false; nothing is created.
ClassRecord loadClass(const std::string& dossier);

// One CSV field (RFC 4180): quoted when it holds a comma, a quote, CR or LF, quotes doubled.
// Bytes that are not UTF-8 become U+FFFD, so that the export is valid UTF-8.
std::string csvField(std::string_view text);

// The class as CSV: header "joueur,date,niveau,activite,points,resultat", then one record per
// results line of every player in order, CR LF after each record. A line that does not parse
// keeps its text in "activite" and leaves the other fields but "joueur" empty. Players whose
// file could not be read have no records (their errors are in the ClassRecord).
std::string classCsv(const ClassRecord& c);

}  // namespace frac
