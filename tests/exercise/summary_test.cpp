#include "exercise/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace frac {
namespace {

// The visible pieces of a board, by denominator in index order, turned into runs the way the
// board hands them over: equal denominators share an id.
class VisiblePieces {
 public:
  explicit VisiblePieces(const std::vector<Integer>& dens) {
    std::map<Integer, std::uint32_t> ids;
    for (const Integer& d : dens) {
      const auto [it, inserted] = ids.try_emplace(d, static_cast<std::uint32_t>(values_.size()));
      if (inserted) values_.push_back(d);
      ids_.push_back(it->second);
    }
  }

  // One run per piece: consecutive runs often carry the same id.
  std::vector<PieceRun> onePerPiece() const {
    std::vector<PieceRun> runs;
    for (std::uint32_t id : ids_) runs.push_back({id, &values_[id], 1});
    return runs;
  }

  // Consecutive equal denominators grouped into one run.
  std::vector<PieceRun> grouped() const {
    std::vector<PieceRun> runs;
    for (std::uint32_t id : ids_) {
      if (!runs.empty() && runs.back().denId == id) {
        ++runs.back().count;
      } else {
        runs.push_back({id, &values_[id], 1});
      }
    }
    return runs;
  }

 private:
  std::deque<Integer> values_;  // stable addresses for the runs' pointers
  std::vector<std::uint32_t> ids_;
};

std::vector<Integer> repeat(long den, int times) {
  return std::vector<Integer>(times, den);
}

struct BoardCase {
  std::string board;
  std::vector<Integer> pieces;
  std::int32_t nbUnites;
  std::array<std::string, 8> lines;  // lines 1 to 8
};

TEST(SummaryTest, WholeSummaries) {
  const std::vector<BoardCase> cases = {
      {"the strip, uncut",
       {1},
       1,
       {"Nombre de morceaux :1", "Tous identiques !", "Total :1", "sommeDividents : 1", "ppcm : 1",
        "Fraction : 1 sur 1", "pgcd : 1", "Fraction réduite : 1 sur 1"}},
      {"cut in 3",
       repeat(3, 3),
       1,
       {"Nombre de morceaux :3", "Tous identiques !", "Total :0.99999", "sommeDividents : 3",
        "ppcm : 3", "Fraction : 3 sur 3", "pgcd : 3", "Fraction réduite : 1 sur 1"}},
      {"cut in 3, one third erased",
       repeat(3, 2),
       1,
       {"Nombre de morceaux :2", "Tous identiques !", "Total :0.66666", "sommeDividents : 2",
        "ppcm : 3", "Fraction : 2 sur 3", "pgcd : 1", "Fraction réduite : 2 sur 3"}},
      {"cut in 2, both halves cut in 2, two quarters erased",
       repeat(4, 2),
       1,
       {"Nombre de morceaux :2", "Tous identiques !", "Total :0.5", "sommeDividents : 2",
        "ppcm : 4", "Fraction : 2 sur 4", "pgcd : 2", "Fraction réduite : 1 sur 2"}},
      {"cut in 7",
       repeat(7, 7),
       1,
       {"Nombre de morceaux :7", "Tous identiques !", "Total : 1", "sommeDividents : 7", "ppcm : 7",
        "Fraction : 7 sur 7", "pgcd : 7", "Fraction réduite : 1 sur 1"}},
      {"cut in 7, on a board of two strips",
       repeat(7, 7),
       2,
       {"Nombre de morceaux :7", "Tous identiques !", "Total :1.00002", "sommeDividents : 7",
        "ppcm : 7", "Fraction : 7 sur 7", "pgcd : 7", "Fraction réduite : 1 sur 1"}},
      {"half and three sixths",
       {2, 6, 6, 6},
       1,
       {"Nombre de morceaux :4", "Pas tous identiques !", "Total : 1", "sommeDividents : 6",
        "ppcm : 6", "Fraction : 6 sur 6", "pgcd : 6", "Fraction réduite : 1 sur 1"}},
      {"two unit strips, one erased",
       {1},
       2,
       {"Nombre de morceaux :1", "Tous identiques !", "Total :1", "sommeDividents : 1", "ppcm : 1",
        "Fraction : 1 sur 1", "pgcd : 1", "Fraction réduite : 1 sur 1"}},
  };
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.board);
    const VisiblePieces pieces(c.pieces);
    for (const auto& runs : {pieces.onePerPiece(), pieces.grouped()}) {
      const auto lines = summaryLines(summarize(runs), c.nbUnites);
      EXPECT_EQ(lines[0], "");
      for (std::size_t k = 1; k <= 8; ++k) EXPECT_EQ(lines[k], c.lines[k - 1]) << "line " << k;
    }
  }
}

TEST(SummaryTest, RunsOfEqualDenominatorsInIndexOrder) {
  const std::vector<std::pair<std::vector<Integer>, std::uint64_t>> cases = {
      {{6, 6, 2, 6}, 3},
      {{6, 6, 6}, 1},
      {{2, 3, 2, 3, 2}, 5},
      {{5}, 1},
  };
  for (const auto& [dens, nbSortes] : cases) {
    const VisiblePieces pieces(dens);
    for (const auto& runs : {pieces.onePerPiece(), pieces.grouped()}) {
      const Summary s = summarize(runs);
      EXPECT_EQ(s.nbSortes, nbSortes);
      EXPECT_EQ(s.nbMorceaux, dens.size());
      EXPECT_EQ(summaryLines(s, 1)[2],
                nbSortes <= 1 ? "Tous identiques !" : "Pas tous identiques !");
    }
  }
}

