#pragma once
// The program's logo. The 126 x 126 picture of the entry panel and the application icon is
// drawn when the program is built and carried in it as PNG bytes (see make_logo.cpp); the icon
// theme's sizes and the scalable drawing are made at build time from the same drawing.
#include <cairo.h>

#include <string>
#include <string_view>

namespace frac {

// The logo's design size, in pixels.
inline constexpr int kLogoSize = 126;

// Draws the logo filling (0, 0)-(size, size) of cr. Every edge falls on a whole pixel at every
// size, so that a 16-pixel icon is as sharp as the 126-pixel picture; the caption under the
// strips is left out below 96 pixels, where it could not be read.
void drawLogo(cairo_t* cr, int size);

// Draws the logo now, size x size pixels (ARGB), and encodes it as PNG.
std::string drawLogoPng(int size = kLogoSize);

// The 126-pixel logo drawn when the program was built: nothing is drawn or encoded at start-up.
std::string_view logoPng();

}  // namespace frac
