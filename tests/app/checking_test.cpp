// "Vérifier" on boards made with the window's own buttons, and the level clock.
#include <gtest/gtest.h>

#include <functional>

#include "app/game.h"

namespace frac {
namespace {

using testing::Game;
using testing::kGreen;
using testing::kPink;
using testing::playerFile;

// The exercise on display: the draw is random, the board is built for a chosen one.
struct Asked {
  int a;  // activity 2 numerator; 0 for activity 1
  int b;  // activity 1 count, activity 2 denominator
};

void ask(TForm1& f, Asked q) {
  if (f.st.activite == 1) {
    f.st.ex.nbDemande = q.b;
  } else {
    f.st.ex.numDemande = q.a;
    f.st.ex.denDemande = q.b;
  }
}

struct BoardCase {
  const char* what;
  int niveau;  // 1: activity 1, 6: activity 2
  Asked asked;
  std::function<void(Game&)> board;
  const char* message;  // nullptr: correct
};

// Boards made with the window's buttons, each from a new single strip unless said.
void halves(Game& g) {
  g.newBoard(1);
  g.cutInto(2);
}
void quarters(Game& g) {
  g.newBoard(1);
  g.cutInto(4);
}
void sixths(Game& g) {
  g.newBoard(1);
  g.cutInto(6);
}
// Cut in 3, then only the first third cut in 2: two thirds and two sixths.
void thirdsAndSixths(Game& g) {
  g.newBoard(1);
  g.selectAll();
  g.cut(3);
  g.select(2);
  g.cut(2);
}
void twoStripsInHalves(Game& g) {
  g.newBoard(2);
  g.cutInto(2);
}
void twoStripsOneInHalves(Game& g) {
  g.newBoard(2);
  g.select(1);
  g.cut(2);
}
// Fifths, the first one selected and erased.
void fourFifths(Game& g) {
  g.newBoard(1);
  g.cutInto(5);
  g.select(2);
  g.eraseSelection();
}
void fifthsAllErased(Game& g) {
  g.newBoard(1);
  g.cutInto(5);
  g.eraseCount(5);
}
// Halves, one erased by "Effacer : 1".
void oneHalfByCount(Game& g) {
  halves(g);
  g.eraseCount(1);
}
// Halves, the second one selected and erased.
void oneHalfBySelection(Game& g) {
  halves(g);
  g.select(3);
  g.eraseSelection();
}
void threeQuarters(Game& g) {
  quarters(g);
  g.eraseCount(1);
}

// clang-format off
const BoardCase kBoards[] = {
    // Wrong answers.
    {"asked 4, halves",                     1, {0, 4}, halves,
     "Non !\rPas le bon nombre de morceaux !"},
    {"asked 4, two thirds and two sixths",  1, {0, 4}, thirdsAndSixths,
     "Non !\r\rPas tous identiques !"},
    {"asked 4, two strips cut in halves",   1, {0, 4}, twoStripsInHalves,
     "Non !\r\rIl ne faut prendre qu'une unité."},
    {"asked 6, two thirds and two sixths",  1, {0, 6}, thirdsAndSixths,
     "Non !\rPas le bon nombre de morceaux !\rPas tous identiques !"},
    {"asked 5, two strips, one in halves",  1, {0, 5}, twoStripsOneInHalves,
     "Non !\rPas le bon nombre de morceaux !\rPas tous identiques !"
     "\rIl ne faut prendre qu'une unité."},
    {"asked 3/5, four fifths",              6, {3, 5}, fourFifths,
     "Non !\rPas le bon nombre de morceaux !"},
    {"asked 1/3, one half",                 6, {1, 3}, oneHalfByCount,
     "Non !\rPas les bons morceaux !"},
    {"asked 3/5, one half",                 6, {3, 5}, oneHalfByCount,
     "Non !\rPas le bon nombre de morceaux !"},
    {"asked 3/5, every piece erased",       6, {3, 5}, fifthsAllErased,
     "Non !\rPas le bon nombre de morceaux !"},
    // Correct answers.
    {"asked 4, halves cut in halves",       1, {0, 4}, quarters,           nullptr},
    {"asked 6, halves cut in thirds",       1, {0, 6}, sixths,             nullptr},
    {"asked 2/4, one half",                 6, {2, 4}, oneHalfBySelection, nullptr},
    {"asked 6/8, three quarters",           6, {6, 8}, threeQuarters,      nullptr},
};
// clang-format on

TEST(Verifier, BoardsJudgedInBothActivities) {
  for (const BoardCase& c : kBoards) {
    SCOPED_TRACE(c.what);
    Game g;
    TForm1& f = g.f;
    g.startRun("Léa", c.niveau);
    const int interval = f.Timer2->Interval();
    ask(f, c.asked);
    c.board(g);
    ASSERT_TRUE(g.backend.messages.empty());
    g.verify();
    ASSERT_EQ(g.backend.messages.size(), 1u);
    EXPECT_TRUE(g.backend.errors.empty());
    if (c.message) {
      EXPECT_EQ(g.backend.messages[0], c.message);
      EXPECT_EQ(f.st.points, 0);
      EXPECT_EQ(f.Timer2->Interval(), interval + 250);
      EXPECT_EQ(f.Label1->Color(), kPink);
      EXPECT_EQ(f.st.dejaVerifie, 0) << "the child may try again";
      EXPECT_FALSE(f.Timer3->Enabled());
    } else {
      EXPECT_EQ(g.backend.messages[0], "C'est bien !");
      EXPECT_EQ(f.st.points, 1);
      EXPECT_EQ(f.Timer2->Interval(), interval);
      EXPECT_EQ(f.st.dejaVerifie, 1);
      EXPECT_TRUE(f.Timer3->Enabled());
    }
  }
}

// A wrong answer can be put right on the same exercise.
TEST(Verifier, WrongThenRightOnTheSameExercise) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 1);
  ask(f, {0, 4});
  halves(g);
  g.verify();
  g.cutInto(2);
  g.verify();
  EXPECT_EQ(g.backend.messages,
            (std::vector<std::string>{"Non !\rPas le bon nombre de morceaux !", "C'est bien !"}));
  EXPECT_EQ(f.st.points, 1);
}