TEST(SummaryTest, EmptyRunsNeitherSplitNorStartARun) {
  const Integer two = 2, six = 6;
  // The empty runs' denominators are never read.
  const std::vector<PieceRun> runs = {
      {2, nullptr, 0}, {6, &six, 2}, {1, &two, 0}, {6, &six, 1}, {7, nullptr, 0}};
  const Summary s = summarize(runs);
  EXPECT_EQ(s.nbMorceaux, 3u);
  EXPECT_EQ(s.nbSortes, 1u);
  EXPECT_EQ(s.total, 3 * 16667);
  EXPECT_EQ(s.p, 6);
  EXPECT_EQ(s.s, 3);
  EXPECT_EQ(s.g, 3);
}

TEST(SummaryTest, NoVisiblePiece) {
  const Integer three = 3;
  const std::vector<PieceRun> onlyEmpty = {{0, &three, 0}};
  for (const auto& runs : {std::vector<PieceRun>{}, onlyEmpty}) {
    const Summary s = summarize(runs);
    EXPECT_EQ(s.nbMorceaux, 0u);
    EXPECT_EQ(s.nbSortes, 0u);
    EXPECT_EQ(s.total, 0);
    const auto lines = summaryLines(s, 1);
    EXPECT_EQ(lines[1], "Nombre de morceaux :0");
    for (std::size_t k = 2; k <= 8; ++k) EXPECT_EQ(lines[k], "") << "line " << k;
  }
}

TEST(SummaryTest, CountsOfARunWeighTheSumAndTheTotal) {
  const Integer three = 3, two = 2;
  const std::vector<PieceRun> runs = {{0, &three, 1000000}, {1, &two, 5}, {0, &three, 2}};
  const Summary s = summarize(runs);
  EXPECT_EQ(s.nbMorceaux, 1000007u);
  EXPECT_EQ(s.nbSortes, 3u);
  EXPECT_EQ(s.total, std::int64_t{1000002} * 33333 + 5 * 50000);
  EXPECT_EQ(s.p, 6);
  EXPECT_EQ(s.s, 1000002 * 2 + 5 * 3);
  EXPECT_EQ(summaryLines(s, 1)[3], "Total : 1");
}

// A board of pieces in index order: cutting hides a piece and appends its parts.
struct Board {
  std::vector<Integer> den{1};
  std::vector<bool> visible{true};

  std::size_t cut(std::size_t i, int k) {
    visible[i] = false;
    const std::size_t first = den.size();
    for (int j = 0; j < k; ++j) {
      den.push_back(den[i] * k);
      visible.push_back(true);
    }
    return first;
  }

  std::vector<Integer> visibleDens() const {
    std::vector<Integer> out;
    for (std::size_t i = 0; i < den.size(); ++i) {
      if (visible[i]) out.push_back(den[i]);
    }
    return out;
  }
};

TEST(SummaryTest, DeepCutsPastSixtyFourBitsAreExact) {
  Board board;
  std::size_t current = 0;
  for (int depth = 1; depth <= 20; ++depth) {
    const std::size_t first = board.cut(current, 11);
    // Keep depth % 4 of the ten siblings, erase the others, go on cutting the first part.
    for (int j = 1 + depth % 4; j < 11; ++j) board.visible[first + j] = false;
    if (depth == 5) board.cut(first + 1, 7);
    if (depth == 13) board.cut(board.cut(first + 1, 2), 3);
    current = first;
  }
  board.cut(current, 3);  // 1/(3 * 11^20), well past 2^64
  const std::vector<Integer> dens = board.visibleDens();

  mpq_class expected = 0;
  std::int64_t expectedTotal = 0;
  for (const Integer& d : dens) {
    expected += mpq_class(1, d);
    if (d <= 200000) expectedTotal += std::llrint(100000.0 / d.get_si());
  }
  expected.canonicalize();
  ASSERT_GT(expected.get_den(), Integer("18446744073709551616"));

  const VisiblePieces pieces(dens);
  for (const auto& runs : {pieces.onePerPiece(), pieces.grouped()}) {
    const Summary s = summarize(runs);
    EXPECT_EQ(s.nbMorceaux, dens.size());
    EXPECT_EQ(s.total, expectedTotal);
    // p is a common multiple, and the least one: the cofactors p/den share no factor.
    Integer cofactors = 0;
    for (const Integer& d : dens) {
      ASSERT_TRUE(mpz_divisible_p(s.p.get_mpz_t(), d.get_mpz_t())) << d;
      Integer cofactor = s.p / d;
      mpz_gcd(cofactors.get_mpz_t(), cofactors.get_mpz_t(), cofactor.get_mpz_t());
    }
    EXPECT_EQ(cofactors, 1);
    mpq_class sum(s.s, s.p);
    sum.canonicalize();
    EXPECT_EQ(sum, expected);
    EXPECT_EQ(s.s / s.g, expected.get_num());
    EXPECT_EQ(s.p / s.g, expected.get_den());
    EXPECT_EQ(summaryLines(s, 1)[8], "Fraction réduite : " + expected.get_num().get_str() +
                                         " sur " + expected.get_den().get_str());
  }
}

TEST(SummaryTest, PiecesCaption) {
  EXPECT_EQ(piecesCaption(0), "Nombre de morceaux\r0");
  EXPECT_EQ(piecesCaption(120000), "Nombre de morceaux\r120000");
  EXPECT_EQ(piecesCaption(7)[18], '\x0d');
}

}  // namespace
}  // namespace frac
