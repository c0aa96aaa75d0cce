/*
 * Checks the exercise-drawing routines against scripted and seeded random sources. resetHistory
 * clears the history ring and dejaFait searches it. drawPosition picks a table position within a
 * level's range while avoiding recently remembered positions, and drawNumerator picks a numerator
 * that avoids the two previous ones. The instruction texts are checked last. Every draw reads and
 * updates one ExerciseState, so tests call resetHistory before a level, directly or through
 * freshLevel, and move compteur between draws. Scripted values let a test trace the draw formula,
 * (Random(n) + compteur) mod (n - 1), one call at a time.
 */
#include "exercise/exercises.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "exercise/levels.h"

namespace frac {
namespace {

// Random(n) from a seeded Mersenne twister, uniform over 0 .. n-1.
class Seeded {
 public:
  explicit Seeded(unsigned seed) : gen_(seed) {}
  // The lambda captures this, so the Seeded object must outlive every RandomFn it hands out; each
  // call yields 0 to n - 1 from the one generator the object holds.
  RandomFn fn() {
    return [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); };
  }

 private:
  std::mt19937 gen_;
};

// Random(n) that gives the scripted values in order and records every n it is asked for.
struct Script {
  Script() = default;
  explicit Script(std::vector<int> scripted) : values(std::move(scripted)) {}
  std::vector<int> values;
  std::vector<int> calls;
  std::size_t next = 0;
  // Each call records n in calls before checking the script, so a test can count attempts; running
  // past the scripted values throws rather than inventing a value.
  RandomFn fn() {
    return [this](int n) {
      calls.push_back(n);
      if (next == values.size()) throw std::runtime_error("Random called more than scripted");
      return values[next++];
    };
  }
};

// Pairs the borneMin and borneMax of a level row with how many draws the history ring remembers
// for it: three for the range 1 to 5, eleven for the others.
struct LevelRange {
  std::int32_t borneMin;
  std::int32_t borneMax;
  std::size_t remembered;  // length of the history ring
};
constexpr LevelRange kLevelRanges[] = {
    {1, 5, 3}, {1, 20, 11}, {1, 37, 11}, {1, 57, 11}, {21, 57, 11},
};

// A state as at the start of a level: history cleared first, then the counter set, since the
// counter enters every draw formula.
ExerciseState freshLevel(std::int32_t compteur = 0) {
  ExerciseState st;
  resetHistory(st);
  st.compteur = compteur;
  return st;
}

TEST(ResetHistory, EmptiesTheRingAndWritesNextAtOne) {
  ExerciseState st;
  st.historique = {9, 8, 7, 6, 5, 4, 3, 2, 1, 57, 56};
  st.posHistorique = 7;
  resetHistory(st);
  EXPECT_EQ(st.historique, (std::array<std::int32_t, 11>{}));
  // After a reset the next position is written at index 1, not 0; in a ring of three the writes go
  // to indices 1, 2, then 0.
  EXPECT_EQ(st.posHistorique, 1);
}

TEST(DejaFait, LooksAtTheEntriesUpToDernier) {
  ExerciseState st;
  st.historique = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33};
  // dejaFait searches indices 0 through dernier inclusive: index 10 holds 33, so dernier 10 finds
  // it and dernier 9 does not.
  EXPECT_TRUE(dejaFait(st, 33, 10));
  EXPECT_FALSE(dejaFait(st, 33, 9));
  EXPECT_TRUE(dejaFait(st, 4, 0));
  EXPECT_FALSE(dejaFait(st, 5, 10));
  // Zeros are matched like any stored value, so an empty slot answers true for 0.
  EXPECT_TRUE(dejaFait(st, 0, 10));
  // A negative dernier searches nothing, while a dernier past the array, such as 500, still
  // reaches index 10.
  EXPECT_FALSE(dejaFait(st, 4, -1));
  EXPECT_TRUE(dejaFait(st, 33, 500));
}

