// The focus mark on the board: its moves and its drawing.
#include "board/keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

namespace frac {

namespace {

// Order within the board: strip, then left edge. Zero-width pieces share their left edge with
// the piece after them: they come first, as they end the piece that was cut into them.
auto place(const PieceStore& s, std::uint32_t i) {
  const Piece& p = s[i];
  return std::make_tuple(p.strip, p.left, p.width, i);
}

// Twice the horizontal centre, to stay in whole numbers.
int centre2(const Piece& p) {
  return 2 * p.left + p.width;
}

}  // namespace

std::vector<std::uint32_t> readingOrder(const PieceStore& pieces) {
  // The place packed in one word (strip, left, width; 16 bits each), sorted with the index:
  // a reader asks again after every change, on boards of a hundred thousand pieces.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
  for (std::uint32_t i = 1; i <= pieces.count(); ++i) {
    const Piece& p = pieces[i];
    if (!p.visible) continue;
    auto biased = [](std::int16_t v) { return static_cast<std::uint64_t>(v + 32768); };
    keyed.emplace_back(
        static_cast<std::uint64_t>(p.strip) << 32 | biased(p.left) << 16 | biased(p.width), i);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::uint32_t> order;
  order.reserve(keyed.size());
  for (const auto& k : keyed) order.push_back(k.second);
  return order;
}

std::optional<std::uint32_t> markedPiece(const PieceStore& pieces, std::uint32_t from) {
  const std::uint32_t n = pieces.count();
  if (from >= 1 && from <= n && pieces[from].visible) return from;
  const bool known = from >= 1 && from <= n;
  std::optional<std::uint32_t> best;
  std::tuple<int, int, std::uint16_t, std::int16_t, std::uint32_t> bestKey{};
  for (std::uint32_t i = 1; i <= n; ++i) {
    const Piece& p = pieces[i];
    if (!p.visible) continue;
    std::tuple<int, int, std::uint16_t, std::int16_t, std::uint32_t> key{0, 0, p.strip, p.left, i};
    if (known) {
      const Piece& q = pieces[from];
      key = {std::abs(int(p.strip) - int(q.strip)), std::abs(centre2(p) - centre2(q)), p.strip,
             p.left, i};
    }
    if (!best || key < bestKey) {
      best = i;
      bestKey = key;
    }
  }
  return best;
}

std::uint32_t movedMark(const PieceStore& pieces, std::uint32_t from, Key key) {
  const std::uint32_t n = pieces.count();
  if (from < 1 || from > n || !pieces[from].visible) return from;
  const Piece& q = pieces[from];
  const auto here = place(pieces, from);
  std::optional<std::uint32_t> best;
  auto better = [&](std::uint32_t i, auto&& less) {
    if (!best || less(i, *best)) best = i;
  };
  switch (key) {
    case Key::Left:
    case Key::Right:
      for (std::uint32_t i = 1; i <= n; ++i) {
        if (!pieces[i].visible || pieces[i].strip != q.strip || i == from) continue;
        if (key == Key::Right && place(pieces, i) > here)
          better(i, [&](auto a, auto b) { return place(pieces, a) < place(pieces, b); });
        if (key == Key::Left && place(pieces, i) < here)
          better(i, [&](auto a, auto b) { return place(pieces, a) > place(pieces, b); });
      }
      break;
    case Key::Up:
    case Key::Down: {
      // The nearest strip in that direction that still shows a piece.
      std::optional<std::uint16_t> strip;
      for (std::uint32_t i = 1; i <= n; ++i) {
        const Piece& p = pieces[i];
        if (!p.visible) continue;
        bool ahead = key == Key::Down ? p.strip > q.strip : p.strip < q.strip;
        if (!ahead) continue;
        if (!strip || (key == Key::Down ? p.strip < *strip : p.strip > *strip)) strip = p.strip;
      }
      if (!strip) break;
      for (std::uint32_t i = 1; i <= n; ++i) {
        const Piece& p = pieces[i];
        if (!p.visible || p.strip != *strip) continue;
        better(i, [&](auto a, auto b) {
          return std::make_tuple(std::abs(centre2(pieces[a]) - centre2(q)), place(pieces, a)) <
                 std::make_tuple(std::abs(centre2(pieces[b]) - centre2(q)), place(pieces, b));
        });
      }
      break;
    }
    case Key::Home:
    case Key::End:
      for (std::uint32_t i = 1; i <= n; ++i) {
        if (!pieces[i].visible) continue;
        if (key == Key::Home)
          better(i, [&](auto a, auto b) { return place(pieces, a) < place(pieces, b); });
        else
          better(i, [&](auto a, auto b) { return place(pieces, a) > place(pieces, b); });
      }
      break;
    default:
      break;
  }
  return best.value_or(from);
}

void paintFocusFrame(cairo_t* cr, const Rect& area, const Rect& r) {
  const Rect inside{r.left + 1, r.top + 1, r.width - 2, r.height - 2};
  if (inside.empty() || intersect(inside, area).empty()) return;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  setSource(cr, clBlue);
  cairo_rectangle(cr, inside.left, inside.top, inside.width, inside.height);
  if (inside.width > 4 && inside.height > 4) {
    cairo_rectangle(cr, inside.left + 2, inside.top + 2, inside.width - 4, inside.height - 4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace frac
