/*
 * Checks the level table, which gives the activity, interval, position range and tool flags of
 * levels 1 to 10. Also checks how playedLevel clamps a stored level into that table, and the title
 * text. Last comes the table of exercise fractions that drawPosition indexes by position. These
 * fraction checks tie the table to kCutSizes: each denominator must factor into cut sizes, so
 * every asked fraction can be made by cutting.
 */
#include "exercise/levels.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "app/cut_sizes.h"

namespace frac {
namespace {

TEST(LevelTable, RowsOfTheTenLevels) {
  struct Row {
    int niveau;
    LevelRow row;
  };
  // Levels 6 to 10 repeat the ranges of levels 1 to 5 under activity 2, with longer intervals and
  // the erase tools on.
  const std::vector<Row> expected = {
      {1, {1, 2000, 1, 5, false, false}},  {2, {1, 2500, 1, 20, false, false}},
      {3, {1, 3000, 1, 37, true, false}},  {4, {1, 3000, 1, 57, true, false}},
      {5, {1, 3500, 21, 57, true, false}}, {6, {2, 3000, 1, 5, true, true}},
      {7, {2, 3500, 1, 20, true, true}},   {8, {2, 4000, 1, 37, true, true}},
      {9, {2, 4500, 1, 57, true, true}},   {10, {2, 5000, 21, 57, true, true}},
  };
  for (const auto& [niveau, want] : expected) {
    SCOPED_TRACE(niveau);
    const auto got = levelRow(niveau);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->activite, want.activite);
    EXPECT_EQ(got->interval, want.interval);
    EXPECT_EQ(got->borneMin, want.borneMin);
    EXPECT_EQ(got->borneMax, want.borneMax);
    EXPECT_EQ(got->showLBouts, want.showLBouts);
    EXPECT_EQ(got->eraseTools, want.eraseTools);
  }
}

TEST(LevelTable, NoRowOutsideOneToTen) {
  for (int niveau : {INT_MIN, -1, 0, 11, 12, INT_MAX}) {
    EXPECT_FALSE(levelRow(niveau).has_value()) << niveau;
  }
}

TEST(LevelTable, PlayedLevelIsBroughtIntoOneToTen) {
  const std::vector<std::pair<int, int>> cases = {
      {11, 10}, {INT_MAX, 10}, {10, 10}, {5, 5}, {1, 1}, {0, 1}, {-3, 1}, {INT_MIN, 1},
  };
  for (const auto& [stored, played] : cases) {
    EXPECT_EQ(playedLevel(stored), played) << stored;
    EXPECT_TRUE(levelRow(playedLevel(stored)).has_value()) << stored;
  }
}

TEST(LevelTitle, NamesThePlayerAndTheLevel) {
  EXPECT_EQ(levelTitle("Léa", 3),
            " Activités sur les fractions. Tu es Léa et tu joues au niveau 3.");
  // A passed level 10 is stored as 11 and played, and titled, as 10.
  EXPECT_EQ(levelTitle("null", playedLevel(11)),
            " Activités sur les fractions. Tu es null et tu joues au niveau 10.");
}

TEST(ExerciseTable, PositionZeroIsAPlaceholderAndNumeratorsAreOne) {
  // Position 0 is a 0 / 0 entry, and drawn positions start at 1.
  EXPECT_EQ(tableFractions[0].numerateur, 0);
  EXPECT_EQ(tableFractions[0].denominateur, 0);
  for (std::size_t p = 1; p < tableFractions.size(); ++p) {
    EXPECT_EQ(tableFractions[p].numerateur, 1) << p;
  }
}

TEST(ExerciseTable, EveryDenominatorCanBeReachedWithTheCuts) {
  for (std::size_t p = 1; p < tableFractions.size(); ++p) {
    int d = tableFractions[p].denominateur;
    ASSERT_GE(d, 2) << p;
    // Dividing out each cut size as often as it goes leaves 1 only when the denominator is a
    // product of cut sizes.
    for (const CutSize& cut : kCutSizes) {
      while (d % cut.k == 0) d /= cut.k;
    }
    EXPECT_EQ(d, 1) << "position " << p;
  }
}

// The denominators standing at more than one position, and the positions where they stand.
TEST(ExerciseTable, RepeatedDenominators) {
  std::map<int, std::vector<std::size_t>> positions;
  for (std::size_t p = 1; p < tableFractions.size(); ++p) {
    positions[tableFractions[p].denominateur].push_back(p);
  }
  std::map<int, std::vector<std::size_t>> repeated;
  for (const auto& [den, where] : positions) {
    if (where.size() > 1) repeated[den] = where;
  }
  // Only these eight denominators recur. The upper-range test in exercises_test relies on 2
  // standing only at position 1 and on 4 also standing at 40 and 57.
  const std::map<int, std::vector<std::size_t>> expected = {
      {3, {2, 45}}, {4, {6, 40, 57}}, {5, {3, 49}},   {8, {8, 41}},
      {9, {9, 46}}, {25, {16, 50}},   {27, {32, 47}}, {75, {36, 51}},
  };
  EXPECT_EQ(repeated, expected);
}

TEST(ExerciseTable, SomePositions) {
  const std::vector<std::pair<std::size_t, int>> cases = {
      {1, 2},    {5, 11},  {16, 25}, {20, 77},  {21, 12},
      {31, 110}, {37, 98}, {48, 81}, {52, 100}, {57, 4},
  };
  for (const auto& [p, den] : cases) EXPECT_EQ(tableFractions[p].denominateur, den) << p;
}

}  // namespace
}  // namespace frac
