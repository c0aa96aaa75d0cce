#pragma once
// Decimal text to a 32-bit integer, as the run-time's StrToInt: an optional sign and digits,
// blanks around them tolerated, nothing else. Anything else throws InvalidInteger, whose
// message is the text between double quotes followed by " is an invalid integer".
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "components/i18n.h"

namespace frac {

class InvalidInteger : public std::runtime_error {
 public:
  explicit InvalidInteger(std::string_view text) : std::runtime_error(message(text)) {}

 private:
  static std::string message(std::string_view text) {
    // The text put in as it is, bytes that are not printable included.
    std::string m = _("\"%s\" is an invalid integer");
    if (const auto at = m.find("%s"); at != std::string::npos) m.replace(at, 2, text);
    return m;
  }
};

// The same reading without the exception: nothing for text that is not such a number.
inline std::optional<std::int32_t> tryStrToInt(std::string_view text) {
  std::size_t b = 0, e = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  std::string_view t = text.substr(b, e - b);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

inline std::int32_t StrToInt(std::string_view text) {
  if (auto v = tryStrToInt(text)) return *v;
  throw InvalidInteger(text);
}

}  // namespace frac
