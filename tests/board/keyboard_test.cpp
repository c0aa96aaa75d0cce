// The board by keyboard: the focus mark's moves between visible pieces, Space and Return as a
// press, the mark drawn only while the board has the focus, and the pieces as a screen reader
// reads them.
#include "board/keyboard.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board_driver.h"

namespace frac::boardtest {
namespace {

struct Move {
  std::uint32_t from;
  Key key;
  std::uint32_t to;
};

const char* keyName(Key k) {
  switch (k) {
    case Key::Left:
      return "Left";
    case Key::Right:
      return "Right";
    case Key::Up:
      return "Up";
    case Key::Down:
      return "Down";
    case Key::Home:
      return "Home";
    case Key::End:
      return "End";
    case Key::Space:
      return "Space";
    case Key::Return:
      return "Return";
  }
  return "?";
}

struct BoardCase {
  const char* name;
  std::function<void(Board&)> build;
  std::vector<Move> moves;
};

// Three strips with the second cut in 3: pieces 4, 5, 6 (left to right) in its place.
void secondCutInThree(Board& b) {
  b.strips("3");
  b.press(2);
  b.cut(3);
}

const std::vector<BoardCase>& boardCases() {
  static const std::vector<BoardCase> cases{
      {"one strip",
       [](Board& b) { b.strips("1"); },
       {{1, Key::Left, 1},
        {1, Key::Right, 1},
        {1, Key::Up, 1},
        {1, Key::Down, 1},
        {1, Key::Home, 1},
        {1, Key::End, 1}}},
      {"second strip cut in 3",
       secondCutInThree,
       {{1, Key::Right, 1},
        {1, Key::Down, 5},  // the middle third lies under the strip's centre
        {4, Key::Right, 5},
        {5, Key::Right, 6},
        {6, Key::Right, 6},
        {6, Key::Left, 5},
        {4, Key::Left, 4},
        {4, Key::Down, 3},
        {6, Key::Down, 3},
        {3, Key::Up, 5},
        {1, Key::Up, 1},
        {3, Key::Down, 3},
        {5, Key::Home, 1},
        {5, Key::End, 3}}},
      {"erased pieces skipped",
       [](Board& b) {
         b.strips("3");
         b.press(2);
         b.effacerSelection();  // strip 2 gone
         b.press(1);
         b.cut(3);  // 4, 5, 6
         b.press(5);
         b.effacerSelection();  // the middle third gone
       },
       {{4, Key::Right, 6},
        {6, Key::Left, 4},
        {4, Key::Down, 3},
        {6, Key::Down, 3},
        {3, Key::Up, 4},  // centres 363 and 1572 (doubled) against 967: the left third
        {3, Key::Home, 4},
        {4, Key::End, 3}}},
      {"zero-width pieces reachable",
       [](Board& b) {
         b.strips("1");
         b.press(1);
         b.cut(11);  // 2..12, the first 83 wide at 30
         b.press(2);
         b.cut(11);  // 13..23, the first 8 wide at 30, 14 at 38
         b.press(13);
         b.cut(11);  // 24..31 one pixel wide at 30..37, 32..34 no width at 38
       },
       {{31, Key::Right, 32},
        {32, Key::Right, 33},
        {34, Key::Right, 14},
        {14, Key::Left, 34},
        {33, Key::Left, 32},
        {3, Key::Home, 24},
        {24, Key::End, 12}}},
      {"400 strips of no height",
       [](Board& b) { b.strips("400"); },
       {{1, Key::Down, 2},
        {400, Key::Up, 399},
        {200, Key::Right, 200},
        {1, Key::End, 400},
        {400, Key::Home, 1}}},
  };
  return cases;
}

TEST(BoardKeys, MovesBetweenVisiblePieces) {
  for (const BoardCase& c : boardCases()) {
    SCOPED_TRACE(c.name);
    Board b;
    c.build(b);
    for (const Move& m : c.moves) {
      SCOPED_TRACE(std::string(keyName(m.key)) + " from " + std::to_string(m.from));
      ASSERT_TRUE(b.f.pieces[m.from].visible);
      EXPECT_EQ(movedMark(b.f.pieces, m.from, m.key), m.to);
    }
  }
}

// Right from the first piece of each strip, then Down, visits every visible piece once, in
// the order a reader reads them.
TEST(BoardKeys, RightAndDownWalkTheWholeBoard) {
  for (const BoardCase& c : boardCases()) {
    SCOPED_TRACE(c.name);
    Board b;
    c.build(b);
    const std::vector<std::uint32_t> order = readingOrder(b.f.pieces);
    std::vector<std::uint32_t> walked;
    std::uint32_t at = movedMark(b.f.pieces, order.front(), Key::Home);
    for (;;) {
      walked.push_back(at);
      std::uint32_t next = movedMark(b.f.pieces, at, Key::Right);
      if (next == at) {
        std::uint32_t below = movedMark(b.f.pieces, at, Key::Down);
        if (below == at) break;
        while (movedMark(b.f.pieces, below, Key::Left) != below)
          below = movedMark(b.f.pieces, below, Key::Left);
        next = below;
      }
      at = next;
      ASSERT_LE(walked.size(), order.size()) << "the walk loops";
    }
    EXPECT_EQ(walked, order);
    EXPECT_EQ(order.size(), b.visible().size());
  }
}

TEST(BoardKeys, TheMarkFindsTheNearestPieceWhenItsPieceGoes) {
  Board b;
  secondCutInThree(b);
  EXPECT_EQ(markedPiece(b.f.pieces, 0), 1u) << "no mark yet: the first piece";
  EXPECT_EQ(markedPiece(b.f.pieces, 5), 5u);
  EXPECT_EQ(markedPiece(b.f.pieces, 2), 5u) << "strip 2 was cut: the third under its centre";
  b.press(5);
  b.effacerSelection();
  // Same strip first: centres (doubled) 363 and 1572 against 968, the right third is nearer.
  EXPECT_EQ(markedPiece(b.f.pieces, 5), 6u);
  b.press(4);
  b.press(6);
  b.effacerSelection();
  EXPECT_EQ(markedPiece(b.f.pieces, 5), 1u) << "strip 2 is empty: the nearest strip";
  b.tout();
  b.effacerSelection();
  EXPECT_EQ(markedPiece(b.f.pieces, 5), std::nullopt);
}

// The board with the focus, driven by keys as the GTK backend hands them over.
struct KeyBoard : Board {
  void focus() {
    ASSERT_TRUE(f.Dpanel);
    f.Dpanel->SetFocus();
    ASSERT_TRUE(f.Dpanel->Focused());
  }
  void keys(std::initializer_list<Key> ks) {
    for (Key k : ks) EXPECT_TRUE(f.Dpanel->keyDown(k)) << keyName(k);
  }
};

TEST(BoardKeys, SpaceAndReturnToggleLikeAPress) {
  for (Key toggle : {Key::Space, Key::Return}) {
    SCOPED_TRACE(keyName(toggle));
    KeyBoard keyed;
    Board pressed;
    secondCutInThree(keyed);
    secondCutInThree(pressed);
    keyed.focus();
    keyed.keys({Key::Down, Key::Right, toggle});  // 5 then 6
    pressed.press(6);
    EXPECT_EQ(keyed.selected(), (std::vector<std::uint32_t>{6}));
    EXPECT_EQ(snapshot(keyed.f), snapshot(pressed.f));
    keyed.keys({Key::Down, toggle, Key::Up, Key::Right, toggle});  // 3 on, 6 off
    pressed.press(3);
    pressed.press(6);
    EXPECT_EQ(keyed.selected(), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(snapshot(keyed.f), snapshot(pressed.f));
    // A cut of the marked piece leaves the mark on the part nearest its centre, ready for the
    // next key: 7 (30..483) and 8 (484..936) lie 453 and 454 half-pixels from it.
    keyed.keys({Key::Down});
    keyed.cut(2);
    EXPECT_EQ(keyed.f.markedPiece(), 7u);
  }
}

TEST(BoardKeys, KeysDoNothingWithoutTheFocus) {
  KeyBoard b;
  secondCutInThree(b);
  const auto before = snapshot(b.f);
  EXPECT_FALSE(b.f.Dpanel->keyDown(Key::Space));
  b.focus();
  b.f.Eunite->SetFocus();  // Tab on to the next control
  EXPECT_FALSE(b.f.Dpanel->keyDown(Key::Space));
  EXPECT_EQ(snapshot(b.f), before);
}

// Pixels of the board surface as the panel paints it.
std::vector<std::uint32_t> paintBoard(TForm1& f) {
  const int w = f.Dpanel->Width(), h = f.Dpanel->Height();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  f.Dpanel->paint(cr, {0, 0, w, h});
  cairo_destroy(cr);
  cairo_surface_flush(s);
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<std::size_t>(y * w + x)] =
          *reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x) & 0xFFFFFF;
  cairo_surface_destroy(s);
  return px;
}

TEST(BoardKeys, TheMarkIsDrawnOnlyWithTheFocus) {
  KeyBoard b;
  secondCutInThree(b);
  const auto unfocused = paintBoard(b.f);
  b.focus();
  b.keys({Key::Down});  // piece 5: 333..634 x, 150..265 y on the panel
  const auto focused = paintBoard(b.f);
  const Rect r = b.f.pieces[5].rect();
  const int w = b.f.Dpanel->Width();
  int blue = 0;
  for (std::size_t k = 0; k < focused.size(); ++k) {
    if (focused[k] == unfocused[k]) continue;
    const int x = static_cast<int>(k) % w, y = static_cast<int>(k) / w;
    ASSERT_TRUE(r.contains(x, y)) << "changed outside the marked piece at " << x << "," << y;
    ASSERT_EQ(focused[k], 0x0000FFu) << "at " << x << "," << y;  // blue, as ARGB
    ++blue;
  }
  // A frame two pixels wide just inside the one-pixel outline.
  EXPECT_EQ(blue, (r.width - 2) * (r.height - 2) - (r.width - 6) * (r.height - 6));
  b.f.Eunite->SetFocus();
  EXPECT_EQ(paintBoard(b.f), unfocused) << "focus gone: pixel for pixel the board as before";
}

TEST(BoardItems, PiecesAreReadInFrenchStripByStrip) {
  KeyBoard b;
  b.strips("3");
  b.press(2);
  b.cut(7);  // 4..10
  b.press(5);
  SurfaceItems* items = b.f.Dpanel->Items();
  ASSERT_TRUE(items);
  EXPECT_EQ(items->surfaceName(), "bandes unité");
  const std::vector<SurfaceItem> read = items->items();
  ASSERT_EQ(read.size(), 9u);
  std::vector<std::uint32_t> keys;
  for (const SurfaceItem& it : read) {
    keys.push_back(it.key);
    SCOPED_TRACE(it.key);
    EXPECT_EQ(it.name, it.key >= 4 ? "un septième" : "bande unité");
    const std::string place = it.key >= 4   ? std::to_string(it.key - 3) + " sur 7, bande 2"
                              : it.key == 1 ? "bande 1"
                                            : "bande 3";
    EXPECT_EQ(it.description, place);
    EXPECT_EQ(it.selected, it.key == 5);
    EXPECT_EQ(it.box, b.f.pieces[it.key].rect());
  }
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{1, 4, 5, 6, 7, 8, 9, 10, 3}));
  EXPECT_EQ(items->focusedItem(), 1u);
  // A reader's "click" on a piece is a press on it, and the mark goes there.
  items->activate(9);
  EXPECT_EQ(b.selected(), (std::vector<std::uint32_t>{5, 9}));
  EXPECT_EQ(items->focusedItem(), 9u);
  items->activate(2);  // hidden: nothing
  EXPECT_EQ(b.selected(), (std::vector<std::uint32_t>{5, 9}));
}

}  // namespace
}  // namespace frac::boardtest