// Many levels at every range, the counter moving on between exercises as the clock would.
TEST(DrawPosition, LevelRangesNeverRepeatARecentPosition) {
  for (const auto& r : kLevelRanges) {
    SCOPED_TRACE(testing::Message() << "range " << r.borneMin << " to " << r.borneMax);
    std::set<std::int32_t> seen;
    for (unsigned seed = 1; seed <= 10; ++seed) {
      Seeded rnd(seed);
      std::mt19937 ticks(seed + 1000);
      ExerciseState st;
      st.compteur = static_cast<std::int32_t>(seed * 7919);
      for (int level = 0; level < 8; ++level) {
        resetHistory(st);
        std::deque<std::int32_t> recent;
        for (int exercise = 0; exercise < 40; ++exercise) {
          // The counter moves on by 0 to 30 between draws, so the offset in the draw formula
          // shifts as it would in play.
          st.compteur += std::uniform_int_distribution<std::int32_t>(0, 30)(ticks);
          const std::int32_t t = drawPosition(st, r.borneMin, r.borneMax, rnd.fn());
          ASSERT_GE(t, r.borneMin);
          ASSERT_LE(t, r.borneMax);
          ASSERT_EQ(st.tirage, t);
          // recent is declared per level, so it empties with each resetHistory and only repeats
          // within one level's remembered window fail.
          ASSERT_EQ(std::count(recent.begin(), recent.end(), t), 0)
              << "position " << t << " drawn again within " << r.remembered;
          recent.push_back(t);
          if (recent.size() > r.remembered) recent.pop_front();
          // The write index stays inside the ring, and slots past the ring's length are never
          // written, so a ring of three leaves indices 3 to 10 at zero.
          ASSERT_LT(static_cast<std::size_t>(st.posHistorique), r.remembered);
          for (std::size_t i = r.remembered; i < st.historique.size(); ++i) {
            ASSERT_EQ(st.historique[i], 0) << "index " << i;
          }
          seen.insert(t);
        }
      }
    }
    // Across 10 seeds and 8 levels, every position of the range must come out at least once, so
    // avoiding the history shuts no position out.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(r.borneMax - r.borneMin + 1))
        << "some position of the range is never drawn";
  }
}

TEST(DrawPosition, UpperRangeNeverAsksADenominatorOnlyFoundBelowPosition21) {
  std::set<std::int32_t> upper, lowerOnly;
  // lowerOnly collects denominators standing only at positions 1 to 20, such as 2. It excludes 4,
  // which also stands at 40 and 57.
  for (std::size_t p = 21; p <= 57; ++p) upper.insert(tableFractions[p].denominateur);
  for (std::size_t p = 1; p <= 20; ++p) {
    if (!upper.contains(tableFractions[p].denominateur)) {
      lowerOnly.insert(tableFractions[p].denominateur);
    }
  }
  ASSERT_TRUE(lowerOnly.contains(2));  // e.g. halves stand only at position 1
  ASSERT_FALSE(lowerOnly.contains(4));
  Seeded rnd(42);
  ExerciseState st = freshLevel(3);
  for (int i = 0; i < 2000; ++i) {
    // History is reset every 30 draws as at a new level, and the counter moves on by 0, 1 or 2.
    if (i % 30 == 0) resetHistory(st);
    st.compteur += i % 3;
    const std::int32_t t = drawPosition(st, 21, 57, rnd.fn());
    ASSERT_FALSE(lowerOnly.contains(tableFractions[static_cast<std::size_t>(t)].denominateur))
        << "position " << t;
  }
}

TEST(DrawPosition, AfterOneTwoThreeInTheFirstRangeComesFourOrFive) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    ExerciseState st = freshLevel(0);
    Script first{{1, 2, 3}};  // (r + 0) mod 6
    // With compteur 0, the scripted 1, 2 and 3 come out as positions 1, 2 and 3 and fill the ring
    // of three.
    for (std::int32_t p : {1, 2, 3}) ASSERT_EQ(drawPosition(st, 1, 5, first.fn()), p);
    st.compteur = static_cast<std::int32_t>(seed);
    Seeded rnd(seed);
    const std::int32_t fourth = drawPosition(st, 1, 5, rnd.fn());
    // Only 4 and 5 are in range and not remembered, whatever the seed and counter.
    EXPECT_TRUE(fourth == 4 || fourth == 5) << fourth;
    // Position 1 has left the three remembered ones.
    const std::int32_t fifth = drawPosition(st, 1, 5, rnd.fn());
    EXPECT_NE(fifth, 2);
    EXPECT_NE(fifth, 3);
    EXPECT_NE(fifth, fourth);
  }
}

