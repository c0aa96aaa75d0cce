/*
 * Builds a headless program and checks what start-up leaves behind. On the main form, only the
 * entry panel shows, the game buttons and the two later timers are off, and no player is chosen,
 * with level and activity at 1. The backdrop window spans the screen but stays hidden and
 * disabled.
 */
#include <gtest/gtest.h>

#include "support/headless_program.h"

namespace frac {
namespace {

using testing::HeadlessProgram;

TEST(Startup, EntryScreenAndInitialState) {
  HeadlessProgram p;
  TForm1& f = p.f;
  EXPECT_TRUE(f.Entree->Visible());
  EXPECT_FALSE(f.Fini->Visible());
  EXPECT_FALSE(f.commence->Visible());
  EXPECT_FALSE(f.ListBox2->Visible());
  EXPECT_FALSE(f.BitBtn1->Enabled());
  EXPECT_FALSE(f.BitBtn5->Enabled());
  EXPECT_FALSE(f.BitBtn6->Enabled());
  EXPECT_TRUE(f.Timer1->Enabled());
  EXPECT_FALSE(f.Timer2->Enabled());
  EXPECT_FALSE(f.Timer3->Enabled());
  // No player is set until one is chosen in the entry panel, and both bounds start at zero.
  EXPECT_FALSE(f.st.joueur.has_value());
  EXPECT_EQ(f.st.niveau, 1);
  EXPECT_EQ(f.st.activite, 1);
  EXPECT_EQ(f.st.borneMin, 0);
  EXPECT_EQ(f.st.borneMax, 0);
  EXPECT_EQ(f.Label3->Caption(),
            "Nombre de niveaux disponibles : 8 \rPassage au niveau suivant : 10 points minimum.");
  EXPECT_EQ(f.Caption(), "Titre");
  EXPECT_EQ(f.Width(), 1167);
  EXPECT_EQ(f.Height(), 688);
  EXPECT_TRUE(f.borderless);
  EXPECT_TRUE(std::filesystem::is_directory(p.dossier()));
  EXPECT_EQ(f.ComboBox1->Text(), "Qui joue ?");
  EXPECT_TRUE(f.ComboBox1->Items().empty());
  // Timer1 counts from start-up.
  p.clock.advance(456 * 3);
  EXPECT_EQ(f.st.ex.compteur, 3);
}

TEST(Startup, BackdropCoversTheScreenAndStaysHidden) {
  HeadlessProgram p;
  TForm2& b = *p.program.form2;
  EXPECT_EQ(b.BoundsRect(), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(b.Button1->Left(), 923);
  EXPECT_EQ(b.Button1->Top(), 527);
  // The backdrop covers the whole screen yet is not shown at start-up, and the menu entry that
  // could reach it is disabled.
  EXPECT_FALSE(b.shown());
  EXPECT_TRUE(b.disabledWindow);
  EXPECT_FALSE(p.f.MenuItem8->Enabled());
  // The greyed "Affichage" entry opens nothing: its commands cannot be reached.
  p.f.MenuItem9->click();
  EXPECT_FALSE(b.shown());
}

}  // namespace
}  // namespace frac
