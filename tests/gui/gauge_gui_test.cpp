// The time gauge and the points drawn over it, read back from the real window.
#include <gtest/gtest.h>

#include <string>

#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::GtkProgram;
using testing::Rgb;
using testing::rgbOf;
using testing::Snapshot;

// Panel1 at 1026, 130 in the client area (below the 25-pixel menu bar), the gauge at 8, 5 in
// it, 120 x 343.
constexpr int kGaugeX = 1026 + 8, kGaugeY = 130 + 5 + 25;
constexpr int kW = 120, kH = 343;

const Rgb kFrame{170, 16, 170};
const Rgb kOutline = rgbOf(0x008000);
const Rgb kBar = rgbOf(clLime);
const Rgb kBarOutline = rgbOf(clRed);

// A pixel of the gauge, in the gauge's coordinates.
Rgb at(const Snapshot& s, int x, int y) {
  return s.at(kGaugeX + x, kGaugeY + y);
}

class Gauge : public ::testing::Test {
 protected:
  void SetUp() override {
    // Learning mode uncovers the working area.
    p.click(*p.f.BitBtn12);
    ASSERT_FALSE(p.f.Entree->Visible());
    ASSERT_TRUE(p.widgetShowing(*p.f.Panel1));
    ASSERT_EQ(p.toWindow(*p.f.gauge).x, kGaugeX);
    ASSERT_EQ(p.toWindow(*p.f.gauge).y, kGaugeY);
  }
  GtkProgram p;
};

// The frame: a green outline on the purple ground, along every edge, and nothing of the
// gauge outside it.
void expectFrame(const Snapshot& s) {
  for (int y : {0, 1, 60, 171, 341, 342}) {
    EXPECT_EQ(at(s, 0, y), kOutline) << "left edge " << y;
    EXPECT_EQ(at(s, 1, y), kOutline) << "left edge " << y;
    EXPECT_EQ(at(s, kW - 2, y), kOutline) << "right edge " << y;
    EXPECT_EQ(at(s, kW - 1, y), kOutline) << "right edge " << y;
    for (int x : {-1, kW}) {
      EXPECT_NE(at(s, x, y), kOutline) << x << ", " << y;
      EXPECT_NE(at(s, x, y), kFrame) << x << ", " << y;
    }
  }
  for (int x : {0, 2, 60, 117, 119}) {
    EXPECT_EQ(at(s, x, 0), kOutline) << "top edge " << x;
    EXPECT_EQ(at(s, x, 1), kOutline) << "top edge " << x;
    EXPECT_EQ(at(s, x, kH - 2), kOutline) << "bottom edge " << x;
    EXPECT_EQ(at(s, x, kH - 1), kOutline) << "bottom edge " << x;
    EXPECT_NE(at(s, x, -1), kOutline) << x;
    EXPECT_NE(at(s, x, kH), kOutline) << x;
    EXPECT_NE(at(s, x, kH), kFrame) << x;
  }
}

// The bar: red outline from (2, top) to (W - 3, H - 3), lime inside, purple above it.
void expectBar(const Snapshot& s, int top) {
  for (int x : {2, 60, kW - 3}) EXPECT_EQ(at(s, x, top), kBarOutline) << "top edge " << x;
  for (int x : {2, 60, kW - 3}) EXPECT_EQ(at(s, x, kH - 3), kBarOutline) << "bottom " << x;
  for (int y : {top, (top + kH - 3) / 2, kH - 3}) {
    EXPECT_EQ(at(s, 2, y), kBarOutline) << "left edge " << y;
    EXPECT_EQ(at(s, kW - 3, y), kBarOutline) << "right edge " << y;
  }
  for (auto [x, y] : {std::pair{3, top + 1},
                      {60, top + 1},
                      {kW - 4, top + 1},
                      {3, kH - 4},
                      {60, kH - 4},
                      {kW - 4, kH - 4}})
    EXPECT_EQ(at(s, x, y), kBar) << x << ", " << y;
  if (top > 2) {
    for (int x : {2, 60, kW - 3}) EXPECT_EQ(at(s, x, top - 1), kFrame) << "above " << x;
  }
}

TEST_F(Gauge, ProgressAt0_50And100) {
  // Each call draws the whole gauge again: the bar shrinks as well as grows.
  for (int v : {100, 0, 50}) {
    SCOPED_TRACE("v = " + std::to_string(v));
    p.f.gaugeProgress(v);
    Snapshot s = p.snapshot();
    s.save("gauge-" + std::to_string(v));
    expectFrame(s);
    if (v < 100) {
      EXPECT_EQ(at(s, 2, 2), kFrame);
      EXPECT_EQ(at(s, 60, 60), kFrame);
    }
    if (v == 0) {
      // No bar: the top corner would lie below the bottom one.
      for (int y : {kH - 4, kH - 3, 200}) EXPECT_EQ(at(s, 60, y), kFrame) << y;
      EXPECT_EQ(at(s, 2, kH - 3), kFrame);
    } else {
      expectBar(s, v == 50 ? 174 : 2);
    }
  }
}

// The dark pixels of the figure inside the frame: their bounding box.
Rect figure(const Snapshot& s) {
  int l = kW, t = kH, r = -1, b = -1;
  for (int y = 2; y < kH - 2; ++y)
    for (int x = 2; x < kW - 2; ++x) {
      Rgb c = at(s, x, y);
      if (c.r + c.g + c.b >= 120) continue;
      l = std::min(l, x);
      t = std::min(t, y);
      r = std::max(r, x);
      b = std::max(b, y);
    }
  return r < 0 ? Rect{} : Rect{l, t, r - l + 1, b - t + 1};
}

TEST_F(Gauge, PointsStandCentredOverTheGauge) {
  p.f.st.tempsEcoule = 50;
  int zeroWidth = 0;
  for (int n : {0, 12}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    p.f.lescore(n);
    Snapshot s = p.snapshot();
    s.save("gauge-score-" + std::to_string(n));
    // The gauge for the time gone is underneath.
    expectFrame(s);
    EXPECT_EQ(at(s, 60, kH - 4), kBar);
    EXPECT_EQ(at(s, 60, 100), kFrame);
    const Rect fig = figure(s);
    ASSERT_FALSE(fig.empty()) << "no figure drawn";
    // Dark pixels symmetric about the gauge's centre (the ink of figures sits a little below
    // the middle of their line).
    const double cx = fig.left + fig.width / 2.0, cy = fig.top + fig.height / 2.0;
    EXPECT_NEAR(cx, kW / 2.0, 3.0);
    EXPECT_NEAR(cy, kH / 2.0, 8.0);
    // 48-point figures: about 46 pixels of ink high.
    EXPECT_GE(fig.height, 38);
    EXPECT_LE(fig.height, 56);
    if (n == 0) zeroWidth = fig.width;
    if (n == 12) {
      EXPECT_GT(fig.width, zeroWidth + 20) << "two figures, one text";
    }
  }
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  return frac::testing::guiTestMain(argc, argv);
}
