// The main window's board by keyboard and for screen readers: the focus mark's keys and the
// pieces as assistive technology reads them. The moves are board/keyboard.h's.
#include <string>
#include <unordered_map>

#include "app/form1.h"
#include "board/keyboard.h"
#include "board/words.h"
#include "components/i18n.h"

namespace frac {

// ---- the board's pieces for assistive technology

class BoardItems : public SurfaceItems {
 public:
  explicit BoardItems(TForm1& f) : f_(f) {}
  std::string surfaceName() const override { return _("bandes unité"); }
  std::vector<SurfaceItem> items() const override {
    const std::vector<std::uint32_t> order = readingOrder(f_.pieces);
    std::vector<SurfaceItem> out;
    out.reserve(order.size());
    std::unordered_map<std::uint32_t, std::string> words;  // per denominator
    // Named in the language of the window's texts, as the child hears the rest of it.
    const std::string language = uiLanguage();
    // Reading order goes strip by strip: each piece's place in its strip, out of how many.
    std::unordered_map<std::uint16_t, unsigned> inStrip;
    for (std::uint32_t i : order) ++inStrip[f_.pieces[i].strip];
    std::unordered_map<std::uint16_t, unsigned> seen;
    for (std::uint32_t i : order) {
      const Piece& p = f_.pieces[i];
      auto w = words.find(p.den);
      if (w == words.end())
        w = words.emplace(p.den, pieceWords(f_.pieces.denominators().value(p.den), language)).first;
      out.push_back({.key = i,
                     .box = p.rect(),
                     .name = w->second,
                     .description = placeWords(++seen[p.strip], inStrip[p.strip], p.strip),
                     .selected = p.selected});
    }
    return out;
  }
  // "2 sur 5, bande 1": a piece told apart from the others of its strip; a strip alone in its
  // row is just "bande 1".
  static std::string placeWords(unsigned place, unsigned of, unsigned strip) {
    if (of <= 1) return formatText(_("bande %u"), strip);
    // TRANSLATORS: a piece's place among the pieces of its strip, then the strip: "2 sur 5,
    // bande 1" is the second of five pieces of the first strip.
    return formatText(_("%u sur %u, bande %u"), place, of, strip);
  }
  // What a child hears of a piece: its name, its place and whether it is selected.
  std::string pieceSpoken(std::uint32_t key) const {
    for (const SurfaceItem& it : items())
      if (it.key == key) {
        std::string words = it.name + ", " + it.description;
        if (it.selected) words += std::string(", ") + _("sélectionné");
        return words;
      }
    return {};
  }
  std::optional<std::uint32_t> focusedItem() const override { return f_.markedPiece(); }
  void activate(std::uint32_t key) override {
    f_.app().dispatch([&] {
      if (key >= 1 && key <= f_.pieces.count() && f_.pieces[key].visible) {
        f_.moveMark(key);
        f_.FShapeMouseDown(key, MouseButton::Left, 0, 0);
      }
    });
  }

 private:
  TForm1& f_;
};

// ---- TForm1

void TForm1::bindBoardKeys() {
  if (!boardItems_) boardItems_ = std::make_unique<BoardItems>(*this);
  // Right after the strip-count field in the tab order: equal orders keep creation order.
  Dpanel->setTabOrder(Eunite->TabOrder());
  Dpanel->OnKeyDown = [this](Component*, Key k) { return boardKeyDown(k); };
  Dpanel->OnFocusChange = [this](Component*) {
    if (auto i = markedPiece()) {
      mark_ = *i;
      invalidatePiece(*i);
      flushBoardDamage();
      // Arriving on the board says which piece is marked, where, and whether it is selected.
      if (Dpanel->Focused()) answer(static_cast<BoardItems&>(*boardItems_).pieceSpoken(*i));
    }
  };
  auto paintPieces = Dpanel->OnPaint;
  Dpanel->OnPaint = [this, paintPieces](cairo_t* cr, const Rect& area) {
    if (paintPieces) paintPieces(cr, area);
    paintMark(cr, area);
  };
  Dpanel->setItems(boardItems_.get());
  Dpanel->setFocusable(true);
}

std::optional<std::uint32_t> TForm1::markedPiece() const {
  return frac::markedPiece(pieces, mark_);
}

void TForm1::moveMark(std::uint32_t to) {
  if (auto old = markedPiece()) invalidatePiece(*old);
  mark_ = to;
  invalidatePiece(to);
  flushBoardDamage();
}

bool TForm1::boardKeyDown(Key k) {
  auto at = markedPiece();
  if (!at) return false;
  if (k == Key::Space || k == Key::Return) {
    mark_ = *at;
    const Piece& p = pieces[*at];
    FShapeMouseDown(*at, MouseButton::Left, p.left + p.width / 2, p.top + p.height / 2);
    answer(pieces[*at].selected ? _("sélectionné") : _("pas sélectionné"));
    return true;
  }
  moveMark(movedMark(pieces, *at, k));
  return true;
}

void TForm1::paintMark(cairo_t* cr, const Rect& area) const {
  if (!Dpanel || !Dpanel->Focused()) return;
  if (auto at = markedPiece()) paintFocusFrame(cr, area, pieces[*at].rect());
}

}  // namespace frac
