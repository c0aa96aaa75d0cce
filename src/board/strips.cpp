/*
 * Builds and edits the strip board's pieces in a caller-owned PieceStore, each walk covering
 * indices 1 to n. addStrips lays out the unit strips, and cutPiece appends k narrower pieces in
 * place of the one it hides. The other helpers only flip the visible and selected flags; those
 * returning a Rect give the union of the changed pieces, for the caller to repaint just that area.
 */
#include "board/strips.h"

namespace frac {

// Integer division shares out the space: n = 7 gives h = 50 and gap = 50 / 8 = 6, strip 1 at top
// 16, and strip 6, pushed down by one extra gap, at 56 * 5 + 16 + 6 = 302.
void addStrips(PieceStore& pieces, std::int32_t n, int panelWidth) {
  int extra = 0;
  const int h = 350 / n;
  const int gap = 50 / (n + 1);
  pieces.reserve(static_cast<std::size_t>(n));
  const std::uint32_t whole = pieces.denominators().intern(1);
  for (int k = 1; k <= n; ++k) {
    // Strip 6 and every fifth strip after it get one extra gap; strips 11, 21 and so on get two
    // more on top, so extra grows by 3 * gap there.
    if (k > 4 && k % 5 == 1) extra += gap;
    if (k > 4 && k % 10 == 1) extra += 2 * gap;
    Piece p{};
    p.brush = kStripFill;
    p.height = static_cast<std::int16_t>(h);
    p.width = static_cast<std::int16_t>(panelWidth - 60);
    p.den = whole;
    p.tag = 1;
    p.strip = static_cast<std::uint16_t>(k);
    p.top = static_cast<std::int16_t>((gap + h) * (k - 1) + gap + 10 + extra);
    p.left = 30;
    p.visible = true;
    pieces.add(p);
  }
}

std::uint64_t visibleCount(const PieceStore& pieces, std::uint32_t n) {
  std::uint64_t v = 0;
  for (std::uint32_t i = 1; i <= n; ++i) v += pieces[i].visible ? 1 : 0;
  return v;
}

std::uint64_t selectedCount(const PieceStore& pieces, std::uint32_t n) {
  std::uint64_t v = 0;
  for (std::uint32_t i = 1; i <= n; ++i) v += pieces[i].selected ? 1 : 0;
  return v;
}

Rect cutPiece(PieceStore& pieces, std::uint32_t i, const Integer& den, int k) {
  const Piece p = pieces[i];
  // A width of 100 cut with k = 3 gives w = 33 and r = 1, so the pieces are 34, 33 and 33 wide at
  // left offsets 0, 34 and 67.
  const int w = p.width / k;
  int r = p.width - w * k;
  int offset = 0;
  // The product is made once per denominator and k, not once per piece.
  const std::uint32_t id = pieces.denominators().times(pieces.denominators().intern(den), k);
  for (int j = 0; j < k; ++j) {
    Piece q{};
    q.brush = kCutFill;
    q.den = id;
    q.showHint = true;
    q.height = p.height;
    q.tag = 1;
    q.strip = p.strip;
    int width = w;
    if (r > 0) {
      width = w + 1;
      --r;
    }
    q.width = static_cast<std::int16_t>(width);
    q.top = p.top;
    q.left = static_cast<std::int16_t>(p.left + offset);
    q.visible = true;
    pieces.add(q);
    offset += width;
  }
  // The flags are set through pieces[i] because p is a copy; the returned rect is the hidden
  // piece's area.
  pieces[i].visible = false;
  pieces[i].selected = false;
  return pieces[i].rect();
}

Rect toggleSelection(PieceStore& pieces, std::uint32_t i, TColor fill) {
  Piece& p = pieces[i];
  if (p.selected) {
    p.selected = false;
    p.brush = fill;
  } else {
    p.selected = true;
    p.brush = kSelectedFill;
  }
  return p.rect();
}

void selectAll(PieceStore& pieces, std::uint32_t n) {
  for (std::uint32_t i = 1; i <= n; ++i) {
    Piece& p = pieces[i];
    if (p.visible) {
      p.selected = true;
      p.brush = kSelectedFill;
    }
  }
}

void selectNone(PieceStore& pieces, std::uint32_t n, TColor fill) {
  for (std::uint32_t i = 1; i <= n; ++i) {
    Piece& p = pieces[i];
    p.selected = false;
    p.brush = fill;
  }
}

Rect eraseSelected(PieceStore& pieces, std::uint32_t n) {
  Rect damage{};
  for (std::uint32_t i = 1; i <= n; ++i) {
    Piece& p = pieces[i];
    if (p.selected) {
      p.visible = false;
      p.selected = false;
      damage = unite(damage, p.rect());
    }
  }
  return damage;
}

Rect eraseFirst(PieceStore& pieces, std::uint32_t n, std::int64_t count) {
  Rect damage{};
  std::int64_t hidden = 0;
  for (std::uint32_t i = 1; i <= n && hidden < count; ++i) {
    Piece& p = pieces[i];
    if (!p.visible) continue;
    p.visible = false;
    p.selected = false;
    damage = unite(damage, p.rect());
    ++hidden;
  }
  return damage;
}

// Only neighbours merge: visible denominators 2, 2, 3, 2 give three runs, (2, 2), (3, 1) and (2,
// 1).
std::vector<PieceRun> visibleRuns(const PieceStore& pieces, std::uint32_t n) {
  std::vector<PieceRun> runs;
  for (std::uint32_t i = 1; i <= n; ++i) {
    const Piece& p = pieces[i];
    if (!p.visible) continue;
    if (!runs.empty() && runs.back().denId == p.den)
      ++runs.back().count;
    else
      runs.push_back({p.den, &pieces.denominators().value(p.den), 1});
  }
  return runs;
}

}  // namespace frac