TEST(DrawPosition, FollowsTheDrawFormulaInARingOfThree) {
  ExerciseState st = freshLevel(5);
  // Random(7) + 5 mod 6: 1 gives 0, below the range; 2 gives 1.
  Script a{{1, 2}};
  EXPECT_EQ(drawPosition(st, 1, 5, a.fn()), 1);
  // Random is asked for 7, that is borneMax + 2, once per attempt, so each rejected draw costs one
  // call.
  EXPECT_EQ(a.calls, (std::vector<int>{7, 7}));
  // The first draw after a reset is stored at index 1, moving the write index to 2.
  EXPECT_EQ(st.posHistorique, 2);

  // 2 gives 1, remembered; 3 gives 2.
  Script b{{2, 3}};
  EXPECT_EQ(drawPosition(st, 1, 5, b.fn()), 2);
  EXPECT_EQ(b.calls.size(), 2u);
  EXPECT_EQ(st.posHistorique, 0);  // (2 + 1) mod 3

  st.compteur = 6;  // now the position is Random(7) mod 6: 6 and 0 give 0, 1 and 2 are remembered
  Script c{{6, 0, 1, 2, 3}};
  // 3 comes on the fifth call and is stored at index 0, where the write index stood.
  EXPECT_EQ(drawPosition(st, 1, 5, c.fn()), 3);
  EXPECT_EQ(c.calls.size(), 5u);
  EXPECT_EQ(st.historique, (std::array<std::int32_t, 11>{3, 1, 2}));
  EXPECT_EQ(st.posHistorique, 1);
}

