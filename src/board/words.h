#pragma once
// Words a teacher says for a piece of the board, for a screen reader: "bande unité", "un demi",
// "un tiers", "un quart", then "un" and the ordinal ("un septième", "un cent-vingt-et-unième");
// the same in the other languages of the interface (words_en.cpp ... words_pt.cpp).
// Pure text, no GUI. French spelling follows the 1990 rules: every compound numeral is joined with
// hyphens ("vingt-et-un", "deux-cent-mille", "deux-millions"); "vingt" and "cent" take an "s"
// when multiplied and last, or before "millions"/"milliards", which are nouns.
#include <cstdint>
#include <string>
#include <string_view>

#include "exercise/fraction.h"

namespace frac {

// Denominators below this are spoken in words; larger ones are read as "un sur" and the digits
// (a twelve-digit number in words helps no child).
inline constexpr std::uint64_t kLargestWordedDenominator = 999'999'999'999;

// The name of a piece that is one den-th of a unit strip (den at least 1).
std::string pieceWords(const Integer& den);

// A whole number in French words (n below a thousand milliards).
std::string cardinalWords(std::uint64_t n);

// The same in the language of the user interface: "fr", "en", "es", "de", "it" or "pt" (a
// locale name such as "pt_BR.UTF-8" is taken by its language; "pt_BR" and "pt-BR" give Brazil's
// words, "pt" Portugal's); any other code gives French.
//
// The unit strip's name in each language, for the translations of "bande unité" to match:
// "unit strip", "tira unidad", "Streifen", "striscia unità", "tira unidade". Past
// kLargestWordedDenominator each says "one over" and the digits: "one over", "uno sobre",
// "eins durch", "uno su", "um sobre".
std::string pieceWords(const Integer& den, std::string_view lang);
std::string cardinalWords(std::uint64_t n, std::string_view lang);

// The fraction num/den as a teacher of the language reads it, the noun agreeing with the count:
// "un demi", "deux demis", "deux tiers", "cinq septièmes", "three fifths", "tres onceavos",
// "zwei Drittel", "tre undicesimi", "três onze avos". One over den (den >= 2) is pieceWords'
// words, so a piece and a fraction never sound different. num/1 is the whole number ("deux").
// Zero counts nothing: French keeps the noun singular ("zéro demi", as "zéro faute"), the other
// languages take the plural ("zero halves", "cero medios", "null Hälften"). A numerator or a
// denominator past kLargestWordedDenominator gives the "over" form, the number past the words in
// digits: "trois sur 1000000000000", "1000000000000 sur sept". Throws std::domain_error for a
// negative numerator or a denominator below 1.
std::string fractionWords(const Integer& num, const Integer& den, std::string_view lang);

// A text meant for the ear, with every fraction written as two whole numbers and a slash ("1/3",
// "3 / 5", also the fraction slash U+2044) put in words: "Représente 3 / 5 de la bande unité."
// gives "Représente trois cinquièmes de la bande unité.", and French elides before "un" ("la
// moitié de 1/2" gives "la moitié d'un demi"). Left as written: a chain of several slashes (a
// date, "14/12/2026"), a number with a leading zero ("07/12"), a decimal ("1,5/3"), a number
// glued to letters ("A4/2"), a zero denominator.
std::string spokenFractions(std::string_view text, std::string_view lang);

}  // namespace frac
