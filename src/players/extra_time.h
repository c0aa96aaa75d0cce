#pragma once
// Extra time for the children entitled to it: a factor on the level clock's interval, per
// player, kept in one small settings file inside the data folder that the roster never lists
// (it lies in a sub-folder), one line per child, made to be read and edited by hand:
//
//   DOSSIER/Reglages/temps.ini
//   [Temps supplémentaire]
//   Léo=1.33
//   Zoé=1,5
//
// The file is read line by line: a line that does not read (no "=", a factor that is no number
// from 1 to 3, a second line for the same child) is reported with its number and kept as it is;
// every other line applies. A decimal comma, CRLF line ends and a byte order mark are accepted,
// and a rewrite keeps every line it was not asked to change, byte for byte, with the file's own
// line ends. A name's backslash, its spaces at either end, a "#" or "[" opening it and its line
// breaks are written \\, \s, \#, \[, \n, \r and \t; the name ends at the line's last "=". The
// first version of the file, two lists "Joueurs=Léo;Zoé;" and "Facteurs=1.33;1.5;", is still
// read, and rewritten one line per child at the next change.
//
// Read by the child's program each time a level starts, written by the teacher's view. Without
// the file, or without the player in it, the factor is 1: everything as without extra time.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace frac {

inline constexpr double kMinExtraTime = 1.0, kMaxExtraTime = 3.0;

// The settings file's folder and name inside the data folder dossier.
std::string settingsFolder(const std::string& dossier);
inline constexpr const char* kExtraTimeFile = "temps.ini";

// A line of the file that does not apply: its number (from 1; 0 for the file as a whole) and
// why, in French.
struct ExtraTimeProblem {
  int line = 0;
  std::string text;    // the line as written (without its line end)
  std::string reason;  // e.g. "« abc » n'est pas un nombre de 1 à 3"
  bool operator==(const ExtraTimeProblem&) const = default;
};

struct ExtraTimeSettings {
  // The factor of each name as the file writes it.
  std::map<std::string, double> factors;
  std::vector<ExtraTimeProblem> problems;
  // name's factor (names compared in Unicode's composed form), 1 without one.
  double factorOf(const std::string& name) const;
};

// The settings from the file's bytes.
ExtraTimeSettings extraTimeSettingsFromBytes(const std::string& bytes);
// Every player's factor from the file's bytes (extraTimeSettingsFromBytes(bytes).factors).
std::map<std::string, double> extraTimesFromBytes(const std::string& bytes);

// The file's bytes with name's factor set, written in its shortest form (1.33): its line
// replaced (a line of it that did not read as well), or one added; a factor of 1 takes name's
// lines out. Throws IoError for a factor outside [kMinExtraTime, kMaxExtraTime] or a name that
// is not UTF-8.
std::string withExtraTime(const std::string* current, const std::string& name, double factor);
// The file's bytes with from's lines given the name to, and the lines to had before taken out
// (whatever they held belonged to another child).
std::string withExtraTimeRenamed(const std::string& current, const std::string& from,
                                 const std::string& to);
// The lines of the players moves names (first: their name in the file), or every child's line
// when all, taken out of current: .first is the rest, .second the lines taken, each given its
// second name, ready for appendedExtraTimes.
std::pair<std::string, std::vector<std::string>> withoutExtraTimes(
    const std::string& current, const std::vector<std::pair<std::string, std::string>>& moves,
    bool all);
// current (or a new file) with lines added at its end.
std::string appendedExtraTimes(const std::string* current, const std::vector<std::string>& lines);

// The factor of name (1 without the file, the player or a valid factor). Never throws.
double extraTimeFactor(const std::string& dossier, const std::string& name);
// Every player's factor.
std::map<std::string, double> extraTimes(const std::string& dossier);
// The settings of dossier, with what did not read; a file that cannot be read at all is one
// problem of line 0 (none when there is no file).
ExtraTimeSettings readExtraTimes(const std::string& dossier);
// Sets name's factor through the locked writer of the players' files; throws IoError.
void setExtraTime(const std::string& dossier, const std::string& name, double factor);
// Gives from's extra time to to, in one locked rewrite; a file without either is left as it
// is, and no file is made. Throws IoError.
void renameExtraTime(const std::string& dossier, const std::string& from, const std::string& to);
// Moves the lines of the players moves names (first: the name in dossier, second: the name in
// archive), or, with all, every child's line, from dossier's settings to archive's (another
// data folder, the Archives/ sub-folder where the players' files went). The archive is written
// first: interrupted, a line is in both files, never in neither. Throws IoError.
void archiveExtraTimes(const std::string& dossier, const std::string& archive,
                       const std::vector<std::pair<std::string, std::string>>& moves, bool all);

}  // namespace frac
