// For a child who does not see the screen: where the focus goes after each command, what screen
// readers are told, and read-aloud mode, on the display-less backend.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game.h"
#include "exercise/levels.h"

namespace frac {
namespace {

using testing::Game;

// Whether a control lies in the panel (or is the panel).
bool within(const Control* c, const Control* panel) {
  for (; c; c = c->Parent())
    if (c == panel) return true;
  return false;
}

struct FocusCase {
  const char* what;
  std::function<void(Game&)> setup;
  std::function<void(Game&)> command;
  std::function<Control*(TForm1&)> wanted;
};

// After each command the focus is on a control the child can see: the first control of the
// new screen, the rebuilt board, "Continuer" once the level is over. Nothing a panel covers
// keeps it.
TEST(Focus, AfterEachCommand) {
  const std::vector<FocusCase> cases = {
      {"Jouer", [](Game& g) { g.loadAt("Léa", 1); }, [](Game& g) { g.play(); },
       [](TForm1& f) -> Control* { return f.commence; }},
      {"Mode apprentissage", [](Game& g) { g.f.ComboBox1->SetFocus(); },
       [](Game& g) { g.f.BitBtn12->click(); }, [](TForm1& f) -> Control* { return f.BitBtn6; }},
      {"Commencer",
       [](Game& g) {
         g.loadAt("Léa", 1);
         g.play();
       },
       [](Game& g) { g.begin(); }, [](TForm1& f) -> Control* { return f.BitBtn6; }},
      {"Bande unité with the board focused",
       [](Game& g) {
         g.f.BitBtn12->click();
         g.newBoard(3);
         g.f.Dpanel->SetFocus();
       },
       [](Game& g) { g.f.BitBtn6->click(); }, [](TForm1& f) -> Control* { return f.Dpanel; }},
      {"the level clock runs out", [](Game& g) { g.startRun("Léa", 1); },
       [](Game& g) { g.runOut(); }, [](TForm1& f) -> Control* { return f.BitBtn2; }},
      {"Continuer", [](Game& g) { g.endRun("Léa", 1, 2); }, [](Game& g) { g.f.BitBtn2->click(); },
       [](TForm1& f) -> Control* { return f.commence; }},
      {"Autre joueur", [](Game& g) { g.endRun("Léa", 1, 2); },
       [](Game& g) { g.f.BitBtn3->click(); }, [](TForm1& f) -> Control* { return f.ComboBox1; }},
      {"Changer de joueur from learning mode",
       [](Game& g) {
         g.f.BitBtn12->click();
         g.newBoard(2);
         g.f.BitBtn6->SetFocus();
       },
       [](Game& g) { g.f.MenuItem6->click(); }, [](TForm1& f) -> Control* { return f.ComboBox1; }},
      {"Niveau suivant during a run", [](Game& g) { g.startRun("Léa", 2); },
       [](Game& g) { g.f.MenuItem7->click(); }, [](TForm1& f) -> Control* { return f.commence; }},
      {"Niveau précédent on the end panel", [](Game& g) { g.endRun("Léa", 3, 1); },
       [](Game& g) { g.f.MenuItem5->click(); }, [](TForm1& f) -> Control* { return f.commence; }},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    c.setup(g);
    c.command(g);
    TForm1& f = g.f;
    Control* wanted = c.wanted(f);
    ASSERT_NE(wanted, nullptr);
    EXPECT_EQ(f.focused(), wanted)
        << "focused: " << (f.focused() ? f.focused()->Name() : std::string("none"));
    ASSERT_NE(f.focused(), nullptr);
    EXPECT_TRUE(f.focused()->Showing());
    EXPECT_TRUE(f.focused()->EffectivelyEnabled());
    // The panels above the working area cover whatever is not theirs.
    if (f.Entree->Visible()) {
      EXPECT_TRUE(within(f.focused(), f.Entree));
    }
    if (f.Fini->Visible()) {
      EXPECT_TRUE(within(f.focused(), f.Fini));
    }
    EXPECT_TRUE(g.backend.errors.empty());
  }
}

// Space on the focused control after "Changer de joueur" acts on the entry panel, never on the
// board beneath it.
TEST(Focus, NothingActsUnderTheEntryPanel) {
  Game g;
  TForm1& f = g.f;
  f.BitBtn12->click();
  f.BitBtn6->SetFocus();
  f.MenuItem6->click();
  ASSERT_TRUE(f.Entree->Visible());
  auto* focusedButton = dynamic_cast<Button*>(f.focused());
  if (focusedButton) focusedButton->click();
  EXPECT_EQ(f.Dpanel, nullptr);
}

// What a screen reader is told through a run: the level's screen, the instruction at the start
// and at each new exercise, the points after a right answer, the time left at half, three
// quarters and nine tenths of the clock, then the verdict.
TEST(Announcements, ThroughARun) {
  Game g;
  TForm1& f = g.f;
  g.loadAt("Léa", 1);
  g.play();
  g.begin();
  const std::string first = f.Label1->Caption().substr(1);
  EXPECT_EQ(g.backend.announcements,
            (std::vector<std::string>{
                "Activités sur les fractions. Tu es Léa et tu joues au niveau 1.", first}));
  g.backend.announcements.clear();
  g.answerCorrectly();
  g.clock.advance(500);
  const std::string second = f.Label1->Caption().substr(1);
  EXPECT_EQ(g.backend.announcements, (std::vector<std::string>{"1 point.", second}));
  g.backend.announcements.clear();
  g.runOut();
  EXPECT_EQ(g.backend.announcements,
            (std::vector<std::string>{"Il reste la moitié du temps.", "Il reste un quart du temps.",
                                      "Il reste très peu de temps.",
                                      "Pas assez de points. Tu restes au niveau 1."}));
}

TEST(Announcements, ScreensAndRegistration) {
  struct Case {
    const char* what;
    std::function<void(Game&)> steps;
    std::vector<std::string> told;
  };
  const std::vector<Case> cases = {
      {"Mode apprentissage", [](Game& g) { g.f.BitBtn12->click(); }, {"Mode apprentissage."}},
      {"Changer de joueur",
       [](Game& g) {
         g.f.BitBtn12->click();
         g.f.MenuItem6->click();
       },
       {"Mode apprentissage.", "Qui joue ?"}},
      {"a new player", [](Game& g) { g.registerPlayer("Léa"); }, {"Léa est inscrit."}},
      // A refusal is told by its message box alone.
      {"a player already there",
       [](Game& g) {
         g.registerPlayer("Léa");
         g.registerPlayer("Léa");
       },
       {"Léa est inscrit."}},
      {"no name", [](Game& g) { g.registerPlayer(""); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    c.steps(g);
    EXPECT_EQ(g.backend.announcements, c.told);
  }
}

// The gauge is painted: its accessible name says what it shows, and changes with it.
TEST(Announcements, TheGaugeSaysThePointsAndTheTimeLeft) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 1);
  EXPECT_EQ(f.gauge->AccessibleName(), "0 point. Il reste plus de la moitié du temps.");
  EXPECT_FALSE(f.gauge->AccessibleDescription().empty());
  g.scorePoints(2);
  EXPECT_EQ(f.gauge->AccessibleName(), "2 points. Il reste plus de la moitié du temps.");
  while (f.st.tempsEcoule < 80) ASSERT_TRUE(g.clock.advanceToNext());
  EXPECT_EQ(f.gauge->AccessibleName(), "2 points. Il reste moins d'un quart du temps.");
}

// Read-aloud mode speaks the instruction, the verdict and the end panel's choices; off, it says
// nothing. F8 and the menu entry turn it on and off, and say so.
TEST(ReadAloud, SpeaksTheInstructionAndTheEndPanel) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 1);
  g.runOut();
  EXPECT_TRUE(g.speaker.said.empty());

