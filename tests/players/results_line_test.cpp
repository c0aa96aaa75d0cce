#include "players/results_line.h"

#include <gtest/gtest.h>

#include <string>

namespace frac {
namespace {

const std::string kAct1 = "Fractionner une unité";
const std::string kAct2 = "Isoler une fraction inférieure à l'unité";

struct Good {
  std::string line;
  Date date;
  std::int32_t niveau;
  std::string activite;
  std::int32_t points;
};

class ParsesGood : public ::testing::TestWithParam<Good> {};

TEST_P(ParsesGood, Fields) {
  const Good& g = GetParam();
  auto r = parseResultsLine(g.line);
  ASSERT_TRUE(r) << g.line;
  EXPECT_EQ(r->date.day, g.date.day);
  EXPECT_EQ(r->date.month, g.date.month);
  EXPECT_EQ(r->date.year, g.date.year);
  EXPECT_EQ(r->niveau, g.niveau);
  EXPECT_EQ(r->activite, g.activite);
  EXPECT_EQ(r->points, g.points);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParsesGood,
    ::testing::Values(
        Good{"5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s).",
             {5, 3, 2011},
             1,
             kAct1,
             12},
        Good{"13-12-24 -> Niveau 7 - Isoler une fraction inférieure à l'unité : 9 point(s).",
             {13, 12, 2024},
             7,
             kAct2,
             9},
        // Year 2000 is written "00"; 29 February of a leap year.
        Good{"29-2-00 -> Niveau 3 - Fractionner une unité : 10 point(s).",
             {29, 2, 2000},
             3,
             kAct1,
             10},
        // An older file's CR left on the line by a reader splitting on LF only.
        Good{"6-3-11 -> Niveau 2 - Fractionner une unité : 7 point(s).\r",
             {6, 3, 2011},
             2,
             kAct1,
             7},
        // Leading zeros in day and month; levels above ten are stored as they were played.
        Good{"05-03-11 -> Niveau 11 - Fractionner une unité : 0 point(s).",
             {5, 3, 2011},
             11,
             kAct1,
             0},
        // An activity text of another version, holding " : " itself, and invalid UTF-8 kept.
        Good{"1-1-26 -> Niveau 4 - Ranger : comparer \xff : 3 point(s).",
             {1, 1, 2026},
             4,
             "Ranger : comparer \xff",
             3},
        Good{"31-12-99 -> Niveau 2147483647 - X : 2147483647 point(s).",
             {31, 12, 2099},
             2147483647,
             "X",
             2147483647}));

class RefusesDamaged : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusesDamaged, NoFields) {
  EXPECT_FALSE(parseResultsLine(GetParam())) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusesDamaged,
    ::testing::Values("", "Ton niveau :", "Tes résultats :", "3",
                      // Cut short anywhere.
                      "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s)",
                      "5-3-11 -> Niveau 1 - Fractionner une unité : 12", "5-3-11 -> Niveau 1",
                      "5-3-11 -> Niveau 1 - Fractionner une unité :  point(s).",
                      // Dates that are not dates, or not in the written form.
                      "32-1-11 -> Niveau 1 - Fractionner une unité : 12 point(s).",
                      "29-2-01 -> Niveau 1 - Fractionner une unité : 12 point(s).",
                      "5-13-11 -> Niveau 1 - Fractionner une unité : 12 point(s).",
                      "0-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s).",
                      "5-3-2011 -> Niveau 1 - Fractionner une unité : 12 point(s).",
                      "5-3-1 -> Niveau 1 - Fractionner une unité : 12 point(s).",
                      "5/3/11 -> Niveau 1 - Fractionner une unité : 12 point(s).",
                      // Numbers that are not decimal or do not fit in 32 bits.
                      "5-3-11 -> Niveau -1 - Fractionner une unité : 12 point(s).",
                      "5-3-11 -> Niveau 2147483648 - Fractionner une unité : 12 point(s).",
                      "5-3-11 -> Niveau 1 - Fractionner une unité : 99999999999 point(s).",
                      "5-3-11 -> Niveau 1 - Fractionner une unité : 1 2 point(s).",
                      "5-3-11 -> Niveau x - Fractionner une unité : 12 point(s).",
                      // Separators missing or changed, an empty activity, text after the end.
                      "5-3-11 -> Niveau 1 Fractionner une unité : 12 point(s).",
                      "5-3-11 -> Niveau 1 - Fractionner une unité 12 point(s).",
                      "5-3-11 -> Niveau 1 -  : 12 point(s).", "5-3-11 -> Niveau 1 - : 12 point(s).",
                      "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s). ",
                      "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s).\n",
                      "5-3-11 Niveau 1 - Fractionner une unité : 12 point(s).",
                      " 5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s)."));

// What the writer makes, the reader reads back, for both activities and the pass boundary.
TEST(ResultsLine, ReadsBackWhatTheWriterWrites) {
  for (std::int32_t activite : {1, 2})
    for (std::int32_t points : {1, 9, 10, 25})
      for (Date d : {Date{5, 3, 2011}, Date{31, 12, 2099}, Date{1, 1, 2000}}) {
        const std::string line = resultLine(d, 6, activite, points);
        auto r = parseResultsLine(line);
        ASSERT_TRUE(r) << line;
        EXPECT_EQ(r->date.day, d.day);
        EXPECT_EQ(r->date.month, d.month);
        EXPECT_EQ(r->date.year, d.year);
        EXPECT_EQ(r->niveau, 6);
        EXPECT_EQ(r->activite, activite == 1 ? kAct1 : kAct2);
        EXPECT_EQ(r->points, points);
        EXPECT_EQ(r->passed(), points >= 10) << line;
      }
}

TEST(ResultsLine, IsoDate) {
  EXPECT_EQ(isoDate({5, 3, 2011}), "2011-03-05");
  EXPECT_EQ(isoDate({31, 12, 2099}), "2099-12-31");
}

}  // namespace
}  // namespace frac
