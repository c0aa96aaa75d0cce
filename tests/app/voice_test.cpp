// For a child who does not see the screen: where the focus goes after each command, what screen
// readers are told, and read-aloud mode, on the display-less backend.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game.h"
#include "board/words.h"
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
  std::vector<std::string> all;
  TForm1& f = g.f;
  g.loadAt("Léa", 1);
  g.play();
  g.begin();
  const std::string first = f.Label1->Caption().substr(1);
  EXPECT_EQ(g.backend.announcements,
            (std::vector<std::string>{
                "Activités sur les fractions. Tu es Léa et tu joues au niveau 1.", first}));
  all = g.backend.announcements;
  g.backend.announcements.clear();
  g.answerCorrectly();
  g.clock.advance(500);
  const std::string second = f.Label1->Caption().substr(1);
  EXPECT_EQ(g.backend.announcements, (std::vector<std::string>{"1 point.", second}));
  all.insert(all.end(), g.backend.announcements.begin(), g.backend.announcements.end());
  g.backend.announcements.clear();
  g.runOut();
  EXPECT_EQ(g.backend.announcements,
            (std::vector<std::string>{"Il reste la moitié du temps.", "Il reste un quart du temps.",
                                      "Il reste très peu de temps.",
                                      "Pas assez de points. Tu restes au niveau 1."}));
  all.insert(all.end(), g.backend.announcements.begin(), g.backend.announcements.end());
  // All of it is news, held by a screen reader's window while keys come in.
  EXPECT_EQ(g.backend.newsAnnounced, all);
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

// Read-aloud mode says what a child who reads sees: the level, each instruction, every message
// box with its reason, the points, the time steps, the verdict with the end panel's choices.
// Off, it says nothing. F8 and the menu entry turn it on and off, say so, and the menu entry
// shows the state; turning it off silences what is being said.
TEST(ReadAloud, SaysWhatAChildReads) {
  Game g;
  g.startRun("Léa", 1);
  g.runOut();
  EXPECT_TRUE(g.speaker.said.empty());

  Game h;
  EXPECT_FALSE(h.f.readAloud());
  EXPECT_FALSE(h.f.MenuVoix->Checked());
  EXPECT_TRUE(h.f.MenuVoix->Checkable());
  EXPECT_EQ(h.f.MenuVoix->Shortcut(), "F8");
  EXPECT_TRUE(h.f.keyDown("F8"));
  EXPECT_TRUE(h.f.readAloud());
  EXPECT_TRUE(h.f.MenuVoix->Checked());
  h.startRun("Léa", 1);
  const std::string instruction = h.f.Label1->Caption().substr(1);
  h.answerCorrectly();
  h.clock.advance(500);
  const std::string next = h.f.Label1->Caption().substr(1);
  h.runOut();
  EXPECT_EQ(
      h.speaker.said,
      (std::vector<std::string>{
          "Lecture à voix haute.",
          "Activités sur les fractions. Tu es Léa et tu joues au niveau 1.", instruction,
          "C'est bien !", "1 point.", next, "Il reste la moitié du temps.",
          "Il reste un quart du temps.", "Il reste très peu de temps.",
          "C'est fini pour cette fois.",
          "Pas assez de points. Tu restes au niveau 1. Continuer, Autre joueur ou Quitter ?"}));
  h.speaker.said.clear();
  EXPECT_EQ(h.speaker.stops, 0);
  h.f.MenuVoix->click();
  EXPECT_FALSE(h.f.readAloud());
  EXPECT_FALSE(h.f.MenuVoix->Checked());
  EXPECT_EQ(h.speaker.stops, 1) << "the voice stops at once";
  h.f.BitBtn2->click();
  h.begin();
  EXPECT_EQ(h.speaker.said, (std::vector<std::string>{"Fin de la lecture à voix haute."}));
}

// A wrong answer's box is heard with its reason; the registration's outcome is heard.
TEST(ReadAloud, MessageBoxesAndRegistration) {
  Game g;
  g.f.setReadAloud(true);
  g.registerPlayer("Léa");
  g.registerPlayer("Léa");
  g.startRun("Léa", 1);
  g.verify();
  EXPECT_EQ(g.speaker.said,
            (std::vector<std::string>{
                "Lecture à voix haute.", "Léa est inscrit.",
                "« Léa » est déjà inscrit : choisis ce nom dans la liste des joueurs.",
                "Activités sur les fractions. Tu es Léa et tu joues au niveau 1.",
                g.f.Label1->Caption().substr(1), "Tu n'as rien fait !"}));
}

