#pragma once
// Making, cutting, selecting and erasing the strip board's pieces. Pure: the caller owns the
// store and its panel; each change returns the board area it changed, for the caller to
// repaint. Every walk covers pieces 1..n, the pieces the board holds.
#include <cstdint>
#include <vector>

#include "board/pieces.h"
#include "exercise/summary.h"

namespace frac {

// Adds n unit strips (n at least 1) to an empty store, stacked on a panel `panelWidth` wide:
// 350 pixels of strips shared out, a wider gap after every fifth and tenth strip.
void addStrips(PieceStore& pieces, std::int32_t n, int panelWidth);

// Visible pieces among 1..n, and selected ones.
std::uint64_t visibleCount(const PieceStore& pieces, std::uint32_t n);
std::uint64_t selectedCount(const PieceStore& pieces, std::uint32_t n);

// Cuts piece i into k pieces of one den*k-th each, side by side in its place (the leftover
// pixels go one each to the first pieces); the piece itself is hidden and deselected.
Rect cutPiece(PieceStore& pieces, std::uint32_t i, const Integer& den, int k);

// A press on piece i: selects it, or deselects it back to `fill`.
Rect toggleSelection(PieceStore& pieces, std::uint32_t i, TColor fill);
// "Tout": every visible piece selected. "Aucun": every piece deselected, filled with `fill`.
void selectAll(PieceStore& pieces, std::uint32_t n);
void selectNone(PieceStore& pieces, std::uint32_t n, TColor fill);
// Hides the selected pieces.
Rect eraseSelected(PieceStore& pieces, std::uint32_t n);
// Hides the first `count` visible pieces in index order (all there are when fewer).
Rect eraseFirst(PieceStore& pieces, std::uint32_t n, std::int64_t count);

// The visible pieces in index order, as runs of one denominator: what the summary adds up.
std::vector<PieceRun> visibleRuns(const PieceStore& pieces, std::uint32_t n);

}  // namespace frac
