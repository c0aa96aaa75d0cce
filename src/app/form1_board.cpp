// The main window's strip board: a new board of unit strips, the strip-count field, cutting,
// selecting and erasing. The pieces themselves are board/strips.h's.
#include "app/form1.h"
#include "board/strips.h"
#include "components/i18n.h"
#include "components/strtoint.h"

namespace frac {

void TForm1::LeNouveau(std::int32_t n) {
  // A board rebuilt while it has the focus keeps it: the child goes on with the keys.
  const bool hadFocus = Dpanel && focused() == Dpanel;
  detruireTout();
  st.nbUnites = n;
  creerPanel();
  if (n != 0) creerShapes(n);
  if (hadFocus) Dpanel->SetFocus();
}

void TForm1::creerPanel() {
  Dpanel = make<Panel>("FPanel1", this);
  Dpanel->bevel = false;
  Dpanel->setEnabled(true);
  Dpanel->setColor(clRed);
  Dpanel->setCaption("");
  Dpanel->OnPaint = [this](cairo_t* cr, const Rect& area) { pieces.paint(cr, area); };
  Dpanel->OnMouseDown = [this](Component*, MouseButton b, int x, int y) {
    if (auto i = pieces.hitTest(x, y)) FShapeMouseDown(*i, b, x, y);
  };
  Dpanel->OnTooltip = [this](int x, int y) -> std::optional<std::string> {
    auto i = pieces.hitTest(x, y);
    if (!i || !pieces[*i].showHint) return std::nullopt;
    return pieces.hint(*i);
  };
  Dpanel->setBounds({30, 75, Width() - 200, 420});
  // The entry and end panels lie over the working area: a board made while one shows
  // ("Bande unité" stays enabled on the end panel) must not cover it.
  Entree->BringToFront();
  Fini->BringToFront();
  mark_ = 0;
  bindBoardKeys();
}

void TForm1::creerShapes(std::int32_t n) {
  addStrips(pieces, n, Dpanel->Width());
  st.nbShapes = n;
  st.couleurShapes = kStripFill;
  st.nbUnites = n;
  invalidateBoard();
}

void TForm1::detruireTout() {
  if (Component* panel = FindComponent("FPanel1")) destroy(panel);
  Dpanel = nullptr;
  boardDamage_ = {};
  pieces.clear();
  st.nbShapes = 0;
}

void TForm1::BitBtn6Click(Component*) {
  if (Eunite->Text().empty()) Eunite->setText("1");
  std::int32_t n = StrToInt(Eunite->Text());
  // A negative count can only be pasted in; it is refused like any other text that is not a
  // count of strips.
  if (n < 0) throw InvalidInteger(Eunite->Text());
  LeNouveau(n);
  // The summary's lines wait for the first cut; its plain words say the new board at once.
  LiBilan->setAccessibleDescription(boardWords());
}

void TForm1::EuniteExit(Component*) {
  if (Eunite->Text().empty()) Eunite->setText("1");
}

void TForm1::EuniteKeyPress(Component*, char32_t& key) {
  if (!(key == 8 || key == 13 || key == '.' || (key >= '0' && key <= '9'))) key = 0;
  const std::string& t = Eunite->Text();
  // The words for one strip up to "1", for the count typed after (several when it is not yet
  // a number), in the language's plural form for that count.
  unsigned long count = 1;
  if (!(t.empty() || t == "0" || t == "1")) {
    count = std::strtoul(t.c_str(), nullptr, 10);
    if (count < 2) count = 2;
  }
  Lunite->setCaption(countForm("unité", "unités", count));
  BitBtn6->setCaption(countForm("Bande unité", "Bandes unité", count));
}

void TForm1::invalidatePiece(std::uint32_t i) {
  invalidateArea(pieces[i].rect());
}

void TForm1::flushBoardDamage() {
  if (Dpanel && !boardDamage_.empty()) Dpanel->invalidate(boardDamage_);
  boardDamage_ = {};
  if (Dpanel) Dpanel->itemsChanged();
}

void TForm1::invalidateBoard() {
  if (Dpanel) Dpanel->invalidate();
  if (Dpanel) Dpanel->itemsChanged();
}

// ---- Cutting

void TForm1::cutClick(Component* sender) {
  decouperShapes(sender->Tag());
}

void TForm1::decouperShapes(int k) {
  const std::uint32_t n = static_cast<std::uint32_t>(st.nbShapes);
  // Refused before anything changes: past the budget the board would stop responding.
  const std::uint64_t grown = n + selectedCount(pieces, n) * static_cast<std::uint64_t>(k);
  if (grown > kMaxPieces) {
    app().ShowMessage(_("Trop de morceaux !"));
    return;
  }
  pieces.reserve(grown);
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
  invalidateArea(cutPiece(pieces, piece, st.diviseurCoupe, k));
  st.nbShapes = st.nbShapes + k;
  st.couleurShapes = kCutFill;
}

// ---- Selecting and erasing

void TForm1::FShapeMouseDown(std::uint32_t i, MouseButton, int, int) {
  invalidateArea(toggleSelection(pieces, i, st.couleurShapes));
  flushBoardDamage();
}

void TForm1::BitToutClick(Component*) {
  if (st.nbShapes == 0) return;
  selectAll(pieces, static_cast<std::uint32_t>(st.nbShapes));
  invalidateBoard();
}

void TForm1::BitAucunClick(Component*) {
  if (st.nbShapes == 0) return;
  selectNone(pieces, static_cast<std::uint32_t>(st.nbShapes), st.couleurShapes);
  invalidateBoard();
}

void TForm1::BitEffacerClick(Component*) {
  invalidateArea(eraseSelected(pieces, static_cast<std::uint32_t>(st.nbShapes)));
  flushBoardDamage();
  Bilan();
  leftTold();
}

void TForm1::BitEffacer2Click(Component*) {
  if (st.nbShapes > 0) effaceQte(StrToInt(EdEfface1->Text()));
}

void TForm1::effaceQte(std::int32_t n) {
  const auto count = static_cast<std::uint32_t>(st.nbShapes);
  if (n > static_cast<std::int64_t>(visibleCount(pieces, count))) {
    app().ShowMessage(_("Pas assez de morceaux !"));

    return;
  }
  if (n < 1) return;
  invalidateArea(eraseFirst(pieces, count, n));
  flushBoardDamage();
  Bilan();
  leftTold();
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
