// The French words a reader says for a piece.
#include "board/words.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace frac {
namespace {

// pieceWords takes only a denominator and names one piece in French: "un" plus the ordinal, except
// 1, which is the whole "bande unité". The ordinals are hyphenated throughout. "et" joins 21 to 71
// but not 81 or 91. "vingt" and "cent" lose their plural s before "-ième", while "millions" keeps
// it, as in "deux-millions-cinquième". 999999999999 is the last value spelt out; from
// 1000000000000 on, the digits follow "un sur".
TEST(PieceWords, DenominatorsInFrench) {
  const struct {
    // A string rather than an int, so that the table can hold values such as 232630513987207,
    // which no 32-bit int can.
    const char* den;
    const char* words;
  } cases[] = {
      {"1", "bande unité"},
      {"2", "un demi"},
      {"3", "un tiers"},
      {"4", "un quart"},
      {"5", "un cinquième"},
      {"7", "un septième"},
      {"9", "un neuvième"},
      {"10", "un dixième"},
      {"11", "un onzième"},
      {"16", "un seizième"},
      {"17", "un dix-septième"},
      {"21", "un vingt-et-unième"},
      {"35", "un trente-cinquième"},
      {"70", "un soixante-dixième"},
      {"71", "un soixante-et-onzième"},
      {"77", "un soixante-dix-septième"},
      {"80", "un quatre-vingtième"},
      {"81", "un quatre-vingt-unième"},
      {"91", "un quatre-vingt-onzième"},
      {"99", "un quatre-vingt-dix-neuvième"},
      {"100", "un centième"},
      {"101", "un cent-unième"},
      {"121", "un cent-vingt-et-unième"},
      {"180", "un cent-quatre-vingtième"},
      {"200", "un deux-centième"},
      {"1000", "un millième"},
      {"1001", "un mille-unième"},
      {"1331", "un mille-trois-cent-trente-et-unième"},
      {"2000", "un deux-millième"},
      {"14641", "un quatorze-mille-six-cent-quarante-et-unième"},
      {"80000", "un quatre-vingt-millième"},
      {"200000", "un deux-cent-millième"},
      {"1000000", "un millionième"},
      {"3000000", "un trois-millionième"},
      {"2000005", "un deux-millions-cinquième"},
      {"1771561", "un un-million-sept-cent-soixante-et-onze-mille-cinq-cent-soixante-et-unième"},
      {"1000000000", "un milliardième"},
      {"999999999999",
       "un neuf-cent-quatre-vingt-dix-neuf-milliards-neuf-cent-quatre-vingt-dix-neuf-millions-"
       "neuf-cent-quatre-vingt-dix-neuf-mille-neuf-cent-quatre-vingt-dix-neuvième"},
      // Past the words: the digits, read one number as a reader reads it.
      {"1000000000000", "un sur 1000000000000"},
      {"3138428376721", "un sur 3138428376721"},
      {"232630513987207", "un sur 232630513987207"},
  };
  // Streaming the denominator names the failing case, since one test covers the whole table.
  for (const auto& c : cases) EXPECT_EQ(pieceWords(Integer(c.den)), c.words) << c.den;
}

// fractionWords reads a numerator over a denominator in the given language. The numerator is a
// cardinal: "quatre-vingts" and "deux-cents" keep their s when they end it. The noun is plural
// above one and singular for zero and one. A denominator of 1 leaves only the cardinal. A
// numerator ending in "million" or "milliard" takes "de", but "un-million-un" does not. Each side
// past 999999999999 falls back to digits on its own: "trois sur 1000000000000", "1000000000000 sur
// sept".
TEST(FractionWords, French) {
  const struct {
    const char* num;
    const char* den;
    const char* words;
  } cases[] = {
      {"1", "2", "un demi"},
      {"2", "2", "deux demis"},
      {"3", "2", "trois demis"},
      {"1", "3", "un tiers"},
      {"2", "3", "deux tiers"},
      {"1", "4", "un quart"},
      {"3", "4", "trois quarts"},
      {"5", "7", "cinq septièmes"},
      {"9", "11", "neuf onzièmes"},
      {"11", "21", "onze vingt-et-unièmes"},
      {"11", "121", "onze cent-vingt-et-unièmes"},
      {"21", "5", "vingt-et-un cinquièmes"},
      {"80", "3", "quatre-vingts tiers"},
      {"200", "7", "deux-cents septièmes"},
      // Zero counts nothing: the noun stays singular.
      {"0", "2", "zéro demi"},
      {"0", "7", "zéro septième"},
      // A whole number is said as one.
      {"3", "1", "trois"},
      {"1", "1", "un"},
      {"0", "1", "zéro"},
      // "million" and "milliard" are nouns: "de" joins them to the pieces.
      {"1000000", "3", "un-million de tiers"},
      {"2000000", "7", "deux-millions de septièmes"},
      {"1000001", "3", "un-million-un tiers"},
      {"3000000000", "2", "trois-milliards de demis"},
      {"2", "999999999999",
       "deux neuf-cent-quatre-vingt-dix-neuf-milliards-neuf-cent-quatre-vingt-dix-neuf-millions-"
       "neuf-cent-quatre-vingt-dix-neuf-mille-neuf-cent-quatre-vingt-dix-neuvièmes"},
      {"999999999999", "2",
       "neuf-cent-quatre-vingt-dix-neuf-milliards-neuf-cent-quatre-vingt-dix-neuf-millions-"
       "neuf-cent-quatre-vingt-dix-neuf-mille-neuf-cent-quatre-vingt-dix-neuf demis"},
      // Past the words, the number in digits.
      {"3", "1000000000000", "trois sur 1000000000000"},
      {"1000000000000", "7", "1000000000000 sur sept"},
      {"1000000000000", "3138428376721", "1000000000000 sur 3138428376721"},
      {"1000000000000", "1", "1000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fractionWords(Integer(c.num), Integer(c.den), "fr"), c.words)
        << c.num << "/" << c.den;
  }
}

// A negative numerator, a zero denominator or a negative denominator throws std::domain_error. The
// three cases use three different language codes, so the check does not depend on the language.
TEST(FractionWords, NoWordsForANegativeNumeratorOrANullDenominator) {
  EXPECT_THROW(fractionWords(Integer(-1), Integer(3), "fr"), std::domain_error);
  EXPECT_THROW(fractionWords(Integer(1), Integer(0), "en"), std::domain_error);
  EXPECT_THROW(fractionWords(Integer(1), Integer(-3), "de"), std::domain_error);
}

// spokenFractions rewrites each numeric fraction in a text into words in the language given.
// Spaces around the slash, no-break spaces and the fraction slash U+2044 are all accepted. In
// French, "de", "que" and "lorsque" become "d'", "qu'" and "lorsqu'" before "un", and a capital
// stays: "De" becomes "D'". "de onze" is not elided. Dates with three parts, a leading zero, a
// zero denominator, decimals, letters or a slash touching a number, and a slash with no number
// after it all stay as written. Empty text stays empty. Other codes have their own forms, such as
// German "eine Hälfte" for 1/2 and "onze avos" in Portuguese.
TEST(SpokenFractions, FractionsInATextBecomeWords) {
  const struct {
    const char* lang;
    const char* text;
    const char* spoken;
  } cases[] = {
      {"fr", " Représente 3 / 5 de la bande unité.",
       " Représente trois cinquièmes de la bande unité."},
      {"fr", "Représente 1/3 de la bande unité.", "Représente un tiers de la bande unité."},
      {"fr", "1/2, 2/3 et 9/11.", "un demi, deux tiers et neuf onzièmes."},
      {"fr", "(5/7) « 1/4 » 11/121 ?",
       "(cinq septièmes) « un quart » onze cent-vingt-et-unièmes ?"},
      {"fr", "3\u00a0/\u00a05 et 1\u20443", "trois cinquièmes et un tiers"},
      {"fr", "1/1000000000000", "un sur 1000000000000"},
      // French elides before "un", only after the whole word.
      {"fr", "La moitié de 1/2 : 1/4 !", "La moitié d'un demi : un quart !"},
      {"fr", "Il ne reste que 1/3, lorsque 1/1000000 part.",
       "Il ne reste qu'un tiers, lorsqu'un millionième part."},
      {"fr", "De 1/2 à 8/11 de 11/3, garde 1/3.",
       "D'un demi à huit onzièmes de onze tiers, garde un tiers."},
      // Left as written.
      {"fr", "Le 14/12/2026 à 9 h, le 14 / 12 / 2026.", "Le 14/12/2026 à 9 h, le 14 / 12 / 2026."},
      {"fr", "le 07/12, 3/0, 1,5/3, 2/0,5, 1/2.5", "le 07/12, 3/0, 1,5/3, 2/0,5, 1/2.5"},
      {"fr", "A4/2, 3/4e, 1/3/, x/1/3", "A4/2, 3/4e, 1/3/, x/1/3"},
      {"fr", "Tu as 3 points sur 10 / et 4.", "Tu as 3 points sur 10 / et 4."},
      {"fr", "", ""},
      {"en", " Show 3 / 5 of the unit strip.", " Show three fifths of the unit strip."},
      {"en", "Half of 1/2 is 1/4.", "Half of one half is one quarter."},
      {"es", "La mitad de 1/2 es 1/4; 3/11.", "La mitad de un medio es un cuarto; tres onceavos."},
      {"de", " Zeige 3 / 5 eines Streifens.", " Zeige drei Fünftel eines Streifens."},
      {"de", "Nimm 1/2 davon.", "Nimm eine Hälfte davon."},
      {"en", "Cut 1/121 off.", "Cut one hundred and twenty-first off."},
      {"it", " Rappresenta 2 / 3 della striscia unità.",
       " Rappresenta due terzi della striscia unità."},
      {"pt", " Representa 3 / 11 da tira unidade.", " Representa três onze avos da tira unidade."},
      {"pt_BR", "Metade de 2/16.", "Metade de dois dezesseis avos."},
  };
  // Streaming the input text names the failing case.
  for (const auto& c : cases) EXPECT_EQ(spokenFractions(c.text, c.lang), c.spoken) << c.text;
}

}  // namespace
}  // namespace frac
