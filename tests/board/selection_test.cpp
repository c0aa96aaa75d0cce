// Selecting pieces with the mouse, "Tout" and "Aucun"; erasing the selection or a count of
// pieces; the erase tools shown and hidden.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board_driver.h"

namespace frac::boardtest {
namespace {

// The fills the tests expect: kYellow on an unselected piece while the board has never been cut,
// kLime on one after any cut, and kSelectedFill on a selected piece.
constexpr TColor kYellow = 0x00FFFF, kLime = 0x00FF00, kSelectedFill = 0x08F7AA;

// Each of the three buttons toggles the same way. A selected piece gets a white outline and the
// selected fill, and its neighbour keeps its own fill. A second press gives back the black outline
// and the board fill.
TEST(Selecting, AnyButtonTogglesAPiece) {
  for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
    SCOPED_TRACE("button " + std::to_string(static_cast<int>(button)));
    Board b;
    b.strips("2");
    b.press(2, button);
    EXPECT_EQ(b.selected(), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(b.f.pieces[2].penColor(), 0xFFFFFFu);
    EXPECT_EQ(b.f.pieces[2].brush, kSelectedFill);
    EXPECT_EQ(b.f.pieces[1].brush, kYellow);
    b.press(2, button);
    EXPECT_TRUE(b.selected().empty());
    EXPECT_EQ(b.f.pieces[2].penColor(), 0x000000u);
    EXPECT_EQ(b.f.pieces[2].brush, kYellow);
    // Selecting does not refresh the summary.
    EXPECT_EQ(b.lines(), (std::vector<std::string>{"LiBilan"}));
  }
}

// The two halves share row limits 35..384 and meet between x 483 and 484, so each press hits a
// piece's edge pixel. This shows the boxes include both ends and that a press selects only the
// piece it lands in.
TEST(Selecting, PressesLandOnThePieceUnderThePointer) {
  Board b;
  b.strips("1");
  b.press(1);
  b.cut(2);  // 2 covers x 30..483, 3 covers x 484..936, both y 35..384
  ASSERT_TRUE(b.f.Dpanel);
  // Top-left corner of piece 2.
  b.f.Dpanel->mouseDown(MouseButton::Left, 483, 35);
  EXPECT_EQ(b.selected(), (std::vector<std::uint32_t>{2}));
  // Bottom-left corner of piece 3.
  b.f.Dpanel->mouseDown(MouseButton::Left, 484, 384);
  EXPECT_EQ(b.selected(), (std::vector<std::uint32_t>{2, 3}));
  // Right button on piece 2's left edge takes it back out of the selection.
  b.f.Dpanel->mouseDown(MouseButton::Right, 30, 200);
  EXPECT_EQ(b.selected(), (std::vector<std::uint32_t>{3}));
  // Middle button on piece 3's bottom-right corner leaves nothing selected.
  b.f.Dpanel->mouseDown(MouseButton::Middle, 936, 384);
  EXPECT_TRUE(b.selected().empty());
}

// Each point lies one pixel past a strip edge (25, 201, 216, 392 against rows 26..200 and
// 217..391; 29 and 937 against columns 30..936) or inside the hidden half. So hidden pieces must
// not catch presses, and a miss must leave no message, error or summary change.
TEST(Selecting, APressOutsideEveryPieceDoesNothing) {
  Board b;
  b.strips("2");  // strips at y 26..200 and 217..391, x 30..936
  b.press(1);
  b.cut(2);
  b.press(3);
  b.effacerSelection();  // the left half of strip 1 is erased
  b.press(2);            // strip 2 stays selected
  const auto before = snapshot(b.f);
  const std::vector<std::string> lines = b.lines();
  const std::pair<int, int> points[] = {
      // The red board around and between the strips.
      {0, 0},
      {5, 5},
      {29, 100},
      {937, 100},
      {966, 419},
      {400, 25},
      {400, 201},
      {400, 216},
      {400, 392},
      // Where the erased half was, up to its last column.
      {100, 100},
      {483, 26},
  };
  for (auto [x, y] : points) {
    b.f.Dpanel->mouseDown(MouseButton::Left, x, y);
    EXPECT_EQ(snapshot(b.f), before) << "press at " << x << "," << y;
  }
  EXPECT_EQ(b.lines(), lines);
  EXPECT_TRUE(b.p.backend.errors.empty());
  EXPECT_TRUE(b.p.backend.messages.empty());
}

// The board fill for a deselected piece is chosen when it is deselected, not stored per piece.
// Strip 1 stays yellow through the cut of strip 2 and turns lime only when pressed twice
// afterwards.
TEST(Selecting, ADeselectedPieceTakesTheBoardColour) {
  Board b;
  b.strips("2");
  b.press(1);
  EXPECT_EQ(b.f.pieces[1].brush, kSelectedFill);
  b.press(1);
  EXPECT_EQ(b.f.pieces[1].brush, kYellow);
  EXPECT_EQ(b.f.pieces[1].penColor(), 0x000000u);
  // A cut anywhere on the board: the strip never cut comes back lime.
  b.press(2);
  b.cut(2);
  EXPECT_EQ(b.f.pieces[1].brush, kYellow);
  b.press(1);
  b.press(1);
  EXPECT_EQ(b.f.pieces[1].brush, kLime);
  EXPECT_FALSE(b.f.pieces[1].selected);
}

TEST(Selecting, ToutAndAucun) {
  Board b;
  // With no strips yet, both buttons must run without reporting an error.
  b.tout();  // no board: nothing to do
  b.aucun();
  EXPECT_TRUE(b.p.backend.errors.empty());

  b.strips("3");
  b.tout();
  EXPECT_EQ(b.selected(), (std::vector<std::uint32_t>{1, 2, 3}));
  b.aucun();
  EXPECT_TRUE(b.selected().empty());
  for (std::uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(b.f.pieces[i].brush, kYellow);

  b.press(1);
  // Strip 1 becomes hidden and pieces 4, 5, 6 take its place; erasing 5 then leaves 2, 3, 4 and 6
  // visible.
  b.cut(3);  // 4, 5, 6
  b.press(5);
  b.effacerSelection();
  const std::vector<std::string> lines = b.lines();
  b.tout();
  // Hidden pieces are left alone.
  EXPECT_EQ(b.selected(), (std::vector<std::uint32_t>{2, 3, 4, 6}));
  for (std::uint32_t i : b.selected()) {
    EXPECT_EQ(b.f.pieces[i].brush, kSelectedFill) << i;
    EXPECT_EQ(b.f.pieces[i].penColor(), 0xFFFFFFu) << i;
  }
  EXPECT_EQ(b.lines(), lines);  // no refresh
  // Aucun recolours every piece up to count(), including hidden 1 and 5, which is why the loop
  // below checks them all.
  b.aucun();
  EXPECT_TRUE(b.selected().empty());
  // One fill for every piece after a cut: the strips never cut turn lime.
  for (std::uint32_t i = 1; i <= b.f.pieces.count(); ++i) {
    EXPECT_EQ(b.f.pieces[i].brush, kLime) << i;
    EXPECT_EQ(b.f.pieces[i].penColor(), 0x000000u) << i;
  }
  EXPECT_EQ(b.visible(), (std::vector<std::uint32_t>{2, 3, 4, 6}));
  EXPECT_EQ(b.lines(), lines);
}

// The summary runs even with nothing to erase. It overwrites the "?" put in Ldivid and reports the
// visible count, 0 when there is no board.
TEST(Erasing, EffacerLaSelection) {
  Board b;
  b.effacerSelection();  // no board: the summary still runs
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :0");
  EXPECT_EQ(b.f.Ldivid->Caption(), "0");

  b.strips("2");
  b.f.Ldivid->setCaption("?");
  const auto before = snapshot(b.f);
  b.effacerSelection();  // nothing selected: no piece changes, the summary runs
  EXPECT_EQ(snapshot(b.f), before);
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :2");
  EXPECT_EQ(b.f.Ldivid->Caption(), "2");

  b.press(2);
  b.effacerSelection();
  EXPECT_EQ(b.visible(), (std::vector<std::uint32_t>{1}));
  EXPECT_TRUE(b.selected().empty());
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :1");

  b.tout();
  b.effacerSelection();
  EXPECT_TRUE(b.visible().empty());
  EXPECT_TRUE(b.selected().empty());
  EXPECT_EQ(b.lines().at(1), "Nombre de morceaux :0");
  EXPECT_EQ(b.f.LBouts->Caption(), "Nombre de morceaux\r0");
  EXPECT_EQ(b.f.Ldivid->Caption(), "0");
}

// Tout selects both strips, so cut(3) hides 1 and 2 and adds 3..5 and 6..8.
void twoStripsCutIn3(Board& b) {  // pieces 1 to 8, 1 and 2 hidden
  b.strips("2");
  b.tout();
  b.cut(3);
}
void twoStrips(Board& b) {
  b.strips("2");
}
void oneStrip(Board& b) {
  b.strips("1");
}
void emptyBoard(Board& b) {
  b.strips("0");
}
void noBoard(Board&) {}

// message and error are the only entries the backend may collect. When line1 is empty, the summary
// lines must stay exactly as they were before the click.
struct EraseCase {
  const char* board;
  void (*build)(Board&);
  const char* count;  // pasted into the count field
  std::vector<std::uint32_t> visibleAfter;
  std::optional<std::string> message;
  std::optional<std::string> error;
  std::optional<std::string> line1;  // when the summary runs
};

// On 3..8, "2" erases the two oldest visible pieces, 3 and 4. "7" is more than the six visible, so
// it erases nothing and shows a message. Zero and negative counts do nothing silently. Non-integer
// text raises an error only when a board exists. No board or an empty board produces neither.
TEST(Erasing, EffacerACount) {
  const std::vector<EraseCase> table{
      {"1..8, 1 and 2 hidden", twoStripsCutIn3, "2", {5, 6, 7, 8}, {}, {}, "Nombre de morceaux :4"},
      {"1..8, 1 and 2 hidden", twoStripsCutIn3, "6", {}, {}, {}, "Nombre de morceaux :0"},
      {"1..8, 1 and 2 hidden",
       twoStripsCutIn3,
       "7",
       {3, 4, 5, 6, 7, 8},
       "Pas assez de morceaux !",
       {},
       {}},
      {"two strips", twoStrips, "3", {1, 2}, "Pas assez de morceaux !", {}, {}},
      {"one strip", oneStrip, "1", {}, {}, {}, "Nombre de morceaux :0"},
      {"two strips", twoStrips, "0", {1, 2}, {}, {}, {}},
      {"two strips", twoStrips, "-2", {1, 2}, {}, {}, {}},
      {"two strips", twoStrips, "1.", {1, 2}, {}, "\"1.\" is an invalid integer", {}},
      {"two strips", twoStrips, "x", {1, 2}, {}, "\"x\" is an invalid integer", {}},
      {"no board", noBoard, "5", {}, {}, {}, {}},
      {"no board", noBoard, "1.", {}, {}, {}, {}},
      {"empty board", emptyBoard, "1", {}, {}, {}, {}},
  };
  for (const EraseCase& c : table) {
    SCOPED_TRACE(std::string(c.board) + ", count \"" + c.count + "\"");
    Board b;
    c.build(b);
    const std::vector<std::string> lines = b.lines();
    // The field is emptied first, so after the paste its text is exactly the case's count.
    b.f.EdEfface1->setText("");
    b.f.EdEfface1->paste(c.count);
    b.f.BitEffacer2->click();
    EXPECT_EQ(b.visible(), c.visibleAfter);
    EXPECT_EQ(b.p.backend.messages,
              c.message ? std::vector<std::string>{*c.message} : std::vector<std::string>{});
    EXPECT_EQ(b.p.backend.errors,
              c.error ? std::vector<std::string>{*c.error} : std::vector<std::string>{});
    if (c.line1) {
      EXPECT_EQ(b.lines().at(1), *c.line1);
    } else {
      EXPECT_EQ(b.lines(), lines);
    }
  }
}

// With 1 hidden by the cut, the two oldest visible pieces are 2 and 3, whatever their selection.
// Erasing 2 also deselects it, so the next cut splits only 5 into 6, 7 and 8. nbShapes reaches 8
// and 2 stays hidden.
TEST(Erasing, EffacerACountErasesTheOldestVisiblePiecesSelectedOrNot) {
  Board b;
  b.strips("3");
  b.press(1);
  b.cut(2);  // 4, 5
  b.press(2);
  b.press(5);
  b.effacer("2");  // 2 and 3: the oldest still visible
  EXPECT_EQ(b.visible(), (std::vector<std::uint32_t>{4, 5}));
  // The erased selected piece is no longer selected: the next cut leaves it alone.
  EXPECT_EQ(b.selected(), (std::vector<std::uint32_t>{5}));
  b.cut(3);
  EXPECT_EQ(b.f.st.nbShapes, 8);
  EXPECT_FALSE(b.f.pieces[2].visible);
  EXPECT_EQ(b.visible(), (std::vector<std::uint32_t>{4, 6, 7, 8}));
}

// Once the selected strip is erased, it is no longer selected. The cut then adds no pieces, and
// the piece count and nbShapes both stay at 1.
TEST(Erasing, AnErasedSelectedStripIsNotCut) {
  Board b;
  b.strips("1");
  b.press(1);
  b.effacer("1");
  EXPECT_TRUE(b.visible().empty());
  EXPECT_TRUE(b.selected().empty());
  b.cut(2);
  EXPECT_EQ(b.f.st.nbShapes, 1);
  EXPECT_EQ(b.f.pieces.count(), 1u);
}

TEST(Erasing, EraseToolsShownAndHidden) {
  Board b;
  TForm1& f = b.f;
  f.LBouts->setVisible(false);
  // effacerSelec hides the erase controls but leaves Lbarre, Tout and Aucun showing. It does not
  // show LBouts, which was hidden just above.
  f.effacerSelec();
  for (const Control* c : std::initializer_list<const Control*>{
           f.BitEffacer, f.ShSelec2, f.BitEffacer2, f.EdEfface1, f.Ldivid, f.Ldiviz})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_TRUE(f.Lbarre->Visible());
  EXPECT_TRUE(f.BitTout->Visible());
  EXPECT_TRUE(f.BitAucun->Visible());
  EXPECT_FALSE(f.LBouts->Visible());
  // Hidden, "Effacer : " cannot be pressed.
  b.strips("2");
  // While BitEffacer2 is hidden, effacer erases nothing; once afficherSelec has shown the tools,
  // the same count erases piece 1.
  b.effacer("1");
  EXPECT_EQ(b.visible().size(), 2u);
  f.afficherSelec();
  for (const Control* c : std::initializer_list<const Control*>{
           f.BitEffacer, f.ShSelec2, f.BitEffacer2, f.EdEfface1, f.LBouts, f.Ldivid, f.Ldiviz})
    EXPECT_TRUE(c->Visible()) << c->Name();
  b.effacer("1");
  EXPECT_EQ(b.visible(), (std::vector<std::uint32_t>{2}));
}

}  // namespace
}  // namespace frac::boardtest
