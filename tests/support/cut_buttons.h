#pragma once
// The "Coupe en k" button of the main window, as a child finds it: null for a k that no button
// cuts in.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/form1.h"
#include "board/pieces.h"

namespace frac::testing {

inline Button* cutButton(const TForm1& f, int k) {
  return f.cutButton(k);
}

// The same, for a k that must have its button.
inline Button& requireCutButton(const TForm1& f, int k) {
  Button* b = cutButton(f, k);
  if (!b) throw std::invalid_argument("no button cuts in " + std::to_string(k));
  return *b;
}

// A new board of `strips` strips, then `rounds` times "Tout" and "Coupe en <cut>", through the
// buttons as a child presses them.
inline void buildBoard(TForm1& f, std::int64_t strips, int cut, std::int64_t rounds) {
  Button& cutter = requireCutButton(f, cut);
  f.Eunite->setText(std::to_string(strips));
  f.BitBtn6->click();
  for (std::int64_t r = 0; r < rounds; ++r) {
    f.BitTout->click();
    cutter.click();
  }
}

inline std::uint64_t visiblePieces(const TForm1& f) {
  std::uint64_t v = 0;
  for (std::uint32_t i = 1; i <= f.pieces.count(); ++i) v += f.pieces[i].visible ? 1 : 0;
  return v;
}

}  // namespace frac::testing
