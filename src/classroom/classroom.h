#pragma once
// The class as the teacher sees it: every player file of the data folder read (never written,
// locked or moved), its results lines parsed, and the figures and CSV export made from them.
// No GUI: the window and the command line both use this.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/levels.h"
#include "players/extra_time.h"
#include "players/playerfile.h"
#include "players/presence.h"
#include "players/results_line.h"

namespace frac {

// A results line's fields, kept small for a school's worth of history: the activity is one of
// the few activity texts of its player (PlayerRecord::activities holds them).
struct HistoryFields {
  Date date;
  std::int32_t niveau;
  std::int32_t points;
  std::string_view activite;
  bool passed() const { return points >= kPassPoints; }
};

// One results line as found in the file: its fields when it has the form, else its bytes.
struct HistoryLine {
  std::string raw;  // the line's bytes when it does not parse; empty when it does
  std::optional<HistoryFields> parsed;
};

// A copy of the child's program playing as a player now: its machine, and since when.
struct PlayingOn {
  std::string machine;
  std::int64_t since = 0;
};

struct PlayerRecord {
  std::string name;
  // Why the file could not be read, in French; empty when it was read.
  std::string error;
  // The factor on the level clock the child is entitled to (1: no extra time).
  double extraTime = 1.0;
  // Line 2 as written, and as a level when the game reads it as one (readLevel).
  std::string levelText;
  std::optional<std::int32_t> niveau;
  // Lines 4 and after, in file order; empty lines are no results and are left out.
  std::vector<HistoryLine> lines;
  // The activity texts the lines point into; shared by copies of the record, never moved.
  std::shared_ptr<const std::deque<std::string>> activities;
  // The copies playing as this player now (attachPresences), earliest first.
  std::vector<PlayingOn> playing;

  int judged() const;   // lines that parse
  int passed() const;   // of those, lines with a pass
  int damaged() const;  // lines that do not parse
  // The last line that parses, or null.
  const HistoryFields* last() const;
  // Mean points of the lines that parse (0 without any).
  double meanPoints() const;
  // Every level passed: the level line is past the last level.
  bool finished() const;
  // The latest runs in a row at the current level without a pass: counted back from the last
  // line that parses, stopping at a pass or at another level.
  int runsWithoutPass() const;
  // Needs help: kStuckRuns runs or more at the current level without passing it.
  bool stuck() const;
};

// Runs at one level without a pass after which a child is marked as needing help.
inline constexpr int kStuckRuns = 3;

// Text shown in one cell: valid UTF-8 (bytes that are not become U+FFFD), control characters
// as spaces, at most maxChars characters (cut ones end with "…"). Keeps a junk file from
// widening a column for the whole class.
inline constexpr std::size_t kCellChars = 60;
std::string cellText(std::string_view text, std::size_t maxChars = kCellChars);

// The level as the teacher reads it: the number, "terminé" past the last level, or nothing
// when the level line does not read as a level. The CSV keeps the French word whatever the
// language (a file other programs read); on screen and paper it is translated (shown).
std::string levelWords(const PlayerRecord& p, bool shown = false);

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
  bool folderFound = false;  // the data folder exists
  // Why the data folder could not be listed, in French ("accès refusé"); empty when it was.
  std::string folderError;
  std::vector<PlayerRecord> players;  // in the roster's order
  // The lines of the extra-time settings that do not apply, for the teacher to mend.
  std::vector<ExtraTimeProblem> settingsProblems;
};

// Every player of the data folder (every entry that is not a directory), in the roster's
// order. A missing folder gives no players and folderFound false; nothing is created. A folder
// that cannot be listed gives no players and its reason in folderError.
ClassRecord loadClass(const std::string& dossier);

// Gives each player the presences that are not stale and name it (names compared in Unicode's
// composed form), replacing what it had.
void attachPresences(ClassRecord& c, const std::vector<Presence>& presences);

// The two kinds of CSV: RFC 4180 (comma, no byte-order mark, decimal point), and the one a
// French-locale spreadsheet opens with a double click (semicolon, UTF-8 byte-order mark,
// decimal comma). Both end records with CR LF.
struct CsvFormat {
  char separator = ',';
  bool bom = false;
  char decimal = '.';
};
inline constexpr CsvFormat kCsvStandard{',', false, '.'};
inline constexpr CsvFormat kCsvTableur{';', true, ','};

// One CSV field: quoted when it holds the separator, a quote, CR or LF, quotes doubled. Bytes
// that are not UTF-8 become U+FFFD, so that the export is valid UTF-8. A text starting with
// "=", "+", "-", "@", tab or CR, which a spreadsheet would take for a formula, is preceded by
// a single quote.
std::string csvField(std::string_view text, char separator = ',');

// The class's results: header "joueur,date,niveau,activite,points,resultat", then one record
// per results line of every player in order. A line that does not parse keeps its text in
// "activite" and leaves the other fields but "joueur" empty. Players whose file could not be
// read have no records (their errors are in the ClassRecord).
std::string classCsv(const ClassRecord& c, const CsvFormat& f = kCsvStandard);

// One record per player, in the roster's order, those who never played and those whose file
// could not be read included: "joueur,niveau,joues,reussis,dernier_jour,points,moyenne,
// a_aider,remarque,facteur_temps". niveau is a number or "terminé"; a_aider is "oui" for a
// stuck child; facteur_temps is the extra time's factor on the level clock (1: none).
std::string playersCsv(const ClassRecord& c, const CsvFormat& f = kCsvStandard);

// What the teacher reads in the remark column: an unreadable file or level, damaged lines.
// French in the CSV, translated when shown.
std::string remark(const PlayerRecord& p, bool shown = false);

}  // namespace frac
