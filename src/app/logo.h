#pragma once
// The program's logo: drawn at start-up at 126 x 126 for the entry panel's picture and the
// application icon, and at build time at the icon theme's sizes and as a scalable drawing.
#include <cairo.h>

#include <string>

namespace frac {

// The logo's design size, in pixels.
inline constexpr int kLogoSize = 126;

// Draws the logo filling (0, 0)-(size, size) of cr. Every edge falls on a whole pixel at every
// size, so that a 16-pixel icon is as sharp as the 126-pixel picture; the caption under the
// strips is left out below 96 pixels, where it could not be read.
void drawLogo(cairo_t* cr, int size);

// The logo as PNG bytes, size x size pixels (ARGB).
std::string logoPng(int size = kLogoSize);

}  // namespace frac
