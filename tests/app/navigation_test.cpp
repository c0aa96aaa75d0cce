// Moving between the entry panel, the working screen and the end panel, and the menu.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

#include "app/game.h"

namespace frac {
namespace {

using testing::Game;
using testing::kGreen;
using testing::playerFile;
using testing::snapshot;
namespace fs = std::filesystem;

// The components that make up a screen.
struct Screen {
  bool entree = false;           // entry panel shown
  bool fini = false;             // end panel shown
  bool commence = false;         // "Commencer" shown
  bool verifierShown = false;    // "Vérifier"
  bool verifierEnabled = false;  //
  bool bande = false;            // "Bande unité" enabled
  bool clock = false;            // level clock running
  bool board = false;            // a strip board exists
  bool jouer = false;            // "Jouer" enabled
  bool operator==(const Screen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Screen& s) {
  return os << "{entree " << s.entree << ", fini " << s.fini << ", commence " << s.commence
            << ", verifier shown " << s.verifierShown << " enabled " << s.verifierEnabled
            << ", bande " << s.bande << ", clock " << s.clock << ", board " << s.board << ", jouer "
            << s.jouer << "}";
}

Screen screenOf(const TForm1& f) {
  return {f.Entree->Visible(),  f.Fini->Visible(),    f.commence->Visible(),
          f.BitBtn5->Visible(), f.BitBtn5->Enabled(), f.BitBtn6->Enabled(),
          f.Timer2->Enabled(),  f.Dpanel != nullptr,  f.BitBtn1->Enabled()};
}

// ---- Set-ups: Léa's file at a level, then the screen reached by the child's own steps.
using Step = std::function<void(Game&)>;

Step atStart() {
  return [](Game&) {};
}
Step entry(int niveau) {
  return [niveau](Game& g) { g.loadAt("Léa", niveau); };
}
Step prepared(int niveau) {
  return [niveau](Game& g) {
    g.loadAt("Léa", niveau);
    g.play();
  };
}
Step running(int niveau, int points) {
  return [niveau, points](Game& g) {
    g.startRun("Léa", niveau);
    g.scorePoints(points);
  };
}
Step ended(int niveau, int points) {
  return [niveau, points](Game& g) { g.endRun("Léa", niveau, points); };
}
// Léa's file, not chosen yet.
Step fileAt(int niveau) {
  return [niveau](Game& g) { g.addPlayerFile("Léa", playerFile(std::to_string(niveau))); };
}
// Léa loaded, then her file removed.
Step fileGone(int niveau) {
  return [niveau](Game& g) {
    g.loadAt("Léa", niveau);
    fs::remove(g.path("Léa"));
  };
}
// Léa loaded, then a name without a file typed in the roster.
Step otherNameTyped(int niveau) {
  return [niveau](Game& g) {
    g.loadAt("Léa", niveau);
    g.choose("Personne");
  };
}
Step learningAfterLoading(int niveau) {
  return [niveau](Game& g) {
    g.loadAt("Léa", niveau);
    g.f.BitBtn12->click();
  };
}
Step learning() {
  return [](Game& g) { g.f.BitBtn12->click(); };
}
// The working screen with no run: the end panel of level 1 left by "Niveau précédent".
Step noRun() {
  return [](Game& g) {
    g.endRun("Léa", 1, 3);
    g.f.MenuItem5->click();
  };
}

// ---- Events
Step click(Button* TForm1::*b) {
  return [b](Game& g) { (g.f.*b)->click(); };
}
Step menu(MenuItem* TForm1::*m) {
  return [m](Game& g) { (g.f.*m)->click(); };
}
Step choose(std::string name) {
  return [name](Game& g) { g.choose(name); };
}
const Step kPrecedent = menu(&TForm1::MenuItem5);
const Step kSuivant = menu(&TForm1::MenuItem7);
const Step kChanger = menu(&TForm1::MenuItem6);
const Step kQuitterMenu = menu(&TForm1::MenuItem4);
const Step kAPropos = menu(&TForm1::MenuItem2);
const Step kJouer = click(&TForm1::BitBtn1);
const Step kCommencer = click(&TForm1::commence);
const Step kContinuer = click(&TForm1::BitBtn2);
const Step kAutreJoueur = click(&TForm1::BitBtn3);
const Step kQuitter = click(&TForm1::BitBtn4);
const Step kApprentissage = click(&TForm1::BitBtn12);
const Step kCloseWindow = [](Game& g) { g.f.close(); };
const Step kTimeOut = [](Game& g) { g.runOut(); };

constexpr char kL1_12[] = "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s).";
constexpr char kL2_3[] = "5-3-11 -> Niveau 2 - Fractionner une unité : 3 point(s).";
constexpr char kL3_3[] = "5-3-11 -> Niveau 3 - Fractionner une unité : 3 point(s).";
constexpr char kL9_12[] =
    "5-3-11 -> Niveau 9 - Isoler une fraction inférieure à l'unité : 12 point(s).";

// The screens, as the steps before them leave "Vérifier", "Bande unité", the board and
// "Jouer".
constexpr Screen kStart{.entree = true, .verifierShown = true};
constexpr Screen kEntryLoaded{.entree = true, .verifierShown = true, .jouer = true};
constexpr Screen kPrepared{.commence = true, .verifierShown = true};
constexpr Screen kPreparedAfterARun{.commence = true, .verifierShown = true, .bande = true};
constexpr Screen kRunning{
    .verifierShown = true, .verifierEnabled = true, .bande = true, .clock = true};
constexpr Screen kRunningWithABoard{
    .verifierShown = true, .verifierEnabled = true, .bande = true, .clock = true, .board = true};
constexpr Screen kEnd{.fini = true, .verifierShown = true, .bande = true};
// A recorded level reloads the file just written, which enables "Jouer".
constexpr Screen kEndRecorded{.fini = true, .verifierShown = true, .bande = true, .jouer = true};
constexpr Screen kRunningRecorded{.verifierShown = true,
                                  .verifierEnabled = true,
                                  .bande = true,
                                  .clock = true,
                                  .board = true,
                                  .jouer = true};
// "Jouer" with no file: "Commencer" comes up over the entry panel.
constexpr Screen kEntryWithCommence{
    .entree = true, .commence = true, .verifierShown = true, .jouer = true};
constexpr Screen kLearningLoaded{.bande = true, .jouer = true};
constexpr Screen kEntryFromLearning{.entree = true, .bande = true};
constexpr Screen kLearning{.bande = true};
constexpr Screen kNoRunRecorded{.verifierShown = true, .bande = true, .jouer = true};
constexpr Screen kNoRun{.verifierShown = true, .bande = true};
constexpr Screen kEntryAfterARun{.entree = true, .verifierShown = true, .bande = true};
constexpr Screen kEntryAfterARecordedRun{
    .entree = true, .verifierShown = true, .bande = true, .jouer = true};

constexpr std::nullopt_t kSame = std::nullopt;
constexpr std::nullopt_t kNobody = std::nullopt;

struct Transition {
  const char* what;
  Step setup;
  Step event;
  Screen screen;
  int niveau;
  std::optional<std::string> joueur;  // kNobody: no player chosen
  // Léa's file afterwards; kSame: the data directory exactly as the set-up left it.
  std::optional<std::string> file;
  bool ends = false;
  const char* label1 = nullptr;  // Label1's caption afterwards, when it matters
};

// clang-format off
const Transition kTransitions[] = {
    // The entry panel.
    {"start, a name chosen in the roster", fileAt(3), choose("Léa"),
     kEntryLoaded, 3, "Léa", kSame},
    {"start, a name without a file typed in the roster", atStart(), choose("Personne"),
     kStart, 1, "Personne", kSame},
    {"start, Inscrire", atStart(), [](Game& g) { g.registerPlayer("Léa"); },
     kStart, 1, kNobody, playerFile("1")},
    {"entry, Jouer, the file exists", entry(3), kJouer,
     kPrepared, 3, "Léa", kSame, false, "Consigne."},
    {"entry, Jouer, the file has gone", fileGone(3), kJouer,
     kEntryWithCommence, 3, "Léa", kSame, false, "Consigne."},
    {"entry, Jouer, another name typed since", otherNameTyped(3), kJouer,
     kEntryWithCommence, 3, "Personne", kSame, false, "Consigne."},
    {"start, Mode apprentissage", atStart(), kApprentissage,
     kLearning, 1, kNobody, kSame, false, "Mode apprentissage."},
    {"entry, Mode apprentissage", entry(3), kApprentissage,
     kLearningLoaded, 3, kNobody, kSame, false, "Mode apprentissage."},
    // A run and its end.
    {"prepared, Commencer", prepared(3), kCommencer,
     kRunning, 3, "Léa", kSame},
    {"running with 3 points, the 100th tick", running(2, 3), kTimeOut,
     kEndRecorded, 2, "Léa", playerFile("2", {kL2_3})},
    {"running with 0 points, the 100th tick", running(2, 0), kTimeOut,
     kEnd, 2, "Léa", kSame},
    {"end panel after a pass, Continuer", ended(1, 12), kContinuer,
     kPreparedAfterARun, 2, "Léa", kSame},
    {"end panel, Autre joueur", ended(2, 0), kAutreJoueur,
     kEntryAfterARun, 2, "Léa", kSame},
    {"end panel of a recorded level, Autre joueur", ended(2, 3), kAutreJoueur,
     kEntryAfterARecordedRun, 2, "Léa", kSame},
    {"end panel, Quitter", ended(2, 3), kQuitter,
     kEndRecorded, 2, "Léa", kSame, true},
    // The level commands: the run so far is judged first.
    {"prepared, Niveau précédent", prepared(3), kPrecedent,
     kPrepared, 2, "Léa", kSame},
    {"prepared, Niveau suivant", prepared(3), kSuivant,
     kPrepared, 4, "Léa", kSame},
    {"running with 3 points, Niveau précédent", running(3, 3), kPrecedent,
     kPreparedAfterARun, 2, "Léa", playerFile("3", {kL3_3})},
    {"running with 3 points, Niveau suivant", running(3, 3), kSuivant,
     kPreparedAfterARun, 4, "Léa", playerFile("3", {kL3_3})},
    {"running with 0 points, Niveau précédent", running(3, 0), kPrecedent,
     kPreparedAfterARun, 2, "Léa", kSame},
    {"running with 0 points, Niveau suivant", running(3, 0), kSuivant,
     kPreparedAfterARun, 4, "Léa", kSame},
    // Passed to 10 by the judgement, 11 by the command, played as 10.
    {"running at level 9 with 12 points, Niveau suivant", running(9, 12), kSuivant,
     kPreparedAfterARun, 10, "Léa", playerFile("10", {kL9_12})},
    {"end panel, Niveau précédent", ended(3, 3), kPrecedent,
     kPreparedAfterARun, 2, "Léa", kSame},
    {"end panel, Niveau suivant", ended(3, 3), kSuivant,
     kPreparedAfterARun, 4, "Léa", kSame},
    // At the bounds.
    {"end panel at level 1, Niveau précédent", ended(1, 3), kPrecedent,
     kNoRunRecorded, 1, "Léa", kSame},
    {"end panel at level 10, Niveau suivant", ended(10, 0), kSuivant,
     kNoRun, 10, "Léa", kSame},
    {"prepared at level 1, Niveau précédent", prepared(1), kPrecedent,
     kPrepared, 1, "Léa", kSame},
    {"prepared at level 10, Niveau suivant", prepared(10), kSuivant,
     kPrepared, 10, "Léa", kSame},
    {"running at level 1 with 3 points, Niveau précédent", running(1, 3), kPrecedent,
     kRunningWithABoard, 1, "Léa", kSame},
    {"running at level 10 with 3 points, Niveau suivant", running(10, 3), kSuivant,
     kRunningWithABoard, 10, "Léa", kSame},
    {"no run, Niveau suivant", noRun(), kSuivant,
     kPreparedAfterARun, 2, "Léa", kSame},
    // Where the level commands do nothing.
    {"entry, Niveau précédent", entry(3), kPrecedent,
     kEntryLoaded, 3, "Léa", kSame},
    {"entry, Niveau suivant", entry(3), kSuivant,
     kEntryLoaded, 3, "Léa", kSame},
    {"learning after loading, Niveau précédent", learningAfterLoading(3), kPrecedent,
     kLearningLoaded, 3, kNobody, kSame},
    {"learning, Niveau suivant", learning(), kSuivant,
     kLearning, 1, kNobody, kSame},
    // Changing the player.
    {"running with 3 points, Changer de joueur", running(2, 3), kChanger,
     kEntryAfterARecordedRun, 2, "Léa", playerFile("2", {kL2_3})},
    {"running with 0 points, Changer de joueur", running(2, 0), kChanger,
     kEntryAfterARun, 2, "Léa", kSame},
    {"prepared, Changer de joueur", prepared(2), kChanger,
     kStart, 2, "Léa", kSame},
    {"learning, Changer de joueur", learning(), kChanger,
     kEntryFromLearning, 1, kNobody, kSame},
    {"entry, Changer de joueur", entry(2), kChanger,
     kEntryLoaded, 2, "Léa", kSame},
    {"no run, Changer de joueur", noRun(), kChanger,
     kEntryAfterARecordedRun, 1, "Léa", kSame},
    {"end panel, Changer de joueur", ended(2, 3), kChanger,
     kEndRecorded, 2, "Léa", kSame},
    // Leaving, and the rest.
    {"running with 3 points, Quitter in the menu", running(2, 3), kQuitterMenu,
     kRunningRecorded, 2, "Léa", playerFile("2", {kL2_3}), true},
    {"running at level 1 with 12 points, Quitter in the menu", running(1, 12), kQuitterMenu,
     kRunningRecorded, 2, "Léa", playerFile("2", {kL1_12}), true},
    {"running with 0 points, Quitter in the menu", running(2, 0), kQuitterMenu,
     kRunning, 2, "Léa", kSame, true},
    {"entry, Quitter in the menu", entry(2), kQuitterMenu,
     kEntryLoaded, 2, "Léa", kSame, true},
    {"running with 3 points, the window closed", running(2, 3), kCloseWindow,
     kRunningRecorded, 2, "Léa", playerFile("2", {kL2_3}), true},
    {"end panel, the window closed", ended(1, 3), kCloseWindow,
     kEndRecorded, 1, "Léa", kSame, true},
    {"learning, the window closed", learning(), kCloseWindow,
     kLearning, 1, kNobody, kSame, true},
    {"running, A propos", running(2, 1), kAPropos,
     kRunningWithABoard, 2, "Léa", kSame},
    {"end panel, A propos", ended(1, 3), kAPropos,
     kEndRecorded, 1, "Léa", kSame},
};
// clang-format on

TEST(Navigation, Transitions) {
  for (const Transition& t : kTransitions) {
    SCOPED_TRACE(t.what);
    Game g;
    t.setup(g);
    ASSERT_TRUE(g.backend.errors.empty());
    const auto before = snapshot(g.dossier());
    t.event(g);
    EXPECT_EQ(screenOf(g.f), t.screen);
    EXPECT_EQ(g.f.st.niveau, t.niveau);
    EXPECT_EQ(g.f.st.joueur, t.joueur);
    if (t.file)
      EXPECT_EQ(g.fileOf("Léa"), *t.file);
    else
      EXPECT_EQ(snapshot(g.dossier()), before);
    EXPECT_EQ(g.program.app.Terminated(), t.ends);
    if (t.label1) {
      EXPECT_EQ(g.f.Label1->Caption(), t.label1);
    }
    EXPECT_TRUE(g.backend.errors.empty());
  }
}

// The level commands leave the pacing timer running: chosen in the pause after a correct
// answer, the pause still ends with an exercise behind "Commencer"; "Commencer" then stops it
// and proposes the run's first exercise.
TEST(Navigation, LevelCommandsLeaveThePacingTimerRunning) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 3);
  g.answerCorrectly();
  g.clock.advance(200);
  f.MenuItem7->click();
  EXPECT_EQ(g.fileOf("Léa"),
            playerFile("3", {"5-3-11 -> Niveau 3 - Fractionner une unité : 1 point(s)."}));
  ASSERT_EQ(f.st.niveau, 4);
  ASSERT_TRUE(f.Timer3->Enabled());
  g.clock.advance(300);
  EXPECT_FALSE(f.Timer3->Enabled());
  EXPECT_EQ(f.Label1->Color(), kGreen);
  EXPECT_EQ(f.st.dejaVerifie, 0);
  EXPECT_EQ(f.Label1->Caption(), " Coupe une bande unité en " + std::to_string(f.st.ex.nbDemande) +
                                     " morceaux identiques.");
  EXPECT_TRUE(f.commence->Visible());
  EXPECT_FALSE(f.BitBtn5->Enabled());
  EXPECT_FALSE(f.Timer2->Enabled());

