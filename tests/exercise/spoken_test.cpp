// The words said to a child who does not see the screen.
#include "exercise/spoken.h"

#include <gtest/gtest.h>

namespace frac {
namespace {

TEST(Spoken, Points) {
  EXPECT_EQ(pointsWords(0), "0 point");
  EXPECT_EQ(pointsWords(1), "1 point");
  EXPECT_EQ(pointsWords(2), "2 points");
  EXPECT_EQ(pointsWords(12), "12 points");
}

// The time left, in quarters a child understands; told only as the clock reaches a step.
TEST(Spoken, TimeLeftAtEachStep) {
  struct Case {
    int elapsed;
    const char* left;
    const char* told;  // null: nothing told at this tick
  };
  const Case cases[] = {
      {0, "Il reste plus de la moitié du temps.", nullptr},
      {49, "Il reste plus de la moitié du temps.", nullptr},
      {50, "Il reste moins de la moitié du temps.", "Il reste la moitié du temps."},
      {51, "Il reste moins de la moitié du temps.", nullptr},
      {74, "Il reste moins de la moitié du temps.", nullptr},
      {75, "Il reste moins d'un quart du temps.", "Il reste un quart du temps."},
      {89, "Il reste moins d'un quart du temps.", nullptr},
      {90, "Il reste très peu de temps.", "Il reste très peu de temps."},
      {99, "Il reste très peu de temps.", nullptr},
      {100, "Le temps est écoulé.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    EXPECT_EQ(timeLeftWords(c.elapsed), c.left);
    auto told = timeStepWords(c.elapsed);
    if (c.told) {
      ASSERT_TRUE(told.has_value());
      EXPECT_EQ(*told, c.told);
    } else {
      EXPECT_FALSE(told.has_value());
    }
  }
  int steps = 0;
  for (int t = 0; t <= 100; ++t) steps += timeStepWords(t).has_value();
  EXPECT_EQ(steps, 3);
}

TEST(Spoken, ALineAsShownIsSaidAsOne) {
  EXPECT_EQ(spokenLine(" Coupe une bande unité en 5 morceaux identiques."),
            "Coupe une bande unité en 5 morceaux identiques.");
  EXPECT_EQ(spokenLine("Bravo !\rTu passes au niveau 2."), "Bravo ! Tu passes au niveau 2.");
  EXPECT_EQ(spokenLine("a\nb "), "a b");
  EXPECT_EQ(spokenLine("  "), "");
  EXPECT_EQ(spokenLine(""), "");
}

}  // namespace
}  // namespace frac
