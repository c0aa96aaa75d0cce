#include "app/logo.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "components/text.h"

namespace frac {
namespace {

// The logo drawn at one size, decoded back from its PNG bytes.
class Picture {
 public:
  explicit Picture(int size) : png_(drawLogoPng(size)) {
    surface_.reset(cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* self = static_cast<Picture*>(closure);
          if (self->read_ + length > self->png_.size()) return CAIRO_STATUS_READ_ERROR;
          self->png_.copy(reinterpret_cast<char*>(data), length, self->read_);
          self->read_ += length;
          return CAIRO_STATUS_SUCCESS;
        },
        this));
    cairo_surface_flush(surface_.get());
  }
  bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_.get()); }
  int height() const { return cairo_image_surface_get_height(surface_.get()); }
  // 0xRRGGBB
  std::uint32_t at(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                               y * cairo_image_surface_get_stride(surface_.get());
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }

 private:
  struct Free {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  std::string png_;
  std::size_t read_ = 0;
  std::unique_ptr<cairo_surface_t, Free> surface_;
};

constexpr std::uint32_t kYellow = 0xFFFF00, kLime = 0x00FF00, kPicked = 0xAAF708;

bool inStrip(std::uint32_t c) {
  return c == kYellow || c == kLime || c == kPicked;
}

// Runs of strip colour met along a line of pixels, each run by its colour.
template <class At>
std::vector<std::uint32_t> stripRuns(int length, At at) {
  std::vector<std::uint32_t> runs;
  std::uint32_t previous = 0;
  bool inside = false;
  for (int i = 0; i < length; ++i) {
    std::uint32_t c = at(i);
    if (inStrip(c) && (!inside || c != previous)) runs.push_back(c);
    inside = inStrip(c);
    previous = c;
  }
  return runs;
}

int px(double v, int size) {
  return static_cast<int>(std::lround(v * size / kLogoSize));
}

class LogoAtSize : public ::testing::TestWithParam<int> {};

// Every icon size the package ships, and the entry panel's own picture.
INSTANTIATE_TEST_SUITE_P(IconSizes, LogoAtSize,
                         ::testing::Values(16, 22, 24, 32, 48, 64, 126, 128, 256));

TEST_P(LogoAtSize, IsASquareOfThatSize) {
  Picture p(GetParam());
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.width(), GetParam());
  EXPECT_EQ(p.height(), GetParam());
}

// Drawn for the size, not scaled from another: every edge on a pixel, so the ground, shadow,
// frame, white, borders and three strip colours are the only colours above the caption. A
// picture scaled with smoothing shows dozens of blends there.
TEST_P(LogoAtSize, IsCrispAboveTheCaption) {
  const int size = GetParam();
  Picture p(size);
  ASSERT_TRUE(p.ok());
  std::set<std::uint32_t> colours;
  for (int y = 0; y < px(95, size); ++y)
    for (int x = 0; x < size; ++x) colours.insert(p.at(x, y));
  EXPECT_LE(colours.size(), 8u);
  EXPECT_TRUE(colours.count(kYellow) && colours.count(kLime) && colours.count(kPicked));
}

// Whatever the size, a child sees three separate strips, the second in halves and the third in
// thirds with the middle one picked out.
TEST_P(LogoAtSize, ShowsTheWholeTheHalvesAndThePickedThird) {
  const int size = GetParam();
  Picture p(size);
  ASSERT_TRUE(p.ok());
  // Down through the first third: the three strips, apart.
  const int x = px(16 + 88.0 / 6, size);
  EXPECT_EQ(stripRuns(size, [&](int y) { return p.at(x, y); }),
            (std::vector<std::uint32_t>{kYellow, kLime, kLime}));
  // Across each strip's middle row: one, two and three pieces.
  auto across = [&](double top) {
    const int y = px(top, size) + px(20, size) / 2;
    return stripRuns(size, [&](int i) { return p.at(i, y); });
  };
  EXPECT_EQ(across(18), (std::vector<std::uint32_t>{kYellow}));
  EXPECT_EQ(across(46), (std::vector<std::uint32_t>{kLime, kLime}));
  EXPECT_EQ(across(74), (std::vector<std::uint32_t>{kLime, kPicked, kLime}));
}

// Borders stay thin beside the colour they surround: at small sizes a bordered strip would be
// a black bar with a line of colour in it.
TEST_P(LogoAtSize, StripsAreMostlyColour) {
  const int size = GetParam();
  Picture p(size);
  ASSERT_TRUE(p.ok());
  for (double top : {18, 46, 74}) {
    int coloured = 0, all = 0;
    for (int y = px(top, size); y < px(top + 20, size); ++y)
      for (int x = px(16, size); x < px(104, size); ++x, ++all) coloured += inStrip(p.at(x, y));
    EXPECT_GE(2 * coloured, all) << "strip at " << top;
  }
}

// The logo carried in the program is the one its drawing code makes: a change to the drawing
// that the build did not pick up, or bytes that are not the picture, show here.
struct PngReader {
  std::string_view bytes;
  static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
    auto* self = static_cast<PngReader*>(closure);
    if (self->bytes.size() < length) return CAIRO_STATUS_READ_ERROR;
    self->bytes.copy(reinterpret_cast<char*>(data), length);
    self->bytes.remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
  }
};

TEST(Logo, BuiltInBytesAreTheLogoDrawnNow) {
  ensureFontAliases();
  const std::string drawn = drawLogoPng();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(std::string(logoPng()), drawn);
}

TEST(Logo, BuiltInBytesAreA126PixelSquarePicture) {
  PngReader reader{logoPng()};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(&PngReader::read, &reader);
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 126);
  EXPECT_EQ(cairo_image_surface_get_height(s), 126);
  EXPECT_TRUE(reader.bytes.empty());
  // The frame's corner is purple, the first strip yellow: the picture, not only its size.
  cairo_surface_flush(s);
  auto pixel = [&](int x, int y) {
    const unsigned char* row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(6, 6), static_cast<std::uint32_t>(0x800080));
  EXPECT_EQ(pixel(60, 28), static_cast<std::uint32_t>(0xFFFF00));
  cairo_surface_destroy(s);
}

}  // namespace
}  // namespace frac
