#include <algorithm>
#include <cmath>

#include "app/logo.h"
#include "components/text.h"

namespace frac {

void drawLogo(cairo_t* cr, int size) {
  const double k = static_cast<double>(size) / kLogoSize;
  // Design units (the 126-pixel picture) to whole pixels of this size.
  auto px = [k](double v) { return static_cast<int>(std::lround(v * k)); };
  auto thickness = [k](double w) { return std::max(1, static_cast<int>(std::lround(w * k))); };
  auto fill = [cr](int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_fill(cr);
  };

  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Light lavender ground, a framed white square with its drop shadow.
  setSource(cr, rgb(0xEE, 0xE6, 0xFF));
  fill(0, 0, size, size);
  cairo_set_source_rgba(cr, 0.25, 0.1, 0.35, 0.35);
  fill(px(12), px(12), px(120), px(120));
  const int frame = thickness(3);
  setSource(cr, clPurple);
  fill(px(6), px(6), px(114), px(114));
  setSource(cr, clWhite);
  fill(px(6) + frame, px(6) + frame, px(114) - frame, px(114) - frame);

  // A unit strip, its half, and its thirds with one third picked out: fractions by hand.
  // Pieces share their black borders, as on the board. Where a bordered strip would keep
  // less than 4 rows of colour, the strips go bare and only the cuts are drawn.
  const int line = thickness(1.5);
  const int tops[] = {px(18), px(46), px(74)};
  const bool bare = px(20) - 2 * line < 4;
  auto strip = [&](int row, int parts, int picked, TColor colour) {
    const int top = tops[row];
    int bottom = top + px(20);
    if (row < 2) bottom = std::min(bottom, tops[row + 1] - 1);
    const int inset = bare ? 0 : line;
    setSource(cr, clBlack);
    fill(px(16), top, px(104), bottom);
    for (int i = 0; i < parts; ++i) {
      const int left = px(16 + 88.0 * i / parts), right = px(16 + 88.0 * (i + 1) / parts);
      setSource(cr, i == picked ? TColor{0x08F7AA} : colour);
      fill(i == 0 ? left + inset : left + line, top + inset, i == parts - 1 ? right - inset : right,
           bottom - inset);
    }
  };
  strip(0, 1, -1, clYellow);
  strip(1, 2, -1, clLime);
  strip(2, 3, 1, clLime);
  cairo_restore(cr);

  if (size >= 96) {
    Font f{"Sans", px(14), FontStyle::Bold, clPurple};
    drawText(cr, f, px(36), px(96), "1/2 \xE2\x80\xA2 1/3");
  }
}

std::string drawLogoPng(int size) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  drawLogo(cr, size);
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
