#include "board/pieces.h"

#include <algorithm>
#include <cctype>

#include "components/text.h"

namespace frac {

std::uint32_t DenominatorTable::intern(const Integer& value) {
  auto it = ids_.find(value);
  if (it != ids_.end()) return it->second;
  auto id = static_cast<std::uint32_t>(values_.size());
  values_.push_back(value);
  ids_.emplace(value, id);
  return id;
}

std::uint32_t DenominatorTable::times(std::uint32_t id, int k) {
  std::uint64_t key = (static_cast<std::uint64_t>(id) << 8) | static_cast<std::uint8_t>(k);
  auto it = products_.find(key);
  if (it != products_.end()) return it->second;
  Integer product = values_[id] * k;
  std::uint32_t result = intern(product);
  products_.emplace(key, result);
  return result;
}

void DenominatorTable::clear() {
  values_.clear();
  ids_.clear();
  products_.clear();
}

std::uint32_t PieceStore::add(const Piece& p) {
  pieces_.push_back(p);
  return count();
}

void PieceStore::clear() {
  pieces_.clear();
  pieces_.shrink_to_fit();
  pieces_.push_back(Piece{});
  dens_.clear();
}

std::optional<std::uint32_t> PieceStore::find(std::string_view name) const {
  constexpr std::string_view prefix = "fshape";
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 10) return std::nullopt;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return std::nullopt;
  std::string_view digits = name.substr(prefix.size());
  if (digits[0] == '0') return std::nullopt;
  std::uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v < 1 || v > count()) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

std::optional<std::uint32_t> PieceStore::hitTest(int x, int y) const {
  for (std::uint32_t i = count(); i >= 1; --i) {
    const Piece& p = pieces_[i];
    if (p.visible && p.rect().contains(x, y)) return i;
  }
  return std::nullopt;
}

void PieceStore::paint(cairo_t* cr, const Rect& area) const {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Each piece is its outline colour filled over its whole box, then its fill inside a
  // one-pixel border: only rectangle fills, one path per colour (a handful of colours for any
  // number of pieces). Pieces never overlap, so the order between pieces does not matter.
  std::vector<std::pair<TColor, std::vector<std::uint32_t>>> byFill;
  std::vector<std::uint32_t> byPen[2];  // black outline, white outline
  for (std::uint32_t i = 1; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    if (!p.visible || p.width <= 0 || p.height <= 0) continue;
    if (p.left >= area.right() || p.top >= area.bottom() || p.left + p.width <= area.left ||
        p.top + p.height <= area.top)
      continue;
    byPen[p.selected ? 1 : 0].push_back(i);
    if (p.width <= 2 || p.height <= 2) continue;  // all outline
    auto it = std::find_if(byFill.begin(), byFill.end(),
                           [&](const auto& e) { return e.first == p.brush; });
    if (it == byFill.end()) {
      byFill.push_back({p.brush, {}});
      it = byFill.end() - 1;
    }
    it->second.push_back(i);
  }
  for (int pen = 0; pen < 2; ++pen) {
    if (byPen[pen].empty()) continue;
    for (std::uint32_t i : byPen[pen]) {
      const Piece& p = pieces_[i];
      cairo_rectangle(cr, p.left, p.top, p.width, p.height);
    }
    setSource(cr, pen ? clWhite : clBlack);
    cairo_fill(cr);
  }
  for (const auto& [color, list] : byFill) {
    for (std::uint32_t i : list) {
      const Piece& p = pieces_[i];
      cairo_rectangle(cr, p.left + 1, p.top + 1, p.width - 2, p.height - 2);
    }
    setSource(cr, color);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace frac