  // "Commencer" within the pause: the pacing stops, the run proposes its own first exercise.
  g.answerCorrectly();  // rejected: "Vérifier" is disabled until "Commencer"
  EXPECT_EQ(g.backend.messages.size(), 1u);
  g.begin();
  ASSERT_EQ(f.st.ex.posHistorique, 2);
  g.answerCorrectly();
  g.clock.advance(200);
  f.MenuItem5->click();
  g.begin();
  EXPECT_FALSE(f.Timer3->Enabled());
  const std::int32_t tirage = f.st.ex.tirage;
  g.clock.advance(1000);
  EXPECT_EQ(f.st.ex.tirage, tirage);
  EXPECT_EQ(f.st.ex.posHistorique, 2) << "one exercise proposed in the new run";
}

// "Changer de joueur" in the pause after a correct answer stops it: no exercise comes.
TEST(Navigation, ChangerDeJoueurStopsThePacingTimer) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 3);
  g.answerCorrectly();
  const std::int32_t tirage = f.st.ex.tirage;
  g.clock.advance(200);
  f.MenuItem6->click();
  EXPECT_FALSE(f.Timer3->Enabled());
  g.clock.advance(1000);
  EXPECT_EQ(f.st.ex.tirage, tirage);
  EXPECT_EQ(f.st.ex.attente, 2);
  EXPECT_EQ(f.st.dejaVerifie, 1);
}

