// The words a reader says for a piece in each language of the interface, checked against what a
// teacher of the language writes on the board.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "board/words.h"

namespace frac {
namespace {

// A denominator as decimal text, read through Integer, and the words pieceWords must give for one
// piece of that size.
struct Case {
  const char* den;
  const char* words;
};

// Runs every case under one language tag, naming the tag and denominator on failure. EXPECT lets
// every wrong row of a language be reported in one run.
void expectPieces(std::string_view lang, std::initializer_list<Case> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(pieceWords(Integer(c.den), lang), c.words) << lang << " " << c.den;
}

// English says "unit strip" for 1 and puts the article "one" before an ordinal, with hyphenated
// tens such as twenty-first. 999999999999 is the largest value spelled out; 1000000000000 falls
// back to digits after "over".
TEST(PieceWordsLang, English) {
  expectPieces("en", {
                         {"1", "unit strip"},
                         {"2", "one half"},
                         {"3", "one third"},
                         {"4", "one quarter"},
                         {"5", "one fifth"},
                         {"7", "one seventh"},
                         {"8", "one eighth"},
                         {"9", "one ninth"},
                         {"10", "one tenth"},
                         {"11", "one eleventh"},
                         {"12", "one twelfth"},
                         {"13", "one thirteenth"},
                         {"16", "one sixteenth"},
                         {"20", "one twentieth"},
                         {"21", "one twenty-first"},
                         {"22", "one twenty-second"},
                         {"30", "one thirtieth"},
                         {"40", "one fortieth"},
                         {"77", "one seventy-seventh"},
                         {"100", "one hundredth"},
                         // British: "and" before the tens and units, a leading "one
                         // hundred" said once.
                         {"101", "one hundred and first"},
                         {"121", "one hundred and twenty-first"},
                         {"200", "one two hundredth"},
                         {"1000", "one thousandth"},
                         {"1001", "one thousand and first"},
                         {"1100", "one thousand one hundredth"},
                         {"2310", "one two thousand three hundred and tenth"},
                         {"100000", "one hundred thousandth"},
                         {"105000", "one hundred and five thousandth"},
                         {"2000021", "one two million and twenty-first"},
                         {"1000000", "one millionth"},
                         {"1000000000", "one billionth"},
                         {"999999999999",
                          "one nine hundred and ninety-nine billion nine hundred and ninety-nine "
                          "million nine hundred and ninety-nine thousand nine hundred and "
                          "ninety-ninth"},
                         {"1000000000000", "one over 1000000000000"},
                     });
}

// Spanish writes the ordinal as one word. Powers of ten take -ésimo (centésimo, diezmilésimo,
// millonésimo, milmillonésimo); others take -avo glued on, as in dosmiltrescientosdiezavo. 18
// drops its final o (dieciochavo), and tens and units join with "i" inside the word
// (cincuentaiseisavo) where cardinalWords writes "y".
TEST(PieceWordsLang, Spanish) {
  expectPieces("es", {
                         {"1", "tira unidad"},
                         {"2", "un medio"},
                         {"3", "un tercio"},
                         {"4", "un cuarto"},
                         {"5", "un quinto"},
                         {"7", "un séptimo"},
                         {"9", "un noveno"},
                         {"10", "un décimo"},
                         {"11", "un onceavo"},
                         {"12", "un doceavo"},
                         {"13", "un treceavo"},
                         {"16", "un dieciseisavo"},
                         {"18", "un dieciochavo"},
                         {"20", "un veinteavo"},
                         {"21", "un veintiunavo"},
                         {"30", "un treintavo"},
                         {"56", "un cincuentaiseisavo"},
                         {"77", "un setentaisieteavo"},
                         {"100", "un centésimo"},
                         {"101", "un cientounavo"},
                         {"121", "un cientoveintiunavo"},
                         {"200", "un doscientosavo"},
                         {"1000", "un milésimo"},
                         {"1001", "un milunavo"},
                         {"2000", "un dosmilésimo"},
                         {"2310", "un dosmiltrescientosdiezavo"},
                         {"10000", "un diezmilésimo"},
                         {"21000", "un veintiunmilésimo"},
                         {"100000", "un cienmilésimo"},
                         {"1000000", "un millonésimo"},
                         {"2000000", "un dosmillonésimo"},
                         {"1000000000", "un milmillonésimo"},
                         {"999999999999",
                          "un novecientosnoventainuevemilnovecientosnoventainuevemillones"
                          "novecientosnoventainuevemilnovecientosnoventainueveavo"},
                         {"1000000000000", "uno sobre 1000000000000"},
                     });
}

// German pieces are one capitalised word: -tel up to 19 and -stel from 20. A number ending in a
// unit under 20 takes that unit's -tel form, as in Hunderteintel and
// Zweitausenddreihundertzehntel. Millions and milliards are glued into the word, so 1000000000 is
// Milliardstel.
TEST(PieceWordsLang, German) {
  expectPieces(
      "de",
      {
          {"1", "Streifen"},
          {"2", "eine Hälfte"},
          {"3", "ein Drittel"},
          {"4", "ein Viertel"},
          {"5", "ein Fünftel"},
          {"7", "ein Siebtel"},
          {"8", "ein Achtel"},
          {"10", "ein Zehntel"},
          {"11", "ein Elftel"},
          {"12", "ein Zwölftel"},
          {"13", "ein Dreizehntel"},
          {"16", "ein Sechzehntel"},
          {"17", "ein Siebzehntel"},
          {"20", "ein Zwanzigstel"},
          {"21", "ein Einundzwanzigstel"},
          {"30", "ein Dreißigstel"},
          {"77", "ein Siebenundsiebzigstel"},
          {"100", "ein Hundertstel"},
          {"101", "ein Hunderteintel"},
          {"103", "ein Hundertdrittel"},
          {"121", "ein Hunderteinundzwanzigstel"},
          {"200", "ein Zweihundertstel"},
          {"1000", "ein Tausendstel"},
          {"1001", "ein Tausendeintel"},
          {"1100", "ein Tausendeinhundertstel"},
          {"2310", "ein Zweitausenddreihundertzehntel"},
          {"21000", "ein Einundzwanzigtausendstel"},
          {"1000000", "ein Millionstel"},
          {"2000000", "ein Zweimillionstel"},
          {"1771561", "ein Millionsiebenhunderteinundsiebzigtausendfünfhunderteinundsechzigstel"},
          {"1000000000", "ein Milliardstel"},
          {"999999999999",
           "ein Neunhundertneunundneunzigmilliardenneunhundertneunundneunzigmillionen"
           "neunhundertneunundneunzigtausendneunhundertneunundneunzigstel"},
          {"1000000000000", "eins durch 1000000000000"},
      });
}

// Italian drops the number's last vowel before -esimo (ventunesimo, ventottesimo, centunesimo). A
// final tré loses its accent but keeps its vowel (ventitreesimo), and sei keeps its i
// (ventiseiesimo). In the largest row, miliardi and milioni stand apart with spaces, while the
// part under a million stays one word.
TEST(PieceWordsLang, Italian) {
  expectPieces("it", {
                         {"1", "striscia unità"},
                         {"2", "un mezzo"},
                         {"3", "un terzo"},
                         {"4", "un quarto"},
                         {"5", "un quinto"},
                         {"7", "un settimo"},
                         {"10", "un decimo"},
                         {"11", "un undicesimo"},
                         {"12", "un dodicesimo"},
                         {"13", "un tredicesimo"},
                         {"16", "un sedicesimo"},
                         {"20", "un ventesimo"},
                         {"21", "un ventunesimo"},
                         {"23", "un ventitreesimo"},
                         {"26", "un ventiseiesimo"},
                         {"28", "un ventottesimo"},
                         {"30", "un trentesimo"},
                         {"77", "un settantasettesimo"},
                         {"100", "un centesimo"},
                         {"101", "un centunesimo"},
                         {"110", "un centodecimo"},
                         {"121", "un centoventunesimo"},
                         {"180", "un centottantesimo"},
                         {"200", "un duecentesimo"},
                         {"1000", "un millesimo"},
                         {"1001", "un milleunesimo"},
                         {"2000", "un duemillesimo"},
                         {"2310", "un duemilatrecentodecimo"},
                         {"21000", "un ventunmillesimo"},
                         {"1000000", "un milionesimo"},
                         {"2000000", "un duemilionesimo"},
                         {"1000000000", "un miliardesimo"},
                         {"999999999999",
                          "un novecentonovantanove miliardi novecentonovantanove milioni "
                          "novecentonovantanovemilanovecentonovantanovesimo"},
                         {"1000000000000", "uno su 1000000000000"},
                     });
}

// The cases both Portuguese spellings share.
constexpr Case kPortugueseCommon[] = {
    {"1", "tira unidade"},
    {"2", "um meio"},
    {"3", "um terço"},
    {"4", "um quarto"},
    {"5", "um quinto"},
    {"7", "um sétimo"},
    {"10", "um décimo"},
    {"11", "um onze avos"},
    {"12", "um doze avos"},
    {"13", "um treze avos"},
    {"21", "um vinte e um avos"},
    {"77", "um setenta e sete avos"},
    {"100", "um centésimo"},
    {"101", "um cento e um avos"},
    {"121", "um cento e vinte e um avos"},
    {"200", "um duzentos avos"},
    {"1000", "um milésimo"},
    {"1001", "um mil e um avos"},
    {"1100", "um mil e cem avos"},
    {"2310", "um dois mil trezentos e dez avos"},
    {"10000", "um décimo de milésimo"},
    {"100000", "um centésimo de milésimo"},
    {"1000000", "um milionésimo"},
    {"1500000", "um um milhão e quinhentos mil avos"},
    {"1771561", "um um milhão setecentos e setenta e um mil quinhentos e sessenta e um avos"},
    {"1000000000000", "um sobre 1000000000000"},
};

// Portugal shares the common rows, then spells 16, 17 and 19 with "deza". It names the round tens
// 20 to 90 by their own ordinals, and says 1000000000 as "milésimo de milionésimo", matching the
// "mil milhões" of cardinalWords.
TEST(PieceWordsLang, PortugueseOfPortugal) {
  // The shared array is looped over directly because expectPieces takes an initializer list, not
  // an array.
  for (const auto& c : kPortugueseCommon)
    EXPECT_EQ(pieceWords(Integer(c.den), "pt"), c.words) << c.den;
  // 210 still takes avos, since only the bare round tens have their own ordinal.
  expectPieces("pt", {
                         {"16", "um dezasseis avos"},
                         {"17", "um dezassete avos"},
                         {"19", "um dezanove avos"},
                         // The round tens by their ordinals.
                         {"20", "um vigésimo"},
                         {"30", "um trigésimo"},
                         {"40", "um quadragésimo"},
                         {"50", "um quinquagésimo"},
                         {"60", "um sexagésimo"},
                         {"70", "um septuagésimo"},
                         {"80", "um octogésimo"},
                         {"90", "um nonagésimo"},
                         {"210", "um duzentos e dez avos"},
                         {"1000000000", "um milésimo de milionésimo"},
                         {"999999999999",
                          "um novecentos e noventa e nove mil novecentos e noventa e nove milhões "
                          "novecentos e noventa e nove mil novecentos e noventa e nove avos"},
                     });
}

// Brazil spells 16, 17 and 19 with "deze" and uses avos for round tens. 1000000000 becomes
// bilionésimo, matching the "um bilhão" of cardinalWords.
TEST(PieceWordsLang, PortugueseOfBrazil) {
  for (const auto& c : kPortugueseCommon)
    EXPECT_EQ(pieceWords(Integer(c.den), "pt_BR"), c.words) << c.den;
  // 10000000000 becomes "décimo de bilionésimo", built like the common "décimo de milésimo" for
  // 10000.
  expectPieces("pt_BR", {
                            {"16", "um dezesseis avos"},
                            {"17", "um dezessete avos"},
                            {"19", "um dezenove avos"},
                            {"20", "um vinte avos"},
                            {"30", "um trinta avos"},
                            {"1000000000", "um bilionésimo"},
                            {"10000000000", "um décimo de bilionésimo"},
                            {"999999999999",
                             "um novecentos e noventa e nove bilhões novecentos e noventa e nove "
                             "milhões novecentos e noventa e nove mil novecentos e noventa e nove "
                             "avos"},
                        });
}

// The tags shown here that are not among the other languages, "nl" and the empty tag, give the
// same words as the call with no tag, and so does "fr_CA.UTF-8". cardinalWords falls back the same
// way, checked with the tag "xx".
TEST(PieceWordsLang, FrenchIsTheDefault) {
  for (const char* den :
       {"1", "2", "3", "4", "7", "21", "71", "121", "1000000", "999999999999", "1000000000000"}) {
    // The call without a tag is the reference each tag is compared against.
    const std::string french = pieceWords(Integer(den));
    EXPECT_EQ(pieceWords(Integer(den), "fr"), french) << den;
    EXPECT_EQ(pieceWords(Integer(den), "fr_CA.UTF-8"), french) << den;
    EXPECT_EQ(pieceWords(Integer(den), "nl"), french) << den;
    EXPECT_EQ(pieceWords(Integer(den), ""), french) << den;
  }
  for (std::uint64_t n : {0ULL, 21ULL, 71ULL, 80ULL, 1000000ULL, 999999999999ULL})
    EXPECT_EQ(cardinalWords(n, "xx"), cardinalWords(n)) << n;
}

// Only the language part of a locale name decides the words: a codeset after "." and a modifier
// after "@" change nothing, and en_GB and de_AT keep plain English and German.
TEST(PieceWordsLang, LocaleNamesAreTakenByTheirLanguage) {
  EXPECT_EQ(pieceWords(Integer(7), "en_GB.UTF-8"), "one seventh");
  EXPECT_EQ(pieceWords(Integer(7), "de_AT@euro"), "ein Siebtel");
  // A hyphen separates the territory as an underscore does, so "pt-BR" gives the Brazilian
  // dezesseis, while pt_PT stays with Portugal.
  EXPECT_EQ(pieceWords(Integer(16), "pt-BR"), "um dezesseis avos");
  EXPECT_EQ(pieceWords(Integer(16), "pt_PT.UTF-8"), "um dezasseis avos");
}

// Each row pins a join that differs by language. English puts "and" before a last part under 100
// (three billion and ninety) but not before a hundred count (one million one hundred). Spanish has
// "cien" alone but "ciento uno", and "veintiún" before "mil". German has "eins" alone but "eine
// Million". Portuguese puts "e" before a last group under 100 (mil e um) but not otherwise (mil
// duzentos e trinta e quatro).
TEST(CardinalWordsLang, Numbers) {
  const struct {
    const char* lang;
    std::uint64_t n;
    const char* words;
  } cases[] = {
      {"en", 0, "zero"},
      {"en", 2310, "two thousand three hundred and ten"},
      {"en", 1771561,
       "one million seven hundred and seventy-one thousand five hundred and sixty-one"},
      {"en", 1001, "one thousand and one"},
      {"en", 1000100, "one million one hundred"},
      {"en", 3000000090, "three billion and ninety"},
      {"es", 21, "veintiuno"},
      {"es", 100, "cien"},
      {"es", 101, "ciento uno"},
      {"es", 21000, "veintiún mil"},
      {"es", 31031, "treinta y un mil treinta y uno"},
      {"es", 1000000000, "mil millones"},
      {"es", 2000000, "dos millones"},
      {"de", 1, "eins"},
      {"de", 101, "hunderteins"},
      {"de", 2000000, "zwei Millionen"},
      {"de", 1771561, "eine Million siebenhunderteinundsiebzigtausendfünfhunderteinundsechzig"},
      {"de", 1001000, "eine Million eintausend"},
      {"it", 23, "ventitré"},
      {"it", 103, "centotré"},
      {"it", 1001, "milleuno"},
      {"it", 21000, "ventunmila"},
      {"it", 2310, "duemilatrecentodieci"},
      {"it", 1000000, "un milione"},
      {"it", 21000000, "ventun milioni"},
      {"pt", 100, "cem"},
      {"pt", 1001, "mil e um"},
      {"pt", 1234, "mil duzentos e trinta e quatro"},
      {"pt", 1000000000, "mil milhões"},
      {"pt_BR", 1000000000, "um bilhão"},
      {"pt_BR", 2000000019, "dois bilhões e dezenove"},
  };
  for (const auto& c : cases) EXPECT_EQ(cardinalWords(c.n, c.lang), c.words) << c.lang << c.n;
}

// A numerator and denominator as decimal text and the words fractionWords must give.
struct FractionCase {
  const char* num;
  const char* den;
  const char* words;
};

// Same pattern as expectPieces, with the whole fraction named on failure.
void expectFractions(std::string_view lang, std::initializer_list<FractionCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(fractionWords(Integer(c.num), Integer(c.den), lang), c.words)
        << lang << " " << c.num << "/" << c.den;
  }
}

// English pluralises the ordinal (halves, twenty-firsts, hundredths), also after a zero numerator,
// and gives the bare cardinal when the denominator is 1. When either part reaches 1000000000000 it
// falls back to "over": digits for that part, words for the other.
TEST(FractionWordsLang, English) {
  expectFractions("en",
                  {
                      {"1", "2", "one half"},
                      {"2", "2", "two halves"},
                      {"3", "2", "three halves"},
                      {"0", "2", "zero halves"},
                      {"2", "3", "two thirds"},
                      {"3", "4", "three quarters"},
                      {"3", "5", "three fifths"},
                      {"5", "7", "five sevenths"},
                      {"9", "11", "nine elevenths"},
                      {"5", "12", "five twelfths"},
                      {"11", "21", "eleven twenty-firsts"},
                      {"11", "121", "eleven one hundred and twenty-firsts"},
                      {"3", "100", "three hundredths"},
                      {"3", "101", "three one hundred and firsts"},
                      {"3", "1", "three"},
                      {"1000000", "3", "one million thirds"},
                      {"2", "999999999999",
                       "two nine hundred and ninety-nine billion nine hundred and ninety-nine "
                       "million nine hundred and ninety-nine thousand nine hundred and "
                       "ninety-ninths"},
                      {"3", "1000000000000", "three over 1000000000000"},
                      {"1000000000000", "7", "1000000000000 over seven"},
                  });
}

// Spanish turns uno into un before the plural noun (veintiún quintos, ciento un tercios) and puts
// "de" after millón, millones and mil millones. A denominator of 1 gives the cardinal, so 1/1 is
// "uno", and the digit fallback uses "sobre".
TEST(FractionWordsLang, Spanish) {
  expectFractions("es", {
                            {"1", "2", "un medio"},
                            {"2", "2", "dos medios"},
                            {"0", "2", "cero medios"},
                            {"2", "3", "dos tercios"},
                            {"3", "4", "tres cuartos"},
                            {"3", "5", "tres quintos"},
                            {"5", "7", "cinco séptimos"},
                            {"9", "10", "nueve décimos"},
                            {"1", "11", "un onceavo"},
                            {"3", "11", "tres onceavos"},
                            {"11", "21", "once veintiunavos"},
                            {"11", "121", "once cientoveintiunavos"},
                            {"3", "100", "tres centésimos"},
                            // "Uno" is "un" before the noun.
                            {"21", "5", "veintiún quintos"},
                            {"31", "7", "treinta y un séptimos"},
                            {"101", "3", "ciento un tercios"},
                            {"1000000", "3", "un millón de tercios"},
                            {"2000000", "3", "dos millones de tercios"},
                            {"1000000000", "3", "mil millones de tercios"},
                            {"3", "1", "tres"},
                            {"1", "1", "uno"},
                            {"2", "999999999999",
                             "dos novecientosnoventainuevemilnovecientosnoventainuevemillones"
                             "novecientosnoventainuevemilnovecientosnoventainueveavos"},
                            {"3", "1000000000000", "tres sobre 1000000000000"},
                        });
}

// German keeps the noun unchanged in the plural except Hälfte, which becomes Hälften. The
// numerator is a separate lowercase word, with "eine" only before Hälfte, and the fallback uses
// "durch".
TEST(FractionWordsLang, German) {
  expectFractions("de", {
                            {"1", "2", "eine Hälfte"},
                            {"2", "2", "zwei Hälften"},
                            {"3", "2", "drei Hälften"},
                            {"0", "2", "null Hälften"},
                            {"2", "3", "zwei Drittel"},
                            {"3", "4", "drei Viertel"},
                            {"3", "5", "drei Fünftel"},
                            {"5", "7", "fünf Siebtel"},
                            {"1", "11", "ein Elftel"},
                            {"9", "11", "neun Elftel"},
                            {"11", "21", "elf Einundzwanzigstel"},
                            {"11", "121", "elf Hunderteinundzwanzigstel"},
                            {"21", "5", "einundzwanzig Fünftel"},
                            {"0", "3", "null Drittel"},
                            {"1000000", "3", "eine Million Drittel"},
                            {"3", "1", "drei"},
                            {"2", "999999999999",
                             "zwei Neunhundertneunundneunzigmilliardenneunhundertneunundneunzig"
                             "millionenneunhundertneunundneunzigtausendneunhundertneunundneunzig"
                             "stel"},
                            {"3", "1000000000000", "drei durch 1000000000000"},
                        });
}

// Italian pluralises mezzo to mezzi and -esimo to -esimi, and uses "di" after milione and milioni.
// A denominator of 1 gives the cardinal, and the fallback uses "su".
TEST(FractionWordsLang, Italian) {
  expectFractions("it", {
                            {"1", "2", "un mezzo"},
                            {"2", "2", "due mezzi"},
                            {"0", "2", "zero mezzi"},
                            {"2", "3", "due terzi"},
                            {"3", "4", "tre quarti"},
                            {"3", "5", "tre quinti"},
                            {"5", "7", "cinque settimi"},
                            {"1", "11", "un undicesimo"},
                            {"3", "11", "tre undicesimi"},
                            {"11", "21", "undici ventunesimi"},
                            {"11", "121", "undici centoventunesimi"},
                            {"23", "5", "ventitré quinti"},
                            {"1000000", "3", "un milione di terzi"},
                            {"2000000", "3", "due milioni di terzi"},
                            {"3", "1", "tre"},
                            {"2", "999999999999",
                             "due novecentonovantanove miliardi novecentonovantanove milioni "
                             "novecentonovantanovemilanovecentonovantanovesimi"},
                            {"3", "1000000000000", "tre su 1000000000000"},
                        });
}

// The fractions both Portuguese spellings say alike.
constexpr FractionCase kPortugueseFractions[] = {
    {"1", "2", "um meio"},
    {"2", "2", "dois meios"},
    {"0", "2", "zero meios"},
    {"2", "3", "dois terços"},
    {"3", "4", "três quartos"},
    {"3", "5", "três quintos"},
    {"5", "7", "cinco sétimos"},
    {"1", "11", "um onze avos"},
    {"3", "11", "três onze avos"},
    {"11", "21", "onze vinte e um avos"},
    {"11", "121", "onze cento e vinte e um avos"},
    {"3", "100", "três centésimos"},
    {"7", "10000", "sete décimos de milésimo"},
    {"1000000", "3", "um milhão de terços"},
    {"3", "1", "três"},
    {"3", "1000000000000", "três sobre 1000000000000"},
};

TEST(FractionWordsLang, PortugueseOfPortugal) {
  // Each shared row is passed as a one-element list, so a failure still names the tag and the
  // fraction.
  for (const auto& c : kPortugueseFractions) expectFractions("pt", {c});
  // The ordinal tens pluralise (vigésimos, nonagésimos), even after zero, and 1000000000 as
  // numerator is "mil milhões de", the long scale.
  expectFractions("pt", {
                            {"3", "16", "três dezasseis avos"},
                            {"3", "20", "três vigésimos"},
                            {"0", "90", "zero nonagésimos"},
                            {"3", "1000000000", "três milésimos de milionésimo"},
                            {"1000000000", "3", "mil milhões de terços"},
                        });
}

TEST(FractionWordsLang, PortugueseOfBrazil) {
  for (const auto& c : kPortugueseFractions) expectFractions("pt_BR", {c});
  // Avos stays unchanged in the plural (três vinte avos), and 1000000000 as numerator is "um
  // bilhão de", the short scale.
  expectFractions("pt_BR", {
                               {"3", "16", "três dezesseis avos"},
                               {"3", "20", "três vinte avos"},
                               {"3", "1000000000", "três bilionésimos"},
                               {"1000000000", "3", "um bilhão de terços"},
                           });
}

// One piece and the fraction one over its denominator are the same words, wherever the words
// end.
TEST(FractionWordsLang, OneOverDenIsThePiece) {
  // For every tag here, the French fallback "nl" included, fractionWords with numerator 1 must
  // equal pieceWords. The denominators run up to 999999999999 and past it, so both functions must
  // switch to the digit form at the same point.
  for (const char* lang : {"fr", "en", "es", "de", "it", "pt", "pt_BR", "nl"}) {
    for (const char* den :
         {"2", "3", "4", "5", "7", "10", "11", "16", "21", "100", "121", "1000", "2310", "10000",
          "1000000", "1000000000", "999999999999", "1000000000000", "3138428376721"}) {
      EXPECT_EQ(fractionWords(Integer(1), Integer(den), lang), pieceWords(Integer(den), lang))
          << lang << " " << den;
    }
  }
}

}  // namespace
}  // namespace frac
