// Portuguese words for pieces, as read in class: "um meio", "um terço", "um quarto" ... "um
// décimo"; past ten the cardinal and "avos" ("um onze avos", "um vinte e um avos", "um cento e
// vinte e um avos"), except the powers of ten, read as decimal places: "um centésimo", "um
// milésimo", "um décimo de milésimo", "um centésimo de milésimo", "um milionésimo". Portugal
// reads the round tens by their ordinals too ("um vigésimo", "um trigésimo" ... "um
// nonagésimo"), where Brazil's class says "um vinte avos". A thousand
// millions is "mil milhões" in Portugal ("um milésimo de milionésimo"), "um bilhão" in Brazil
// ("um bilionésimo"). "E" joins hundreds, tens and units, and joins the last group when it is a
// single word or round hundreds ("mil e um", "mil e cem", "dois mil trezentos e dez").
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "board/words_lang.h"

namespace frac::words {

namespace {

constexpr std::array<std::string_view, 20> kUnits{
    "zero",    "um",     "dois",      "três",      "quatro",  "cinco",   "seis",
    "sete",    "oito",   "nove",      "dez",       "onze",    "doze",    "treze",
    "catorze", "quinze", "dezasseis", "dezassete", "dezoito", "dezanove"};
// Brazil's 16, 17 and 19.
constexpr std::array<std::string_view, 3> kBrazilTeens{"dezesseis", "dezessete", "dezenove"};
constexpr std::array<std::string_view, 10> kTens{"",         "",          "vinte",    "trinta",
                                                 "quarenta", "cinquenta", "sessenta", "setenta",
                                                 "oitenta",  "noventa"};
constexpr std::array<std::string_view, 10> kHundreds{
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

std::string unit(unsigned n, bool brazil) {
  if (brazil && (n == 16 || n == 17)) return std::string(kBrazilTeens[n - 16]);
  if (brazil && n == 19) return std::string(kBrazilTeens[2]);
  return std::string(kUnits[n]);
}

// 0 < n < 1000.
std::string belowThousand(unsigned n, bool brazil) {
  if (n == 100) return "cem";
  std::vector<std::string> parts;
  if (n >= 100) parts.emplace_back(kHundreds[n / 100]);
  const unsigned rest = n % 100;
  if (rest != 0 && rest < 20) parts.push_back(unit(rest, brazil));
  if (rest >= 20) parts.emplace_back(kTens[rest / 10]);
  if (rest >= 20 && rest % 10 != 0) parts.push_back(unit(rest % 10, brazil));
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " e ") + p;
  return out;
}

// A group said as one word or round hundreds takes "e" before it: "mil e um", "mil e cem".
bool singleTerm(std::uint64_t rest) {
  if (rest < 1000) return rest < 100 || rest % 100 == 0;
  if (rest % 1000 != 0 || rest >= 1'000'000) return false;
  const std::uint64_t thousands = rest / 1000;
  return thousands < 100 || thousands % 100 == 0;
}

}  // namespace

std::string portugueseCardinal(std::uint64_t n, bool brazil) {
  if (n == 0) return "zero";
  // The groups from the largest, each with what is left after it. Portugal counts millions up
  // to "novecentos e noventa e nove mil milhões"; Brazil has "bilhões".
  struct Group {
    std::uint64_t scale;
    std::string_view one, many;
  };
  std::vector<Group> groups;
  if (brazil) groups.push_back({1'000'000'000, "um bilhão", "bilhões"});
  groups.push_back({1'000'000, "um milhão", "milhões"});
  groups.push_back({1000, "mil", "mil"});
  std::string out;
  std::uint64_t left = n;
  auto join = [&](const std::string& words, std::uint64_t value) {
    if (!out.empty()) out += singleTerm(value) ? " e " : " ";
    out += words;
  };
  for (const auto& g : groups) {
    const std::uint64_t count = left / g.scale;
    if (count == 0) continue;
    const std::uint64_t value = left;
    left %= g.scale;
    std::string words = count == 1 ? std::string(g.one)
                                   : portugueseCardinal(count, brazil) + " " + std::string(g.many);
    join(words, value);
  }
  if (left != 0) join(belowThousand(static_cast<unsigned>(left), brazil), left);
  return out;
}

std::string portuguesePiece(std::uint64_t den, bool brazil) {
  static constexpr std::array<std::string_view, 11> kSmall{
      "", "", "meio", "terço", "quarto", "quinto", "sexto", "sétimo", "oitavo", "nono", "décimo"};
  if (den <= 10) return "um " + std::string(kSmall[den]);
  if (!brazil && den < 100 && den % 10 == 0) {
    static constexpr std::array<std::string_view, 10> kTensOrdinals{"",
                                                                    "",
                                                                    "vigésimo",
                                                                    "trigésimo",
                                                                    "quadragésimo",
                                                                    "quinquagésimo",
                                                                    "sexagésimo",
                                                                    "septuagésimo",
                                                                    "octogésimo",
                                                                    "nonagésimo"};
    return "um " + std::string(kTensOrdinals[den / 10]);
  }
  unsigned zeros = 0;
  std::uint64_t d = den;
  while (d % 10 == 0) {
    d /= 10;
    ++zeros;
  }
  if (d == 1) {
    // Decimal places: the place within its group, then the group.
    static constexpr std::array<std::string_view, 3> kPlace{"", "décimo de ", "centésimo de "};
    std::string_view group = zeros < 3   ? "centésimo"
                             : zeros < 6 ? "milésimo"
                             : zeros < 9 ? "milionésimo"
                             : brazil    ? "bilionésimo"
                                         : "milésimo de milionésimo";
    const unsigned place = zeros < 3 ? 0 : zeros % 3;
    return "um " + std::string(kPlace[place]) + std::string(group);
  }
  return "um " + portugueseCardinal(den, brazil) + " avos";
}

std::string portuguesePieces(std::uint64_t num, std::uint64_t den, bool brazil) {
  std::string noun = pieceNoun(portuguesePiece(den, brazil));
  // "avos" is already plural ("três onze avos"); a decimal place is made plural on its first
  // word ("três décimos de milésimo").
  if (!noun.ends_with(" avos")) noun.insert(std::min(noun.find(' '), noun.size()), "s");
  return countBefore(portugueseCardinal(num, brazil), noun,
                     {"milhão", "milhões", "bilhão", "bilhões"}, "de");
}

}  // namespace frac::words