// An instruction with a fraction is heard with the fraction in words, on screen and aloud alike.
TEST(ReadAloud, FractionsAreHeardInWords) {
  Game g;
  g.f.setReadAloud(true);
  g.loadAt("Léa", 6);
  g.play();
  g.begin();
  const std::string shown = g.f.Label1->Caption();
  ASSERT_NE(shown.find(" / "), std::string::npos) << shown;
  const std::string heard = "Représente " +
                            fractionWords(g.f.st.ex.numDemande, g.f.st.ex.denDemande, "fr") +
                            " de la bande unité.";
  EXPECT_EQ(g.speaker.said.back(), heard);
  EXPECT_EQ(g.backend.announcements.back(), heard);
}

// With no speech service, the child is told once why read-aloud says nothing.
TEST(ReadAloud, AMissingServiceIsToldOnce) {
  Game g;
  g.speaker.failure = "connection refused";
  g.f.setReadAloud(true);
  EXPECT_TRUE(g.backend.messages.empty()) << "told once the service had a chance to answer";
  g.clock.advance(2000);
  ASSERT_EQ(g.backend.messages.size(), 1u);
  EXPECT_EQ(g.backend.messages[0],
            "La lecture à voix haute ne marche pas : le service de parole de cet ordinateur ne "
            "répond pas (connection refused).");
  g.registerPlayer("Léa");
  g.clock.advance(2000);
  EXPECT_EQ(g.backend.messages.size(), 1u);
}

// F9 says what the board holds, as the stacked fraction and the count show it.
TEST(ReadAloud, F9SaysWhatIsOnTheBoard) {
  struct Case {
    const char* what;
    std::function<void(Game&)> steps;
    std::string heard;
  };
  const std::vector<Case> cases = {
      {"no board", [](Game&) {}, "Il n'y a pas de bande sur le tableau."},
      {"three strips", [](Game& g) { g.newBoard(3); },
       "3 bandes unité. Il reste 3 morceaux, tous identiques. Ensemble, ils font trois."},
      {"a third erased",
       [](Game& g) {
         g.newBoard(1);
         g.select(1);
         g.cut(3);
         g.eraseCount(1);
       },
       "1 bande unité. Il reste 2 morceaux, tous identiques. Ensemble, ils font deux tiers."},
      {"halves beside a strip",
       [](Game& g) {
         g.newBoard(2);
         g.select(1);
         g.cut(2);
       },
       "2 bandes unité. Il reste 3 morceaux, pas tous identiques. Ensemble, ils font deux."},
      {"one sixth left",
       [](Game& g) {
         g.newBoard(1);
         g.select(1);
         g.cut(2);
         g.selectAll();
         g.cut(3);
         g.eraseCount(5);
       },
       "1 bande unité. Il reste un morceau : un sixième."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    g.f.BitBtn12->click();  // learning mode
    c.steps(g);
    g.backend.announcements.clear();
    EXPECT_TRUE(g.f.keyDown("F9"));
    EXPECT_EQ(g.backend.announcements, std::vector<std::string>{c.heard});
    g.f.MenuTableau->click();  // the menu's entry says the same
    EXPECT_EQ(g.backend.announcements, (std::vector<std::string>{c.heard, c.heard}));
    // The summary's memo says it too, for a reader that reaches it.
    if (g.f.Dpanel) {
      EXPECT_EQ(g.f.LiBilan->AccessibleDescription(), c.heard);
    }
  }
}

// After an erasure the child hears what is left, as the stacked fraction shows it.
TEST(ReadAloud, WhatIsLeftAfterAnErasure) {
  Game g;
  g.f.BitBtn12->click();
  g.f.setReadAloud(true);
  g.newBoard(1);
  g.select(1);
  g.cut(3);
  g.eraseCount(1);
  EXPECT_EQ(g.backend.announcements.back(), "Il reste deux tiers.");
  g.selectAll();
  g.eraseSelection();
  EXPECT_EQ(g.backend.announcements.back(), "Il ne reste aucun morceau.");
  EXPECT_EQ(g.speaker.said.back(), "Il ne reste aucun morceau.");
}

// The command line's --voix-haute starts the window with the mode on and its entry checked.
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
  EXPECT_TRUE(program.form1->MenuVoix->Checked());
  program.form1->BitBtn12->click();
  EXPECT_EQ(speaker.said, std::vector<std::string>{"Mode apprentissage."});
}

// The window is known to a screen reader by the program's name, not its caption's placeholder.
TEST(Announcements, TheWindowIsNamedAfterTheProgram) {
  Game g;
  EXPECT_EQ(g.f.AccessibleName(), "Fractions en bandes");
}

}  // namespace
}  // namespace frac
