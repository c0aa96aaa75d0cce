// German words for pieces: "eine Hälfte", "ein Drittel", "ein Viertel", then the ordinal's stem and
// "-el" written as one noun: "-tel" up to nineteen ("ein Siebtel", "ein Neunzehntel"), "-stel"
// from twenty ("ein Zwanzigstel", "ein Hundertstel", "ein Millionstel"). A compound ending in
// one to nineteen takes that ending too ("ein Hundertzweitel", "ein
// Zweitausenddreihundertzehntel"), and one ending in one says "-eintel" ("ein Hunderteintel"), as
// the dictionaries' editors advise. The whole denominator is one word, millions too ("ein
// Zweimillionstel"); a leading one-hundred, one-thousand, one-million is said without "ein", as in
// "ein Hundertstel".
#include <array>
#include <cctype>
#include <string_view>

#include "board/words_lang.h"

namespace frac::words {

namespace {

constexpr std::array<std::string_view, 20> kUnits{
    "null",     "eins",     "zwei",     "drei",     "vier",     "fünf",    "sechs",
    "sieben",   "acht",     "neun",     "zehn",     "elf",      "zwölf",   "dreizehn",
    "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
constexpr std::array<std::string_view, 10> kTens{
    "", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
// The piece of one to nineteen at the end of a compound: the ordinal's stem and "-el".
constexpr std::array<std::string_view, 20> kPieceEnds{"",
                                                      "eintel",
                                                      "zweitel",
                                                      "drittel",
                                                      "viertel",
                                                      "fünftel",
                                                      "sechstel",
                                                      "siebtel",
                                                      "achtel",
                                                      "neuntel",
                                                      "zehntel",
                                                      "elftel",
                                                      "zwölftel",
                                                      "dreizehntel",
                                                      "vierzehntel",
                                                      "fünfzehntel",
                                                      "sechzehntel",
                                                      "siebzehntel",
                                                      "achtzehntel",
                                                      "neunzehntel"};

// 0 < n < 100; "ein" for one before another word ("einundzwanzig", "eintausend").
std::string belowHundred(unsigned n, bool last) {
  if (n == 1) return last ? "eins" : "ein";
  if (n < 20) return std::string(kUnits[n]);
  std::string out;
  if (n % 10 == 1)
    out = "einund";
  else if (n % 10 != 0)
    out = std::string(kUnits[n % 10]) + "und";
  return out + std::string(kTens[n / 10]);
}

// 0 < n < 1000. `leading`: the number starts here, where one hundred is "hundert".
std::string belowThousand(unsigned n, bool leading, bool last) {
  std::string out;
  const unsigned hundreds = n / 100;
  if (hundreds == 1)
    out = leading ? "hundert" : "einhundert";
  else if (hundreds > 1)
    out = std::string(kUnits[hundreds]) + "hundert";
  if (n % 100 != 0) out += belowHundred(n % 100, last);
  return out;
}

// n < a million, one word.
std::string belowMillion(unsigned n, bool leading, bool last) {
  std::string out;
  const unsigned thousands = n / 1000;
  if (thousands == 1)
    out = leading ? "tausend" : "eintausend";
  else if (thousands > 1)
    out = belowThousand(thousands, leading, false) + "tausend";
  if (n % 1000 != 0) out += belowThousand(n % 1000, leading && thousands == 0, last);
  return out;
}

}  // namespace

std::string germanCardinal(std::uint64_t n) {
  if (n == 0) return "null";
  const auto milliards = static_cast<unsigned>(n / 1'000'000'000);
  const auto millions = static_cast<unsigned>(n / 1'000'000 % 1000);
  const auto rest = static_cast<unsigned>(n % 1'000'000);
  std::string out;
  auto noun = [&](unsigned count, std::string_view one, std::string_view many) {
    if (count == 0) return;
    if (!out.empty()) out += ' ';
    out +=
        count == 1 ? std::string(one) : belowThousand(count, true, false) + " " + std::string(many);
  };
  noun(milliards, "eine Milliarde", "Milliarden");
  noun(millions, "eine Million", "Millionen");
  if (rest != 0) {
    const bool leading = out.empty();
    if (!leading) out += ' ';
    out += belowMillion(rest, leading, true);
  }
  return out;
}

std::string germanPiece(std::uint64_t den) {
  if (den == 2) return "eine Hälfte";
  const auto milliards = static_cast<unsigned>(den / 1'000'000'000);
  const auto millions = static_cast<unsigned>(den / 1'000'000 % 1000);
  const auto rest = static_cast<unsigned>(den % 1'000'000);
  std::string w;
  bool leading = true;
  // A count of milliards or millions joined to its noun; the noun ends the piece when nothing
  // follows it.
  auto noun = [&](unsigned count, std::string_view one, std::string_view many,
                  std::string_view piece, bool endsHere) {
    if (count == 0) return false;
    if (count > 1)
      w += belowThousand(count, leading, false);
    else if (!leading)
      w += "ein";
    leading = false;
    w += endsHere ? piece : count == 1 ? one : many;
    return endsHere;
  };
  bool done = noun(milliards, "milliarde", "milliarden", "milliardstel", den % 1'000'000'000 == 0);
  if (!done) done = noun(millions, "million", "millionen", "millionstel", rest == 0);
  if (!done) {
    const unsigned lastTwo = rest % 100;
    if (lastTwo != 0 && lastTwo < 20) {
      w += belowMillion(rest - lastTwo, leading, false);
      w += kPieceEnds[lastTwo];
    } else {
      w += belowMillion(rest, leading, false) + "stel";
    }
  }
  w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
  return "ein " + w;
}

std::string germanPieces(std::uint64_t num, std::uint64_t den) {
  std::string noun = pieceNoun(germanPiece(den));
  // Only the half has a plural of its own ("zwei Hälften"); "Drittel", "Fünftel" ... are the same
  // in the plural.
  if (noun == "Hälfte") noun += 'n';
  return germanCardinal(num) + " " + noun;
}

}  // namespace frac::words
