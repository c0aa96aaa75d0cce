#include "components/components.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/application.h"
#include "components/headless/headless_backend.h"
#include "components/strtoint.h"
#include "components/text.h"

namespace frac {
namespace {

struct Fixture : ::testing::Test {
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  Form form{app, "Form1"};
};

using FindComponentTest = Fixture;
TEST_F(FindComponentTest, IgnoresCaseAndFindsNothingWhenAbsent) {
  auto* b = form.make<Button>("BitBtn6", &form);
  EXPECT_EQ(form.FindComponent("bitbtn6"), b);
  EXPECT_EQ(form.FindComponent("BITBTN6"), b);
  EXPECT_EQ(form.FindComponent("BitBtn66"), nullptr);
  EXPECT_EQ(form.FindComponent(""), nullptr);
  form.destroy(b);
  EXPECT_EQ(form.FindComponent("BitBtn6"), nullptr);
}

TEST_F(FindComponentTest, DestroyingAPanelTakesItsChildren) {
  auto* p = form.make<Panel>("FPanel1", &form);
  form.make<Label>("Inside", p);
  form.destroy(p);
  EXPECT_EQ(form.FindComponent("Inside"), nullptr);
  EXPECT_TRUE(form.Controls().empty());
}

using TimerTest = Fixture;
TEST_F(TimerTest, TicksEveryIntervalAndChangingItRestartsThePeriod) {
  auto* t = form.make<Timer>("T");
  std::vector<std::int64_t> ticks;
  t->OnTimer = [&](Component*) { ticks.push_back(clock.now()); };
  t->setInterval(1000);
  form.Show();
  clock.advance(2500);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000, 2000}));
  // 500 ms into a period: a new interval starts a fresh period from now.
  t->setInterval(1250);
  clock.advance(3000);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000, 2000, 3750, 5000}));
  // Disabling and enabling restarts too.
  clock.advance(700);
  t->setEnabled(false);
  t->setEnabled(true);
  clock.advance(1250);
  EXPECT_EQ(ticks.back(), 6200 + 1250);
}

TEST_F(TimerTest, DoesNotRunBeforeTheFormIsShownNorWhenDisabled) {
  auto* t = form.make<Timer>("T");
  int n = 0;
  t->OnTimer = [&](Component*) { ++n; };
  t->setInterval(100);
  clock.advance(1000);
  EXPECT_EQ(n, 0);
  form.Show();
  clock.advance(1000);
  EXPECT_EQ(n, 10);
  t->setEnabled(false);
  clock.advance(1000);
  EXPECT_EQ(n, 10);
}

TEST_F(TimerTest, KeepsTickingWhileAMessageBoxIsOpen) {
  auto* t = form.make<Timer>("T");
  int ticks = 0;
  t->OnTimer = [&](Component*) { ++ticks; };
  t->setInterval(100);
  form.Show();
  backend.whileMessageOpen = [&](const std::string&) { clock.advance(550); };
  auto* b = form.make<Button>("B", &form);
  b->OnClick = [&](Component*) { app.ShowMessage("C'est bien !"); };
  b->click();
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(backend.messages, (std::vector<std::string>{"C'est bien !"}));
}

using DispatchTest = Fixture;
TEST_F(DispatchTest, AnErrorLeavingAHandlerIsShownOkCarriesOnCancelEnds) {
  auto* b = form.make<Button>("B", &form);
  int done = 0;
  b->OnClick = [&](Component*) {
    ++done;
    StrToInt("2.");
    ++done;  // not reached
  };
  b->click();
  EXPECT_EQ(done, 1);
  ASSERT_EQ(backend.errors.size(), 1u);
  EXPECT_EQ(backend.errors[0], "\"2.\" is an invalid integer");
  EXPECT_FALSE(app.Terminated());
  backend.answerErrorsWithOk = false;
  b->click();
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(backend.quitRequested);
  // Nothing runs once the program is ending.
  b->click();
  EXPECT_EQ(done, 2);
}

// Something thrown that is no std::exception is still reported, in French.
TEST_F(DispatchTest, AnUnknownErrorIsShownInFrench) {
  auto* b = form.make<Button>("B", &form);
  b->OnClick = [](Component*) { throw 42; };
  b->click();
  ASSERT_EQ(backend.errors.size(), 1u);
  EXPECT_EQ(backend.errors[0],
            "Erreur inconnue : le programme a rencontré un problème qu'il ne sait pas nommer.");
  EXPECT_FALSE(app.Terminated());
}

