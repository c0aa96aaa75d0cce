#pragma once
// Exact arithmetic on the board's fractions. Denominators are products of 2, 3, 5, 7 and 11
// and grow with every cut, far past 64 bits: everything here is exact (GMP integers).
#include <gmpxx.h>

#include <cstdint>
#include <string>

namespace frac {

using Integer = mpz_class;

// Least common multiple of a and b (both at least 1).
Integer ppcm(const Integer& a, const Integer& b);
// Greatest common divisor of a and b, never negative.
Integer pgcd(const Integer& a, const Integer& b);
// An unsigned 64-bit count as an Integer, whole: gmpxx converts from long and unsigned long,
// which std::uint64_t is not on 32-bit machines.
Integer toInteger(std::uint64_t v);
// The low 64 bits of v (0 <= v), whole on every machine, unlike get_ui.
std::uint64_t toUint64(const Integer& v);

// Size of a piece 1/den in hundred-thousandths of a strip: 100000 / den rounded to the
// nearest whole number, a tie going to the even neighbour (64 -> 1562). 0 past 200000.
std::int64_t roundedSize(const Integer& den);

// A total in hundred-thousandths written as a decimal number: "." as separator, no trailing
// zeros, no point for a whole number ("0.5", "0.66666", "1.00002", "2", "0.00001", "0").
std::string writeTotal(std::int64_t hundredThousandths);

}  // namespace frac