namespace frac::boardtest {
namespace {

// Arriving on the board says the marked piece, its place in its strip and whether it is
// selected; Space says what it did.
TEST(BoardItems, ArrivingAndSelectingAreHeard) {
  KeyBoard b;
  b.strips("2");
  b.press(1);
  b.cut(5);  // 3..7
  b.press(4);
  b.f.Eunite->SetFocus();
  b.f.moveMark(4);
  b.p.backend.announcements.clear();
  b.p.backend.newsAnnounced.clear();
  b.f.Dpanel->SetFocus();
  EXPECT_EQ(b.p.backend.announcements,
            std::vector<std::string>{"un cinquième, 2 sur 5, bande 1, sélectionné"});
  b.p.backend.announcements.clear();
  EXPECT_TRUE(b.f.boardKeyDown(Key::Space));
  EXPECT_TRUE(b.f.boardKeyDown(Key::Right));
  EXPECT_TRUE(b.f.boardKeyDown(Key::Space));
  EXPECT_EQ(b.p.backend.announcements,
            (std::vector<std::string>{"pas sélectionné", "sélectionné"}));
  // Answers to the keys themselves: told at once, never held behind the next key.
  EXPECT_TRUE(b.p.backend.newsAnnounced.empty());
}

}  // namespace
}  // namespace frac::boardtest
