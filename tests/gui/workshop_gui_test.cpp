// Learning mode on the real board: a strip selected, cut in 3, one third erased, all with real
// presses; the summary and the fraction display read from the widgets, the pieces from pixels.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/pieces.h"
#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::GtkProgram;
using testing::Rgb;
using testing::rgbOf;
using testing::Snapshot;

constexpr int kMenu = 25;
constexpr int kBoardX = 30, kBoardY = 75 + kMenu;
// One strip: 907 wide at 30, 35 on the board, 350 high.
constexpr int kTop = 35, kHeight = 350;

const Rgb kRed = rgbOf(clRed);
const Rgb kYellow = rgbOf(clYellow);
const Rgb kLime = rgbOf(clLime);
const Rgb kBlack = rgbOf(clBlack);
const Rgb kWhite = rgbOf(clWhite);
const Rgb kSelected{170, 247, 8};

std::string labelText(GtkProgram& p, const Control& c) {
  GtkWidget* w = p.backend.widgetOf(c);
  return w && GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : "<no label>";
}

std::vector<std::string> memoLines(GtkProgram& p, const Control& c) {
  GtkWidget* w = p.backend.widgetOf(c);
  if (!w || !GTK_IS_TEXT_VIEW(w)) return {"<no text view>"};
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
  GtkTextIter from, to;
  gtk_text_buffer_get_bounds(b, &from, &to);
  gchar* all = gtk_text_buffer_get_text(b, &from, &to, FALSE);
  std::vector<std::string> lines;
  gchar** parts = g_strsplit(all, "\n", -1);
  for (gchar** l = parts; *l; ++l) lines.emplace_back(*l);
  g_strfreev(parts);
  g_free(all);
  return lines;
}

// A piece of the one-strip board, to the pixel: outline, fill, and what lies just outside it
// (the red board above and below; left and right, the board or a neighbour's outline).
void expectPiece(const Snapshot& s, int left, int width, Rgb fill, Rgb outline,
                 const std::string& what) {
  SCOPED_TRACE(what);
  const int x0 = kBoardX + left, x1 = x0 + width - 1;
  const int y0 = kBoardY + kTop, y1 = y0 + kHeight - 1, ym = (y0 + y1) / 2;
  for (int x : {x0, x1}) {
    EXPECT_EQ(s.at(x, y0), outline) << x;
    EXPECT_EQ(s.at(x, ym), outline) << x;
    EXPECT_EQ(s.at(x, y1), outline) << x;
  }
  EXPECT_EQ(s.at((x0 + x1) / 2, y0), outline);
  EXPECT_EQ(s.at((x0 + x1) / 2, y1), outline);
  EXPECT_EQ(s.at(x0 + 1, y0 + 1), fill);
  EXPECT_EQ(s.at(x1 - 1, y1 - 1), fill);
  EXPECT_EQ(s.at((x0 + x1) / 2, ym), fill);
  EXPECT_EQ(s.at((x0 + x1) / 2, y0 - 1), kRed);
  EXPECT_EQ(s.at((x0 + x1) / 2, y1 + 1), kRed);
}

class OneStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    p.click(*p.f.BitBtn12);
    ASSERT_FALSE(p.f.Entree->Visible());
    ASSERT_EQ(p.f.Eunite->Text(), "1");
    p.click(*p.f.BitBtn6);
    ASSERT_EQ(p.f.st.nbShapes, 1);
  }
  // A press in the middle of a piece of the board, as the X server delivers it.
  void pressPiece(int left, int width, int button = 1) {
    p.press(kBoardX + left + width / 2, kBoardY + kTop + kHeight / 2, button);
  }
  GtkProgram p;
};

// The text of the tooltip window now on screen, if one is.
std::optional<std::string> shownTooltip() {
  std::optional<std::string> text;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next) {
    auto* w = static_cast<GtkWidget*>(l->data);
    if (std::string(gtk_widget_get_name(w)) != "gtk-tooltip" || !gtk_widget_get_visible(w))
      continue;
    std::vector<GtkWidget*> todo{w};
    while (!todo.empty() && !text) {
      GtkWidget* x = todo.back();
      todo.pop_back();
      if (GTK_IS_LABEL(x)) text = gtk_label_get_text(GTK_LABEL(x));
      if (GTK_IS_CONTAINER(x)) {
        GList* kids = gtk_container_get_children(GTK_CONTAINER(x));
        for (GList* k = kids; k; k = k->next) todo.push_back(static_cast<GtkWidget*>(k->data));
        g_list_free(kids);
      }
    }
  }
  g_list_free(toplevels);
  return text;
}