TEST(DrawPosition, RingOfElevenWrapsToIndexZero) {
  ExerciseState st = freshLevel(0);
  // With compteur 0, Random(22) mod 21 gives p itself, so positions 1 to 11 go in order; p lands
  // at index p mod 11, putting 11 at index 0.
  for (std::int32_t p = 1; p <= 11; ++p) {
    Script s{{p}};  // Random(22) mod 21
    ASSERT_EQ(drawPosition(st, 1, 20, s.fn()), p);
    ASSERT_EQ(s.calls, (std::vector<int>{22}));
    ASSERT_EQ(st.posHistorique, (p + 1) % 11);
  }
  EXPECT_EQ(st.historique, (std::array<std::int32_t, 11>{11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // All eleven are avoided; the twelfth exercise overwrites the oldest, at index 1.
  Script s{{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 12}};
  EXPECT_EQ(drawPosition(st, 1, 20, s.fn()), 12);
  // Each of the eleven remembered positions costs one call before 12 is accepted, making twelve
  // calls.
  EXPECT_EQ(s.calls.size(), 12u);
  EXPECT_EQ(st.historique[1], 12);
}

TEST(DrawPosition, CounterNearItsLimitDoesNotOverflow) {
  ExerciseState st = freshLevel(INT32_MAX);
  Script s{{1}};  // (1 + 2147483647) mod 6 = 2
  // The sum 2147483648 exceeds INT32_MAX, so the expected 2 holds only if Random and compteur are
  // added without wrapping in 32 bits.
  EXPECT_EQ(drawPosition(st, 1, 5, s.fn()), 2);

  // A counter that has wrapped below zero still draws within the range.
  st = freshLevel(INT32_MIN);
  Seeded rnd(7);
  for (int i = 0; i < 50; ++i) {
    // From INT32_MIN the sum of counter and Random is negative, yet every drawn position must
    // still fall in 1 to 5.
    const std::int32_t t = drawPosition(st, 1, 5, rnd.fn());
    ASSERT_GE(t, 1);
    ASSERT_LE(t, 5);
  }
}

// Ranges the level table never gives: the draw still ends with a table position.
TEST(DrawPosition, OtherRangesStillGiveATablePosition) {
  struct Case {
    const char* what;
    std::int32_t borneMin, borneMax;
    std::int32_t lowest, highest;  // where the position must fall
  };
  // Ranges the table cannot serve, whether empty, reversed, negative or past position 57, must
  // yield some position from 1 to 57. Small ranges inside the table keep their own bounds.
  const Case cases[] = {
      {"no level applied, 0 to 0", 0, 0, 1, 57},
      {"borneMax 2", 1, 2, 1, 2},
      {"borneMax 3", 1, 3, 1, 3},
      {"borneMax 4", 1, 4, 1, 4},
      {"past the table", 1, 100, 1, 57},
      {"starting at 0", 0, 5, 1, 5},
      {"negative", -5, -1, 1, 57},
      {"reversed", 30, 20, 1, 57},
      {"beyond the table", 60, 100, 1, 57},
      {"every int", INT_MIN, INT_MAX, 1, 57},
      {"too short for its ring", 10, 12, 10, 12},
  };
  // Alternating with a generator stuck at 0 exercises the fallback path, which must also keep the
  // write index within 0 to 10.
  const RandomFn stuck = [](int) { return 0; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (unsigned seed = 1; seed <= 3; ++seed) {
      Seeded rnd(seed);
      ExerciseState st = freshLevel(static_cast<std::int32_t>(seed) * 13);
      for (int i = 0; i < 100; ++i) {
        const std::int32_t t = drawPosition(st, c.borneMin, c.borneMax, i % 2 ? rnd.fn() : stuck);
        ASSERT_GE(t, c.lowest);
        ASSERT_LE(t, c.highest);
        ASSERT_GE(st.posHistorique, 0);
        ASSERT_LE(st.posHistorique, 10);
      }
    }
  }
}

TEST(DrawPosition, EveryPositionRememberedStillDraws) {
  ExerciseState st = freshLevel(0);
  // All five positions of the range sit in the history array, yet the draw still returns one of 1
  // to 5.
  st.historique = {5, 1, 2, 3, 4};
  Seeded rnd(3);
  const std::int32_t t = drawPosition(st, 1, 5, rnd.fn());
  EXPECT_GE(t, 1);
  EXPECT_LE(t, 5);
}

TEST(DrawPosition, StuckGeneratorFallsBackOnAFreePosition) {
  ExerciseState st = freshLevel(0);
  st.historique = {0, 1, 2, 0};
  // Random always 0 with a counter of 0 gives position 0 forever.
  const std::int32_t t = drawPosition(st, 1, 5, [](int) { return 0; });
  // 1 and 2 are remembered, and 0 is out of range, so the fallback must land on 3, 4 or 5.
  EXPECT_GE(t, 3);
  EXPECT_LE(t, 5);
}

TEST(DrawPosition, WriteIndexOutsideTheRingStaysInside) {
  for (std::int32_t pos : {11, 42, -7, INT32_MIN}) {
    ExerciseState st = freshLevel(0);
    st.posHistorique = pos;
    Script s{{4}};
    // A write index outside 0 to 10, even negative or INT32_MIN, is brought inside before 4 is
    // stored. As a result 4 fills exactly one slot and the index ends within 0 to 10.
    EXPECT_EQ(drawPosition(st, 1, 20, s.fn()), 4);
    EXPECT_EQ(std::count(st.historique.begin(), st.historique.end(), 4), 1) << pos;
    EXPECT_GE(st.posHistorique, 0);
    EXPECT_LE(st.posHistorique, 10);
  }
}

TEST(DrawNumerator, HalvesAlwaysAskOne) {
  Script none;  // Random is not used
  for (std::int32_t compteur = 0; compteur < 10; ++compteur) {
    ExerciseState st;
    st.compteur = compteur;
    // The previous numerator is also 1, yet halves still give 1, so the rule against repeats does
    // not apply to them.
    st.numDernier = st.numTire = 1;
    EXPECT_EQ(drawNumerator(st, 2, none.fn()), 1);
    // Each draw records the asked fraction in numDemande and denDemande.
    EXPECT_EQ(st.numDemande, 1);
    EXPECT_EQ(st.denDemande, 2);
  }
  EXPECT_TRUE(none.calls.empty());
}

TEST(DrawNumerator, ThirdsFollowTheCounterWhateverCameBefore) {
  // Thirds give 2 when compteur mod 3 is 2 and 1 otherwise. INT32_MAX mod 3 is 1, giving 1, and
  // INT32_MAX - 2 mod 3 is 2, giving 2.
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
      {0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 2}, {INT32_MAX, 1}, {INT32_MAX - 2, 2},
  };
  Script none;
  for (const auto& [compteur, num] : cases) {
    ExerciseState st;
    st.compteur = compteur;
    st.numAvantDernier = 1;
    st.numDernier = st.numTire = 2;
    EXPECT_EQ(drawNumerator(st, 3, none.fn()), num) << compteur;
  }
  EXPECT_TRUE(none.calls.empty());
}

TEST(DrawNumerator, QuartersAfterOneAndTwoAskThree) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    ExerciseState st;
    Script first{{1, 2}};  // (r + 0) mod 4
    ASSERT_EQ(drawNumerator(st, 4, first.fn()), 1);
    ASSERT_EQ(drawNumerator(st, 4, first.fn()), 2);
    st.compteur = static_cast<std::int32_t>(seed);
    Seeded rnd(seed);
    // After 1 and 2, the only numerator from 1 to 3 left is 3, whatever the seed and counter.
    EXPECT_EQ(drawNumerator(st, 4, rnd.fn()), 3);
    // Each draw shifts numDernier into numAvantDernier and stores the new numerator in numDernier,
    // numTire and numDemande.
    EXPECT_EQ(st.numAvantDernier, 2);
    EXPECT_EQ(st.numDernier, 3);
    EXPECT_EQ(st.numTire, 3);
    EXPECT_EQ(st.numDemande, 3);
    EXPECT_EQ(st.denDemande, 4);
  }
}