TEST_F(DispatchTest, ClicksReachOnlyShowingEnabledControls) {
  auto* p = form.make<Panel>("P", &form);
  auto* b = form.make<Button>("B", p);
  int n = 0;
  b->OnClick = [&](Component*) { ++n; };
  b->setEnabled(false);
  b->click();
  b->setEnabled(true);
  p->setVisible(false);
  b->click();
  p->setVisible(true);
  b->click();
  EXPECT_EQ(n, 1);
}

TEST(StrToIntTest, AcceptsWholeNumbersOnly) {
  const std::map<std::string, std::int32_t> good{{"0", 0},
                                                 {"12", 12},
                                                 {" 7 ", 7},
                                                 {"+4", 4},
                                                 {"-3", -3},
                                                 {"007", 7},
                                                 {"2147483647", 2147483647},
                                                 {"-2147483648", -2147483647 - 1}};
  for (const auto& [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
  for (std::string bad : {"", " ", "2.", "1.5", "abc", "-", "+", "1 2", "2147483648", "-2147483649",
                          "99999999999999999999", "0x10"}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const InvalidInteger& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + bad + "\" is an invalid integer");
    }
  }
}

using RandomTest = Fixture;
TEST_F(RandomTest, UniformOverTheRangeAndRepeatableOnceSeeded) {
  app.seed(42);
  std::vector<int> counts(7, 0);
  std::vector<int> first;
  for (int i = 0; i < 7000; ++i) {
    int r = app.Random(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
    ++counts[static_cast<std::size_t>(r)];
    if (i < 20) first.push_back(r);
  }
  for (int c : counts) EXPECT_NEAR(c, 1000, 150);
  app.seed(42);
  for (int v : first) EXPECT_EQ(app.Random(7), v);
  EXPECT_EQ(app.Random(0), 0);
}

// A backend whose labels wait to be measured until first needed, as on the screen.
struct OnDemandBackend : HeadlessBackend {
  bool measureOnDemand() const override { return true; }
};

struct OnDemandFixture : ::testing::Test {
  OnDemandBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  Form form{app, "Form1"};
  Label* label(const char* caption) {
    auto* l = form.make<Label>("L", &form);
    l->setFont({"Sans", 21, FontStyle::Bold, clBlack});
    l->setBounds({40, 30, 5, 5});
    l->setCaption(caption);
    return l;
  }
};

using LabelOnDemandTest = OnDemandFixture;
TEST_F(LabelOnDemandTest, MeasuredAtFirstUseWithTheSizeItWouldHaveHad) {
  Label* l = label("Sélectionner :");
  EXPECT_FALSE(l->measured());
  EXPECT_EQ(l->boundsAsSet(), (Rect{40, 30, 5, 5}));  // nothing measured yet
  const Size expected = measureText(l->Font(), "Sélectionner :");
  EXPECT_EQ(l->BoundsRect(), (Rect{40, 30, expected.width, expected.height}));
  EXPECT_TRUE(l->measured());
  // A new caption waits again, and is measured for itself.
  l->setCaption("1");
  EXPECT_FALSE(l->measured());
  EXPECT_EQ(l->Width(), measureText(l->Font(), "1").width);
}

TEST_F(LabelOnDemandTest, MovingKeepsTheMeasuredSizeAndAGivenBoxWins) {
  Label* l = label("Nombre de morceaux");
  const Size expected = measureText(l->Font(), "Nombre de morceaux");
  l->setLeft(100);  // a move measures first: the size is the caption's, not the old box
  EXPECT_EQ(l->BoundsRect(), (Rect{100, 30, expected.width, expected.height}));
  l->setCaption("unités");
  l->setBounds({1, 2, 30, 40});  // a whole box given after the caption is the box
  EXPECT_TRUE(l->measured());
  EXPECT_EQ(l->BoundsRect(), (Rect{1, 2, 30, 40}));
}

TEST_F(LabelOnDemandTest, TheFormDoesNotDrawALabelWaitingToBeMeasured) {
  form.setColor(clWhite);
  Label* l = label("Tu passes");
  l->transparent = false;
  l->setColor(clRed);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 100);
  cairo_t* cr = cairo_create(s);
  auto pixel = [&](int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  };
  form.paint(cr, {0, 0, 300, 100});
  EXPECT_FALSE(l->measured());          // painting did not measure it...
  EXPECT_EQ(pixel(41, 31), 0xFFFFFFu);  // ...nor draw it
  ASSERT_GT(l->Width(), 0);             // once measured, the form draws it
  form.paint(cr, {0, 0, 300, 100});
  EXPECT_EQ(pixel(41, 31), 0xFF0000u);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

using LabelTest = Fixture;
TEST_F(LabelTest, SizesItselfToItsCaptionAtOnce) {
  auto* l = form.make<Label>("L", &form);
  l->setFont({"Sans", 21, FontStyle::Regular, clBlack});
  l->setCaption("1");
  const int one = l->Width();
  l->setCaption("12345");
  EXPECT_GT(l->Width(), 3 * one);
  EXPECT_EQ(l->Width(), measureText(l->Font(), "12345").width);
  const int h1 = l->Height();
  l->setCaption("a\rb");
  EXPECT_GT(l->Height(), h1 + h1 / 2);  // two lines
  const int fixedWidth = l->Width();
  l->setAutoSize(false);
  l->setCaption("a much longer caption than before");
  EXPECT_EQ(l->Width(), fixedWidth);
}

using EditTest = Fixture;
TEST_F(EditTest, KeyFilterRunsBeforeTheKeyAndMaxLengthHolds) {
  auto* e = form.make<Edit>("E", &form);
  e->MaxLength = 3;
  std::vector<std::string> seenBefore;
  e->OnKeyPress = [&](Component*, char32_t& k) {
    seenBefore.push_back(e->Text());
    if (k == 'x') k = 0;
  };
  e->type("1x23");
  EXPECT_EQ(e->Text(), "123");
  EXPECT_EQ(seenBefore, (std::vector<std::string>{"", "1", "1", "12"}));
  e->type("4");
  EXPECT_EQ(e->Text(), "123");
  e->typeKey(8);
  EXPECT_EQ(e->Text(), "12");
  e->paste("x9y");  // pasting bypasses the filter, not the length
  EXPECT_EQ(e->Text(), "12x");
}

TEST_F(EditTest, LeavingTheFieldRunsOnExit) {
  auto* e = form.make<Edit>("E", &form);
  auto* other = form.make<Edit>("F", &form);
  int exits = 0;
  e->OnExit = [&](Component*) { ++exits; };
  e->SetFocus();
  other->SetFocus();
  EXPECT_EQ(exits, 1);
  e->SetFocus();
  e->leave();
  EXPECT_EQ(exits, 2);
}

}  // namespace
}  // namespace frac