TEST(Verifier, NothingDoneSaysSoAndChangesNothing) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 1);
  g.verify();
  EXPECT_EQ(g.backend.messages, (std::vector<std::string>{"Tu n'as rien fait !"}));
  EXPECT_EQ(f.Label1->Color(), kGreen);
  EXPECT_EQ(f.st.dejaVerifie, 0);
  EXPECT_EQ(f.st.points, 0);
  EXPECT_EQ(f.Timer2->Interval(), 2000);
  EXPECT_FALSE(f.Timer3->Enabled());
}

TEST(Verifier, SecondPressAfterCestBienGivesNothing) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 1);
  g.answerCorrectly();
  g.clock.advance(200);
  g.verify();
  g.verify();
  EXPECT_EQ(g.backend.messages, (std::vector<std::string>{"C'est bien !"}));
  EXPECT_EQ(f.st.points, 1);
  EXPECT_EQ(f.Timer2->Interval(), 2000);
  // The next exercise opens the check again.
  g.clock.advance(300);
  g.answerCorrectly();
  EXPECT_EQ(f.st.points, 2);
}

// Level 3 ticks every 3000 ms; each wrong answer adds 250 ms and starts the tick in progress
// over.
TEST(LevelClock, TwoWrongAnswersMakeA3000MsLevelTickEvery3500Ms) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 3);
  g.newBoard(1);
  g.clock.advance(2000);
  g.verify();  // wrong: the tick due in 1000 ms now comes in 3250 ms
  g.clock.advance(3249);
  EXPECT_EQ(f.st.tempsEcoule, 0);
  g.clock.advance(1);
  EXPECT_EQ(f.st.tempsEcoule, 1);
  g.clock.advance(1000);
  g.verify();
  EXPECT_EQ(f.Timer2->Interval(), 3500);
  for (int tick = 2; tick <= 5; ++tick) {
    g.clock.advance(3499);
    EXPECT_EQ(f.st.tempsEcoule, tick - 1);
    g.clock.advance(1);
    EXPECT_EQ(f.st.tempsEcoule, tick);
  }
}

// The 100th tick falls in the half second after a correct answer: the pacing timer is
// stopped before its fifth tick and no exercise is proposed.
TEST(LevelClock, HundredthTickDuringThePauseProposesNothing) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 1);
  g.clock.advance(99 * 2000 + 1650);
  ASSERT_EQ(f.st.tempsEcoule, 99);
  g.answerCorrectly();  // at 350 ms before the 100th tick
  const std::string exercise = f.Label1->Caption();
  const std::int32_t tirage = f.st.ex.tirage;
  g.clock.advance(349);
  EXPECT_EQ(f.st.ex.attente, 3);
  EXPECT_FALSE(f.Fini->Visible());
  g.clock.advance(1);
  EXPECT_TRUE(f.Fini->Visible());
  EXPECT_FALSE(f.Timer3->Enabled());
  g.clock.advance(5000);
  EXPECT_EQ(f.st.ex.attente, 3);
  EXPECT_EQ(f.st.ex.tirage, tirage);
  EXPECT_EQ(f.Label1->Caption(), exercise);
  EXPECT_EQ(f.Label1->Color(), kPink);
  EXPECT_EQ(f.st.dejaVerifie, 1) << "until the next run proposes";
  EXPECT_EQ(g.backend.messages,
            (std::vector<std::string>{"C'est bien !", "C'est fini pour cette fois."}));
}

