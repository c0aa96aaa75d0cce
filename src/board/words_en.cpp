// English words for pieces: "one half", "one third", "one quarter", then "one" and the ordinal
// ("one seventh", "one twenty-first"). Numbers are said the British way, as the catalogue is
// written: "and" before the tens and units of a hundred ("one hundred and twenty-one") and
// before a last group below a hundred ("one thousand and one"), a hyphen only between tens and
// units, "billion" for a thousand millions. An ordinal that begins with a hundred, a thousand...
// is said with its own "one" only ("one hundred and twenty-first", as "one hundredth").
#include <array>
#include <string_view>
#include <utility>

#include "board/words_lang.h"

namespace frac::words {

namespace {

constexpr std::array<std::string_view, 20> kUnits{
    "zero",     "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 10> kTens{"",      "",      "twenty",  "thirty", "forty",
                                                 "fifty", "sixty", "seventy", "eighty", "ninety"};

void append(std::string& out, std::string_view word) {
  if (!out.empty()) out += ' ';
  out += word;
}

// 0 < n < 1000.
std::string belowThousand(unsigned n) {
  std::string out;
  if (n >= 100) out = std::string(kUnits[n / 100]) + " hundred";
  const unsigned rest = n % 100;
  if (rest == 0) return out;
  if (!out.empty()) out += " and";
  if (rest < 20) {
    append(out, kUnits[rest]);
  } else {
    std::string tens(kTens[rest / 10]);
    if (rest % 10 != 0) {
      tens += '-';
      tens += kUnits[rest % 10];
    }
    append(out, tens);
  }
  return out;
}

}  // namespace

std::string englishCardinal(std::uint64_t n) {
  if (n == 0) return "zero";
  std::string out;
  const std::array<std::pair<std::uint64_t, std::string_view>, 3> scales{
      {{1'000'000'000, " billion"}, {1'000'000, " million"}, {1000, " thousand"}}};
  for (const auto& [scale, name] : scales) {
    const auto count = static_cast<unsigned>(n / scale % 1000);
    if (count != 0) append(out, belowThousand(count) + std::string(name));
  }
  const auto last = static_cast<unsigned>(n % 1000);
  if (last != 0 && last < 100 && !out.empty()) out += " and";
  if (last != 0) append(out, belowThousand(last));
  return out;
}

namespace {

// The ordinal of den (den at least 5): "seventh", "twenty-first", "hundredth", "one hundred and
// twenty-first". A round hundred, thousand... drops its "one", as the piece does after "one".
std::string ordinal(std::uint64_t den) {
  std::string w = englishCardinal(den);
  if (w == "one hundred" || w == "one thousand" || w == "one million" || w == "one billion")
    w.erase(0, 4);
  // The ordinal is made on the last word.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kIrregular{{
      {"one", "first"},
      {"two", "second"},
      {"three", "third"},
      {"five", "fifth"},
      {"eight", "eighth"},
      {"nine", "ninth"},
      {"twelve", "twelfth"},
  }};
  const std::size_t cut = w.find_last_of(" -") + 1;  // 0 when there is one word
  const std::string_view last = std::string_view(w).substr(cut);
  for (const auto& [cardinal, irregular] : kIrregular) {
    if (last == cardinal) return w.substr(0, cut) + std::string(irregular);
  }
  if (w.ends_with("y")) {
    w.pop_back();
    return w + "ieth";
  }
  return w + "th";
}

}  // namespace

std::string englishPiece(std::uint64_t den) {
  if (den == 2) return "one half";
  if (den == 3) return "one third";
  if (den == 4) return "one quarter";
  const std::string o = ordinal(den);
  // "one one hundred and twenty-first" is said "one hundred and twenty-first".
  return o.starts_with("one ") ? o : "one " + o;
}

std::string englishPieces(std::uint64_t num, std::uint64_t den) {
  // The whole ordinal, its "one" kept: "three one hundred and twenty-firsts" (not "three hundred
  // and twenty-firsts", which a child hears as another number). Zero takes the plural as any
  // other count: "zero halves".
  std::string noun = den == 2  ? "halves"
                     : den < 5 ? pieceNoun(englishPiece(den)) + 's'
                               : ordinal(den) + 's';
  return englishCardinal(num) + " " + noun;
}

}  // namespace frac::words
