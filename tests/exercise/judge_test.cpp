/*
 * Checks the verdicts of judgeAc1, which compares a cut strip with the asked piece count, and
 * judgeAc2, which compares a shown fraction with the asked one. A wrong verdict carries a raison
 * whose reasons are joined with a carriage return after the heading that message adds. When the
 * count is right, the count line is left empty, so later reasons still start on their own lines. A
 * right answer needs only an equal fraction, not equal terms, and the comparison holds past 64
 * bits.
 */
#include "exercise/judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frac {
namespace {

// Builds the text of a wrong answer: the heading, a carriage return, then the verdict's raison.
std::string message(const Verdict& v) {
  return "Non !\r" + v.raison;
}

// The wrong answers of both activities and the message each one shows.
TEST(Judge, WrongAnswerMessages) {
  struct Case {
    const char* board;
    Verdict verdict;
    const char* message;
  };
  // For activity 1, each reason appears only when its check fails: a count other than the asked
  // one, more than one sort of piece, or a strip count other than one, zero included. For activity
  // 2, a wrong numerator gives the count message, and a right numerator over a wrong denominator
  // gives the pieces message.
  const Case cases[] = {
      // judgeAc1(nbMorceaux, nbSortes, nbDemande, nbUnites)
      {"wrong count, identical pieces, one strip", judgeAc1(3, 1, 4, 1),
       "Non !\rPas le bon nombre de morceaux !"},
      {"right count, pieces not all alike, one strip", judgeAc1(4, 2, 4, 1),
       "Non !\r\rPas tous identiques !"},
      {"right count, identical pieces, two strips", judgeAc1(4, 1, 4, 2),
       "Non !\r\rIl ne faut prendre qu'une unité."},
      {"asked 6: two thirds and two sixths", judgeAc1(4, 2, 6, 1),
       "Non !\rPas le bon nombre de morceaux !\rPas tous identiques !"},
      {"all three wrong", judgeAc1(5, 3, 4, 3),
       "Non !\rPas le bon nombre de morceaux !\rPas tous identiques !\rIl ne faut prendre "
       "qu'une unité."},
      {"one strip, every piece erased", judgeAc1(0, 0, 3, 1),
       "Non !\rPas le bon nombre de morceaux !"},
      {"right count and alike, no strip asked for", judgeAc1(4, 1, 4, 0),
       "Non !\r\rIl ne faut prendre qu'une unité."},
      // judgeAc2(x, y, numDemande, denDemande)
      {"numerator differs", judgeAc2(2, 5, 3, 5), "Non !\rPas le bon nombre de morceaux !"},
      {"numerator and denominator differ", judgeAc2(1, 2, 3, 5),
       "Non !\rPas le bon nombre de morceaux !"},
      {"asked 3/5, every piece erased", judgeAc2(0, 1, 3, 5),
       "Non !\rPas le bon nombre de morceaux !"},
      {"numerator right, denominator differs", judgeAc2(3, 7, 3, 5),
       "Non !\rPas les bons morceaux !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    EXPECT_FALSE(c.verdict.correct);
    EXPECT_EQ(message(c.verdict), c.message);
  }
}

TEST(Judge, RightAnswers) {
  struct Case {
    const char* board;
    Verdict verdict;
  };
  // 2^100 over 2^101 equals one half, but neither term fits any 64-bit type.
  const Integer big = Integer(1) << 100;
  const Case cases[] = {
      {"asked 4, four quarters of one strip", judgeAc1(4, 1, 4, 1)},
      {"asked 3/5, shows 3 over 5", judgeAc2(3, 5, 3, 5)},
      {"asked 2/4, shows 1 over 2", judgeAc2(1, 2, 2, 4)},
      {"asked 6/8, shows 3 over 4", judgeAc2(3, 4, 6, 8)},
      {"asked 1/2, unreduced display past 64 bits", judgeAc2(big, 2 * big, 1, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    EXPECT_TRUE(c.verdict.correct);
  }
  // A right answer leaves raison empty.
  EXPECT_EQ(judgeAc1(4, 1, 4, 1).raison, "");
}

// Products that wrap around in 64 bits must not make a wrong board look right.
TEST(Judge, FractionComparisonIsExact) {
  const Integer twoTo63 = Integer(1) << 63;
  // 2^63 x 2 wraps to 0 in 64 bits, as does 0 x 1.
  EXPECT_FALSE(judgeAc2(twoTo63, 1, 0, 2).correct);
  // 2^64 + 1 over 2^65 lies 1 / 2^65 above one half, a gap only exact arithmetic can see.
  EXPECT_FALSE(judgeAc2((Integer(1) << 64) + 1, Integer(1) << 65, 1, 2).correct);
}

}  // namespace
}  // namespace frac
