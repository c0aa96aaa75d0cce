// The strip board: making a new board of unit strips, clearing it, and the strip-count field.
#include "app/form1.h"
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
  st.nbShapes = 0;
  int extra = 0;
  const int h = 350 / n;
  const int gap = 50 / (n + 1);
  pieces.reserve(static_cast<std::size_t>(n));
  const std::uint32_t whole = pieces.denominators().intern(1);
  for (int k = 1; k <= n; ++k) {
    if (k > 4 && k % 5 == 1) extra += gap;
    if (k > 4 && k % 10 == 1) extra += 2 * gap;
    Piece p{};
    p.brush = kStripFill;
    p.height = static_cast<std::int16_t>(h);
    p.width = static_cast<std::int16_t>(Dpanel->Width() - 60);
    p.den = whole;
    p.tag = 1;
    p.strip = static_cast<std::uint16_t>(k);
    p.top = static_cast<std::int16_t>((gap + h) * (k - 1) + gap + 10 + extra);
    p.left = 30;
    p.visible = true;
    pieces.add(p);
    st.nbShapes = st.nbShapes + 1;
  }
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
}

void TForm1::EuniteExit(Component*) {
  if (Eunite->Text().empty()) Eunite->setText("1");
}

void TForm1::EuniteKeyPress(Component*, char32_t& key) {
  if (!(key == 8 || key == 13 || key == '.' || (key >= '0' && key <= '9'))) key = 0;
  const std::string& t = Eunite->Text();
  if (t.empty() || t == "0" || t == "1") {
    Lunite->setCaption("unité");
    BitBtn6->setCaption("Bande unité");
  } else {
    Lunite->setCaption("unités");
    BitBtn6->setCaption("Bandes unité");
  }
}

void TForm1::invalidatePiece(std::uint32_t i) {
  boardDamage_ = unite(boardDamage_, pieces[i].rect());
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

}  // namespace frac
