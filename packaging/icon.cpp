// Build-time tool: writes the program's logo as an icon file, a PNG of the size asked or a
// scalable SVG of the same drawing. Usage: frac_icon FILE.png SIZE | frac_icon FILE.svg
#include <cairo-svg.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/logo.h"

namespace {

// A tail longer than s gives false at once, so compare never starts before the string's beginning.
// For example, "a.svg" against ".svg" compares from index 1.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Returns 1 so that every failing path can return fail(...) directly as main's exit code.
int fail(const std::string& what) {
  std::fprintf(stderr, "frac_icon: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && endsWith(argv[1], ".svg")) {
    // The SVG form takes no size: the drawing is kLogoSize square, in pixel units.
    cairo_surface_t* s = cairo_svg_surface_create(argv[1], frac::kLogoSize, frac::kLogoSize);
    cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(s);
    frac::drawLogo(cr, frac::kLogoSize);
    cairo_destroy(cr);
    // Finishing writes out the document, so the status read next also covers writing the file.
    cairo_surface_finish(s);
    cairo_status_t st = cairo_surface_status(s);
    cairo_surface_destroy(s);
    return st == CAIRO_STATUS_SUCCESS
               ? 0
               : fail(std::string(argv[1]) + ": " + cairo_status_to_string(st));
  }
  if (argc == 3 && endsWith(argv[1], ".png")) {
    // atoi gives 0 for text that is not a number, so such a size is refused by the lower bound.
    int size = std::atoi(argv[2]);
    if (size < 1 || size > 1024) return fail(std::string("size out of range: ") + argv[2]);
    std::string png = frac::drawLogoPng(size);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) return fail(std::string("cannot write ") + argv[1]);
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // The file is closed even after a short write, and a failed close also fails, since buffered
    // bytes are written on close.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : fail(std::string("cannot write ") + argv[1]);
  }
  return fail("usage: frac_icon FILE.png SIZE | frac_icon FILE.svg");
}