TEST_F(OneStrip, CutInThreeAndOneThirdErased) {
  TForm1& f = p.f;
  pressPiece(30, 907);
  ASSERT_TRUE(f.pieces[1].selected);
  Snapshot selected = p.snapshot();
  selected.save("workshop-strip-selected");
  expectPiece(selected, 30, 907, kSelected, kWhite, "the strip, selected");

  p.click(*f.cutButton(3));  // "Coupe en 3"
  ASSERT_EQ(f.st.nbShapes, 4);
  Snapshot cut = p.snapshot();
  cut.save("workshop-cut-in-3");
  expectPiece(cut, 30, 303, kLime, kBlack, "first third");
  expectPiece(cut, 333, 302, kLime, kBlack, "second third");
  expectPiece(cut, 635, 302, kLime, kBlack, "third third");
  EXPECT_EQ(
      memoLines(p, *f.LiBilan),
      (std::vector<std::string>{"LiBilan", "Nombre de morceaux :3", "Tous identiques !",
                                "Total :0.99999", "sommeDividents : 3", "ppcm : 3",
                                "Fraction : 3 sur 3", "pgcd : 3", "Fraction réduite : 1 sur 1"}));

  pressPiece(333, 302);
  ASSERT_TRUE(f.pieces[3].selected);
  expectPiece(p.snapshot(), 333, 302, kSelected, kWhite, "second third, selected");

  p.click(*f.BitEffacer);  // "Effacer la sélection"
  EXPECT_FALSE(f.pieces[3].visible);
  Snapshot erased = p.snapshot();
  erased.save("workshop-third-erased");
  expectPiece(erased, 30, 303, kLime, kBlack, "first third");
  expectPiece(erased, 635, 302, kLime, kBlack, "third third");
  const int gapY = kBoardY + kTop + kHeight / 2;
  for (int x : {333, 334, 480, 634}) EXPECT_EQ(erased.at(kBoardX + x, gapY), kRed) << x;

  // The summary as the window shows it.
  const std::vector<std::string> expected{"LiBilan",
                                          "Nombre de morceaux :2",
                                          "Tous identiques !",
                                          "Total :0.66666",
                                          "sommeDividents : 2",
                                          "ppcm : 3",
                                          "Fraction : 2 sur 3",
                                          "pgcd : 1",
                                          "Fraction réduite : 2 sur 3"};
  EXPECT_EQ(f.LiBilan->Lines(), expected);
  EXPECT_EQ(memoLines(p, *f.LiBilan), expected);
  EXPECT_EQ(f.Ldivid->Caption(), "2");
  EXPECT_EQ(f.Ldiviz->Caption(), "3");
  EXPECT_EQ(labelText(p, *f.Ldivid), "2");
  EXPECT_EQ(labelText(p, *f.Ldiviz), "3");
  EXPECT_EQ(labelText(p, *f.LBouts), "Nombre de morceaux\n2");
  // Numerator over the bar over the denominator, each centred on the bar.
  const Rect num = p.widgetRect(*f.Ldivid), bar = p.widgetRect(*f.Lbarre),
             den = p.widgetRect(*f.Ldiviz);
  EXPECT_TRUE(p.widgetShowing(*f.Ldivid));
  EXPECT_TRUE(p.widgetShowing(*f.Ldiviz));
  EXPECT_LT(num.top, bar.top);
  EXPECT_GT(den.top, bar.top);
  EXPECT_LE(std::abs((num.left + num.width / 2) - (bar.left + bar.width / 2)), 1);
  EXPECT_LE(std::abs((den.left + den.width / 2) - (bar.left + bar.width / 2)), 1);
}

// A press of any button toggles a piece exactly as the left one does.
class OtherButtons : public OneStrip, public ::testing::WithParamInterface<int> {};