  Game h;
  EXPECT_FALSE(h.f.readAloud());
  EXPECT_TRUE(h.f.keyDown("F8"));
  EXPECT_TRUE(h.f.readAloud());
  h.startRun("Léa", 1);
  const std::string instruction = h.f.Label1->Caption().substr(1);
  h.answerCorrectly();
  h.clock.advance(500);
  const std::string next = h.f.Label1->Caption().substr(1);
  h.runOut();
  EXPECT_EQ(
      h.speaker.said,
      (std::vector<std::string>{
          "Lecture à voix haute.", instruction, next,
          "Pas assez de points. Tu restes au niveau 1. Continuer, Autre joueur ou Quitter ?"}));
  h.speaker.said.clear();
  h.f.MenuVoix->click();
  EXPECT_FALSE(h.f.readAloud());
  h.f.BitBtn2->click();
  h.begin();
  EXPECT_EQ(h.speaker.said, (std::vector<std::string>{"Fin de la lecture à voix haute."}));
  (void)f;
}

// The command line's --voix-haute starts the window with the mode on.
TEST(ReadAloud, OnFromTheStart) {
  testing::TempDir dir;
  HeadlessBackend backend;
  VirtualClock clock;
  testing::RecordingSpeaker speaker;
  testing::FixedDate today(Date{5, 3, 2011});
  Environment env{dir.path() + "/Eleves/KOBA1/", &today, "", "", &speaker, true};
  Program program(backend, clock, env);
  program.start();
  EXPECT_TRUE(program.form1->readAloud());
  program.form1->BitBtn12->click();
  EXPECT_TRUE(speaker.said.empty());  // learning mode has no instruction to read
}

}  // namespace
}  // namespace frac
