#include "classroom/charts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace frac {
namespace {

// An image the size of a chart, its pixels read back as colours.
class Picture {
 public:
  Picture(int w, int h)
      : s_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), cairo_surface_destroy),
        cr_(cairo_create(s_.get()), cairo_destroy) {}
  cairo_t* cr() const { return cr_.get(); }
  TColor at(int x, int y) const {
    cairo_surface_flush(s_.get());
    const unsigned char* row =
        cairo_image_surface_get_data(s_.get()) + y * cairo_image_surface_get_stride(s_.get());
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
    return rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  int count(TColor c) const {
    int n = 0;
    for (int y = 0; y < cairo_image_surface_get_height(s_.get()); ++y)
      for (int x = 0; x < cairo_image_surface_get_width(s_.get()); ++x) n += at(x, y) == c;
    return n;
  }

 private:
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s_;
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr_;
};

const std::string kHead = "Ton niveau :\n3\nTes résultats :\n";
std::string line(int level, int points) {
  return "5-3-11 -> Niveau " + std::to_string(level) +
         " - Fractionner une unité : " + std::to_string(points) + " point(s).\n";
}

TEST(Charts, BarsCoverTheWidthInOrder) {
  for (auto [n, w] : {std::pair{1, 90}, {3, 90}, {7, 100}, {200, 180}, {180, 180}, {1, 1}}) {
    int expectLeft = 0;
    for (int i = 0; i < n; ++i) {
      BarSpan s = barSpan(i, n, w);
      EXPECT_GE(s.right - s.left, 1) << n << " bars in " << w << ", bar " << i;
      EXPECT_LE(s.right, w);
      if (n <= w) {
        EXPECT_EQ(s.left, expectLeft) << n << " bars in " << w << ", bar " << i;
        expectLeft = s.right;
      } else if (i > 0) {
        EXPECT_GE(s.left, barSpan(i - 1, n, w).left);
      }
    }
    if (n <= w) {
      EXPECT_EQ(expectLeft, w) << n << " bars in " << w;
    }
  }
}

TEST(Charts, BarHeights) {
  struct Case {
    std::int32_t points, top;
    int h, height;
  };
  for (const Case& c :
       {Case{0, 15, 22, 0}, Case{15, 15, 22, 22}, Case{30, 15, 22, 22}, Case{1, 1000, 22, 1},
        Case{10, 20, 22, 11}, Case{-3, 15, 22, 0}, Case{2147483647, 2147483647, 500, 500}})
    EXPECT_EQ(barHeight(c.points, c.top, c.h), c.height) << c.points << " of " << c.top;
}

// Three lines: passed at level 1, stayed at level 2, passed at level 2. Bars 30 pixels wide
// with a gap, heights against a top of 15 points, a level mark where level 2 starts.
TEST(Charts, SmallChartPixels) {
  const PlayerRecord p = playerFromBytes("x", kHead + line(1, 12) + line(2, 7) + line(2, 10));
  Picture pic(90, 30);
  drawPointsStrip(pic.cr(), p, 90, 30);
  // First bar: 12 points of 15 are 24 pixels, rows 6 to 29.
  EXPECT_EQ(pic.at(14, 29), kPassColour);
  EXPECT_EQ(pic.at(14, 6), kPassColour);
  EXPECT_EQ(pic.at(14, 5), kChartBackground);
  EXPECT_EQ(pic.at(29, 29), kChartBackground);  // the gap after it
  // Second bar: the level changed, 7 points are 14 pixels.
  for (int y : {0, 5, 29}) EXPECT_EQ(pic.at(30, y), kLevelColour) << y;
  EXPECT_EQ(pic.at(45, 29), kStayColour);
  EXPECT_EQ(pic.at(45, 16), kStayColour);
  EXPECT_EQ(pic.at(45, 15), kChartBackground);
  EXPECT_EQ(pic.at(45, 10), kGridColour);  // the pass line shows above a short bar
  // Third bar: same level, no mark; 10 points reach the pass line exactly.
  EXPECT_EQ(pic.at(60, 29), kPassColour);
  EXPECT_EQ(pic.at(60, 0), kChartBackground);
  EXPECT_EQ(pic.at(75, 10), kPassColour);
  EXPECT_EQ(pic.at(75, 9), kChartBackground);
}

// Damaged lines draw nothing and move nothing; no lines at all draw no bar.
TEST(Charts, SmallChartSkipsDamagedLines) {
  Picture clean(90, 30), damaged(90, 30), none(90, 30);
  drawPointsStrip(clean.cr(), playerFromBytes("x", kHead + line(1, 12) + line(2, 7)), 90, 30);
  drawPointsStrip(damaged.cr(),
                  playerFromBytes("x", kHead + "abîmé\n" + line(1, 12) + "?\n" + line(2, 7)), 90,
                  30);
  drawPointsStrip(none.cr(), playerFromBytes("x", kHead + "abîmé\n"), 90, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 90; ++x) ASSERT_EQ(clean.at(x, y), damaged.at(x, y)) << x << ", " << y;
  EXPECT_EQ(none.count(kPassColour) + none.count(kStayColour) + none.count(kLevelColour), 0);
  EXPECT_GT(clean.count(kPassColour), 0);
}

TEST(Charts, HistoryChartShowsBarsAndTheLevelLine) {
  const PlayerRecord p = playerFromBytes("x", kHead + line(1, 12) + line(2, 4) + line(2, 11));
  Picture pic(500, 268);
  drawHistoryChart(pic.cr(), p, 500, 268);
  // Bars are 142 pixels wide (426 over three) and up to 222 high: most of their area shows.
  EXPECT_GT(pic.count(kPassColour), 2 * 100 * 150);
  EXPECT_GT(pic.count(kStayColour), 100 * 50);
  EXPECT_GT(pic.count(kLevelColour), 400);
  Picture empty(500, 268);
  drawHistoryChart(empty.cr(), playerFromBytes("x", kHead), 500, 268);
  EXPECT_EQ(empty.count(kPassColour) + empty.count(kStayColour), 0);
  // A surface too small for the plot still draws without harm.
  Picture tiny(20, 10);
  drawHistoryChart(tiny.cr(), p, 20, 10);
  EXPECT_EQ(tiny.count(kPassColour), 0);
}

}  // namespace
}  // namespace frac
