// Labels are measured in the screen's own Pango context, so that their fonts are looked up once
// for the measure and the widget alike. The sizes must be those the display-less measure gives:
// then the window's layout, and so its pixels, are the same either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/text.h"
#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::GtkProgram;

// Captions the labels take during a session, beside those they start with.
const std::vector<std::string> kLaterCaptions = {
    "Consigne.",
    "Mode apprentissage.",
    "0",
    "12345",
    "unités",
    "Bravo !\rTu passes au niveau 4.",
    "Pas assez de points.\rTu restes au niveau 2.",
    "Pas assez de points.\rTu restes au niveau 1.\rRecommence.",
    "Nombre de niveaux disponibles : 8 \rPassage au niveau suivant : 10 points minimum.",
    "1/2 \xE2\x80\xA2 1/3 \xC3\xA9\xC3\xA8\xC3\xA0\xC3\xA7 \xC2\xAB \xC2\xBB",
};

TEST(LabelSizes, ScreenContextMeasuresAsTheDisplayLessPath) {
  GtkProgram p;
  PangoContext* screen = p.backend.textContext();
  ASSERT_NE(screen, nullptr);
  int labels = 0;
  for (Component* comp : p.f.components()) {
    auto* l = dynamic_cast<Label*>(comp);
    if (!l || !l->AutoSize()) continue;
    ++labels;
    // The label took the screen context's measure...
    const Size onScreen = measureText(screen, l->Font(), l->Caption());
    EXPECT_EQ(l->Width(), onScreen.width) << l->Name();
    EXPECT_EQ(l->Height(), onScreen.height) << l->Name();
    // ...which is the display-less one, for its caption and every later one.
    std::vector<std::string> captions = kLaterCaptions;
    captions.push_back(l->Caption());
    for (const std::string& caption : captions) {
      const Size alone = measureText(l->Font(), caption);
      const Size shared = measureText(screen, l->Font(), caption);
      EXPECT_EQ(shared.width, alone.width) << l->Name() << " \"" << caption << "\"";
      EXPECT_EQ(shared.height, alone.height) << l->Name() << " \"" << caption << "\"";
    }
  }
  // Every label of the layout but the gauge sizes itself.
  EXPECT_GE(labels, 9);
}

TEST(LabelSizes, TheWidgetAsksForTheMeasuredSize) {
  GtkProgram p;
  int checked = 0;
  for (Component* comp : p.f.components()) {
    auto* l = dynamic_cast<Label*>(comp);
    if (!l || !l->AutoSize()) continue;
    GtkWidget* w = p.backend.widgetOf(*l);
    ASSERT_NE(w, nullptr) << l->Name();
    GtkRequisition natural{};
    // The label's own request, not the size the layout imposes on it.
    gtk_widget_set_size_request(w, -1, -1);
    gtk_widget_size_request(w, &natural);
    gtk_widget_set_size_request(w, l->Width(), l->Height());
    EXPECT_EQ(natural.width, l->Width()) << l->Name();
    EXPECT_EQ(natural.height, l->Height()) << l->Name();
    ++checked;
  }
  EXPECT_GE(checked, 9);
}

// A label made without text (the gauge) takes its font with its first text: from then on the
// widget asks for the size measured in that font, not in the toolkit's default.
TEST(LabelSizes, ALabelStartedEmptyTakesItsFontWithItsText) {
  GtkProgram p;
  for (const Font& font : {Font{"UnBatang", 32, FontStyle::Bold, clRed},
                           Font{"Ubuntu", 9, FontStyle::Regular, clBlack}}) {
    auto* l = p.f.make<Label>("Essai" + std::to_string(font.height), p.f.Entree);
    l->setFont(font);
    l->setBounds({20, 20, 10, 10});
    l->setAutoSize(true);
    GtkWidget* w = p.backend.widgetOf(*l);
    ASSERT_NE(w, nullptr);
    l->setCaption("Niveau 3 : 12 points");
    GtkRequisition natural{};
    gtk_widget_set_size_request(w, -1, -1);
    gtk_widget_size_request(w, &natural);
    EXPECT_EQ(natural.width, measureText(font, "Niveau 3 : 12 points").width) << font.family;
    EXPECT_EQ(natural.height, measureText(font, "Niveau 3 : 12 points").height) << font.family;
  }
}

}  // namespace
}  // namespace frac
