// The window's layout table against the window: every row bound to its field once, and the cut
// buttons made from the table of cut sizes.
#include "app/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cut_sizes.h"
#include "app/game.h"
#include "support/cut_buttons.h"

namespace frac {
namespace {

using testing::Game;

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(Layout, EveryRowIsBoundToOneFieldOfTheWindow) {
  Game g;
  EXPECT_TRUE(g.f.layoutFaults().empty()) << joined(g.f.layoutFaults());
}

// A control laid out and never bound, one bound twice, and a field the layout lacks: each named.
TEST(Layout, BindingFaultsNameTheControl) {
  const std::vector<LayoutRow> rows{{.name = "Label1", .kind = Kind::Label, .box = {}},
                                    {.name = "BitBtn13", .kind = Kind::BitBtn, .box = {}},
                                    {.name = "Edit2", .kind = Kind::Edit, .box = {}}};
  struct Case {
    std::vector<std::string> bound, missing, faults;
  };
  const Case cases[] = {
      {{"Label1", "BitBtn13", "Edit2"}, {}, {}},
      {{"Label1", "Edit2"}, {}, {"layout: BitBtn13 is bound to no field"}},
      {{"Label1", "BitBtn13", "Edit2", "Label1"}, {}, {"layout: Label1 is bound 2 times"}},
      {{"Label1", "BitBtn13", "Edit2", "Gauge"},
       {"Gauge"},
       {"layout: Gauge is bound but the layout has no such control"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.bound));
    EXPECT_EQ(bindingFaults(rows, c.bound, c.missing), c.faults);
  }
}

// Each cut size has its button, captioned from the table, and pressing it on a selected strip
// cuts that strip in as many pieces.
TEST(Layout, EachCutSizeHasItsButton) {
  for (const CutSize& size : kCutSizes) {
    SCOPED_TRACE(size.k);
    Game g;
    Button* b = g.f.cutButton(size.k);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name(), size.name);
    EXPECT_EQ(b->Caption(), size.caption);
    EXPECT_NE(b->Caption().find(b->mnemonic), std::string::npos);
    g.f.BitBtn12->click();  // learning mode
    g.newBoard(2);
    g.select(1);
    b->click();
    EXPECT_EQ(testing::visiblePieces(g.f), static_cast<std::uint64_t>(size.k + 1));
  }
  Game g;
  EXPECT_EQ(g.f.cutButton(4), nullptr);
}

// The row of cut buttons: five in the places the window has always had them; more sizes still
// fit the strip under the board, in order, none over another.
TEST(Layout, CutButtonsShareTheirRow) {
  const std::vector<Rect> five{{140, 521, 125, 30},
                               {279, 521, 125, 30},
                               {419, 521, 125, 30},
                               {558, 521, 125, 30},
                               {697, 521, 125, 30}};
  for (std::size_t i = 0; i < five.size(); ++i) EXPECT_EQ(cutButtonBox(i, 5), five[i]) << i;
  const Rect strip{121, 507, 716, 59};  // "Shape1", the frame the buttons sit in
  for (std::size_t n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Rect r = cutButtonBox(i, n);
      EXPECT_GE(r.left, strip.left);
      EXPECT_LE(r.left + r.width, strip.left + strip.width);
      EXPECT_GE(r.width, 60) << "a caption's room";
      if (i > 0) {
        const Rect before = cutButtonBox(i - 1, n);
        EXPECT_GE(r.left, before.left + before.width + 10);
      }
    }
  }
}

}  // namespace
}  // namespace frac