TEST(Navigation, AProposNamesTheAuthorAndTheContact) {
  Game g;
  g.f.MenuItem2->click();
  EXPECT_EQ(g.backend.messages,
            (std::vector<std::string>{"Ce logiciel vous est proposé par the Fractions project\r"
                                      "fractions@localhost"}));
}

// The level clock keeps running while the box is open and ends the level behind it.
TEST(Navigation, LevelEndsWhileAProposIsOpen) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 2);
  g.scorePoints(3);
  g.backend.whileMessageOpen = [&](const std::string& m) {
    if (m.starts_with("Ce logiciel")) g.clock.advance(300000);
  };
  f.MenuItem2->click();
  ASSERT_EQ(g.backend.messages.size(), 5u);
  EXPECT_TRUE(g.backend.messages[3].starts_with("Ce logiciel"));
  EXPECT_EQ(g.backend.messages[4], "C'est fini pour cette fois.");
  EXPECT_TRUE(f.Fini->Visible());
  EXPECT_EQ(g.fileOf("Léa"), playerFile("2", {kL2_3}));
}

TEST(Navigation, DoubleClickInEdit2EmptiesIt) {
  Game g;
  TForm1& f = g.f;
  ASSERT_EQ(f.Edit2->Text(), "Inscrire nouveau joueur ici.");
  f.Edit2->doubleClick();
  EXPECT_EQ(f.Edit2->Text(), "");
  EXPECT_EQ(f.focused(), f.Edit2);
  f.Edit2->type("Léa");
  EXPECT_EQ(f.Edit2->Text(), "Léa");
  f.Edit2->doubleClick();
  EXPECT_EQ(f.Edit2->Text(), "");
}

