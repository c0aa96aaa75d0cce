// The logo carried in the program is the one its drawing code makes: a change to the drawing
// that the build did not pick up, or bytes that are not the picture, show here.
#include "app/logo.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "components/text.h"

namespace frac {
namespace {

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
