// The board of unit strips: its layout, replacing it, the strip-count field and its captions,
// bad counts, pieces found by name, and the pixels the board panel paints.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "board_driver.h"

namespace frac::boardtest {
namespace {

// One row of the layout table: the strip count, the height every strip gets, the expected Top of
// each strip listed and the bottom edge (Top plus height) of strip n. Only rows with n up to 12
// must list every strip.
struct StripLayout {
  int n;
  int height;
  // (strip, Top): every strip on small boards, the strips around the groups on large ones.
  std::vector<std::pair<int, int>> tops;
  // Top plus height of strip n: for n = 3 that is 278 + 116 = 394. It is not checked when n is 0,
  // where no strip exists.
  int lastBottom;
};

// Built once on first call and returned by reference. The numbers can be checked by hand: for n =
// 3 the gap is 150 − 22 − 116 = 12, and for n = 4 it is 117 − 20 − 87 = 10. On larger boards wider
// gaps come before strips 6 and 11. For n = 11, with height 31 and gap 4, strip 6 sits at 154 + 31
// + 8 = 193 and strip 11 at 333 + 31 + 16 = 380.
const std::vector<StripLayout>& layouts() {
  static const std::vector<StripLayout> table{
      {0, 0, {}, 0},
      {1, 350, {{1, 35}}, 385},
      {2, 175, {{1, 26}, {2, 217}}, 392},
      {3, 116, {{1, 22}, {2, 150}, {3, 278}}, 394},
      {4, 87, {{1, 20}, {2, 117}, {3, 214}, {4, 311}}, 398},
      {6, 58, {{1, 17}, {2, 82}, {3, 147}, {4, 212}, {5, 277}, {6, 349}}, 407},
      {11,
       31,
       {{1, 14},
        {2, 49},
        {3, 84},
        {4, 119},
        {5, 154},
        {6, 193},
        {7, 228},
        {8, 263},
        {9, 298},
        {10, 333},
        {11, 380}},
       411},
      {12,
       29,
       {{1, 13},
        {2, 45},
        {3, 77},
        {4, 109},
        {5, 141},
        {6, 176},
        {7, 208},
        {8, 240},
        {9, 272},
        {10, 304},
        {11, 345},
        {12, 377}},
       406},
      // Gap 1: one extra before 6, 16, ...; three before 11, 21, ...
      {49,
       7,
       {{1, 11},
        {5, 43},
        {6, 52},
        {10, 84},
        {11, 95},
        {15, 127},
        {16, 136},
        {20, 168},
        {21, 179},
        {49, 412}},
       419},
      // No gap: the strips touch.
      {50, 7, {{1, 10}, {2, 17}, {6, 45}, {11, 80}, {50, 353}}, 360},
      // No height.
      {400, 0, {{1, 10}, {200, 10}, {400, 10}}, 10},
      {999, 0, {{1, 10}, {500, 10}, {999, 10}}, 10},
  };
  return table;
}

// Each row gets a fresh Board so nothing carries over between rows. Whatever n is, every strip
// spans 907 pixels from x = 30 and carries hint "1", tag 1 and brush 0x00FFFF; only height and Top
// depend on n.
TEST(StripBoard, LayoutOfTheUnitStrips) {
  for (const StripLayout& row : layouts()) {
    SCOPED_TRACE("n = " + std::to_string(row.n));
    Board b;
    b.strips(std::to_string(row.n));
    const TForm1& f = b.f;
    EXPECT_TRUE(b.p.backend.errors.empty());
    EXPECT_EQ(f.st.nbShapes, row.n);
    EXPECT_EQ(f.st.nbUnites, row.n);
    // An ASSERT returns from the whole test body, so a wrong count stops before pieces[k] is read
    // for indexes that may not exist.
    ASSERT_EQ(f.pieces.count(), static_cast<std::uint32_t>(row.n));
    ASSERT_TRUE(f.Dpanel);
    // Pieces are indexed from 1, so strip k is pieces[k].
    for (int k = 1; k <= row.n; ++k) {
      const Piece& q = f.pieces[k];
      SCOPED_TRACE("strip " + std::to_string(k));
      EXPECT_EQ(q.left, 30);
      EXPECT_EQ(q.width, 907);
      EXPECT_EQ(q.height, row.height);
      EXPECT_EQ(f.pieces.hint(k), "1");
      EXPECT_EQ(q.tag, 1);
      EXPECT_EQ(q.brush, 0x00FFFFu);
      EXPECT_TRUE(q.visible);
      EXPECT_FALSE(q.selected);
      EXPECT_FALSE(q.showHint);
      if (k > 1) {
        // Each Top must be at least the previous Top plus the height. The zero-height rows pass
        // because every Top there is 10.
        EXPECT_GE(q.top, f.pieces[k - 1].top + row.height) << "strips overlap";
      }
    }
    // Large boards list only sample strips, so a full list is required only up to n = 12.
    if (row.n <= 12) {
      EXPECT_EQ(row.tops.size(), static_cast<std::size_t>(row.n));
    }
    for (auto [k, top] : row.tops) {
      EXPECT_EQ(f.pieces[k].top, top) << "strip " << k;
    }
    if (row.n > 0) {
      EXPECT_EQ(f.pieces[row.n].top + f.pieces[row.n].height, row.lastBottom);
      // The board's shape colour follows the strip brush; for n = 0 it is not checked.
      EXPECT_EQ(f.st.couleurShapes, 0x00FFFFu);
    }
  }
}

// One Board is reused for all 999 counts, so each new board must fully replace the last. No bottom
// may pass 419, one less than the panel height of 420. The n = 49 row reaches it with 412 + 7 =
// 419.
TEST(StripBoard, EveryCountFitsInThePanel) {
  Board b;
  int lowest = 0;
  for (int n = 1; n <= 999; ++n) {
    b.strips(std::to_string(n));
    ASSERT_EQ(b.f.pieces.count(), static_cast<std::uint32_t>(n));
    const Piece& last = b.f.pieces[n];
    const int bottom = last.top + last.height;
    ASSERT_LE(bottom, 419) << "n = " << n;
    lowest = std::max(lowest, bottom);
    if (n == 49) {
      EXPECT_EQ(bottom, 419);
    }
  }
  EXPECT_EQ(lowest, 419);
  EXPECT_TRUE(b.p.backend.errors.empty());
}

// No panel exists until the first board is built. It is then found by the lower-case name
// "fpanel1" although it is named "FPanel1", so the lookup ignores case. BoundsRect is {left, top,
// width, height}, matching the Rect{30, 150, 907, 116} that covers strip 2 in the pixel tests.
TEST(StripBoard, BoardPanel) {
  Board b;
  EXPECT_EQ(b.f.FindComponent("FPanel1"), nullptr);
  EXPECT_EQ(b.f.Dpanel, nullptr);
  EXPECT_EQ(b.f.st.nbShapes, 0);
  b.strips("3");
  Panel* panel = b.f.find<Panel>("fpanel1");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel, b.f.Dpanel);
  EXPECT_EQ(panel->Name(), "FPanel1");
  EXPECT_EQ(panel->Parent(), static_cast<Container*>(&b.f));
  EXPECT_EQ(panel->Owner(), &b.f);
  EXPECT_EQ(panel->BoundsRect(), (Rect{30, 75, 967, 420}));
  EXPECT_EQ(panel->Color(), std::optional<TColor>(0x0000FF));
  EXPECT_EQ(panel->Caption(), "");
  EXPECT_TRUE(panel->Enabled());
  EXPECT_TRUE(panel->Showing());
}

// Counts components whose name is exactly "FPanel1". A panel left over from an earlier board would
// raise this to 2.
int panelsOn(const TForm1& f) {
  return static_cast<int>(std::count_if(f.components().begin(), f.components().end(),
                                        [](const Component* c) { return c->Name() == "FPanel1"; }));
}

// Piece 2 cut in 5 adds pieces 4 to 8, then piece 4 cut in 2 adds 9 and 10, giving nbShapes 10.
// Rebuilding with 3 must drop all ten, keep a single panel, clear the selection and restore the
// strip fields, so FShape4 and FShape10 no longer resolve.
TEST(StripBoard, ASecondBoardReplacesTheFirst) {
  Board b;
  b.strips("3");
  b.press(2);
  b.cut(5);
  b.press(4);
  b.cut(2);
  ASSERT_EQ(b.f.st.nbShapes, 10);
  b.strips("3");
  EXPECT_EQ(panelsOn(b.f), 1);
  EXPECT_EQ(b.f.FindComponent("FPanel1"), b.f.Dpanel);
  EXPECT_EQ(b.f.st.nbShapes, 3);
  EXPECT_EQ(b.f.pieces.count(), 3u);
  EXPECT_EQ(b.visible(), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_TRUE(b.selected().empty());
  for (std::uint32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(b.f.pieces.hint(i), "1");
    EXPECT_EQ(b.f.pieces[i].brush, 0x00FFFFu);
    EXPECT_EQ(b.f.pieces[i].width, 907);
  }
  EXPECT_EQ(b.f.pieces.find("FShape4"), std::nullopt);
  EXPECT_EQ(b.f.pieces.find("FShape10"), std::nullopt);
  EXPECT_EQ(b.f.st.couleurShapes, 0x00FFFFu);

  // An empty board, then two strips: no error on the way.
  b.strips("0");
  // A board of 0 strips keeps its panel as Dpanel. The two strips that follow land at the n = 2
  // tops, 26 and 217.
  EXPECT_EQ(panelsOn(b.f), 1);
  ASSERT_TRUE(b.f.Dpanel);
  EXPECT_EQ(b.f.st.nbShapes, 0);
  EXPECT_EQ(b.f.st.nbUnites, 0);
  EXPECT_EQ(b.f.pieces.count(), 0u);
  b.strips("2");
  EXPECT_EQ(panelsOn(b.f), 1);
  EXPECT_EQ(b.f.st.nbShapes, 2);
  EXPECT_EQ(b.f.st.nbUnites, 2);
  EXPECT_EQ(b.f.pieces[1].top, 26);
  EXPECT_EQ(b.f.pieces[2].top, 217);
  EXPECT_TRUE(b.p.backend.errors.empty());
}

// Building a board leaves LiBilan's lines and the numerator caption as the earlier cut set them,
// so the summary can describe a board that is gone.
TEST(StripBoard, ANewBoardDoesNotRefreshTheSummary) {
  Board b;
  b.strips("1");
  b.press(1);
  b.cut(3);
  const std::vector<std::string> before = b.lines();
  const std::string divid = b.f.Ldivid->Caption();
  b.strips("2");
  EXPECT_EQ(b.lines(), before);
  EXPECT_EQ(b.f.Ldivid->Caption(), divid);
}

// One key typed into Eunite and the state expected afterwards. The captions are computed from the
// text as it was before the key.
struct KeyStep {
  char32_t key;
  const char* text;    // the field after the key
  const char* unite;   // Lunite's caption after the key
  const char* bouton;  // BitBtn6's caption after the key
};

// Across these steps the singular forms appear only when the text before the key was "", "0" or
// "1". The comparison is on text, so "00" and "01" give the plural.
TEST(StripCountField, CaptionsFollowTheTextBeforeEachKey) {
  Board b;
  TForm1& f = b.f;
  ASSERT_EQ(f.Eunite->Text(), "1");
  EXPECT_EQ(f.Lunite->Caption(), "unité");
  EXPECT_EQ(f.BitBtn6->Caption(), "Bande unité");
  f.Eunite->SetFocus();
  const char* one = "unité";
  const char* many = "unités";
  const char* oneB = "Bande unité";
  const char* manyB = "Bandes unité";
  const KeyStep steps[] = {
      {U'2', "12", one, oneB},     // still one key behind: the text was "1"
      {U'3', "123", many, manyB},  //
      {8, "12", many, manyB},      //
      {8, "1", many, manyB},       //
      {8, "", one, oneB},          // the text was "1"
      {U'a', "", one, oneB},       // discarded; the text was ""
      {U'0', "0", one, oneB},      //
      {U'0', "00", one, oneB},     // the text was "0"
      {U'x', "00", many, manyB},   // discarded, but "00" is neither "0" nor "1"
      {8, "0", many, manyB},       //
      {U'1', "01", one, oneB},     // the text was "0"
      {U'.', "01.", many, manyB},  // "01" is text, not the value 1
      {13, "01.", many, manyB},    //
      {8, "01", many, manyB},      //
  };
  // The steps run in order on one field, and each depends on the text the previous one left.
  for (const KeyStep& s : steps) {
    SCOPED_TRACE("key " + std::to_string(static_cast<unsigned>(s.key)));
    f.Eunite->typeKey(s.key);
    EXPECT_EQ(f.Eunite->Text(), s.text);
    EXPECT_EQ(f.Lunite->Caption(), s.unite);
    EXPECT_EQ(f.BitBtn6->Caption(), s.bouton);
  }
  // "01" makes one strip.
  f.BitBtn6->click();
  EXPECT_EQ(f.st.nbShapes, 1);
  EXPECT_EQ(f.st.nbUnites, 1);
  EXPECT_TRUE(b.p.backend.errors.empty());
}

// Both fields' handlers get the same table. The key is passed by reference and set to 0 to drop
// it; a kept key comes back unchanged. Only ASCII digits, the full stop, 8 and 13 are kept, so the
// Arabic-Indic digit, 9 and 27 are dropped.
TEST(StripCountField, KeyFilters) {
  Board b;
  struct FilterCase {
    char32_t key;
    bool kept;
  };
  const FilterCase cases[] = {
      {U'0', true},  {U'5', true},  {U'9', true},  {U'.', true},  {8, true},     {13, true},
      {U'a', false}, {U'Z', false}, {U' ', false}, {U'-', false}, {U'+', false}, {U',', false},
      {U'é', false}, {U'٣', false}, {27, false},   {9, false},    {U'/', false}, {U':', false},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE("key " + std::to_string(static_cast<unsigned>(c.key)));
    char32_t key = c.key;
    b.f.EuniteKeyPress(b.f.Eunite, key);
    EXPECT_EQ(key, c.kept ? c.key : 0);
    // The key is reset because the first handler may have set it to 0.
    key = c.key;
    b.f.EdEfface1KeyPress(b.f.EdEfface1, key);
    EXPECT_EQ(key, c.kept ? c.key : 0);
  }
  // Typed for real: letters never reach either field.
  b.f.Eunite->setText("");
  // type sends each character through the filter, so "a1b2" leaves "12" and "x3-." leaves "3.".
  b.f.Eunite->type("a1b2");
  EXPECT_EQ(b.f.Eunite->Text(), "12");
  b.f.EdEfface1->setText("");
  b.f.EdEfface1->type("x3-.");
  EXPECT_EQ(b.f.EdEfface1->Text(), "3.");
}

// Two backspaces from "22" empty the field. The second computes its captions from "2", hence the
// plural. Leaving refills "1" without building a board, so nbShapes stays 0.
TEST(StripCountField, EmptyFieldOnLeavingBecomesOne) {
  Board b;
  TForm1& f = b.f;
  f.Eunite->setText("22");
  f.Eunite->SetFocus();
  f.Eunite->typeKey(8);
  f.Eunite->typeKey(8);
  ASSERT_EQ(f.Eunite->Text(), "");
  ASSERT_EQ(f.Lunite->Caption(), "unités");
  f.Eunite->leave();
  EXPECT_EQ(f.Eunite->Text(), "1");
  // Leaving is not a key press: the captions stay.
  EXPECT_EQ(f.Lunite->Caption(), "unités");
  EXPECT_EQ(f.BitBtn6->Caption(), "Bandes unité");
  EXPECT_EQ(f.st.nbShapes, 0);

  // The same when the focus moves to another field.
  f.Eunite->setText("");
  f.Eunite->SetFocus();
  // Giving focus to EdEfface1 counts as leaving Eunite.
  f.EdEfface1->SetFocus();
  EXPECT_EQ(f.Eunite->Text(), "1");

  // And the count field of "Effacer : ".
  f.EdEfface1->setText("");
  f.EdEfface1->leave();
  EXPECT_EQ(f.EdEfface1->Text(), "1");
}

// The empty field first becomes "1", then builds the same strip as the n = 1 layout row: top 35,
// height 350.
TEST(StripCountField, BandeUniteWithAnEmptyFieldMakesOneStrip) {
  Board b;
  b.strips("");
  EXPECT_EQ(b.f.Eunite->Text(), "1");
  ASSERT_EQ(b.f.st.nbShapes, 1);
  const Piece& q = b.f.pieces[1];
  EXPECT_EQ(q.top, 35);
  EXPECT_EQ(q.height, 350);
  EXPECT_EQ(q.left, 30);
  EXPECT_EQ(q.width, 907);
  EXPECT_EQ(b.f.st.nbUnites, 1);
}

// Each bad text must leave the board as the snapshot taken after piece 1 was cut in 3, Dpanel
// included, and must add one entry to the error list. That is why errors counts up across the
// loop. paste puts in text the key filter would reject, such as "-3" and "abc".
TEST(StripCountField, BadCountsLeaveTheBoardAndGoToTheErrorBox) {
  Board b;
  b.strips("2");
  b.press(1);
  b.cut(3);
  const Panel* panel = b.f.Dpanel;
  const auto before = snapshot(b.f);
  const int nbShapes = b.f.st.nbShapes;
  const int nbUnites = b.f.st.nbUnites;
  const char* pasted[] = {"2.", "-3", "abc", " ", "-0."};
  std::size_t errors = 0;
  for (const char* text : pasted) {
    SCOPED_TRACE(std::string("pasted \"") + text + "\"");
    b.f.Eunite->setText("");
    b.f.Eunite->paste(text);
    ASSERT_EQ(b.f.Eunite->Text(), text);
    b.f.BitBtn6->click();
    ASSERT_EQ(b.p.backend.errors.size(), ++errors);
    EXPECT_EQ(b.p.backend.errors.back(), std::string("\"") + text + "\" is an invalid integer");
    EXPECT_EQ(b.f.Dpanel, panel);
    EXPECT_EQ(b.f.FindComponent("FPanel1"), panel);
    EXPECT_EQ(b.f.st.nbShapes, nbShapes);
    EXPECT_EQ(b.f.st.nbUnites, nbUnites);
    EXPECT_EQ(snapshot(b.f), before);
  }
  // Typed through the key filter, which lets the full stop through: the same.
  b.f.Eunite->setText("");
  b.f.Eunite->type("2.");
  b.f.BitBtn6->click();
  ASSERT_EQ(b.p.backend.errors.size(), ++errors);
  EXPECT_EQ(b.p.backend.errors.back(), "\"2.\" is an invalid integer");
  EXPECT_EQ(snapshot(b.f), before);
  // A bad count neither ends the application nor shows a message box; it only goes to the error
  // list.
  EXPECT_FALSE(b.p.program.app.Terminated());
  EXPECT_TRUE(b.p.backend.messages.empty());
}

// Piece 3 cut in 2 gives indexes 1 to 5, with 3 hidden. The lookup ignores case, takes a plain
// decimal index from 1 to the count, and rejects leading zeros, signs, spaces and trailing text.
// 4294967297 is 2^32 + 1, which would wrap to 1 in 32 bits, yet it must find nothing.
TEST(StripBoard, PiecesFoundByName) {
  Board b;
  b.strips("3");
  b.press(3);
  b.cut(2);  // pieces 4 and 5; piece 3 hidden
  const PieceStore& s = b.f.pieces;
  struct NameCase {
    const char* name;
    std::optional<std::uint32_t> index;
  };
  const NameCase cases[] = {
      {"FShape1", 1},
      {"fshape3", 3},
      {"FSHAPE3", 3},
      {"fShApE5", 5},
      {"FShape03", {}},
      {"FShape0", {}},
      {"FShape6", {}},
      {"FShape", {}},
      {"FShape3 ", {}},
      {" FShape3", {}},
      {"Shape3", {}},
      {"FShape-1", {}},
      {"FShape+3", {}},
      {"FShape3a", {}},
      {"FPanel1", {}},
      {"FShape4294967297", {}},
      {"FShape99999999999999999999", {}},
  };
  for (const NameCase& c : cases) EXPECT_EQ(s.find(c.name), c.index) << c.name;
  // A hidden piece keeps its name.
  EXPECT_FALSE(s[*s.find("fshape3")].visible);
  // After an empty board no name resolves.
  b.strips("0");
  EXPECT_EQ(b.f.pieces.find("FShape1"), std::nullopt);
}

// The board panel painted into an image, read back as 0xRRGGBB.
class Picture {
 public:
  // Paints ground, read as 0xRRGGBB, over the whole surface, then lets the panel paint area (its
  // full size by default). Any pixel the panel does not paint therefore reads as ground. Pixel (0,
  // 0) is the panel's top-left corner.
  explicit Picture(Panel& panel, std::optional<Rect> area = {}, std::uint32_t ground = 0x0000FF)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, panel.Width(), panel.Height())) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, ((ground >> 16) & 0xFF) / 255.0, ((ground >> 8) & 0xFF) / 255.0,
                         (ground & 0xFF) / 255.0);
    cairo_paint(cr);
    panel.paint(cr, area.value_or(Rect{0, 0, panel.Width(), panel.Height()}));
    cairo_destroy(cr);
    // The flush makes cairo finish drawing before at() reads the pixel memory directly.
    cairo_surface_flush(surface_);
  }
  // The object owns the surface; copying is deleted so the surface is destroyed once.
  ~Picture() { cairo_surface_destroy(surface_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  // RGB24 stores each pixel as a native 32-bit word whose top byte is unused, so masking gives
  // 0xRRGGBB. Rows are found by stride, which can exceed 4 × width. x and y must lie inside the
  // panel.
  std::uint32_t at(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }

 private:
  cairo_surface_t* surface_;
};

// Colours as at() reads them. The panel colour 0x0000FF reads back as kRed and the brush 0x00FFFF
// as kYellow, so the board stores red in the low byte.
constexpr std::uint32_t kRed = 0xFF0000, kYellow = 0xFFFF00, kLime = 0x00FF00, kSelected = 0xAAF708,
                        kBlack = 0x000000, kWhite = 0xFFFFFF, kBlue = 0x0000FF;

// Each strip is 907 wide from x = 30 and 116 high. Its outline is at rows top and top + 115 and at
// columns 30 and 936, with red from columns 29 and 937 outward. Column 483 and row top + 58 are
// its middle.
TEST(StripBoardPixels, ThreeStripsWhereTheTablePutsThem) {
  Board b;
  b.strips("3");
  ASSERT_TRUE(b.f.Dpanel);
  Picture pic(*b.f.Dpanel);
  const int tops[] = {22, 150, 278};
  for (int top : tops) {
    SCOPED_TRACE("strip at " + std::to_string(top));
    EXPECT_EQ(pic.at(483, top + 58), kYellow);
    EXPECT_EQ(pic.at(31, top + 1), kYellow);
    EXPECT_EQ(pic.at(935, top + 114), kYellow);
    // The black outline is the strip's outermost pixels.
    EXPECT_EQ(pic.at(30, top + 50), kBlack);
    EXPECT_EQ(pic.at(936, top + 50), kBlack);
    EXPECT_EQ(pic.at(483, top), kBlack);
    EXPECT_EQ(pic.at(483, top + 115), kBlack);
    // The red board around it.
    EXPECT_EQ(pic.at(29, top + 50), kRed);
    EXPECT_EQ(pic.at(937, top + 50), kRed);
    EXPECT_EQ(pic.at(483, top - 1), kRed);
    EXPECT_EQ(pic.at(483, top + 116), kRed);
  }
  EXPECT_EQ(pic.at(0, 0), kRed);
  EXPECT_EQ(pic.at(966, 419), kRed);
}

// After press(2), strip 2 shows the kSelected fill with a white outline, while strip 1 keeps
// yellow with black.
TEST(StripBoardPixels, SelectionCutsAndErasures) {
  Board b;
  b.strips("3");
  b.press(2);
  {
    Picture pic(*b.f.Dpanel);
    EXPECT_EQ(pic.at(483, 150 + 58), kSelected);
    EXPECT_EQ(pic.at(30, 150 + 50), kWhite);
    EXPECT_EQ(pic.at(936, 150 + 50), kWhite);
    EXPECT_EQ(pic.at(483, 150), kWhite);
    EXPECT_EQ(pic.at(483, 150 + 115), kWhite);
    EXPECT_EQ(pic.at(483, 22 + 58), kYellow);
    EXPECT_EQ(pic.at(30, 22 + 50), kBlack);
  }
  {
    // Only the area asked for is painted.
    Picture pic(*b.f.Dpanel, Rect{30, 150, 907, 116}, kBlue);
    // Outside Rect{30, 150, 907, 116} the blue ground shows, even where strip 1 and the red board
    // would be.
    EXPECT_EQ(pic.at(483, 150 + 58), kSelected);
    EXPECT_EQ(pic.at(483, 22 + 58), kBlue);
    EXPECT_EQ(pic.at(29, 150 + 50), kBlue);
  }
  b.cut(2);  // strip 2 becomes pieces 4 (30/454) and 5 (484/453)
  // Strip 1 is selected and erased, so the red board shows in its place. Strip 2's two pieces read
  // lime.
  b.press(1);
  b.effacerSelection();
  {
    Picture pic(*b.f.Dpanel);
    EXPECT_EQ(pic.at(250, 150 + 58), kLime);
    EXPECT_EQ(pic.at(700, 150 + 58), kLime);
    EXPECT_EQ(pic.at(483, 150 + 58), kBlack);  // right edge of piece 4
    EXPECT_EQ(pic.at(484, 150 + 58), kBlack);  // left edge of piece 5
    EXPECT_EQ(pic.at(483, 22 + 58), kRed);     // strip 1 erased
    EXPECT_EQ(pic.at(30, 22 + 50), kRed);
    EXPECT_EQ(pic.at(483, 278 + 58), kYellow);
  }
}

}  // namespace
}  // namespace frac::boardtest

namespace frac::boardtest {
namespace {

// A product is cached by its whole factor: 2 and 258 (or 3 and 259) agree in their low byte
// and must still give different denominators.
TEST(DenominatorTable, ProductsAreKeptByTheWholeFactor) {
  // intern stores 6 and returns its id; times returns the id of that value times k. The final case
  // repeats 6 × 2 and must reuse the id for 12.
  DenominatorTable t;
  const std::uint32_t six = t.intern(Integer(6));
  struct Case {
    int k;
    long expected;
  };
  for (const Case& c : {Case{2, 12}, Case{258, 1548}, Case{3, 18}, Case{259, 1554}, Case{2, 12}}) {
    const std::uint32_t id = t.times(six, c.k);
    EXPECT_EQ(t.value(id), Integer(c.expected)) << "6 x " << c.k;
  }
  EXPECT_EQ(t.size(), 5u) << "6, 12, 1548, 18 and 1554, each once";
}

}  // namespace
}  // namespace frac::boardtest
