#pragma once
// Reading back a results line of a player file, the inverse of resultLine():
// "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s)."
// Pure: takes one line's bytes (line ends already removed by splitLines) and touches no file.
// Bytes are kept as they are, invalid UTF-8 included; a trailing CR left by a caller that split
// on LF alone is tolerated.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "players/playerfile.h"

namespace frac {

// Points at or above which a judged level is passed.
inline constexpr std::int32_t kPassPoints = 10;

struct ResultsLine {
  Date date;             // the year read as 20yy
  std::int32_t niveau;   // the level played
  std::string activite;  // the activity's text between " - " and " : ", as written
  std::int32_t points;
  bool passed() const { return points >= kPassPoints; }
};

// The fields of a results line, or nothing when the line does not have the form
// DAY-MONTH-YY " -> Niveau " LEVEL " - " ACTIVITY " : " POINTS " point(s)." with a real date
// (day and month of one or two digits, a two-digit year), decimal numbers within 32 bits and
// a non-empty activity.
std::optional<ResultsLine> parseResultsLine(std::string_view line);

// "2011-03-05".
std::string isoDate(const Date& d);

// An activity as a results line names it (always French), in the reader's language when it is
// one of the game's two, else as it is.
std::string activityShown(std::string_view activite);

// A results line as the child reads it in the language in use: the date as the locale writes
// it (shownDate), the level, the activity's name and the points in the language's words, in
// the catalogue's form for the whole line. The line as it stands when it does not parse, and
// when the catalogue has no form for it: in French (which has none) the file's bytes are shown
// unchanged, and a language not translated yet shows none of its words half put in.
std::string shownResultsLine(std::string_view line);

}  // namespace frac
