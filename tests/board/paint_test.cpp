// The board's painting against a plain one-piece-at-a-time drawing of the same pieces: the
// batched fills must give the same pixels on boards far larger than one batch, whatever the
// mix of outlines, fill colours and hidden pieces.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "board/pieces.h"
#include "components/text.h"

namespace frac {
namespace {

constexpr int kW = 967, kH = 420;  // the board panel

struct Image {
  Image()
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH)), cr(cairo_create(surface)) {
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
  }
  ~Image() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  std::uint32_t at(int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

// Each visible piece on its own: the outline colour over its box, then its fill inside.
void paintOneByOne(const PieceStore& pieces, cairo_t* cr) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (std::uint32_t i = 1; i <= pieces.count(); ++i) {
    const Piece& p = pieces[i];
    if (!p.visible || p.width <= 0 || p.height <= 0) continue;
    setSource(cr, p.penColor());
    cairo_rectangle(cr, p.left, p.top, p.width, p.height);
    cairo_fill(cr);
    if (p.width <= 2 || p.height <= 2) continue;
    setSource(cr, p.brush);
    cairo_rectangle(cr, p.left + 1, p.top + 1, p.width - 2, p.height - 2);
    cairo_fill(cr);
  }
}

// A grid of pieces that never overlap, cells of `cw` by `ch` pixels; piece sizes, selection,
// fill and visibility drawn from a seeded generator. Most pieces are filled, mostly in two
// colours, so that on a fine grid each colour fills several batches; one in eight is too thin
// for a fill (all outline).
PieceStore grid(int cw, int ch, bool wholeCells, std::uint64_t seed) {
  PieceStore pieces;
  std::mt19937_64 rng(seed);
  const TColor fills[] = {kStripFill, kCutFill, kSelectedFill, 0x3366CC};
  for (int y = 0; y + ch <= kH; y += ch)
    for (int x = 0; x + cw <= kW; x += cw) {
      Piece p{};
      p.left = static_cast<std::int16_t>(x);
      p.top = static_cast<std::int16_t>(y);
      const bool thin = rng() % 8 == 0 || cw < 3 || ch < 3;
      p.width =
          static_cast<std::int16_t>(thin ? 1 + rng() % std::min(cw, 2) : 3 + rng() % (cw - 2));
      p.height =
          static_cast<std::int16_t>(thin ? 1 + rng() % std::min(ch, 2) : 3 + rng() % (ch - 2));
      if (wholeCells) {
        p.width = static_cast<std::int16_t>(cw);
        p.height = static_cast<std::int16_t>(ch);
      }
      p.brush = fills[rng() % 10 < 9 ? rng() % 2 : 2 + rng() % 2];
      p.selected = rng() % 3 == 0;
      p.visible = rng() % 7 != 0;
      p.tag = 1;
      pieces.add(p);
    }
  return pieces;
}

struct PaintCase {
  const char* name;
  int cellW, cellH;
  Rect area;
  bool wholeCells = false;  // pieces side by side, as the pieces of a cut lie
};

class BoardPaint : public ::testing::TestWithParam<PaintCase> {};

TEST_P(BoardPaint, SamePixelsAsOnePieceAtATime) {
  const PaintCase& c = GetParam();
  PieceStore pieces = grid(c.cellW, c.cellH, c.wholeCells, 7);
  Image batched, single;
  // The area clips both: pieces outside it are skipped by the board, clipped away here.
  cairo_rectangle(single.cr, c.area.left, c.area.top, c.area.width, c.area.height);
  cairo_clip(single.cr);
  paintOneByOne(pieces, single.cr);
  cairo_rectangle(batched.cr, c.area.left, c.area.top, c.area.width, c.area.height);
  cairo_clip(batched.cr);
  pieces.paint(batched.cr, c.area);
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (batched.at(x, y) != single.at(x, y) && differing++ == 0) {
        firstX = x;
        firstY = y;
      }
  EXPECT_EQ(differing, 0) << c.name << ": " << pieces.count() << " pieces, first difference at "
                          << firstX << ", " << firstY;
}

INSTANTIATE_TEST_SUITE_P(
    Boards, BoardPaint,
    ::testing::Values(
        // Far more than one batch of outlines and of each fill colour.
        PaintCase{"many small pieces", 4, 4, {0, 0, kW, kH}},
        // Pieces of 1 and 2 pixels, all outline, beside filled ones.
        PaintCase{"thin pieces", 3, 2, {0, 0, kW, kH}},
        // Fewer pieces than a batch holds.
        PaintCase{"few large pieces", 60, 40, {0, 0, kW, kH}},
        // A damaged area: only the pieces meeting it are drawn.
        PaintCase{"part of the board", 5, 4, {123, 77, 301, 211}},
        // Rows of pieces touching one another: outlines in runs, fills between them.
        PaintCase{"rows of touching pieces", 4, 5, {0, 0, kW, kH}, true},
        PaintCase{"rows of one pixel pieces", 1, 1, {0, 0, kW, kH}, true},
        PaintCase{"part of rows of touching pieces", 3, 3, {200, 10, 97, 300}, true}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

}  // namespace
}  // namespace frac

namespace frac {
namespace {

// A store grown one record at a time past the size that gets its own mapping, reserved for a
// cut, cleared and grown again: every record reads back as written at each step (the sanitizers
// watch the mappings made and given back on the way).
TEST(PieceStoreMemory, RecordsSurviveEveryGrowthAndANewBoard) {
  PieceStore store;
  auto record = [](std::uint32_t i) {
    Piece p{};
    p.left = static_cast<std::int16_t>(i % 967);
    p.top = static_cast<std::int16_t>(i % 420);
    p.width = 1;
    p.height = 1;
    p.den = i;
    p.strip = static_cast<std::uint16_t>(i % 999 + 1);
    p.visible = i % 3 != 0;
    return p;
  };
  auto check = [&](std::uint32_t n) {
    ASSERT_EQ(store.count(), n);
    for (std::uint32_t i = 1; i <= n; ++i) {
      const Piece& p = store[i];
      ASSERT_EQ(p.den, i);
      ASSERT_EQ(p.strip, i % 999 + 1);
      ASSERT_EQ(p.visible, i % 3 != 0);
    }
  };
  for (int board = 0; board < 2; ++board) {
    constexpr std::uint32_t kGrown = 100'000;  // 2.4 MB of records, through several growths
    for (std::uint32_t i = 1; i <= kGrown; ++i) ASSERT_EQ(store.add(record(i)), i);
    check(kGrown);
    constexpr std::uint32_t kCut = 400'000;  // then room made at once, as a cut makes it
    store.reserve(kCut);
    check(kGrown);
    for (std::uint32_t i = kGrown + 1; i <= kCut; ++i) store.add(record(i));
    check(kCut);
    store.clear();
    EXPECT_EQ(store.count(), 0u);
  }
}

}  // namespace
}  // namespace frac
