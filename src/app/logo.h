#pragma once
// The program's logo, 126 x 126, as PNG bytes for the entry panel's picture and the application
// icon.
#include <string>
#include <string_view>

namespace frac {

// The logo drawn when the program was built (see make_logo.cpp): nothing is drawn or encoded
// at start-up.
std::string_view logoPng();

// Draws the logo now and encodes it.
std::string drawLogoPng();

}  // namespace frac
