#include <cairo.h>

#include "app/logo.h"
#include "components/text.h"

namespace frac {

std::string drawLogoPng() {
  const int size = 126;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  // Light lavender ground, a framed square with its drop shadow.
  setSource(cr, rgb(0xEE, 0xE6, 0xFF));
  cairo_paint(cr);
  cairo_set_source_rgba(cr, 0.25, 0.1, 0.35, 0.35);
  cairo_rectangle(cr, 12, 12, 108, 108);
  cairo_fill(cr);
  setSource(cr, clWhite);
  cairo_rectangle(cr, 6, 6, 108, 108);
  cairo_fill_preserve(cr);
  setSource(cr, clPurple);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // A unit strip, its half, and its thirds with one third picked out: fractions by hand.
  auto strip = [&](double y, int parts, int picked, TColor fill) {
    double w = 88.0 / parts;
    for (int i = 0; i < parts; ++i) {
      cairo_rectangle(cr, 16 + i * w, y, w, 20);
      setSource(cr, i == picked ? 0x08F7AA : fill);
      cairo_fill_preserve(cr);
      setSource(cr, clBlack);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    }
  };
  strip(18, 1, -1, clYellow);
  strip(46, 2, -1, clLime);
  strip(74, 3, 1, clLime);
  Font f{"Sans", 14, FontStyle::Bold, clPurple};
  drawText(cr, f, 36, 96, "1/2 \xE2\x80\xA2 1/3");
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(s);
  return png;
}

}  // namespace frac
