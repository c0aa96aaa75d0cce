#pragma once
// The "Coupe en k" button of the main window, as a child finds it: null for a k that no button
// cuts in.
#include "app/form1.h"

namespace frac::testing {

inline Button* cutButton(const TForm1& f, int k) {
  switch (k) {
    case 2:
      return f.BitBtn7;
    case 3:
      return f.BitBtn8;
    case 5:
      return f.BitBtn9;
    case 7:
      return f.BitBtn10;
    case 11:
      return f.BitBtn11;
    default:
      return nullptr;
  }
}

}  // namespace frac::testing
