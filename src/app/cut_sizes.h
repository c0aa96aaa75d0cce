#pragma once
// The sizes a strip can be cut into, one row each. The working screen's cut buttons (their
// places, tab order and handler), their Alt letters and the tests' cases all follow from this
// table: a new size is a new row here and its texts in the catalogues.
#include <array>
#include <cstddef>

#include "components/i18n.h"

namespace frac {

struct CutSize {
  int k;                // the number of equal pieces
  const char* name;     // the layout's name for its button
  const char* caption;  // French, translated where it is shown
  ContextText letter;   // the caption's character that Alt presses
};

// clang-format off
// TRANSLATORS: the letter is the one character of the button's caption that Alt presses; it
// must appear in your translation of that caption.
inline constexpr std::array kCutSizes{
    CutSize{2, "BitBtn7", N_("Coupe en 2"), CT_("raccourci de « Coupe en 2 »", "2")},
    CutSize{3, "BitBtn8", N_("Coupe en 3"), CT_("raccourci de « Coupe en 3 »", "3")},
    CutSize{5, "BitBtn9", N_("Coupe en 5"), CT_("raccourci de « Coupe en 5 »", "5")},
    CutSize{7, "BitBtn10", N_("Coupe en 7"), CT_("raccourci de « Coupe en 7 »", "7")},
    CutSize{11, "BitBtn11", N_("Coupe en 11"), CT_("raccourci de « Coupe en 11 »", "1")},
};
// clang-format on

inline constexpr std::size_t kCutCount = kCutSizes.size();

// The row of the size k, or null when no button cuts in k.
constexpr const CutSize* cutSize(int k) {
  for (const CutSize& c : kCutSizes)
    if (c.k == k) return &c;
  return nullptr;
}

}  // namespace frac
