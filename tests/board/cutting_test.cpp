// Cutting selected pieces: widths, numbering, exact denominators however deep the cuts go,
// and the piece budget.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board_driver.h"

namespace frac::boardtest {
namespace {

using Span = std::pair<int, int>;  // Left, Width

// Pieces first..first+spans.size()-1 sit at these spans, with this denominator, freshly cut.
void expectNewPieces(const Board& b, std::uint32_t first, const std::vector<Span>& spans, int top,
                     int height, const std::string& hint) {
  // Checks each freshly cut piece in index order from first: its span, the shared top and height,
  // its denominator as hint, tag 1, visible and unselected, black pen, green brush and a shown
  // hint.
  for (std::size_t j = 0; j < spans.size(); ++j) {
    const std::uint32_t i = first + static_cast<std::uint32_t>(j);
    SCOPED_TRACE("piece " + std::to_string(i));
    ASSERT_LE(i, b.f.pieces.count());
    const Piece& q = b.f.pieces[i];
    EXPECT_EQ(q.left, spans[j].first);
    EXPECT_EQ(q.width, spans[j].second);
    EXPECT_EQ(q.top, top);
    EXPECT_EQ(q.height, height);
    EXPECT_EQ(b.f.pieces.hint(i), hint);
    EXPECT_EQ(q.tag, 1);
    EXPECT_TRUE(q.visible);
    EXPECT_FALSE(q.selected);
    EXPECT_EQ(q.penColor(), 0x000000u);
    EXPECT_EQ(q.brush, 0x00FF00u);
    EXPECT_TRUE(q.showHint);
  }
}

// One row of the strip table: the cut count k and the spans, left to right, that its k new pieces
// must have.
struct StripCut {
  int k;
  std::vector<Span> spans;
};

TEST(Cutting, AUnitStripCutInK) {
  // A unit strip is 907 pixels wide from left 30, and the leftover pixels go to the leftmost
  // pieces. For k = 5, 907 = 5 × 181 + 2, so the first two pieces are 182 wide. For k = 11, 907 =
  // 11 × 82 + 5, so five pieces are 83 wide.
  const std::vector<StripCut> table{
      {2, {{30, 454}, {484, 453}}},
      {3, {{30, 303}, {333, 302}, {635, 302}}},
      {5, {{30, 182}, {212, 182}, {394, 181}, {575, 181}, {756, 181}}},
      {7, {{30, 130}, {160, 130}, {290, 130}, {420, 130}, {550, 129}, {679, 129}, {808, 129}}},
      {11,
       {{30, 83},
        {113, 83},
        {196, 83},
        {279, 83},
        {362, 83},
        {445, 82},
        {527, 82},
        {609, 82},
        {691, 82},
        {773, 82},
        {855, 82}}},
  };
  for (const StripCut& row : table) {
    SCOPED_TRACE("k = " + std::to_string(row.k));
    Board b;
    b.strips("1");
    b.press(1);
    b.cut(row.k);
    // The cut piece is hidden, not removed, so the shape count becomes 1 + k and the new pieces
    // start at index 2.
    ASSERT_EQ(b.f.st.nbShapes, row.k + 1);
    ASSERT_EQ(static_cast<int>(row.spans.size()), row.k);
    // New pieces keep the strip's top 35 and height 350, and their hint is k, the denominator of a
    // strip cut in k.
    expectNewPieces(b, 2, row.spans, 35, 350, std::to_string(row.k));
    EXPECT_FALSE(b.f.pieces[1].visible);
    EXPECT_FALSE(b.f.pieces[1].selected);
    EXPECT_EQ(b.f.st.couleurShapes, 0x00FF00u);
    // The tooltip of a piece made by cutting is its denominator.
    const Span& last = row.spans.back();
    // The middle of the last piece at height 200 lies inside it, so the tooltip found there is
    // that piece's denominator.
    EXPECT_EQ(b.f.Dpanel->OnTooltip(last.first + last.second / 2, 200), std::to_string(row.k));
  }
}

TEST(Cutting, UnitStripsShowNoTooltip) {
  Board b;
  b.strips("2");
  EXPECT_EQ(b.f.Dpanel->OnTooltip(400, 100), std::nullopt);
  EXPECT_EQ(b.f.Dpanel->OnTooltip(5, 5), std::nullopt);  // the red board
}

// Numbering follows index order, not position. Pieces 1 and 2, cut together, add 1's thirds as 3
// to 5 and then 2's as 6 to 8. The two strips share the height: tops 26 and 217, 175 high each.
TEST(Cutting, NumberingFollowsTheIndexOrder) {
  Board b;
  b.strips("2");
  b.press(1);
  b.press(2);
  b.cut(3);
  EXPECT_EQ(b.f.st.nbShapes, 8);
  expectNewPieces(b, 3, {{30, 303}, {333, 302}, {635, 302}}, 26, 175, "3");
  expectNewPieces(b, 6, {{30, 303}, {333, 302}, {635, 302}}, 217, 175, "3");
  EXPECT_EQ(b.visible(), (std::vector<std::uint32_t>{3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(b.selected().empty());

  // Piece 4, a third spanning 333 to 635, cut in two gives sixths 9 and 10, each 151 wide. The
  // point (400, 100) falls in piece 9.
  b.press(4);
  b.cut(2);
  EXPECT_EQ(b.f.st.nbShapes, 10);
  expectNewPieces(b, 9, {{333, 151}, {484, 151}}, 26, 175, "6");
  EXPECT_FALSE(b.f.pieces[4].visible);
  EXPECT_EQ(b.visible(), (std::vector<std::uint32_t>{3, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(b.f.Dpanel->OnTooltip(400, 100), "6");
}

// 454 = 3 × 151 + 1, so the first of the three sixths takes the extra pixel (152). They start at
// 30, 182 and 333.
TEST(Cutting, APieceOfWidth454CutIn3) {
  Board b;
  b.strips("1");
  b.press(1);
  b.cut(2);
  ASSERT_EQ(b.f.pieces[2].width, 454);
  ASSERT_EQ(b.f.pieces.hint(2), "2");
  b.press(2);
  b.cut(3);
  EXPECT_EQ(b.f.st.nbShapes, 6);
  expectNewPieces(b, 4, {{30, 152}, {182, 151}, {333, 151}}, 35, 350, "6");
}

TEST(Cutting, NarrowPiecesAndPiecesOfWidthZero) {
  Board b;
  b.strips("1");
  b.press(1);
  // Repeated cuts shrink widths down to zero while the denominators keep multiplying: 11, 121,
  // 242, 1210.
  b.cut(11);  // piece 12 is 855/82
  b.press(12);
  b.cut(11);  // 82 = 5 x 8 + 6 x 7
  expectNewPieces(b, 13,
                  {{855, 8},
                   {863, 8},
                   {871, 8},
                   {879, 8},
                   {887, 8},
                   {895, 7},
                   {902, 7},
                   {909, 7},
                   {916, 7},
                   {923, 7},
                   {930, 7}},
                  35, 350, "121");
  b.press(23);
  b.cut(2);
  // Piece 23 sits at 930 and is 7 wide, so its halves are 4 and 3 wide.
  expectNewPieces(b, 24, {{930, 4}, {934, 3}}, 35, 350, "242");
  b.press(25);
  b.cut(5);
  // Piece 25 is 3 wide, and 3 = 3 × 1 + 2 × 0. The last two fifths get width 0, both at left 937.
  expectNewPieces(b, 26, {{934, 1}, {935, 1}, {936, 1}, {937, 0}, {937, 0}}, 35, 350, "1210");
  // The pieces of width 0 count.
  EXPECT_EQ(b.f.st.nbMorceaux, 26u);
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :26");

  // Keep only the two pieces of width 0 (they cannot be pressed), select them and cut again.
  b.effacer("24");
  // Visible pieces were 2–11, 13–22, 24 and 26–30. Erasing 24 of them leaves 29 and 30, so a
  // counted erasure takes the lowest indices first.
  ASSERT_EQ(b.visible(), (std::vector<std::uint32_t>{29, 30}));
  // "Tout" selects pieces a press cannot reach. Cutting both in 7 adds 14 pieces with denominator
  // 1210 × 7 = 8470, all of width 0, and shapes reach 30 + 14 = 44.
  b.tout();
  b.cut(7);
  EXPECT_EQ(b.f.st.nbShapes, 44);
  const std::vector<Span> zeros(7, Span{937, 0});
  expectNewPieces(b, 31, zeros, 35, 350, "8470");
  expectNewPieces(b, 38, zeros, 35, 350, "8470");
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :14");
}

// With no board the cut changes nothing but the summary, which reads zero pieces.
TEST(Cutting, NothingSelectedCutsNothingButRefreshesTheSummary) {
  Board b;
  b.cut(3);  // no board at all
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :0");
  EXPECT_EQ(b.f.Ldivid->Caption(), "0");
  EXPECT_EQ(b.f.st.nbShapes, 0);

  b.strips("1");
  const auto before = snapshot(b.f);
  // On one strip with nothing selected, the pieces stay the same, yet the summary is rebuilt and
  // the shape colour becomes 0x00FFFF rather than the cut colour.
  b.cut(2);
  EXPECT_EQ(snapshot(b.f), before);
  EXPECT_EQ(b.f.st.nbShapes, 1);
  EXPECT_EQ(b.f.st.couleurShapes, 0x00FFFFu);
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :1");
  EXPECT_EQ(b.lines().at(8), "Fraction réduite : 1 sur 1");
  EXPECT_TRUE(b.p.backend.errors.empty());
  EXPECT_TRUE(b.p.backend.messages.empty());
}

// The summary a child reads, computed here with exact rationals from the pieces the test
// knows it left on the board (index -> denominator).
struct ExpectedSummary {
  std::vector<std::string> lines;  // 1..8
  std::string num, den;
};

// Sums 1/den exactly, takes the lcm of all denominators as p, adds each piece's rounded decimal
// share, and counts runs of equal denominators in index order.
ExpectedSummary expectedSummary(const std::map<std::uint32_t, mpz_class>& visible, int nbUnites) {
  mpq_class sum = 0;
  mpz_class p = 1;
  std::int64_t total = 0;  // hundred-thousandths, each piece rounded half to even
  int runs = 0;
  const mpz_class* previous = nullptr;
  for (const auto& [index, den] : visible) {
    sum += mpq_class(1, den);
    mpz_lcm(p.get_mpz_t(), p.get_mpz_t(), den.get_mpz_t());
    mpz_class q, r;
    // A share is 100000/den, floored and then rounded half to even. For den 3: quotient 33333,
    // remainder 1, and 2 < 3, so it stays 33333.
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), mpz_class(100000).get_mpz_t(), den.get_mpz_t());
    const int c = cmp(2 * r, den);
    if (c > 0 || (c == 0 && mpz_odd_p(q.get_mpz_t()))) ++q;
    total += q.get_si();
    // A run is a stretch of equal denominators. One run, or none on an empty board, gives "Tous
    // identiques !".
    if (!previous || *previous != den) ++runs;
    previous = &den;
  }
  // sum × p is always an integer: the numerator over the lcm. For two thirds with p = 3 it is 2.
  const mpq_class sOverP = sum * p;
  EXPECT_EQ(sOverP.get_den(), 1);
  const mpz_class s = sOverP.get_num();
  mpz_class g;
  mpz_gcd(g.get_mpz_t(), s.get_mpz_t(), p.get_mpz_t());
  std::string totalText;
  // Rounded shares can overshoot. Six sixths give 6 × 16667 = 100002 > 100000, printed "Total :
  // 1". Otherwise the total is a decimal with trailing zeros cut: 66666 gives "0.66666" and 100000
  // gives "1".
  if (total > std::int64_t{nbUnites} * 100000) {
    totalText = "Total : " + std::to_string(nbUnites);
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%05lld", static_cast<long long>(total / 100000),
                  static_cast<long long>(total % 100000));
    std::string t = buf;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    totalText = "Total :" + t;
  }
  return {{"Nombre de morceaux :" + std::to_string(visible.size()),
           runs <= 1 ? "Tous identiques !" : "Pas tous identiques !", totalText,
           "sommeDividents : " + s.get_str(), "ppcm : " + p.get_str(),
           "Fraction : " + s.get_str() + " sur " + p.get_str(), "pgcd : " + g.get_str(),
           "Fraction réduite : " + sum.get_num().get_str() + " sur " + sum.get_den().get_str()},
          sum.get_num().get_str(),
          sum.get_den().get_str()};
}

// The board's summary matches the one computed from the pieces the test left visible.
void expectSummaryOf(const Board& b, const std::map<std::uint32_t, mpz_class>& model) {
  std::vector<std::uint32_t> shown;
  for (const auto& e : model) shown.push_back(e.first);
  // The visible pieces must match the model's indices exactly, and each hint must show its
  // denominator, before the memo is compared.
  ASSERT_EQ(b.visible(), shown);
  for (const auto& [i, den] : model) ASSERT_EQ(b.f.pieces.hint(i), den.get_str()) << i;
  const ExpectedSummary want = expectedSummary(model, b.f.st.nbUnites);
  ASSERT_EQ(b.lines().size(), 9u);
  for (int line = 1; line <= 8; ++line)
    EXPECT_EQ(b.lines()[line], want.lines[line - 1]) << "line " << line;
  EXPECT_EQ(b.f.Ldivid->Caption(), want.num);
  EXPECT_EQ(b.f.Ldiviz->Caption(), want.den);
  EXPECT_EQ(b.f.LBouts->Caption(), "Nombre de morceaux\r" + std::to_string(model.size()));
}

// Twenty cuts in 11, then cuts in 7, 2 and 3, bring the finest denominator to 11^20 × 42, past
// 2^64, to check that hints and summary stay exact.
TEST(Cutting, CutsPast64BitsStayExact) {
  Board b;
  b.strips("1");
  std::map<std::uint32_t, mpz_class> model{{1, 1}};  // visible pieces: index -> denominator
  std::uint32_t nb = 1;
  std::uint32_t target = 1;
  std::vector<int> ks(20, 11);
  ks.push_back(7);
  ks.push_back(2);
  ks.push_back(3);
  for (std::size_t step = 0; step < ks.size(); ++step) {
    const int k = ks[step];
    SCOPED_TRACE("cut " + std::to_string(step + 1) + " in " + std::to_string(k));
    ASSERT_TRUE(model.count(target));
    // The leftmost piece of the latest cut is always at least one pixel wide.
    b.press(target);
    b.cut(k);
    // Each cut multiplies the target's denominator by k and appends k pieces after the last index.
    // The next target is nb + 1, the leftmost new piece.
    const mpz_class den = model.at(target) * k;
    model.erase(target);
    for (int j = 1; j <= k; ++j) model.emplace(nb + j, den);
    target = nb + 1;
    nb += k;
    ASSERT_EQ(b.f.st.nbShapes, static_cast<int>(nb));
    expectSummaryOf(b, model);
    // Now and then erase the oldest pieces still on the board.
    if (step % 3 == 2) {
      b.effacer(step % 2 ? "2" : "1");
      model.erase(model.begin());
      if (step % 2) model.erase(model.begin());
      expectSummaryOf(b, model);
    }
  }
  const mpz_class twoTo64 = mpz_class(1) << 64;
  EXPECT_GT(model.rbegin()->second, twoTo64);
  EXPECT_GT(mpz_class(b.lines()[5].substr(std::string("ppcm : ").size())), twoTo64);

  // Erasing the finest piece leaves a fraction whose both terms pass 64 bits.
  b.press(target);
  b.effacerSelection();
  model.erase(target);
  expectSummaryOf(b, model);
  EXPECT_GT(mpz_class(b.f.Ldivid->Caption()), twoTo64);
  EXPECT_GT(mpz_class(b.f.Ldiviz->Caption()), twoTo64);
  // Numbers this long are wider than the fraction bar: centred, they start left of it.
  const Label* bar = b.f.Lbarre;
  for (const Label* l : {b.f.Ldivid, b.f.Ldiviz}) {
    EXPECT_GT(l->Width(), bar->Width());
    // Labels wider than the bar are centred on it: left = bar.left − (width − bar.width) / 2,
    // using integer halving.
    EXPECT_EQ(l->Left(), bar->Left() - (l->Width() - bar->Width()) / 2);
  }
}

int countSelected(const Board& b) {
  return static_cast<int>(b.selected().size());
}

// 999 strips cut in 11 give 10,989 pieces, and again in 11 give 120,879. A third cut would add
// 120,879 × 11 = 1,329,669 pieces.
TEST(Cutting, TooManyPiecesIsRefusedBeforeAnythingChanges) {
  Board b;
  b.strips("999");
  b.tout();
  b.cut(11);
  EXPECT_EQ(b.f.st.nbMorceaux, 10'989u);
  b.tout();
  b.cut(11);
  ASSERT_TRUE(b.p.backend.messages.empty());
  EXPECT_EQ(b.f.st.nbMorceaux, 120'879u);
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :120879");
  EXPECT_EQ(b.lines().at(5), "ppcm : 121");
  const int nbShapes = b.f.st.nbShapes;
  EXPECT_EQ(nbShapes, 999 + 10'989 + 120'879);

  // Once more would make 1,329,669 pieces more: past the budget.
  b.tout();
  ASSERT_EQ(countSelected(b), 120'879);
  const std::vector<std::string> lines = b.lines();
  // The refusal happens before any change: no new shapes, the same selection and memo, and the
  // last piece keeps brush 0x08F7AA.
  b.cut(11);
  EXPECT_EQ(b.p.backend.messages, (std::vector<std::string>{"Trop de morceaux !"}));
  EXPECT_EQ(b.f.st.nbShapes, nbShapes);
  EXPECT_EQ(b.f.pieces.count(), static_cast<std::uint32_t>(nbShapes));
  EXPECT_EQ(countSelected(b), 120'879);
  EXPECT_EQ(b.visible().size(), 120'879u);
  EXPECT_EQ(b.lines(), lines);
  EXPECT_EQ(b.f.pieces[nbShapes].brush, 0x08F7AAu);
  EXPECT_TRUE(b.p.backend.errors.empty());

  // The budget counts what the cut would add: with three pieces left selected it fits.
  b.f.effaceQte(120'879 - 3);
  ASSERT_EQ(countSelected(b), 3);
  // Three selected pieces cut in 11 add 33. The three are hidden, so exactly 33 remain visible,
  // and no further message appears.
  b.cut(11);
  EXPECT_EQ(b.p.backend.messages.size(), 1u);
  EXPECT_EQ(b.f.st.nbShapes, nbShapes + 33);
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :33");
}

}  // namespace
}  // namespace frac::boardtest
