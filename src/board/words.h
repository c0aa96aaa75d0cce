#pragma once
// Words a teacher says for a piece of the board, for a screen reader: "bande unité", "un demi",
// "un tiers", "un quart", then "un" and the ordinal ("un septième", "un cent-vingt-et-unième").
// Pure text, no GUI. Spelling follows the 1990 rules: every compound numeral is joined with
// hyphens ("vingt-et-un", "deux-cent-mille", "deux-millions"); "vingt" and "cent" take an "s"
// when multiplied and last, or before "millions"/"milliards", which are nouns.
#include <cstdint>
#include <string>

#include "exercise/fraction.h"

namespace frac {

// Denominators below this are spoken in words; larger ones are read as "un sur" and the digits
// (a twelve-digit number in words helps no child).
inline constexpr std::uint64_t kLargestWordedDenominator = 999'999'999'999;

// The name of a piece that is one den-th of a unit strip (den at least 1).
std::string pieceWords(const Integer& den);

// A whole number in French words (n below a thousand milliards).
std::string cardinalWords(std::uint64_t n);

}  // namespace frac