TEST_P(OtherButtons, ToggleAPiece) {
  TForm1& f = p.f;
  const int button = GetParam();
  pressPiece(30, 907, button);
  ASSERT_TRUE(f.pieces[1].selected);
  p.click(*f.cutButton(2));  // "Coupe en 2": two lime halves
  ASSERT_EQ(f.st.nbShapes, 3);

  pressPiece(484, 453, button);
  EXPECT_TRUE(f.pieces[3].selected);
  EXPECT_FALSE(f.pieces[2].selected);
  Snapshot on = p.snapshot();
  on.save("workshop-button-" + std::to_string(button) + "-selected");
  expectPiece(on, 484, 453, kSelected, kWhite, "right half, selected");
  expectPiece(on, 30, 454, kLime, kBlack, "left half");

  pressPiece(484, 453, button);
  EXPECT_FALSE(f.pieces[3].selected);
  // Deselected pieces take the fill of the last cut, lime.
  expectPiece(p.snapshot(), 484, 453, kLime, kBlack, "right half, deselected");
}

INSTANTIATE_TEST_SUITE_P(RightAndMiddle, OtherButtons, ::testing::Values(3, 2),
                         [](const auto& info) { return info.param == 3 ? "Right" : "Middle"; });

// "Effacer : " asking for more pieces than the board shows: a modal box, during which the
// timers keep ticking; nothing is erased.
TEST_F(OneStrip, NotEnoughPiecesSaidInAMessageBox) {
  TForm1& f = p.f;
  p.click(*f.EdEfface1);
  p.key(GDK_KEY_End);
  p.key(GDK_KEY_BackSpace);
  p.typeText("2");
  ASSERT_EQ(f.EdEfface1->Text(), "2");

  int ticksWhileOpen = -1;
  p.onMessageBox([&](testing::MessageBox& box) {
    p.snapshot(box.dialog).save("workshop-not-enough-pieces");
    const int before = f.st.ex.compteur;
    p.clock.advance(456 * 3);
    ticksWhileOpen = f.st.ex.compteur - before;
    p.pressOk(box);
  });
  p.click(*f.BitEffacer2);
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].text, "Pas assez de morceaux !");
  EXPECT_FALSE(p.messages[0].error);
  EXPECT_TRUE(p.backend.openDialogs().empty());
  EXPECT_EQ(ticksWhileOpen, 3);
  EXPECT_TRUE(f.pieces[1].visible);
  expectPiece(p.snapshot(), 30, 907, kYellow, kBlack, "the strip, still there");
}

TEST_F(OneStrip, BeforeAnyCutADeselectedStripIsYellowAgain) {
  pressPiece(30, 907, 3);
  pressPiece(30, 907, 1);
  EXPECT_FALSE(p.f.pieces[1].selected);
  expectPiece(p.snapshot(), 30, 907, kYellow, kBlack, "the strip");
}

// Pieces made by cutting show their denominator when the pointer rests on them; the whole strip
// shows none.
TEST_F(OneStrip, ACutPieceTellsItsDenominatorOnHover) {
  TForm1& f = p.f;
  GdkDisplay* display = gdk_display_get_default();
  gint ox = 0, oy = 0;
  gdk_window_get_origin(p.window()->window, &ox, &oy);
  auto hover = [&](int x, int y) {
    gdk_display_warp_pointer(display, gdk_screen_get_default(), ox + x, oy + y);
    p.settle();
  };
  hover(kBoardX + 400, kBoardY + kTop + kHeight / 2);
  EXPECT_FALSE(p.waitFor([] { return shownTooltip().has_value(); }, std::chrono::seconds(2)))
      << "a unit strip shows no tooltip";
  pressPiece(30, 907);
  p.click(*f.cutButton(7));  // "Coupe en 7"
  ASSERT_EQ(f.st.nbShapes, 8);
  hover(kBoardX + 30 + 65, kBoardY + kTop + kHeight / 2);
  hover(kBoardX + 30 + 66, kBoardY + kTop + kHeight / 2);
  ASSERT_TRUE(p.waitFor([] { return shownTooltip().has_value(); }));
  EXPECT_EQ(shownTooltip(), "7");
  p.savePng("workshop-tooltip");
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  return frac::testing::guiTestMain(argc, argv);
}
