// Proposing exercises in the window: "Commencer", the pacing timer and the tick counter.
#include <gtest/gtest.h>

#include "app/game.h"

namespace frac {
namespace {

using testing::Game;
using testing::kGreen;
using testing::kPink;

TEST(Proposals, CommencerProposesAnActivity1Exercise) {
  Game g;
  TForm1& f = g.f;
  g.loadAt("Léa", 2);
  g.play();
  f.Label1->setColor(kPink);  // as a wrong answer of an earlier run leaves it
  f.st.dejaVerifie = 1;       // as a run ended in the pause after a correct answer leaves it
  g.begin();
  EXPECT_EQ(f.Label1->Caption(), " Coupe une bande unité en " + std::to_string(f.st.ex.nbDemande) +
                                     " morceaux identiques.");
  EXPECT_EQ(f.Label1->Color(), kGreen);
  EXPECT_EQ(f.st.dejaVerifie, 0);
  EXPECT_GE(f.st.ex.tirage, 1);
  EXPECT_LE(f.st.ex.tirage, 20);
  // The first exercise of a level is remembered at index 1.
  EXPECT_EQ(f.st.ex.historique[1], f.st.ex.tirage);
  EXPECT_EQ(f.st.ex.posHistorique, 2);
  EXPECT_FALSE(f.commence->Visible());
  EXPECT_TRUE(f.BitBtn5->Enabled());
  EXPECT_TRUE(f.BitBtn6->Enabled());
  EXPECT_TRUE(f.Timer2->Enabled());
}

TEST(Proposals, CommencerProposesAnActivity2Exercise) {
  Game g;
  TForm1& f = g.f;
  g.loadAt("Léa", 7);
  g.play();
  f.Label1->setColor(kPink);
  g.begin();
  const int a = f.st.ex.numDemande, b = f.st.ex.denDemande;
  EXPECT_EQ(f.Label1->Caption(),
            " Représente " + std::to_string(a) + " / " + std::to_string(b) + " de la bande unité.");
  EXPECT_GE(a, 1);
  EXPECT_LT(a, b);
  EXPECT_EQ(f.Label1->Color(), kGreen);
}

// After "C'est bien !" is closed the pacing timer ticks every 100 ms and proposes on its
// fifth tick; until then "Vérifier" is shut and the label stays pink.
TEST(Proposals, PacingTimerProposesOnItsFifthTick) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 1);
  // While the box is open nothing is paced, however long the child takes to close it.
  g.backend.whileMessageOpen = [&](const std::string& m) {
    if (m != "C'est bien !") return;
    g.clock.advance(3000);
    EXPECT_FALSE(f.Timer3->Enabled());
    EXPECT_EQ(f.st.dejaVerifie, 1);
  };
  g.answerCorrectly();
  g.backend.whileMessageOpen = nullptr;
  ASSERT_EQ(g.backend.messages.back(), "C'est bien !");
  EXPECT_TRUE(f.Timer3->Enabled());
  EXPECT_EQ(f.Timer3->Interval(), 100);
  for (int tick = 1; tick <= 4; ++tick) {
    g.clock.advance(100);
    EXPECT_EQ(f.st.ex.attente, tick);
    EXPECT_EQ(f.Label1->Color(), kPink) << "tick " << tick;
    EXPECT_EQ(f.st.dejaVerifie, 1) << "tick " << tick;
  }
  g.clock.advance(99);
  EXPECT_EQ(f.Label1->Color(), kPink);
  g.clock.advance(1);
  EXPECT_EQ(f.st.ex.attente, 5);
  EXPECT_EQ(f.Label1->Color(), kGreen);
  EXPECT_EQ(f.st.dejaVerifie, 0);
  EXPECT_FALSE(f.Timer3->Enabled());
  EXPECT_EQ(f.st.ex.historique[2], f.st.ex.tirage) << "the second exercise of the level";
  EXPECT_EQ(f.Label1->Caption(), " Coupe une bande unité en " + std::to_string(f.st.ex.nbDemande) +
                                     " morceaux identiques.");
  // Stopped: nothing more is proposed.
  const std::int32_t tirage = f.st.ex.tirage;
  g.clock.advance(1000);
  EXPECT_EQ(f.st.ex.attente, 5);
  EXPECT_EQ(f.st.ex.tirage, tirage);
}

// Timer1 counts every 456 ms from start-up, message boxes or not, and the count goes into the
// draw: with denominator 3 the numerator asked is the count modulo 3 (1 for 0).
TEST(Proposals, CompteurFromTimer1GoesIntoTheDraw) {
  Game g;
  TForm1& f = g.f;
  g.clock.advance(456 * 10 - 1);
  EXPECT_EQ(f.st.ex.compteur, 9);
  g.clock.advance(1);
  EXPECT_EQ(f.st.ex.compteur, 10);
  g.backend.whileMessageOpen = [&](const std::string&) { g.clock.advance(456 * 4); };
  f.MenuItem2->click();  // any message box
  g.backend.whileMessageOpen = nullptr;
  EXPECT_EQ(f.st.ex.compteur, 14);

  g.startRun("Léa", 6);  // positions 1 to 5: denominators 2, 3, 5, 7, 11
  int thirds = 0;
  for (int i = 0; i < 200 && thirds < 12; ++i) {
    g.clock.advance(456);
    f.proposer();
    if (f.st.ex.denDemande != 3) continue;
    ++thirds;
    const int expected = f.st.ex.compteur % 3 == 0 ? 1 : f.st.ex.compteur % 3;
    EXPECT_EQ(f.st.ex.numDemande, expected) << "compteur " << f.st.ex.compteur;
    EXPECT_EQ(f.Label1->Caption(),
              " Représente " + std::to_string(expected) + " / 3 de la bande unité.");
  }
  EXPECT_GE(thirds, 12);
}

}  // namespace
}  // namespace frac
