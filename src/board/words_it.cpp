// Italian words for pieces: "un mezzo", "un terzo", "un quarto" ... "un decimo", then the
// cardinal without its last vowel and "-esimo" ("un undicesimo", "un ventunesimo", "un
// centoventunesimo", "un milleunesimo"); "-tré" and "-sei" keep their vowel ("un
// ventitreesimo", "un ventiseiesimo"), a compound ending in ten ends in "-decimo" ("un
// centodecimo", the usual form, not "centodiecesimo"), thousands give "-millesimo" ("un
// duemillesimo"). "Cento" loses its vowel before "uno", "otto" and "ottanta" ("centuno",
// "centotto", "centottanta"), as the tens do.
#include <array>
#include <string_view>

#include "board/words_lang.h"

namespace frac::words {

namespace {

constexpr std::array<std::string_view, 20> kUnits{
    "zero",        "uno",      "due",    "tre",         "quattro",  "cinque",    "sei",
    "sette",       "otto",     "nove",   "dieci",       "undici",   "dodici",    "tredici",
    "quattordici", "quindici", "sedici", "diciassette", "diciotto", "diciannove"};
constexpr std::array<std::string_view, 10> kTens{"",         "",          "venti",    "trenta",
                                                 "quaranta", "cinquanta", "sessanta", "settanta",
                                                 "ottanta",  "novanta"};

// 0 < n < 100.
std::string belowHundred(unsigned n) {
  if (n < 20) return std::string(kUnits[n]);
  std::string tens(kTens[n / 10]);
  const unsigned unit = n % 10;
  if (unit == 1 || unit == 8) tens.pop_back();  // ventuno, ventotto
  return unit == 0 ? tens : tens + std::string(kUnits[unit]);
}

// 0 < n < 1000. `counting`: "uno" ends as "un" before "mila", "milioni", "miliardi".
std::string belowThousand(unsigned n, bool counting) {
  const unsigned hundreds = n / 100;
  const unsigned rest = n % 100;
  std::string out;
  if (hundreds > 1) out = kUnits[hundreds];
  if (hundreds > 0) out += rest == 1 || rest == 8 || rest / 10 == 8 ? "cent" : "cento";
  if (rest != 0) out += belowHundred(rest);
  if (counting && rest % 10 == 1 && rest != 11 && n != 1) out.pop_back();  // ventunmila
  return out;
}

// The cardinal without the accent of a final "tré".
std::string plainCardinal(std::uint64_t n) {
  if (n == 0) return "zero";
  const auto milliards = static_cast<unsigned>(n / 1'000'000'000);
  const auto millions = static_cast<unsigned>(n / 1'000'000 % 1000);
  const auto thousands = static_cast<unsigned>(n / 1000 % 1000);
  const auto rest = static_cast<unsigned>(n % 1000);
  std::string out;
  auto noun = [&](unsigned count, std::string_view one, std::string_view many) {
    if (count == 0) return;
    if (!out.empty()) out += ' ';
    out += count == 1 ? std::string(one) : belowThousand(count, true) + " " + std::string(many);
  };
  noun(milliards, "un miliardo", "miliardi");
  noun(millions, "un milione", "milioni");
  if ((thousands != 0 || rest != 0) && !out.empty()) out += ' ';
  if (thousands == 1)
    out += "mille";
  else if (thousands > 1)
    out += belowThousand(thousands, true) + "mila";
  if (rest != 0) out += belowThousand(rest, false);
  return out;
}

}  // namespace

std::string italianCardinal(std::uint64_t n) {
  std::string out = plainCardinal(n);
  // A compound ending in "tre" stresses it: "ventitré", "centotré"; "tre" alone stays.
  if (n % 10 == 3 && n % 100 != 13 && out.size() > 3 && out[out.size() - 4] != ' ')
    out.replace(out.size() - 1, 1, "é");
  return out;
}

std::string italianPiece(std::uint64_t den) {
  static constexpr std::array<std::string_view, 11> kSmall{
      "", "", "mezzo", "terzo", "quarto", "quinto", "sesto", "settimo", "ottavo", "nono", "decimo"};
  if (den <= 10) return "un " + std::string(kSmall[den]);
  std::string w = plainCardinal(den);
  // "un milione" alone is "un milionesimo"; "due milioni" gives "duemilionesimo".
  auto nounEnd = [&](std::string_view one, std::string_view many, std::string_view piece) {
    if (w.ends_with(one) && (w.size() == one.size() || w[w.size() - one.size() - 1] == ' ')) {
      w.replace(w.size() - one.size(), one.size(), piece);
      return true;
    }
    if (w.ends_with(many)) {
      w.replace(w.size() - many.size(), many.size(), piece);  // the space goes too
      return true;
    }
    return false;
  };
  if (nounEnd("un miliardo", " miliardi", "miliardesimo") ||
      nounEnd("un milione", " milioni", "milionesimo")) {
    // Done: the count is joined to its ordinal.
  } else if (w.ends_with("mila")) {
    w.replace(w.size() - 4, 4, "millesimo");
  } else if (w.ends_with("dieci")) {
    w.replace(w.size() - 5, 5, "decimo");
  } else if (w.ends_with("tre") || w.ends_with("sei")) {
    w += "esimo";
  } else {
    w.pop_back();
    w += "esimo";
  }
  return "un " + w;
}

std::string italianPieces(std::uint64_t num, std::uint64_t den) {
  // Every piece ends in "-o": "mezzi", "terzi", "undicesimi".
  std::string noun = pieceNoun(italianPiece(den));
  noun.back() = 'i';
  return countBefore(italianCardinal(num), noun, {"milione", "milioni", "miliardo", "miliardi"},
                     "di");
}

}  // namespace frac::words
