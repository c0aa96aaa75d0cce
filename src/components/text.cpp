#include "components/text.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <memory>

namespace frac {

Rect unite(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  int l = std::min(a.left, b.left), t = std::min(a.top, b.top);
  int r = std::max(a.right(), b.right()), bt = std::max(a.bottom(), b.bottom());
  return {l, t, r - l, bt - t};
}

Rect intersect(const Rect& a, const Rect& b) {
  int l = std::max(a.left, b.left), t = std::max(a.top, b.top);
  int r = std::min(a.right(), b.right()), bt = std::min(a.bottom(), b.bottom());
  if (r <= l || bt <= t) return {};
  return {l, t, r - l, bt - t};
}

// Once per process: the aliases go into the font configuration before anything is looked up, then
// the default family is resolved under them.
const std::string& defaultFamilyFace() {
  static const std::string face = [] {
    static const char kAliases[] =
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
        "<alias binding=\"same\"><family>Ubuntu</family>"
        "<prefer><family>Liberation Sans</family></prefer></alias>"
        "<alias binding=\"same\"><family>Arial</family>"
        "<prefer><family>Liberation Sans</family></prefer></alias>"
        "</fontconfig>";
    FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kAliases),
                                   FcFalse);
    std::string found = kDefaultFamily;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kDefaultFamily));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
        found = reinterpret_cast<const char*>(family);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
  }();
  return face;
}

void ensureFontAliases() {
  defaultFamilyFace();
}

namespace {

// The stand-ins of the aliases above, and the face the default family resolves to, named
// directly: the face is the same, and the font map then looks each font up once instead of once
// for the name and again for the face found.
const char* familyToAsk(const std::string& family) {
  if (family.empty() || family == kDefaultFamily) return defaultFamilyFace().c_str();
  if (family == "Ubuntu" || family == "Arial") return "Liberation Sans";
  return family.c_str();
}

}  // namespace

PangoFontDescription* newFontDescription(const Font& f) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, familyToAsk(f.family));
  pango_font_description_set_absolute_size(
      d, (f.height > 0 ? f.height : kDefaultHeight) * static_cast<double>(PANGO_SCALE));
  pango_font_description_set_weight(
      d, f.style == FontStyle::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return d;
}

std::string displayText(std::string_view caption) {
  std::string s(caption);
  for (char& c : s)
    if (c == '\r') c = '\n';
  if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    s = valid;
    g_free(valid);
  }
  return s;
}

namespace {

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

void setFontAndText(PangoLayout* layout, const Font& f, std::string_view caption) {
  PangoFontDescription* d = newFontDescription(f);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  std::string text = displayText(caption);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
}

LayoutPtr makeLayout(cairo_t* cr, const Font& f, std::string_view caption) {
  LayoutPtr layout(pango_cairo_create_layout(cr));
  setFontAndText(layout.get(), f, caption);
  return layout;
}

}  // namespace

Size measureText(PangoContext* context, const Font& f, std::string_view caption) {
  if (!context) return measureText(f, caption);
  LayoutPtr layout(pango_layout_new(context));
  setFontAndText(layout.get(), f, caption);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout.get(), &w, &h);
  return {w, h};
}

Size measureText(const Font& f, std::string_view caption) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  LayoutPtr layout = makeLayout(cr, f, caption);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout.get(), &w, &h);
  layout.reset();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return {w, h};
}

void drawText(cairo_t* cr, const Font& f, int x, int y, std::string_view caption, int centreWidth) {
  cairo_save(cr);
  LayoutPtr layout = makeLayout(cr, f, caption);
  if (centreWidth >= 0) {
    pango_layout_set_width(layout.get(), centreWidth * PANGO_SCALE);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  }
  setSource(cr, f.color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
}

void setSource(cairo_t* cr, TColor c) {
  cairo_set_source_rgb(cr, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0);
}

Font Canvas::pixelFont() const {
  return Font{font.name, (font.size * 96 + 36) / 72, font.style, font.color};
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  cairo_save(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  if (brush.style == BrushStyle::Solid) {
    setSource(cr_, brush.color);
    cairo_rectangle(cr_, x1, y1, x2 - x1, y2 - y1);
    cairo_fill(cr_);
  }
  if (pen.width > 0) {
    setSource(cr_, pen.color);
    cairo_set_line_width(cr_, pen.width);
    cairo_rectangle(cr_, x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1);
    cairo_stroke(cr_);
  }
  cairo_restore(cr_);
}

int Canvas::TextWidth(std::string_view text) {
  return measureText(pixelFont(), text).width;
}
int Canvas::TextHeight(std::string_view text) {
  return measureText(pixelFont(), text).height;
}

void Canvas::TextOut(int x, int y, std::string_view text) {
  cairo_save(cr_);
  LayoutPtr layout = makeLayout(cr_, pixelFont(), text);
  if (brush.style == BrushStyle::Solid) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    setSource(cr_, brush.color);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
  }
  setSource(cr_, font.color);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout.get());
  cairo_restore(cr_);
}

}  // namespace frac
