// The board summary as the child reads it: the lines of LiBilan, the piece count and the
// stacked fraction, after boards built with the buttons.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "board_driver.h"

namespace frac::boardtest {
namespace {

// One board built by build, with the eight lines of LiBilan after its header, the numerator and
// denominator captions, and nbSortes. nbSortes counts a new size each time a piece differs from
// the one before it in index order, so sixths, sixths, a half, a sixth gives 3, not 2.
struct SummaryCase {
  const char* board;
  void (*build)(Board&);
  std::array<const char*, 8> lines;  // lines 1 to 8
  const char* numerator;
  const char* denominator;
  std::uint64_t nbSortes;
};

// Every board starts from one unit strip unless it says otherwise.
void cutIn3OneThirdErased(Board& b) {
  b.strips("1");
  b.press(1);
  b.cut(3);
  b.press(2);
  b.effacerSelection();
}

// Sixths, sixths, a half, a sixth in index order, on two strips.
void sixSixTwoSix(Board& b) {
  // A cut appends the left piece before the right one, so strip 1's halves are 3 and 4 and strip
  // 2's are 8 and 9.
  b.strips("2");
  b.press(1);
  b.cut(2);  // 3, 4: halves
  b.press(3);
  b.cut(3);  // 5, 6, 7: sixths
  b.press(2);
  b.cut(2);  // 8, 9: halves
  b.press(4);
  b.cut(3);  // 10, 11, 12: sixths
  for (std::uint32_t i : {7u, 9u, 11u, 12u}) b.press(i);
  b.effacerSelection();  // left: 5, 6 (1/6), 8 (1/2), 10 (1/6)
}

// Halved six times, always the left half: 1/2, 1/4, ..., 1/32 and two 1/64.
void halvedSixTimes(Board& b) {
  b.strips("1");
  std::uint32_t target = 1;
  for (int i = 0; i < 6; ++i) {
    b.press(target);
    b.cut(2);
    // After a cut, the new left half is the second-to-last piece, so the loop cuts 1, 2, 4, 6, 8
    // and 10. That leaves 3, 5, 7, 9, 11, 12 and 13 visible: seven pieces in six sizes.
    target = b.f.pieces.count() - 1;
  }
}

// The Fraction line is sommeDividents over ppcm, reduced by pgcd: 14 sevenths on two strips give
// 14 sur 7, pgcd 7, 2 sur 1. The Total line is "Total :1" in some rows and "Total : 1" in others,
// so the spacing must be kept as written.
const std::vector<SummaryCase>& cases() {
  static const std::vector<SummaryCase> table{
      {"the strip, uncut",
       [](Board& b) {
         b.strips("1");
         b.effacerSelection();  // nothing selected: only refreshes the summary
       },
       {"Nombre de morceaux :1", "Tous identiques !", "Total :1", "sommeDividents : 1", "ppcm : 1",
        "Fraction : 1 sur 1", "pgcd : 1", "Fraction réduite : 1 sur 1"},
       "1",
       "1",
       1},
      {"cut in 3",
       [](Board& b) {
         b.strips("1");
         b.press(1);
         b.cut(3);
       },
       {"Nombre de morceaux :3", "Tous identiques !", "Total :0.99999", "sommeDividents : 3",
        "ppcm : 3", "Fraction : 3 sur 3", "pgcd : 3", "Fraction réduite : 1 sur 1"},
       "1",
       "1",
       1},
      {"cut in 3, one third erased",
       cutIn3OneThirdErased,
       {"Nombre de morceaux :2", "Tous identiques !", "Total :0.66666", "sommeDividents : 2",
        "ppcm : 3", "Fraction : 2 sur 3", "pgcd : 1", "Fraction réduite : 2 sur 3"},
       "2",
       "3",
       1},
      {"cut in 2, both halves cut in 2, two quarters erased",
       [](Board& b) {
         b.strips("1");
         b.press(1);
         b.cut(2);
         // tout selects every visible piece, so cut(2) halves both halves into four quarters.
         b.tout();
         b.cut(2);
         b.effacer("2");
       },
       {"Nombre de morceaux :2", "Tous identiques !", "Total :0.5", "sommeDividents : 2",
        "ppcm : 4", "Fraction : 2 sur 4", "pgcd : 2", "Fraction réduite : 1 sur 2"},
       "1",
       "2",
       1},
      {"cut in 7 (rounded sizes sum to 1.00002)",
       [](Board& b) {
         b.strips("1");
         b.press(1);
         b.cut(7);
       },
       {"Nombre de morceaux :7", "Tous identiques !", "Total : 1", "sommeDividents : 7", "ppcm : 7",
        "Fraction : 7 sur 7", "pgcd : 7", "Fraction réduite : 1 sur 1"},
       "1",
       "1",
       1},
      {"cut in 2, then one half cut in 3",
       [](Board& b) {
         b.strips("1");
         b.press(1);
         b.cut(2);
         b.press(2);
         b.cut(3);
       },
       {"Nombre de morceaux :4", "Pas tous identiques !", "Total : 1", "sommeDividents : 6",
        "ppcm : 6", "Fraction : 6 sur 6", "pgcd : 6", "Fraction réduite : 1 sur 1"},
       "1",
       "1",
       2},
      {"two unit strips, one erased",
       [](Board& b) {
         b.strips("2");
         b.press(1);
         b.effacerSelection();
       },
       {"Nombre de morceaux :1", "Tous identiques !", "Total :1", "sommeDividents : 1", "ppcm : 1",
        "Fraction : 1 sur 1", "pgcd : 1", "Fraction réduite : 1 sur 1"},
       "1",
       "1",
       1},
      {"two strips, both cut in 7 (over two strips)",
       [](Board& b) {
         b.strips("2");
         b.tout();
         b.cut(7);
       },
       {"Nombre de morceaux :14", "Tous identiques !", "Total : 2", "sommeDividents : 14",
        "ppcm : 7", "Fraction : 14 sur 7", "pgcd : 7", "Fraction réduite : 2 sur 1"},
       "2",
       "1",
       1},
      {"sixths, sixths, a half, a sixth",
       sixSixTwoSix,
       {"Nombre de morceaux :4", "Pas tous identiques !", "Total :1.00001", "sommeDividents : 6",
        "ppcm : 6", "Fraction : 6 sur 6", "pgcd : 6", "Fraction réduite : 1 sur 1"},
       "1",
       "1",
       3},
      {"three sixths",
       [](Board& b) {
         sixSixTwoSix(b);
         b.press(8);
         b.effacerSelection();
       },
       {"Nombre de morceaux :3", "Tous identiques !", "Total :0.50001", "sommeDividents : 3",
        "ppcm : 6", "Fraction : 3 sur 6", "pgcd : 3", "Fraction réduite : 1 sur 2"},
       "1",
       "2",
       1},
      {"halved six times (a sixty-fourth rounds to even)",
       [](Board& b) {
         halvedSixTimes(b);
         b.effacerSelection();
       },
       {"Nombre de morceaux :7", "Pas tous identiques !", "Total :0.99999", "sommeDividents : 64",
        "ppcm : 64", "Fraction : 64 sur 64", "pgcd : 64", "Fraction réduite : 1 sur 1"},
       "1",
       "1",
       6},
      {"one sixty-fourth left",
       [](Board& b) {
         halvedSixTimes(b);
         b.effacer("6");
       },
       {"Nombre de morceaux :1", "Tous identiques !", "Total :0.01562", "sommeDividents : 1",
        "ppcm : 64", "Fraction : 1 sur 64", "pgcd : 1", "Fraction réduite : 1 sur 64"},
       "1",
       "64",
       1},
      {"eleven elevenths, ten of them erased",
       [](Board& b) {
         b.strips("1");
         b.press(1);
         b.cut(11);
         b.effacer("10");
       },
       {"Nombre de morceaux :1", "Tous identiques !", "Total :0.09091", "sommeDividents : 1",
        "ppcm : 11", "Fraction : 1 sur 11", "pgcd : 1", "Fraction réduite : 1 sur 11"},
       "1",
       "11",
       1},
  };
  return table;
}

// Both labels must sit centred on Lbarre with the shift halved by integer division: a room of 7
// gives 3, and a room of −7 gives −3.
void expectCentredOnTheBar(const TForm1& f) {
  for (const Label* l : {f.Ldivid, f.Ldiviz}) {
    const int room = f.Lbarre->Width() - l->Width();
    // Truncated toward zero, also when the label is wider than the bar.
    const int shift = room >= 0 ? room / 2 : -((-room) / 2);
    EXPECT_EQ(l->Left(), f.Lbarre->Left() + shift) << l->Name();
  }
}

TEST(Summary, WholeSummaries) {
  for (const SummaryCase& c : cases()) {
    SCOPED_TRACE(c.board);
    Board b;
    c.build(b);
    const std::vector<std::string>& lines = b.lines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "LiBilan");
    for (std::size_t k = 1; k <= 8; ++k) EXPECT_EQ(lines[k], c.lines[k - 1]) << "line " << k;
    EXPECT_EQ(b.f.Ldivid->Caption(), c.numerator);
    EXPECT_EQ(b.f.Ldiviz->Caption(), c.denominator);
    EXPECT_EQ(b.f.Lbarre->Caption(), "______");
    EXPECT_EQ(b.f.LBouts->Caption(), "Nombre de morceaux\r" + std::to_string(b.visible().size()));
    EXPECT_EQ(b.f.st.nbMorceaux, b.visible().size());
    EXPECT_EQ(b.f.st.nbSortes, c.nbSortes);
    expectCentredOnTheBar(b.f);
    EXPECT_TRUE(b.p.backend.errors.empty());
  }
}

TEST(Summary, EveryPieceErasedKeepsTheRestOfThePreviousSummary) {
  Board b;
  cutIn3OneThirdErased(b);
  const std::vector<std::string> before = b.lines();
  const int divizLeft = b.f.Ldiviz->Left();
  b.tout();
  b.effacerSelection();
  const std::vector<std::string>& after = b.lines();
  ASSERT_EQ(after.size(), 9u);
  EXPECT_EQ(after[1], "Nombre de morceaux :0");
  for (std::size_t k = 2; k <= 8; ++k) EXPECT_EQ(after[k], before[k]) << "line " << k;
  EXPECT_EQ(after[8], "Fraction réduite : 2 sur 3");
  EXPECT_EQ(b.f.LBouts->Caption(), "Nombre de morceaux\r0");
  EXPECT_EQ(b.f.Ldivid->Caption(), "0");
  EXPECT_EQ(b.f.Ldiviz->Caption(), "3");
  EXPECT_EQ(b.f.Ldiviz->Left(), divizLeft);
  EXPECT_EQ(b.f.st.nbMorceaux, 0u);
  EXPECT_EQ(b.f.st.nbSortes, 1u);
}

// With no earlier summary, the lines after the first stay empty.
TEST(Summary, TheFirstSummaryOfAnEmptyBoardWritesOnlyItsFirstLine) {
  Board b;
  b.strips("0");
  b.effacerSelection();
  const std::vector<std::string>& lines = b.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "LiBilan");
  EXPECT_EQ(lines[1], "Nombre de morceaux :0");
  for (std::size_t k = 2; k < lines.size(); ++k) EXPECT_EQ(lines[k], "") << "line " << k;
  EXPECT_EQ(b.f.Ldivid->Caption(), "0");
  EXPECT_EQ(b.f.Ldiviz->Caption(), "1");  // the design caption
}

}  // namespace
}  // namespace frac::boardtest
