#pragma once
// The program's logo, 126 x 126, drawn at start-up: PNG bytes for the entry panel's picture
// and the application icon.
#include <string>

namespace frac {

std::string logoPng();

}  // namespace frac
