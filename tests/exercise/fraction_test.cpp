#include "exercise/fraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace frac {
namespace {

struct SmallCase {
  long a, b, lcm, gcd;
};

TEST(FractionTest, PpcmAndPgcdOfSmallNumbers) {
  const std::vector<SmallCase> cases = {
      {1, 6, 6, 1},       {6, 1, 6, 1},    {4, 6, 12, 2},     {6, 4, 12, 2},
      {6, 6, 6, 6},       {12, 18, 36, 6}, {2, 3, 6, 1},      {5, 5, 5, 5},
      {77, 121, 847, 11}, {1, 1, 1, 1},    {60, 84, 420, 12},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    EXPECT_EQ(ppcm(Integer(c.a), Integer(c.b)), Integer(c.lcm));
    EXPECT_EQ(pgcd(Integer(c.a), Integer(c.b)), Integer(c.gcd));
  }
}

TEST(FractionTest, PgcdIsNeverNegative) {
  EXPECT_EQ(pgcd(Integer(-12), Integer(18)), Integer(6));
  EXPECT_EQ(pgcd(Integer(12), Integer(-18)), Integer(6));
}

// Numbers given by their exponents of 2, 3, 5, 7 and 11, so that the expected lcm and gcd
// come from the exponents (max and min) and not from any division.
using Exponents = std::array<unsigned, 5>;

Integer fromExponents(const Exponents& e) {
  static constexpr std::array<int, 5> kPrimes = {2, 3, 5, 7, 11};
  Integer n = 1;
  for (std::size_t i = 0; i < kPrimes.size(); ++i) {
    for (unsigned k = 0; k < e[i]; ++k) n *= kPrimes[i];
  }
  return n;
}

struct BigCase {
  Exponents a, b;
};

TEST(FractionTest, PpcmAndPgcdPastSixtyFourBits) {
  const std::vector<BigCase> cases = {
      {{0, 0, 0, 0, 30}, {70, 1, 0, 0, 0}},  // 11^30 and 2^70 * 3: coprime
      {{70, 1, 0, 0, 0}, {65, 4, 0, 0, 1}},  // shared powers of 2 and 3
      {{40, 30, 20, 10, 25}, {41, 2, 20, 9, 30}}, {{0, 0, 0, 0, 30}, {0, 0, 0, 0, 30}},  // equal
      {{0, 0, 0, 0, 0}, {3, 50, 0, 7, 0}},  // 1 and a big number
  };
  for (const BigCase& c : cases) {
    Exponents hi, lo;
    for (std::size_t i = 0; i < hi.size(); ++i) {
      hi[i] = std::max(c.a[i], c.b[i]);
      lo[i] = std::min(c.a[i], c.b[i]);
    }
    const Integer a = fromExponents(c.a), b = fromExponents(c.b);
    SCOPED_TRACE(a.get_str() + ", " + b.get_str());
    EXPECT_EQ(ppcm(a, b), fromExponents(hi));
    EXPECT_EQ(ppcm(b, a), fromExponents(hi));
    EXPECT_EQ(pgcd(a, b), fromExponents(lo));
    EXPECT_EQ(pgcd(b, a), fromExponents(lo));
  }
}

TEST(FractionTest, ToIntegerKeepsAllSixtyFourBits) {
  // Past 32 bits, where a 32-bit machine's long would cut the count.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},
      {4294967295u, "4294967295"},
      {4294967296u, "4294967296"},
      {1099511627777u, "1099511627777"},
      {18446744073709551615u, "18446744073709551615"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(toInteger(v), Integer(text)) << text;
}

TEST(FractionTest, ToUint64KeepsAllSixtyFourBits) {
  for (const char* text :
       {"0", "4294967295", "4294967296", "999999999999", "18446744073709551615"}) {
    const Integer v(text);
    EXPECT_EQ(toInteger(toUint64(v)), v) << text;
  }
  EXPECT_EQ(toUint64(Integer("999999999999")), 999'999'999'999u);
}

TEST(FractionTest, RoundedSizesOfCommonPieces) {
  const std::vector<std::pair<long, std::int64_t>> cases = {
      {1, 100000},
      {2, 50000},
      {3, 33333},
      {4, 25000},
      {5, 20000},
      {6, 16667},
      {7, 14286},
      {8, 12500},
      {9, 11111},
      {10, 10000},
      {11, 9091},
      {12, 8333},
      {14, 7143},
      {15, 6667},
      {16, 6250},
      {21, 4762},
      {22, 4545},
      {25, 4000},
      {27, 3704},
      {33, 3030},
      {49, 2041},
      {55, 1818},
      {64, 1562},  // 1562.5: a tie, to the even
                   // neighbour
      {77, 1299},
      {121, 826},
      {320, 312},   // 312.5, another tie
      {199999, 1},  // just over one half
      {200000, 0},  // exactly one half: a tie, to the even 0
      {200001, 0},
  };
  for (const auto& [den, size] : cases) {
    EXPECT_EQ(roundedSize(Integer(den)), size) << "1/" << den;
  }
}

TEST(FractionTest, RoundedSizeMatchesFloatingPointRoundingToEven) {
  // 100000/den is at least 1/(2 den) away from any non-tied half, far above the error of a
  // double division, and ties are exact in a double: nearbyint in its default
  // round-to-nearest-even mode is an independent reference over this whole range.
  for (long den = 1; den <= 400000; ++den) {
    const auto expected = static_cast<std::int64_t>(std::nearbyint(100000.0 / den));
    ASSERT_EQ(roundedSize(Integer(den)), expected) << "1/" << den;
  }
}

TEST(FractionTest, RoundedSizeOfHugeDenominatorsIsZero) {
  Integer den = 1;
  for (int i = 0; i < 30; ++i) den *= 11;
  EXPECT_EQ(roundedSize(den), 0);
  // 2^64 + 1 would wrap to a tiny value if it were cut down to 64 bits.
  Integer wrap = 1;
  for (int i = 0; i < 64; ++i) wrap *= 2;
  EXPECT_EQ(roundedSize(wrap + 1), 0);
  EXPECT_EQ(roundedSize(wrap + 2), 0);
}

TEST(FractionTest, WriteTotal) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {50000, "0.5"},        {66666, "0.66666"}, {99999, "0.99999"}, {100002, "1.00002"},
      {200000, "2"},         {1, "0.00001"},     {0, "0"},           {3000, "0.03"},
      {100000, "1"},         {1230000, "12.3"},  {101000, "1.01"},   {10, "0.0001"},
      {1234567, "12.34567"},
  };
  for (const auto& [total, text] : cases) EXPECT_EQ(writeTotal(total), text) << total;
}

}  // namespace
}  // namespace frac
