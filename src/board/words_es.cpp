// Spanish words for pieces, the partitives of the Academies: "un medio", "un tercio", "un cuarto"
// ... "un décimo"; from eleven the cardinal and "-avo" written as one word ("un onceavo",
// "un veinteavo", "un treintavo", "un veintiunavo", "un cincuentaiseisavo", "un
// doscientosavo"); but "un centésimo", and the thousands and millions end in "-milésimo" and
// "-millonésimo" ("un dosmilésimo", "un diezmilésimo", "un millonésimo", "un milmillonésimo").
// The Academies also allow "undécimo", "vigésimo", "ducentésimo"; the "-avo" forms are the ones
// a class says for any denominator. Numbers are on the long scale: "mil millones".
#include <array>
#include <string_view>

#include "board/words_lang.h"

namespace frac::words {

namespace {

constexpr std::array<std::string_view, 30> kUnits{
    "cero",         "uno",         "dos",        "tres",        "cuatro",     "cinco",
    "seis",         "siete",       "ocho",       "nueve",       "diez",       "once",
    "doce",         "trece",       "catorce",    "quince",      "dieciséis",  "diecisiete",
    "dieciocho",    "diecinueve",  "veinte",     "veintiuno",   "veintidós",  "veintitrés",
    "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
constexpr std::array<std::string_view, 10> kTens{
    "", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
constexpr std::array<std::string_view, 10> kHundreds{
    "",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
    "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};

void append(std::string& out, std::string_view word) {
  if (word.empty()) return;
  if (!out.empty()) out += ' ';
  out += word;
}

// 0 < n < 1000. `shortOne`: a final "uno" is "un" (before "mil", "millones", "-avo").
std::string belowThousand(unsigned n, bool shortOne) {
  if (n == 100) return "cien";
  std::string out(kHundreds[n / 100]);
  const unsigned rest = n % 100;
  if (rest == 0) return out;
  if (shortOne && rest == 1) {
    append(out, "un");
  } else if (shortOne && rest == 21) {
    append(out, "veintiún");
  } else if (rest < 30) {
    append(out, kUnits[rest]);
  } else {
    append(out, kTens[rest / 10]);
    if (rest % 10 != 0) {
      out += " y ";
      out += shortOne && rest % 10 == 1 ? "un" : kUnits[rest % 10];
    }
  }
  return out;
}

// n < a million.
std::string belowMillion(unsigned n, bool shortOne) {
  std::string out;
  const unsigned thousands = n / 1000;
  if (thousands == 1)
    out = "mil";
  else if (thousands > 1)
    out = belowThousand(thousands, true) + " mil";
  if (n % 1000 != 0) append(out, belowThousand(n % 1000, shortOne));
  return out;
}

std::string cardinal(std::uint64_t n, bool shortOne) {
  if (n == 0) return "cero";
  const auto millions = static_cast<unsigned>(n / 1'000'000);
  std::string out;
  if (millions == 1)
    out = "un millón";
  else if (millions > 1)
    out = belowMillion(millions, true) + " millones";
  append(out, belowMillion(static_cast<unsigned>(n % 1'000'000), shortOne));
  return out;
}

// The cardinal as one word, as the partitives write it: "treinta y un" gives "treintaiun",
// accents go ("dieciséis" gives "dieciseis", "millón" "millon").
std::string oneWord(const std::string& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size();) {
    if (words.compare(i, 3, " y ") == 0) {
      out += 'i';
      i += 3;
    } else if (words[i] == ' ') {
      ++i;
    } else if (words.compare(i, 2, "é") == 0) {
      out += 'e';
      i += 2;
    } else if (words.compare(i, 2, "ó") == 0) {
      out += 'o';
      i += 2;
    } else if (words.compare(i, 2, "ú") == 0) {
      out += 'u';
      i += 2;
    } else {
      out += words[i++];
    }
  }
  return out;
}

}  // namespace

std::string spanishCardinal(std::uint64_t n) {
  return cardinal(n, false);
}

std::string spanishPiece(std::uint64_t den) {
  static constexpr std::array<std::string_view, 11> kSmall{"",       "",       "medio", "tercio",
                                                           "cuarto", "quinto", "sexto", "séptimo",
                                                           "octavo", "noveno", "décimo"};
  if (den <= 10) return "un " + std::string(kSmall[den]);
  if (den == 100) return "un centésimo";
  std::string w = oneWord(cardinal(den, true));
  if (w == "unmillon") return "un millonésimo";
  if (w.ends_with("millones")) return "un " + w.substr(0, w.size() - 8) + "millonésimo";
  if (w.ends_with("mil")) return "un " + w.substr(0, w.size() - 3) + "milésimo";
  // "-avo" joins without a second vowel: "treintavo", "dieciochavo".
  if (w.ends_with("a") || w.ends_with("ocho")) w.pop_back();
  return "un " + w + "avo";
}

std::string spanishPieces(std::uint64_t num, std::uint64_t den) {
  // Every partitive ends in "-o" and is masculine: the count says "un", "veintiún", "treinta y
  // un" before it ("veintiún tercios"), and a million counts with "de" ("un millón de tercios").
  return countBefore(cardinal(num, true), pieceNoun(spanishPiece(den)) + "s",
                     {"millón", "millones"}, "de");
}

}  // namespace frac::words
