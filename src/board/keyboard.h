#pragma once
// Playing the board by keyboard: a focus mark that moves between the visible pieces, strip by
// strip. Pure functions over the piece store; the window keeps the marked piece and binds the keys.
#include <cstdint>
#include <optional>
#include <vector>

#include "board/pieces.h"
#include "components/components.h"

namespace frac {

// The piece the mark stands on when it was left on `from`: `from` itself while visible, else the
// visible piece nearest to it (same strip first, then the nearest strip; centres compared), or
// the first piece when `from` names none. Nothing on a board without visible pieces.
std::optional<std::uint32_t> markedPiece(const PieceStore& pieces, std::uint32_t from);

// Where a key takes the mark from the visible piece `from`: Left and Right to the neighbour in
// the same strip, Up and Down to the nearest piece (by centre) of the nearest strip above or
// below that still has pieces, Home and End to the first and last piece of the board. Stays on
// `from` at an edge; other keys do not move it.
std::uint32_t movedMark(const PieceStore& pieces, std::uint32_t from, Key key);

// The visible pieces in reading order: strip by strip, left to right.
std::vector<std::uint32_t> readingOrder(const PieceStore& pieces);

// Draws the mark on the piece whose outline is r, inside that outline so that the piece's own
// area repaints it: a blue frame two pixels wide, or the whole inside of a piece too narrow for
// one. Only what meets area is drawn.
void paintFocusFrame(cairo_t* cr, const Rect& area, const Rect& r);

}  // namespace frac
