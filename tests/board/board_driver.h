#pragma once
// A program in learning mode whose board is driven the way a child drives it: the strip
// count typed into its field and "Bande unité" pressed, presses on the pieces, the cutting,
// selecting and erasing buttons clicked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/cut_buttons.h"
#include "support/headless_program.h"

namespace frac::boardtest {

struct Board {
  Board() { f.BitBtn12->click(); }  // "Mode apprentissage"

  testing::HeadlessProgram p;
  TForm1& f = p.f;

  void strips(std::string_view count) {
    f.Eunite->setText(count);
    f.BitBtn6->click();
  }
  // A press in the middle of piece i.
  void press(std::uint32_t i, MouseButton b = MouseButton::Left) {
    ASSERT_TRUE(f.Dpanel);
    ASSERT_GE(i, 1u);
    ASSERT_LE(i, f.pieces.count());
    const Piece& q = f.pieces[i];
    ASSERT_TRUE(q.visible) << "piece " << i << " is hidden";
    ASSERT_GT(q.width, 0) << "piece " << i << " cannot be pressed";
    ASSERT_GT(q.height, 0) << "piece " << i << " cannot be pressed";
    f.Dpanel->mouseDown(b, q.left + q.width / 2, q.top + q.height / 2);
  }
  void cut(int k) {
    Button* b = testing::cutButton(f, k);
    ASSERT_TRUE(b) << "no button cuts in " << k;
    b->click();
  }
  void tout() { f.BitTout->click(); }
  void aucun() { f.BitAucun->click(); }
  void effacerSelection() { f.BitEffacer->click(); }
  void effacer(std::string_view count) {
    f.EdEfface1->setText(count);
    f.BitEffacer2->click();
  }

  std::vector<std::uint32_t> visible() const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 1; i <= f.pieces.count(); ++i)
      if (f.pieces[i].visible) out.push_back(i);
    return out;
  }
  std::vector<std::uint32_t> selected() const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 1; i <= f.pieces.count(); ++i)
      if (f.pieces[i].selected) out.push_back(i);
    return out;
  }
  const std::vector<std::string>& lines() const { return f.LiBilan->Lines(); }
};

// Everything a piece shows, for comparing boards before and after.
using PieceView = std::tuple<int, int, int, int, std::string, TColor, bool, bool, bool>;
inline std::vector<PieceView> snapshot(const TForm1& f) {
  std::vector<PieceView> out;
  for (std::uint32_t i = 1; i <= f.pieces.count(); ++i) {
    const Piece& q = f.pieces[i];
    out.emplace_back(q.left, q.top, q.width, q.height, f.pieces.hint(i), q.brush, q.visible,
                     q.selected, q.showHint);
  }
  return out;
}

}  // namespace frac::boardtest
