// Selecting pieces with the mouse, "Tout" and "Aucun"; erasing the selection or a number of
// pieces; showing and hiding the erase tools.
#include "app/form1.h"
#include "components/strtoint.h"

namespace frac {

// A press flips piece i: a selected piece goes back to st.couleurShapes, any other takes
// kSelectedFill. Only this piece is invalidated, and the damage is flushed at once so the change
// shows under the mouse.
void TForm1::FShapeMouseDown(std::uint32_t i, MouseButton, int, int) {
  Piece& p = pieces[i];
  if (p.selected) {
    p.selected = false;
    p.brush = st.couleurShapes;
  } else {
    p.selected = true;
    p.brush = kSelectedFill;
  }
  invalidatePiece(i);
  flushBoardDamage();
}

// Hidden pieces are skipped, so a later erase never counts them; an empty board returns before the
// full repaint.
void TForm1::BitToutClick(Component*) {
  if (st.nbShapes == 0) return;
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(st.nbShapes); ++i) {
    Piece& p = pieces[i];
    if (p.visible) {
      p.selected = true;
      p.brush = kSelectedFill;
    }
  }
  invalidateBoard();
}

// Every piece is deselected and refilled, hidden ones included, then the whole board is repainted.
void TForm1::BitAucunClick(Component*) {
  if (st.nbShapes == 0) return;
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(st.nbShapes); ++i) {
    Piece& p = pieces[i];
    p.selected = false;
    p.brush = st.couleurShapes;
  }
  invalidateBoard();
}

// Damage is collected piece by piece and flushed once; Bilan runs after, so the summary sees the
// new set of visible pieces.
void TForm1::BitEffacerClick(Component*) {
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(st.nbShapes); ++i) {
    Piece& p = pieces[i];
    if (p.selected) {
      p.visible = false;
      p.selected = false;
      invalidatePiece(i);
    }
  }
  flushBoardDamage();
  Bilan();
}

void TForm1::BitEffacer2Click(Component*) {
  if (st.nbShapes > 0) effaceQte(StrToInt(EdEfface1->Text()));
}

// The visible pieces are counted first, so asking for more than exist shows a message and hides
// nothing; otherwise the first n visible pieces in index order go. With pieces 2, 3 and 5 visible
// and n = 2, pieces 2 and 3 are hidden and 5 stays.
void TForm1::effaceQte(std::int32_t n) {
  std::int64_t v = 0;
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(st.nbShapes); ++i)
    v += pieces[i].visible ? 1 : 0;
  if (n > v) {
    app().ShowMessage("Pas assez de morceaux !");
    return;
  }
  // An n below 1, negative ones too, passes the count check above and stops here with nothing
  // hidden.
  if (n < 1) return;
  std::int32_t hidden = 0;
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(st.nbShapes); ++i) {
    Piece& p = pieces[i];
    if (!p.visible) continue;
    p.visible = false;
    p.selected = false;
    invalidatePiece(i);
    if (++hidden == n) {
      flushBoardDamage();
      Bilan();
      return;
    }
  }
}

void TForm1::EdEfface1KeyPress(Component*, char32_t& key) {
  if (!(key == 8 || key == 13 || key == '.' || (key >= '0' && key <= '9'))) key = 0;
}

void TForm1::EdEfface1Exit(Component*) {
  if (EdEfface1->Text().empty()) EdEfface1->setText("1");
}

void TForm1::effacerSelec() {
  BitEffacer->setVisible(false);
  ShSelec2->setVisible(false);
  BitEffacer2->setVisible(false);
  EdEfface1->setVisible(false);
  Ldivid->setVisible(false);
  Ldiviz->setVisible(false);
}

void TForm1::afficherSelec() {
  BitEffacer->setVisible(true);
  ShSelec2->setVisible(true);
  BitEffacer2->setVisible(true);
  EdEfface1->setVisible(true);
  LBouts->setVisible(true);
  Ldivid->setVisible(true);
  Ldiviz->setVisible(true);
}

}  // namespace frac
