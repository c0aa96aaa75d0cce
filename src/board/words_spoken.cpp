// Fractions put in words inside a text meant for the ear (spokenFractions in words.h).
#include <glib.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "board/words.h"
#include "board/words_lang.h"

namespace frac {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The character that starts at i, 0 past the end or where the text is not UTF-8.
gunichar charAt(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 0;
  const gunichar c =
      g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
  return c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) ? 0 : c;
}

// Where the character before i starts (i itself at the start).
std::size_t before(std::string_view text, std::size_t i) {
  if (i == 0) return 0;
  return static_cast<std::size_t>(g_utf8_find_prev_char(text.data(), text.data() + i) -
                                  text.data());
}

std::size_t charLength(std::string_view text, std::size_t i) {
  return static_cast<std::size_t>(g_utf8_next_char(text.data() + i) - (text.data() + i));
}

// A space inside a line: " 3 / 5 " as the instruction writes it, a no-break space.
bool isSpace(gunichar c) {
  return c == '\t' || (c != 0 && g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR);
}

bool isSlash(gunichar c) {
  return c == '/' || c == 0x2044;  // FRACTION SLASH
}

std::size_t skipSpaces(std::string_view text, std::size_t i) {
  while (i < text.size() && isSpace(charAt(text, i))) i += charLength(text, i);
  return i;
}

// The slash that joins a number ending at `end` to a number, spaces allowed around it: where that
// number starts, or 0.
std::size_t nextNumber(std::string_view text, std::size_t end) {
  const std::size_t slash = skipSpaces(text, end);
  if (!isSlash(charAt(text, slash))) return 0;
  const std::size_t next = skipSpaces(text, slash + charLength(text, slash));
  return next < text.size() && isDigit(text[next]) ? next : 0;
}

// A decimal mark between two digits: "1,5", "0.25".
bool isDecimalMark(char c) {
  return c == ',' || c == '.';
}

// The digits starting at i begin a number of their own: not the end of a word or of a decimal
// ("A4", "1,5"), not after a slash ("14/12/2026" is read from its first number).
bool startsNumber(std::string_view text, std::size_t i) {
  if (i == 0) return true;
  const std::size_t prev = before(text, i);
  const gunichar c = charAt(text, prev);
  if (g_unichar_isalnum(c)) return false;
  if (isDecimalMark(text[prev]) && prev > 0 && isDigit(text[prev - 1])) return false;
  std::size_t j = i;
  while (j > 0 && isSpace(charAt(text, before(text, j)))) j = before(text, j);
  return j == 0 || !isSlash(charAt(text, before(text, j)));
}

// The number ending at `end` ends there: no letter glued to it ("3/4e"), no decimal part
// ("1/2,5"), no further slash ("1/3/").
bool endsNumber(std::string_view text, std::size_t end) {
  if (end == text.size()) return true;
  if (g_unichar_isalnum(charAt(text, end))) return false;
  if (isDecimalMark(text[end]) && end + 1 < text.size() && isDigit(text[end + 1])) return false;
  return !isSlash(charAt(text, skipSpaces(text, end)));
}

// Words that French elides before "un": "de un tiers" is said "d'un tiers".
bool elidesBeforeUn(const std::string& out) {
  static constexpr std::array<std::string_view, 10> kElided{
      "de ",      "De ",      "que ",     "Que ",    "lorsque ",
      "Lorsque ", "puisque ", "Puisque ", "jusque ", "Jusque "};
  for (std::string_view w : kElided) {
    if (!out.ends_with(w)) continue;
    const std::size_t start = out.size() - w.size();
    if (start == 0 || !g_unichar_isalpha(charAt(out, before(out, start)))) return true;
  }
  return false;
}

}  // namespace

std::string spokenFractions(std::string_view text, std::string_view lang) {
  const bool french = words::saysFrench(lang);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this is in `out`
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isDigit(text[i]) || !startsNumber(text, i)) {
      ++i;
      continue;
    }
    // The whole chain of numbers joined by slashes, so that a date is seen as one.
    struct Number {
      std::size_t start, end;
    };
    std::vector<Number> chain;
    std::size_t start = i;
    do {
      std::size_t end = start;
      while (end < text.size() && isDigit(text[end])) ++end;
      chain.push_back({start, end});
      start = nextNumber(text, end);
    } while (start != 0);
    const std::size_t end = chain.back().end;
    i = end;
    if (chain.size() != 2 || !endsNumber(text, end)) continue;
    const std::string_view num = text.substr(chain[0].start, chain[0].end - chain[0].start);
    const std::string_view den = text.substr(chain[1].start, chain[1].end - chain[1].start);
    // "07/12" is a day and a month; nobody writes a fraction with a leading zero.
    if ((num.size() > 1 && num[0] == '0') || (den.size() > 1 && den[0] == '0')) continue;
    if (den == "0") continue;
    const std::string words =
        fractionWords(Integer(std::string(num)), Integer(std::string(den)), lang);
    out.append(text.substr(copied, chain[0].start - copied));
    if (french && (words.starts_with("un ") || words.starts_with("un-")) && elidesBeforeUn(out)) {
      out.resize(out.size() - 2);
      out += '\'';
    }
    out += words;
    copied = end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace frac