namespace frac {
namespace {

// Pixels of a caption drawn with a font description as Pango is given it.
std::vector<std::uint32_t> drawn(PangoFontDescription* d, std::string_view caption) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 60);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_layout_set_font_description(layout, d);
  pango_layout_set_text(layout, caption.data(), static_cast<int>(caption.size()));
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_surface_flush(s);
  const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
  std::vector<std::uint32_t> pixels(data, data + cairo_image_surface_get_stride(s) / 4 * 60);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return pixels;
}

// The default family is asked for by the face it resolves to: text must come out exactly as the
// family's own name gave it, at every size and weight.
TEST(DefaultFamilyTest, TheResolvedFaceDrawsAsTheFamilyName) {
  ensureFontAliases();
  ASSERT_FALSE(defaultFamilyFace().empty());
  for (int height : {10, 13, 16, 21, 32})
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
      const Font font{kDefaultFamily, height, style, clBlack};
      PangoFontDescription* asked = newFontDescription(font);
      EXPECT_EQ(pango_font_description_get_family(asked), defaultFamilyFace());
      PangoFontDescription* byName = pango_font_description_copy(asked);
      pango_font_description_set_family(byName, kDefaultFamily);
      const std::string caption = "Mode apprentissage : 1/2 • 1/3 éèà ÀÉ";
      EXPECT_EQ(drawn(asked, caption), drawn(byName, caption)) << height << " px";
      pango_font_description_free(asked);
      pango_font_description_free(byName);
    }
}

}  // namespace
}  // namespace frac