TEST(DrawNumerator, FollowsTheDrawFormula) {
  ExerciseState st;
  st.compteur = 3;
  st.numAvantDernier = 1;
  st.numDernier = st.numTire = 2;
  // (r + 3) mod 5: 2 gives 0, 3 gives 1 and 4 gives 2 (both remembered), 5 gives 3.
  Script s{{2, 3, 4, 5}};
  EXPECT_EQ(drawNumerator(st, 5, s.fn()), 3);
  // Random is asked for 6, that is den + 1, once per attempt.
  EXPECT_EQ(s.calls, (std::vector<int>{6, 6, 6, 6}));
}

// Exercises of mixed denominators as the game draws them: a numerator from 1 to b - 1 that is
// neither of the two previous ones, for every b >= 4.
TEST(DrawNumerator, NeverOneOfTheTwoPreviousNumerators) {
  Seeded rnd(11);
  std::mt19937 pick(12);
  ExerciseState st;
  std::int32_t before = 0, last = 0;
  for (int i = 0; i < 5000; ++i) {
    st.compteur += i % 4;
    // Denominators come from random table positions, so the numerator history carries across
    // changes of denominator as in play.
    const auto pos = std::uniform_int_distribution<std::size_t>(1, 57)(pick);
    const std::int32_t den = tableFractions[pos].denominateur;
    const std::int32_t num = drawNumerator(st, den, rnd.fn());
    ASSERT_GE(num, 1);
    ASSERT_LT(num, den);
    // Denominators 2 and 3 are exempt: halves always give 1 and thirds follow the counter, so
    // their numerators may repeat.
    if (den >= 4) {
      ASSERT_NE(num, last) << "den " << den;
      ASSERT_NE(num, before) << "den " << den;
    }
    // The two previous numerators are tracked through every denominator, 2 and 3 included.
    ASSERT_EQ(st.numAvantDernier, last);
    ASSERT_EQ(st.numDernier, num);
    before = last;
    last = num;
  }
}

TEST(DrawNumerator, FirstEverNumeratorCanBeAnyOfThem) {
  std::set<std::int32_t> seen;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    ExerciseState st;
    st.compteur = static_cast<std::int32_t>(seed % 7);
    Seeded rnd(seed);
    seen.insert(drawNumerator(st, 5, rnd.fn()));
  }
  // Over 200 seeds with counters 0 to 6, each of the fifths' numerators 1 to 4 comes out first at
  // least once, so a default state rules none of them out.
  EXPECT_EQ(seen, (std::set<std::int32_t>{1, 2, 3, 4}));
}

TEST(DrawNumerator, AlwaysEndsWithAUsableNumerator) {
  Script none;
  for (std::int32_t den : {1, 0, -4, INT32_MIN}) {
    ExerciseState st;
    // Denominators below 2 give 1 without calling Random.
    EXPECT_EQ(drawNumerator(st, den, none.fn()), 1) << den;
  }
  EXPECT_TRUE(none.calls.empty());

  // Random stuck at 0 with a counter of 0 gives 0 forever.
  ExerciseState st;
  st.numAvantDernier = 1;
  st.numDernier = st.numTire = 2;
  // Random 0 with counter 0 gives 0 on each attempt, which is out of range. The fallback then
  // picks 3, the only numerator below 4 other than 1 and 2.
  EXPECT_EQ(drawNumerator(st, 4, [](int) { return 0; }), 3);

  // A left-over numerator too big for the new denominator is drawn again.
  ExerciseState odd;
  odd.numTire = 9;
  odd.numDernier = 1;
  odd.numAvantDernier = 2;
  Seeded rnd(5);
  // The result 3 is the only numerator from 1 to 3 other than the previous 1 and 2.
  EXPECT_EQ(drawNumerator(odd, 4, rnd.fn()), 3);

  ExerciseState big;
  big.compteur = INT32_MAX;
  // A denominator and counter both at INT32_MAX must still give a numerator from 1 to den - 1.
  const std::int32_t num = drawNumerator(big, INT32_MAX, rnd.fn());
  EXPECT_GE(num, 1);
  EXPECT_LT(num, INT32_MAX);
}

TEST(Instructions, Texts) {
  // Position 16 holds denominator 25, as SomePositions in levels_test also checks.
  EXPECT_EQ(instructionAc1(tableFractions[16].denominateur),
            " Coupe une bande unité en 25 morceaux identiques.");
  EXPECT_EQ(instructionAc2(3, 5), " Représente 3 / 5 de la bande unité.");
  EXPECT_EQ(instructionAc2(1, 2), " Représente 1 / 2 de la bande unité.");
}

}  // namespace
}  // namespace frac
