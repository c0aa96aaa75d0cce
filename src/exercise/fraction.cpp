#include "exercise/fraction.h"

#include <cstdlib>

namespace frac {

namespace {

constexpr std::int64_t kUnit = 100000;  // hundred-thousandths in one strip

}  // namespace

Integer ppcm(const Integer& a, const Integer& b) {
  Integer m;
  mpz_lcm(m.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  return m;
}

Integer pgcd(const Integer& a, const Integer& b) {
  Integer g;
  mpz_gcd(g.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  return g;
}

Integer toInteger(std::uint64_t v) {
  if constexpr (sizeof(unsigned long) >= sizeof(std::uint64_t)) {
    return Integer(static_cast<unsigned long>(v));
  } else {
    Integer r;
    mpz_import(r.get_mpz_t(), 1, 1, sizeof v, 0, 0, &v);
    return r;
  }
}

std::uint64_t toUint64(const Integer& v) {
  if constexpr (sizeof(unsigned long) >= sizeof(std::uint64_t)) {
    return v.get_ui();
  } else {
    const Integer high = v >> 32;
    const Integer low = v - (high << 32);
    return (static_cast<std::uint64_t>(high.get_ui()) << 32) | low.get_ui();
  }
}

std::int64_t roundedSize(const Integer& den) {
  // Past two strips' worth of hundred-thousandths the quotient is below one half (or exactly
  // one half at 200000, a tie that goes to the even 0), so the size is 0 however big den is.
  // (gmpxx compares with long, which std::int64_t is not on 32-bit machines.)
  if (den > static_cast<long>(2 * kUnit)) return 0;
  const auto d = static_cast<std::int64_t>(den.get_si());
  if (d <= 0) return 0;  // not a denominator the board makes
  const std::int64_t q = kUnit / d;
  const std::int64_t twiceRest = 2 * (kUnit % d);
  if (twiceRest > d || (twiceRest == d && q % 2 != 0)) return q + 1;
  return q;
}

std::string writeTotal(std::int64_t hundredThousandths) {
  std::string out;
  // Magnitude taken unsigned so that the most negative value cannot overflow.
  auto magnitude = static_cast<std::uint64_t>(hundredThousandths);
  if (hundredThousandths < 0) {
    out = "-";
    magnitude = ~magnitude + 1;
  }
  const std::uint64_t unit = kUnit;
  out += std::to_string(magnitude / unit);
  std::uint64_t rest = magnitude % unit;
  if (rest == 0) return out;
  std::string digits = std::to_string(rest);
  digits.insert(0, 5 - digits.size(), '0');
  digits.erase(digits.find_last_not_of('0') + 1);
  return out + "." + digits;
}

}  // namespace frac
