#pragma once
// The board summary: what the visible pieces add up to. Takes the visible pieces in index
// order as runs of equal denominators; it does not deal with the board itself.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "exercise/fraction.h"

namespace frac {

// A run of consecutive visible pieces (in index order) sharing one denominator. `denId`
// identifies the denominator's value: equal ids <=> equal values. Consecutive runs may carry
// the same id (the summary merges them). A run whose count is 0 is ignored (its `den` is not
// read). Every piece's numerator is 1.
struct PieceRun {
  std::uint32_t denId;
  const Integer* den;
  std::uint64_t count;
};

struct Summary {
  std::uint64_t nbMorceaux = 0;  // visible pieces
  std::uint64_t nbSortes = 0;    // runs of equal denominators in index order
  std::int64_t total = 0;        // sum of rounded sizes, hundred-thousandths
  Integer p = 1;                 // common denominator (lcm)
  Integer s = 0;                 // sum of numerators over p
  Integer g = 1;                 // pgcd(s, p)
};

// Cost: linear in the number of runs, with one lcm per distinct denominator.
Summary summarize(std::span<const PieceRun> runs);

// Lines 1 to 8 of the summary box (index 0 is unused and left empty). When
// nbMorceaux is 0 only line 1 is filled in, the others are left empty: the caller keeps the
// lines it already shows.
std::array<std::string, 9> summaryLines(const Summary& s, std::int32_t nbUnites);

// Caption of the piece-count label: "Nombre de morceaux\r" followed by the count.
std::string piecesCaption(std::uint64_t nbMorceaux);

}  // namespace frac
