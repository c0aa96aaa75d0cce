/*
 * Turns numbers and fractions into spoken words. French is built here: belowHundred and
 * belowThousand feed cardinalWords, whose result pieceWords turns into an ordinal piece name.
 * language maps a locale code to one language's unit-strip name, its "over" word and its functions
 * for the piece, the plural and the cardinal, with French as the fallback. The lang-taking
 * functions dispatch through it and fall back to digits past kLargestWordedDenominator.
 */
#include "board/words.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "board/words_lang.h"

namespace frac {

namespace {

constexpr std::array<std::string_view, 17> kUnits{
    "zéro", "un",  "deux", "trois", "quatre", "cinq",     "six",    "sept", "huit",
    "neuf", "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize"};
constexpr std::array<std::string_view, 7> kTens{"",         "dix",       "vingt",   "trente",
                                                "quarante", "cinquante", "soixante"};

// Joins with a hyphen and drops an empty side, so the first group of a number gets no leading
// hyphen.
std::string joined(const std::string& a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return a;
  return a + "-" + std::string(b);
}

// 0 < n < 100.
std::string belowHundred(unsigned n) {
  if (n <= 16) return std::string(kUnits[n]);
  // Seventeen to nineteen are "dix-" and the unit: 18 gives "dix-huit".
  if (n < 20) return "dix-" + std::string(kUnits[n - 10]);
  unsigned tens = n / 10;
  unsigned unit = n % 10;
  // Seventy and ninety count on from ten: 93 gives "quatre-vingt-" and belowHundred(13),
  // "quatre-vingt-treize"; 71 alone takes "et".
  if (tens == 7 || tens == 9) {
    // soixante-dix ... soixante-dix-neuf, quatre-vingt-dix ...: the base and ten to nineteen.
    std::string base = tens == 7 ? "soixante" : "quatre-vingt";
    if (tens == 7 && unit == 1) return "soixante-et-onze";
    return base + "-" + belowHundred(10 + unit);
  }
  // Eighty keeps its "s" only when it stands bare; 81 is "quatre-vingt-un", with no "et".
  if (tens == 8) return unit == 0 ? "quatre-vingts" : "quatre-vingt-" + belowHundred(unit);
  std::string t(kTens[tens]);
  if (unit == 0) return t;
  if (unit == 1) return t + "-et-un";
  return t + "-" + std::string(kUnits[unit]);
}

// 0 < n < 1000. A trailing plural "vingts"/"cents" is dropped when more words follow; the
// caller decides with `last`.
std::string belowThousand(unsigned n, bool last) {
  unsigned hundreds = n / 100;
  unsigned rest = n % 100;
  std::string out;
  // One hundred is plain "cent"; 200 gives "deux-cents" when last and "deux-cent" when more
  // follows, as in 200 000, "deux-cent-mille".
  if (hundreds == 1)
    out = "cent";
  else if (hundreds > 1)
    out = std::string(kUnits[hundreds]) + (rest == 0 && last ? "-cents" : "-cent");
  if (rest != 0) {
    std::string r = belowHundred(rest);
    // A rest of exactly 80 before "mille" loses its plural: 80 000 is "quatre-vingt-mille".
    if (!last && r == "quatre-vingts") r = "quatre-vingt";
    out = joined(out, r);
  }
  return out;
}

}  // namespace

std::string cardinalWords(std::uint64_t n) {
  if (n == 0) return "zéro";
  const auto milliards = static_cast<unsigned>(n / 1'000'000'000 % 1000);
  const auto millions = static_cast<unsigned>(n / 1'000'000 % 1000);
  const auto thousands = static_cast<unsigned>(n / 1000 % 1000);
  const auto rest = static_cast<unsigned>(n % 1000);
  std::string out;
  // Before the nouns "millions" and "milliards" the numeral ends a number of its own.
  auto noun = [&](unsigned count, std::string_view one, std::string_view many) {
    if (count == 0) return;
    out = joined(out, count == 1 ? "un-" + std::string(one)
                                 : belowThousand(count, true) + "-" + std::string(many));
  };
  noun(milliards, "milliard", "milliards");
  noun(millions, "million", "millions");
  // "mille" never takes an "s", and its count is not last: 300 000 gives "trois-cent-mille".
  if (thousands == 1)
    out = joined(out, "mille");
  else if (thousands > 1)
    out = joined(out, belowThousand(thousands, false) + "-mille");
  if (rest != 0) out = joined(out, belowThousand(rest, true));
  return out;
}

namespace {

// Past the largest worded denominator numbers are written in digits. (Compared as Integers:
// gmpxx compares with long, which std::uint64_t is not on 32-bit machines.)
bool pastWords(const Integer& n) {
  return n > toInteger(kLargestWordedDenominator);
}

std::string frenchPieces(std::uint64_t num, std::uint64_t den) {
  // The noun is pieceWords' text after its first space: "un septième" gives "septième", made
  // plural below.
  std::string noun = words::pieceNoun(pieceWords(toInteger(den)));
  // "tiers" is invariable; after "zéro" the noun stays singular, as in "zéro faute".
  if (num != 0 && !noun.ends_with('s')) noun += 's';
  // A count ending in a million or a milliard takes "de": a million halves is "un-million de
  // demis".
  return words::countBefore(cardinalWords(num), noun,
                            {"million", "millions", "milliard", "milliards"}, "de");
}

// One language's words.
struct Language {
  std::string_view unitStrip;
  std::string_view over;  // between two numbers when one is past the words
  std::string (*piece)(std::uint64_t den);
  std::string (*pieces)(std::uint64_t num, std::uint64_t den);
  std::string (*cardinal)(std::uint64_t n);
  // Set only for the French fallback, which saysFrench reads.
  bool french = false;
};

Language language(std::string_view code) {
  // "pt_BR.UTF-8", "en-GB", "de@euro": the language, then the country.
  const std::string_view base = code.substr(0, code.find_first_of("_-.@"));
  if (base == "en")
    return {"unit strip", " over ", words::englishPiece, words::englishPieces,
            words::englishCardinal};
  if (base == "es")
    return {"tira unidad", " sobre ", words::spanishPiece, words::spanishPieces,
            words::spanishCardinal};
  if (base == "de")
    return {"Streifen", " durch ", words::germanPiece, words::germanPieces, words::germanCardinal};
  if (base == "it")
    return {"striscia unità", " su ", words::italianPiece, words::italianPieces,
            words::italianCardinal};
  if (base == "pt") {
    // The rest of the code after the language: "pt_BR.UTF-8" leaves "_BR.UTF-8", which gives
    // Brazil's words.
    const std::string_view country = code.substr(base.size());
    if (country.starts_with("_BR") || country.starts_with("-BR"))
      return {"tira unidade", " sobre ",
              [](std::uint64_t den) { return words::portuguesePiece(den, true); },
              [](std::uint64_t num, std::uint64_t den) {
                return words::portuguesePieces(num, den, true);
              },
              [](std::uint64_t n) { return words::portugueseCardinal(n, true); }};
    return {"tira unidade", " sobre ",
            [](std::uint64_t den) { return words::portuguesePiece(den, false); },
            [](std::uint64_t num, std::uint64_t den) {
              return words::portuguesePieces(num, den, false);
            },
            [](std::uint64_t n) { return words::portugueseCardinal(n, false); }};
  }
  // Any other code, "fr" among them, gets French.
  return {"bande unité",
          " sur ",
          [](std::uint64_t den) { return pieceWords(toInteger(den)); },
          frenchPieces,
          [](std::uint64_t n) { return cardinalWords(n); },
          true};
}

}  // namespace

std::string pieceWords(const Integer& den, std::string_view lang) {
  const Language l = language(lang);
  if (den <= 1) return std::string(l.unitStrip);
  // Past the limit the piece is the word for one, the "over" word and the digits, such as "one
  // over 1000000000000" in English.
  if (pastWords(den)) return l.cardinal(1) + std::string(l.over) + den.get_str();
  return l.piece(toUint64(den));
}

std::string cardinalWords(std::uint64_t n, std::string_view lang) {
  return language(lang).cardinal(n);
}

std::string fractionWords(const Integer& num, const Integer& den, std::string_view lang) {
  if (num < 0 || den < 1)
    throw std::domain_error("no words for the fraction " + num.get_str() + "/" + den.get_str());
  const Language l = language(lang);
  auto number = [&](const Integer& n) {
    return pastWords(n) ? n.get_str() : l.cardinal(toUint64(n));
  };
  // The whole-number case comes before the "over" form, so num/1 past the limit is its digits
  // alone.
  if (den == 1) return number(num);
  if (pastWords(num) || pastWords(den)) return number(num) + std::string(l.over) + number(den);
  if (num == 1) return l.piece(toUint64(den));
  return l.pieces(toUint64(num), toUint64(den));
}

namespace words {

std::string pieceNoun(const std::string& piece) {
  // With no space, find gives npos, and npos + 1 wraps to 0, so the whole text is returned.
  return piece.substr(piece.find(' ') + 1);
}

std::string countBefore(const std::string& count, const std::string& noun,
                        std::initializer_list<std::string_view> countNouns, std::string_view of) {
  // The count's last word after a space or hyphen: "deux-millions" gives "millions", which then
  // takes `of`.
  const std::string_view last = std::string_view(count).substr(count.find_last_of(" -") + 1);
  for (std::string_view n : countNouns) {
    if (last == n) return count + " " + std::string(of) + " " + noun;
  }
  return count + " " + noun;
}

bool saysFrench(std::string_view lang) {
  return language(lang).french;
}

}  // namespace words

std::string pieceWords(const Integer& den) {
  if (den <= 1) return "bande unité";
  if (den == 2) return "un demi";
  if (den == 3) return "un tiers";
  if (den == 4) return "un quart";
  if (pastWords(den)) return "un sur " + den.get_str();
  std::string w = cardinalWords(toUint64(den));
  // The ordinal is made on the last word: "-s" of a plural is dropped, a final mute "e" goes,
  // "cinq" and "neuf" change their ending, "un" becomes "unième".
  if (w.ends_with("s") && !w.ends_with("trois") && !w.ends_with("six")) w.pop_back();
  if (w.ends_with("cinq"))
    w += "u";
  else if (w.ends_with("neuf"))
    w.back() = 'v';
  else if (w.ends_with("e"))
    w.pop_back();
  std::string ordinal = w + "ième";
  // "un-million" alone is "un millionième", as "mille" is "un millième".
  if (ordinal == "un-millionième" || ordinal == "un-milliardième") ordinal = ordinal.substr(3);
  return "un " + ordinal;
}

}  // namespace frac