// After "Autre joueur" at the end of a level that recorded nothing, "Jouer" stays disabled
// until a name is chosen in the roster again.
TEST(Navigation, AfterAutreJoueurJouerWaitsForTheRoster) {
  Game g;
  TForm1& f = g.f;
  g.endRun("Léa", 2, 0);
  f.BitBtn3->click();
  ASSERT_TRUE(f.Entree->Visible());
  EXPECT_FALSE(f.BitBtn1->Enabled());
  f.BitBtn1->click();
  EXPECT_FALSE(f.commence->Visible()) << "a disabled button cannot be pressed";
  g.addPlayerFile("Zoé", playerFile("5"));
  g.choose("Zoé");
  EXPECT_TRUE(f.BitBtn1->Enabled());
  g.choose("Léa");
  EXPECT_TRUE(f.BitBtn1->Enabled());
  g.play();
  EXPECT_EQ(f.st.niveau, 2);
  EXPECT_TRUE(f.commence->Visible());
}

// Picking in the roster the name the box shows already loads that player again.
TEST(Navigation, ChoosingTheShownNameAgainLoadsThePlayer) {
  Game g;
  TForm1& f = g.f;
  g.registerPlayer("Léa");
  ASSERT_EQ(f.ComboBox1->Items(), std::vector<std::string>{"Léa"});
  f.ComboBox1->choose(0);
  ASSERT_TRUE(f.BitBtn1->Enabled());
  g.play();
  g.begin();
  g.runOut();
  f.BitBtn3->click();
  ASSERT_EQ(f.ComboBox1->Text(), "Léa");
  ASSERT_FALSE(f.BitBtn1->Enabled());
  f.ListBox1->ItemsClear();
  f.ComboBox1->choose(0);
  EXPECT_TRUE(f.BitBtn1->Enabled());
  EXPECT_EQ(f.st.joueur, "Léa");
  EXPECT_EQ(f.ListBox1->Items().size(), 3u) << "the file is read again";
}

