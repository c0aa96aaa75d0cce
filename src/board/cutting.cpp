// Cutting the selected pieces into 2, 3, 5, 7 or 11 equal pieces.
#include "app/form1.h"

namespace frac {

void TForm1::BitBtn7Click(Component*) {
  decouperShapes(2);
}
void TForm1::BitBtn8Click(Component*) {
  decouperShapes(3);
}
void TForm1::BitBtn9Click(Component*) {
  decouperShapes(5);
}
void TForm1::BitBtn10Click(Component*) {
  decouperShapes(7);
}
void TForm1::BitBtn11Click(Component*) {
  decouperShapes(11);
}

void TForm1::decouperShapes(int k) {
  const std::uint32_t n = static_cast<std::uint32_t>(st.nbShapes);
  // Refused before anything changes: past the budget the board would stop responding.
  std::uint64_t selected = 0;
  for (std::uint32_t i = 1; i <= n; ++i) selected += pieces[i].selected ? 1 : 0;
  if (n + selected * static_cast<std::uint64_t>(k) > kMaxPieces) {
    app().ShowMessage("Trop de morceaux !");
    return;
  }
  pieces.reserve(n + selected * static_cast<std::uint64_t>(k));
  for (std::uint32_t i = 1; i <= n; ++i) {
    if (pieces[i].selected) {
      st.diviseurCoupe = pieces.denominators().value(pieces[i].den);
      fractionnerShape(i, k);
    }
  }
  flushBoardDamage();
  Bilan();
}

void TForm1::fractionnerShape(std::uint32_t piece, int k) {
  const Piece p = pieces[piece];
  const int w = p.width / k;
  int r = p.width - w * k;
  int offset = 0;
  // The product is made once per denominator and k, not once per piece.
  const std::uint32_t den =
      pieces.denominators().times(pieces.denominators().intern(st.diviseurCoupe), k);
  for (int j = 0; j < k; ++j) {
    Piece q{};
    q.brush = kCutFill;
    q.den = den;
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
  pieces[piece].visible = false;
  pieces[piece].selected = false;
  st.nbShapes = st.nbShapes + k;
  st.couleurShapes = kCutFill;
  invalidatePiece(piece);
}

}  // namespace frac