TEST(LevelClock, EndOfALevel) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 1);
  g.scorePoints(3);
  g.newBoard(2);
  g.cutInto(3);
  ASSERT_NE(f.FindComponent("FPanel1"), nullptr);
  // The run began at time 0.
  g.clock.advance(197999 - g.clock.now());
  ASSERT_EQ(f.st.tempsEcoule, 98);
  g.clock.advance(2000);
  EXPECT_EQ(f.st.tempsEcoule, 99);
  EXPECT_FALSE(f.Fini->Visible());
  // While the message is up the run is stopped and the board still there; the end panel
  // comes once it is closed.
  bool seen = false;
  g.backend.whileMessageOpen = [&](const std::string& m) {
    if (m != "C'est fini pour cette fois.") return;
    seen = true;
    EXPECT_FALSE(f.Timer2->Enabled());
    EXPECT_FALSE(f.Timer3->Enabled());
    EXPECT_FALSE(f.BitBtn5->Enabled());
    EXPECT_FALSE(f.Fini->Visible());
    EXPECT_NE(f.Dpanel, nullptr);
  };
  g.clock.advance(1);
  g.backend.whileMessageOpen = nullptr;
  EXPECT_TRUE(seen);
  EXPECT_EQ(f.st.tempsEcoule, 100);
  EXPECT_EQ(g.backend.messages.back(), "C'est fini pour cette fois.");
  EXPECT_TRUE(f.Fini->Visible());
  EXPECT_FALSE(f.Timer2->Enabled());
  EXPECT_FALSE(f.Timer3->Enabled());
  EXPECT_FALSE(f.BitBtn5->Enabled());
  EXPECT_EQ(f.FindComponent("FPanel1"), nullptr);
  EXPECT_EQ(f.Dpanel, nullptr);
  EXPECT_EQ(f.st.nbShapes, 0);
  EXPECT_TRUE(g.eraseToolsHidden());
  EXPECT_EQ(f.Label4->Caption(), "Pas assez de points.\rTu restes au niveau 1.");
  EXPECT_EQ(g.fileOf("Léa"),
            playerFile("1", {"5-3-11 -> Niveau 1 - Fractionner une unité : 3 point(s)."}));
  EXPECT_EQ(f.st.points, 0);
  // Nothing more happens on the stopped clock.
  g.clock.advance(60000);
  EXPECT_EQ(f.st.tempsEcoule, 100);
  EXPECT_EQ(g.backend.messages.size(), 4u);
}

// The level clock runs out while "C'est bien !" is still open: the end of the level, with its
// own message, comes first; once the first box is closed the pause still ends with an
// exercise, behind the end panel.
TEST(LevelClock, EndOfALevelWhileCestBienIsOpen) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 6);
  g.scorePoints(9);
  g.clock.advance(199000 - g.clock.now());  // the run began at time 0
  ASSERT_EQ(f.st.tempsEcoule, 66);
  bool endedWhileOpen = false;
  g.backend.whileMessageOpen = [&](const std::string& m) {
    if (m != "C'est bien !") return;
    g.clock.advance(200000);
    endedWhileOpen = f.Fini->Visible();
    EXPECT_EQ(f.Label4->Caption(), "Bravo !\rTu passes au niveau 7.");
  };
  g.answerCorrectly();
  g.backend.whileMessageOpen = nullptr;
  EXPECT_TRUE(endedWhileOpen);
  ASSERT_GE(g.backend.messages.size(), 2u);
  EXPECT_EQ(g.backend.messages[g.backend.messages.size() - 2], "C'est bien !");
  EXPECT_EQ(g.backend.messages.back(), "C'est fini pour cette fois.");
  EXPECT_EQ(g.fileOf("Léa"),
            playerFile("7", {"5-3-11 -> Niveau 6 - Isoler une fraction inférieure à l'unité : "
                             "10 point(s)."}));
  EXPECT_EQ(f.st.niveau, 7);
  EXPECT_EQ(f.Dpanel, nullptr);
  // verifier goes on after the box: the pause starts and proposes behind the end panel.
  EXPECT_TRUE(f.Timer3->Enabled());
  g.clock.advance(500);
  EXPECT_FALSE(f.Timer3->Enabled());
  EXPECT_EQ(f.Label1->Color(), kGreen);
  EXPECT_EQ(f.st.dejaVerifie, 0);
  EXPECT_TRUE(f.Fini->Visible());
  EXPECT_FALSE(f.BitBtn5->Enabled());
  EXPECT_EQ(f.st.points, 0);
}

}  // namespace
}  // namespace frac