// "Bande unité" on the end panel: the new board lies under the panel, which stays on top of
// the working area with its buttons.
TEST(Navigation, ANewBoardStaysUnderTheOverlayPanels) {
  Game g;
  TForm1& f = g.f;
  g.endRun("Léa", 2, 3);
  ASSERT_TRUE(f.Fini->Visible());
  ASSERT_TRUE(f.BitBtn6->Enabled());
  g.newBoard(3);
  ASSERT_NE(f.Dpanel, nullptr);
  const auto& order = f.Controls();
  auto at = [&](Control* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
  EXPECT_LT(at(f.Dpanel), at(f.Fini));
  EXPECT_LT(at(f.Dpanel), at(f.Entree));
  // The end panel's commands still work.
  f.BitBtn3->click();
  EXPECT_TRUE(f.Entree->Visible());
  EXPECT_FALSE(f.Fini->Visible());
}

// "Annuler" on the error box ends the program, but the level in progress is recorded first,
// as closing the window records it; OK carries on and records nothing.
TEST(Navigation, CancelOnTheErrorBoxRecordsTheRunThenEnds) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Annuler");
    Game g;
    TForm1& f = g.f;
    g.startRun("Léa", 3);
    g.scorePoints(4);
    g.backend.answerErrorsWithOk = ok;
    f.Eunite->setText("abc");
    f.BitBtn6->click();
    ASSERT_EQ(g.backend.errors.size(), 1u);
    EXPECT_EQ(g.program.app.Terminated(), !ok);
    const std::vector<std::string> lines = testing::linesOf(g.fileOf("Léa"));
    if (ok) {
      EXPECT_EQ(lines.size(), 3u);
    } else {
      ASSERT_EQ(lines.size(), 4u);
      EXPECT_EQ(lines[3], "5-3-11 -> Niveau 3 - Fractionner une unité : 4 point(s).");
    }
  }
}

// Learning mode right after start-up shows the erase tools and the fraction as the layout has
// them; after a game, those the game hid stay hidden.
TEST(Navigation, LearningModeKeepsTheToolsAsTheyWereLeft) {
  {
    Game g;
    g.f.BitBtn12->click();
    EXPECT_TRUE(g.eraseToolsShown());
  }
  Game g;
  g.endRun("Léa", 2, 0);
  g.f.BitBtn3->click();
  g.f.BitBtn12->click();
  EXPECT_TRUE(g.eraseToolsHidden());
  EXPECT_FALSE(g.f.st.joueur.has_value());
  // Nothing is recorded in learning mode, whatever is done there.
  const auto before = snapshot(g.dossier());
  g.newBoard(1);
  g.cutInto(4);
  g.f.MenuItem6->click();
  g.f.close();
  EXPECT_EQ(snapshot(g.dossier()), before);
}

}  // namespace
}  // namespace frac
