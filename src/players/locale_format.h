#pragma once
// Dates and decimals as a teacher or a child reads them on screen and on paper: in the order,
// separators and decimal sign of the reader's locale (LC_TIME, LC_NUMERIC), French's under the
// C locale, where the program speaks French. Never for a file another program reads: the
// player's files, the journal and the CSV keep their own fixed forms (resultLine, isoDate).
#include <string>

#include "players/dates.h"

namespace frac {

// "07/12/2026" in French and British English, "07.12.2026" in German, "12/07/2026" in US
// English: the locale's date form, its year always in four digits.
std::string shownDate(const Date& d);

// The same order and separators with no padding and the year in two digits ("7/12/26",
// "7.12.26", "12/7/26"), where room is short: the labels under a chart.
std::string shownShortDate(const Date& d);

// v rounded to digits decimals, with the locale's decimal sign ("8,7", "8.7").
std::string shownDecimal(double v, int digits = 1);

}  // namespace frac
