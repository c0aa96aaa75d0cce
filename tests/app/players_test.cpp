// Players through the entry panel: registering, the roster, loading a player file, and
// judging a level into the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "app/game.h"

namespace frac {
namespace {

using testing::Game;
using testing::playerFile;
using testing::snapshot;
namespace fs = std::filesystem;

constexpr char kNewPlayer[] = "Ton niveau :\n1\nTes résultats :\n";
constexpr char kOldLine[] = "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s).";

// A name that makes the player file's path exactly `bytes` long.
std::string nameForPathOf(const Game& g, std::size_t bytes) {
  return std::string(bytes - g.dossier().size(), 'n');
}

struct Refusal {
  const char* what;
  std::function<std::string(Game&)> prepare;  // returns the name typed
  const char* said;                           // in the message the child reads
};

std::function<std::string(Game&)> typed(std::string name) {
  return [name](Game&) { return name; };
}

const Refusal kRefusals[] = {
    {"empty", typed(""), "Écris d'abord ton nom"},
    {"one space", typed(" "), "Écris d'abord ton nom"},
    {"two spaces", typed("  "), "Écris d'abord ton nom"},
    {"the prompt", typed("Inscrire nouveau joueur ici."), "Écris d'abord ton nom"},
    {"a slash", typed("a/b"), "« / »"},
    {"a slash into an existing directory",
     [](Game& g) {
       fs::create_directory(g.path("sub"));
       return std::string("sub/new");
     },
     "« / »"},
    {"dot", typed("."), "ne peut pas être un nom de joueur"},
    {"dot dot", typed(".."), "ne peut pas être un nom de joueur"},
    {"an existing file",
     [](Game& g) {
       g.addPlayerFile("Léa", "anything\n");
       return std::string("Léa");
     },
     "« Léa » est déjà inscrit"},
    {"an existing directory",
     [](Game& g) {
       fs::create_directory(g.path("sub"));
       return std::string("sub");
     },
     "« sub » est déjà inscrit"},
    {"the archives' folder, there already",
     [](Game& g) {
       fs::create_directory(g.path("Archives"));
       return std::string("Archives");
     },
     "« Archives » ne peut pas être un nom de joueur : le programme s'en sert déjà"},
    {"the settings' file in another case", typed("Temps.ini"), "le programme s'en sert déjà"},
    {"the roster's prompt", typed("Qui joue ?"), "le programme s'en sert déjà"},
    {"a path of 256 bytes", [](Game& g) { return nameForPathOf(g, 256); }, "trop long"},
    {"a temporary file's name", typed(".fractions-tmp-a1B2c3"), "« .fractions-tmp- »"},
    {"the word for no player", typed("null"), "« null » ne peut pas être"},
    {"a space before", typed(" Léa"), "ni commencer ni finir par une espace"},
    {"a space after", typed("Léa "), "ni commencer ni finir par une espace"},
    {"a no-break space after", typed("Léa\u00a0"), "ni commencer ni finir par une espace"},
    {"a zero-width space inside", typed("Lé\u200ba"), "ne se voit pas"},
    {"a zero-width joiner", typed("Léa\u200d"), "ne se voit pas"},
    {"a right-to-left override", typed("\u202eaéL"), "ne se voit pas"},
    {"a left-to-right mark", typed("L\u200eéa"), "ne se voit pas"},
    {"a first strong isolate", typed("L\u2068éa"), "ne se voit pas"},
    {"a byte-order mark", typed("\ufeffLéa"), "ne se voit pas"},
    {"a tab inside", typed("L\ta"), "ne se voit pas"},
    {"bytes that are not UTF-8",
     typed("L\xe9"
           "a"),
     "ne sait pas lire"},
    {"the NFD form of a registered NFC name",
     [](Game& g) {
       g.registerPlayer("Zoé");
       return std::string("Zoe\u0301");
     },
     "s'écrit de la même façon est déjà inscrit : « Zoé »"},
    {"the NFC form of an NFD file put there by hand",
     [](Game& g) {
       g.addPlayerFile("Zoe\u0301", "Ton niveau :\n1\nTes résultats :\n");
       g.f.Toutdebut();
       return std::string("Zoé");
     },
     "s'écrit de la même façon est déjà inscrit"},
};

TEST(Registration, RefusalsSayWhyAndLeaveEverythingAsItWas) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.what);
    Game g;
    TForm1& f = g.f;
    g.registerPlayer("Alice");
    const std::string name = r.prepare(g);
    g.choose("Alice");
    const auto before = snapshot(g.dossier());
    const auto roster = f.ComboBox1->Items();

    f.Edit2->setText(name);
    f.Button5->click();
    EXPECT_EQ(snapshot(g.dossier()), before);
    EXPECT_EQ(f.ComboBox1->Items(), roster);
    EXPECT_EQ(f.ComboBox1->Text(), "Alice");
    EXPECT_EQ(f.Edit2->Text(), name) << "the name typed stays, to be mended";
    ASSERT_EQ(g.backend.messages.size(), 1u);
    EXPECT_NE(g.backend.messages[0].find(r.said), std::string::npos) << g.backend.messages[0];
    EXPECT_TRUE(g.backend.errors.empty());
  }
}

// A data folder whose path leaves no room for a name: every name is refused, and the message
// says it is the folder.
TEST(Registration, FolderPathTooLongForAnyName) {
  testing::TempDir tmp;
  const std::string longFolder = tmp.path() + "/" + std::string(254 - tmp.path().size(), 'd') + "/";
  Game g(1, {5, 3, 2011}, longFolder);
  g.f.Edit2->setText("Léa");
  g.f.Button5->click();
  ASSERT_EQ(g.backend.messages.size(), 1u);
  EXPECT_NE(g.backend.messages[0].find("Le chemin du dossier des joueurs est trop long"),
            std::string::npos)
      << g.backend.messages[0];
  EXPECT_EQ(g.f.Edit2->Text(), "Léa");
}

// A data folder that is a file, or that cannot be made: said at start-up, in an error box,
// not at the first registration with a wrong cause.
TEST(StartUp, DataFolderThatCannotBeUsedIsSaidAtOnce) {
  testing::TempDir tmp;
  testing::writeBytes(tmp.path() + "/fichier", "x");
  const struct {
    const char* what;
    std::string dossier;
    const char* said;
  } cases[] = {
      {"a file", tmp.path() + "/fichier/", "est un fichier, pas un dossier"},
      {"a folder under a file", tmp.path() + "/fichier/classe/", "ne peut pas être créé"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Game g(1, {5, 3, 2011}, c.dossier);
    ASSERT_EQ(g.backend.errors.size(), 1u);
    EXPECT_NE(g.backend.errors[0].find(c.said), std::string::npos) << g.backend.errors[0];
    EXPECT_NE(g.backend.errors[0].find(c.dossier), std::string::npos) << g.backend.errors[0];
    EXPECT_EQ(g.backend.errors[0].find("n'existe plus"), std::string::npos);
  }
}

TEST(Registration, AcceptedNamesMakeANewPlayerFile) {
  Game g;
  TForm1& f = g.f;
  const std::string longest = nameForPathOf(g, 255);
  for (const std::string& name : {std::string("Léa Martin"), std::string("L'é-a"),
                                  std::string("Léa"), std::string("léa"), longest}) {
    SCOPED_TRACE("'" + name + "'");
    g.choose("Léa");  // the combo box shows something else than the prompt
    g.registerPlayer(name);
    EXPECT_EQ(g.fileOf(name), kNewPlayer);
    const auto& items = f.ComboBox1->Items();
    EXPECT_NE(std::find(items.begin(), items.end(), name), items.end());
    EXPECT_EQ(f.ComboBox1->Text(), "Qui joue ?");
    EXPECT_EQ(f.Edit2->Text(), name);
    // A second press finds the file.
    const auto before = snapshot(g.dossier());
    f.Button5->click();
    EXPECT_EQ(snapshot(g.dossier()), before);
  }
  EXPECT_EQ(f.ComboBox1->Items().size(), 5u);
  EXPECT_TRUE(g.backend.errors.empty());
}

TEST(Registration, RosterSortedWithoutRegardToCaseAndRelistedAfterARegistration) {
  Game g;
  TForm1& f = g.f;
  for (const char* name : {"bob", "Charlie", "alain"}) g.registerPlayer(name);
  // Put in by hand: listed at the next registration, the directory never.
  g.addPlayerFile(".cache", "");
  fs::create_directory(g.path("sub"));
  g.registerPlayer("Alice");
  std::vector<std::string> names;
  for (const std::string& item : f.ComboBox1->Items())
    if (item != ".cache") names.push_back(item);
  EXPECT_EQ(names, (std::vector<std::string>{"alain", "Alice", "bob", "Charlie"}));
  EXPECT_EQ(f.ComboBox1->Items().size(), 5u) << "the hidden file is a player too";
  const auto& dirs = f.ListBox2->Items();
  EXPECT_NE(std::find(dirs.begin(), dirs.end(), "sub"), dirs.end());
}

struct LoadCase {
  const char* what;
  std::function<std::string(Game&)> prepare;  // returns the name chosen in the roster
  const char* error;                          // the error box, or nullptr
  std::vector<std::string> items;             // ListBox1 afterwards
  int niveau;                                 // afterwards (1 when unchanged)
  bool jouer;                                 // "Jouer" enabled afterwards
  // After one run with 3 points at the level played: the file, or nullptr.
  const char* rewrite;
};

std::function<std::string(Game&)> file(std::string name, std::string bytes) {
  return [name, bytes](Game& g) {
    g.addPlayerFile(name, bytes);
    return name;
  };
}

const LoadCase kLoads[] = {
    {"a new player",
     [](Game& g) {
       g.registerPlayer("Léa");
       return std::string("Léa");
     },
     nullptr,
     {"Ton niveau :", "1", "Tes résultats :"},
     1,
     true,
     "Ton niveau :\n1\nTes résultats :\n"
     "5-3-11 -> Niveau 1 - Fractionner une unité : 3 point(s).\n"},
    {"level 12",
     file("Léa", "Ton niveau :\n12\nTes résultats :\n"),
     nullptr,
     {"Ton niveau :", "12", "Tes résultats :"},
     12,
     true,
     "Ton niveau :\n10\nTes résultats :\n"
     "5-3-11 -> Niveau 10 - Isoler une fraction inférieure à l'unité : 3 point(s).\n"},
    {"two lines",
     file("Léa", "Ton niveau :\n4\n"),
     nullptr,
     {"Ton niveau :", "4"},
     4,
     true,
     "Ton niveau :\n4\n5-3-11 -> Niveau 4 - Fractionner une unité : 3 point(s).\n"},
    {"CR LF",
     file("Léa", "Ton niveau :\r\n2\r\nTes résultats :\r\n" + std::string(kOldLine) + "\r\n"),
     nullptr,
     {"Ton niveau :", "2", "Tes résultats :", std::string(kOldLine)},
     2,
     true,
     "Ton niveau :\n2\nTes résultats :\n"
     "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s).\n"
     "5-3-11 -> Niveau 2 - Fractionner une unité : 3 point(s).\n"},
    {"CR",
     file("Léa", "Ton niveau :\r2\rTes résultats :"),
     nullptr,
     {"Ton niveau :", "2", "Tes résultats :"},
     2,
     true,
     nullptr},
    {"invalid UTF-8",
     file("Léa", "Ton niveau :\n2\nTes r\xe9sultats :\n\xff\xfe z\xc3\n"),
     nullptr,
     {"Ton niveau :", "2", "Tes r\xe9sultats :", "\xff\xfe z\xc3"},
     2,
     true,
     "Ton niveau :\n2\nTes r\xe9sultats :\n\xff\xfe z\xc3\n"
     "5-3-11 -> Niveau 2 - Fractionner une unité : 3 point(s).\n"},
    {"level with blanks",
     file("Léa", "Ton niveau :\n 7 \nTes résultats :\n"),
     nullptr,
     {"Ton niveau :", " 7 ", "Tes résultats :"},
     7,
     true,
     nullptr},
    {"empty level line",
     file("Léa", "Ton niveau :\n\nTes résultats :\n"),
     "\"\" is an invalid integer",
     {},
     1,
     false,
     nullptr},
    {"no level line",
     file("Léa", "Ton niveau :\n"),
     "\"\" is an invalid integer",
     {},
     1,
     false,
     nullptr},
    {"letters",
     file("Léa", "Ton niveau :\nabc\n"),
     "\"abc\" is an invalid integer",
     {},
     1,
     false,
     nullptr},
    {"decimal point",
     file("Léa", "Ton niveau :\n3.5\n"),
     "\"3.5\" is an invalid integer",
     {},
     1,
     false,
     nullptr},
    {"past 32 bits",
     file("Léa", "Ton niveau :\n2147483648\n"),
     "\"2147483648\" is an invalid integer",
     {},
     1,
     false,
     nullptr},
    {"missing file", typed("Personne"), nullptr, {}, 1, false, nullptr},
    {"a directory",
     [](Game& g) {
       fs::create_directory(g.path("sub"));
       return std::string("sub");
     },
     "",
     {},
     1,
     false,
     nullptr},
    {"a path past 255 bytes",
     [](Game& g) {
       const std::string name = nameForPathOf(g, 256);
       g.addPlayerFile(name, kNewPlayer);
       return name;
     },
     nullptr,
     {},
     1,
     false,
     nullptr},
};

TEST(Loading, ChosenInTheRoster) {
  for (const LoadCase& c : kLoads) {
    SCOPED_TRACE(c.what);
    Game g;
    TForm1& f = g.f;
    const std::string name = c.prepare(g);
    const auto before = snapshot(g.dossier());
    f.ComboBox1->userSetText(name);
    // A file that could not be loaded leaves no player chosen.
    EXPECT_EQ(f.st.joueur, c.error ? std::nullopt : std::optional<std::string>(name));
    EXPECT_EQ(f.ListBox1->Items(), c.items);
    EXPECT_EQ(f.st.niveau, c.niveau);
    EXPECT_EQ(f.BitBtn1->Enabled(), c.jouer);
    if (c.jouer)
      EXPECT_EQ(f.Caption(), " Activités sur les fractions. Tu es " + name +
                                 " et tu joues au niveau " + std::to_string(c.niveau) + ".");
    else
      EXPECT_EQ(f.Caption(), "Titre");
    if (c.error) {
      ASSERT_EQ(g.backend.errors.size(), 1u);
      if (*c.error) {
        EXPECT_EQ(g.backend.errors[0], c.error);
      }
    } else {
      EXPECT_TRUE(g.backend.errors.empty());
    }
    EXPECT_TRUE(g.backend.messages.empty());
    EXPECT_EQ(snapshot(g.dossier()), before) << "loading writes nothing";

    if (!c.rewrite) continue;
    g.play();
    g.begin();
    g.scorePoints(3);
    f.MenuItem6->click();  // "Changer de joueur" judges the run
    EXPECT_EQ(g.fileOf(name), c.rewrite);
    // The file just written is loaded again.
    EXPECT_EQ(f.ListBox1->Items(), testing::linesOf(c.rewrite));
  }
}

// A player loaded earlier stays loaded when a name without a file is typed: only the list
// and the player's name change; "Jouer" is tested again when pressed.
TEST(Loading, NameWithoutAFileAfterAPlayer) {
  Game g;
  TForm1& f = g.f;
  g.loadAt("Léa", 4);
  g.choose("Personne");
  EXPECT_TRUE(f.ListBox1->Items().empty());
  EXPECT_EQ(f.st.joueur, "Personne");
  EXPECT_EQ(f.st.niveau, 4);
  EXPECT_TRUE(f.BitBtn1->Enabled());
  EXPECT_EQ(f.Caption(), " Activités sur les fractions. Tu es Léa et tu joues au niveau 4.");
}

struct BadFile {
  const char* what;
  std::function<void(Game&)> make;  // puts Zoé's file in place
  const char* error;                // the exact error box, or nullptr for a French I/O message
};

const BadFile kBadFiles[] = {
    {"letters", [](Game& g) { g.addPlayerFile("Zoé", "Ton niveau :\nabc\nTes résultats :\n"); },
     "\"abc\" is an invalid integer"},
    {"empty file", [](Game& g) { g.addPlayerFile("Zoé", ""); }, "\"\" is an invalid integer"},
    {"one line only", [](Game& g) { g.addPlayerFile("Zoé", "Ton niveau :\n"); },
     "\"\" is an invalid integer"},
    {"unreadable: a link to nowhere",
     [](Game& g) { fs::create_symlink(g.path("personne"), g.path("Zoé")); }, nullptr},
    {"unreadable: a named pipe",
     [](Game& g) { ASSERT_EQ(::mkfifo(g.path("Zoé").c_str(), 0644), 0); }, nullptr},
    {"larger than 16 MB",
     [](Game& g) {
       g.addPlayerFile("Zoé", playerFile("3", {kOldLine}));
       fs::resize_file(g.path("Zoé"), (16u << 20) + 1);
     },
     nullptr},
    // Refused at loading, not after a whole level: its lines are never shown either.
    {"a link to a player file out of the data folder",
     [](Game& g) {
       const std::string outside = g.dossier() + "../dehors-" + std::to_string(::getpid());
       fs::create_directories(outside);
       testing::writeBytes(outside + "/zoe", playerFile("3", {kOldLine}));
       fs::create_symlink(outside + "/zoe", g.path("Zoé"));
     },
     nullptr},
};

// The message names the child as French says it: "de Zoé", "d'Anaïs".
TEST(Loading, AnUnreadableFileIsNamedWithElision) {
  for (const char* name : {"Zoé", "Anaïs"}) {
    SCOPED_TRACE(name);
    Game g;
    ASSERT_EQ(::mkfifo(g.path(name).c_str(), 0644), 0);
    g.choose(name);
    ASSERT_EQ(g.backend.errors.size(), 1u);
    const std::string of = std::string(name) == "Anaïs" ? "d'Anaïs" : "de Zoé";
    EXPECT_EQ(g.backend.errors[0].rfind("Le fichier " + of + " n'a pas pu être lu : ", 0), 0u)
        << g.backend.errors[0];
  }
}

// Léa is loaded at level 4, then Zoé's file cannot be loaded: no player is chosen, so no
// command can play Léa's level into Zoé's file, and nothing on disk changes.
TEST(Loading, FailedLoadLeavesNoPlayerChosen) {
  for (const BadFile& c : kBadFiles) {
    SCOPED_TRACE(c.what);
    Game g;
    TForm1& f = g.f;
    g.loadAt("Léa", 4);
    c.make(g);
    const auto before = snapshot(g.dossier());
    g.choose("Zoé");
    ASSERT_EQ(g.backend.errors.size(), 1u);
    if (c.error) {
      EXPECT_EQ(g.backend.errors[0], c.error);
    } else {
      EXPECT_EQ(g.backend.errors[0].rfind("Le fichier de Zoé n'a pas pu être lu : ", 0), 0u)
          << g.backend.errors[0];
      EXPECT_NE(g.backend.errors[0].find(g.path("Zoé")), std::string::npos);
      EXPECT_EQ(g.backend.errors[0].find("n°"), std::string::npos) << "no error number";
    }
    EXPECT_TRUE(f.ListBox1->Items().empty());
    EXPECT_FALSE(f.st.joueur.has_value());
    EXPECT_FALSE(f.BitBtn1->Enabled());
    EXPECT_EQ(f.st.niveau, 4);
    EXPECT_EQ(f.Caption(), " Activités sur les fractions. Tu es Léa et tu joues au niveau 4.");

    // Every way on from here writes nothing.
    g.play();
    g.begin();
    f.pressReturn();
    EXPECT_FALSE(f.Timer2->Enabled()) << "no run started";
    g.clock.advance(600'000);
    f.st.points = 12;
    g.dispatch([&] { f.sauveResultat(); });
    f.MenuItem6->click();
    f.MenuItem7->click();
    f.close();
    EXPECT_EQ(snapshot(g.dossier()), before);
    EXPECT_EQ(g.backend.errors.size(), 1u);
  }
}

// Judged in a run of 12 points, then 2 more points in the same run: one line only. The next
// run is judged again.
TEST(Recording, OncePerLevel) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 2);
  g.scorePoints(3);
  g.dispatch([&] { f.sauveResultat(); });
  const std::string once =
      playerFile("2", {"5-3-11 -> Niveau 2 - Fractionner une unité : 3 point(s)."});
  EXPECT_EQ(g.fileOf("Léa"), once);
  g.scorePoints(2);
  g.runOut();
  EXPECT_EQ(g.fileOf("Léa"), once);
  f.BitBtn2->click();  // "Continuer"
  g.begin();
  g.scorePoints(1);
  g.runOut();
  EXPECT_EQ(g.fileOf("Léa"),
            playerFile("2", {"5-3-11 -> Niveau 2 - Fractionner une unité : 3 point(s).",
                             "5-3-11 -> Niveau 2 - Fractionner une unité : 1 point(s)."}));
}

// A registration after loading Léa puts the prompt back in the roster and lets go of her;
// chosen again, she plays, and the rewrite at the end of her level reloads her file and her
// next level keeps her history.
TEST(Recording, ReloadsThePlayerJustWrittenWhateverTheRosterReads) {
  Game g;
  TForm1& f = g.f;
  g.loadAt("Léa", 1);
  g.registerPlayer("Zoé");
  ASSERT_EQ(f.ComboBox1->Text(), "Qui joue ?");
  g.play();
  EXPECT_TRUE(f.Entree->Visible()) << "nobody is chosen after the registration";
  g.choose("Léa");
  g.play();
  g.begin();
  g.scorePoints(12);
  g.runOut();
  EXPECT_EQ(f.st.joueur, "Léa");
  EXPECT_EQ(f.ListBox1->Items(), testing::linesOf(playerFile("2", {kOldLine})));
  EXPECT_EQ(f.Caption(), " Activités sur les fractions. Tu es Léa et tu joues au niveau 2.");
  f.BitBtn2->click();
  g.begin();
  g.scorePoints(1);
  g.runOut();
  EXPECT_EQ(
      g.fileOf("Léa"),
      playerFile("2", {kOldLine, "5-3-11 -> Niveau 2 - Fractionner une unité : 1 point(s)."}));
  EXPECT_EQ(g.fileOf("Zoé"), kNewPlayer);
  EXPECT_FALSE(fs::exists(g.path("Qui joue ?")));
}

// "Jouer" for a name without a file leaves "Commencer" up under the entry panel: Return does
// not start a run there, and nothing is written.
TEST(Recording, ReturnStartsNoRunUnderTheEntryPanel) {
  Game g;
  TForm1& f = g.f;
  g.loadAt("Léa", 4);
  g.choose(" ");
  g.play();
  ASSERT_TRUE(f.Entree->Visible());
  ASSERT_TRUE(f.commence->Visible());
  const auto before = snapshot(g.dossier());
  f.pressReturn();
  EXPECT_FALSE(f.Timer2->Enabled());
  EXPECT_FALSE(f.BitBtn5->Enabled());
  g.clock.advance(600'000);
  EXPECT_EQ(snapshot(g.dossier()), before);
  EXPECT_FALSE(fs::exists(g.path(" ")));
  EXPECT_TRUE(g.backend.errors.empty());
}

// A player file removed during a run is made anew by the run's result: the level line, the
// results heading and the line, as a new player's file would hold them.
TEST(Recording, RunWhosePlayerFileWasRemovedMakesItAnew) {
  Game g;
  TForm1& f = g.f;
  g.loadAt("Léa", 4);
  g.play();
  g.begin();
  ASSERT_TRUE(f.Timer2->Enabled()) << "the run has started";
  fs::remove(g.path("Léa"));
  g.scorePoints(12);
  g.runOut();
  EXPECT_TRUE(g.backend.errors.empty());
  EXPECT_EQ(g.fileOf("Léa"),
            playerFile("5", {"5-3-11 -> Niveau 4 - Fractionner une unité : 12 point(s)."}));
  EXPECT_EQ(f.st.niveau, 5);
  EXPECT_EQ(f.Label4->Caption(), "Bravo !\rTu passes au niveau 5.");
  EXPECT_EQ(f.ListBox1->Items(), testing::linesOf(g.fileOf("Léa")));
}

// "No player" is no name at all: a player whose file is called "null" (registration refuses the
// name now; a file from before still loads) plays and is recorded like any other.
TEST(Recording, PlayerNamedNullIsRecorded) {
  Game g;
  TForm1& f = g.f;
  g.addPlayerFile("null", kNewPlayer);
  g.choose("null");
  ASSERT_TRUE(f.BitBtn1->Enabled());
  g.play();
  g.begin();
  g.scorePoints(10);
  g.runOut();
  EXPECT_TRUE(g.backend.errors.empty());
  EXPECT_EQ(g.fileOf("null"),
            playerFile("2", {"5-3-11 -> Niveau 1 - Fractionner une unité : 10 point(s)."}));
  EXPECT_EQ(f.Label4->Caption(), "Bravo !\rTu passes au niveau 2.");
  EXPECT_EQ(f.st.niveau, 2);
}

struct Judged {
  int niveau;
  int points;
  const char* file;  // after the judgement
  const char* label4;
  int after;  // niveau
};

// Judged on 13 December 2024, over a file that already holds one results line.
const Judged kJudged[] = {
    {3, 12,
     "Ton niveau :\n4\nTes résultats :\n5-3-11 -> Niveau 1 - Fractionner une unité : 12 "
     "point(s).\n13-12-24 -> Niveau 3 - Fractionner une unité : 12 point(s).\n",
     "Bravo !\rTu passes au niveau 4.", 4},
    {3, 10,
     "Ton niveau :\n4\nTes résultats :\n5-3-11 -> Niveau 1 - Fractionner une unité : 12 "
     "point(s).\n13-12-24 -> Niveau 3 - Fractionner une unité : 10 point(s).\n",
     "Bravo !\rTu passes au niveau 4.", 4},
    {3, 9,
     "Ton niveau :\n3\nTes résultats :\n5-3-11 -> Niveau 1 - Fractionner une unité : 12 "
     "point(s).\n13-12-24 -> Niveau 3 - Fractionner une unité : 9 point(s).\n",
     "Pas assez de points.\rTu restes au niveau 3.", 3},
    {8, 1,
     "Ton niveau :\n8\nTes résultats :\n5-3-11 -> Niveau 1 - Fractionner une unité : 12 "
     "point(s).\n13-12-24 -> Niveau 8 - Isoler une fraction inférieure à l'unité : 1 "
     "point(s).\n",
     "Pas assez de points.\rTu restes au niveau 8.", 8},
    {10, 10,
     "Ton niveau :\n11\nTes résultats :\n5-3-11 -> Niveau 1 - Fractionner une unité : 12 "
     "point(s).\n13-12-24 -> Niveau 10 - Isoler une fraction inférieure à l'unité : 10 "
     "point(s).\n",
     "Bravo !\rTu passes au niveau 11.", 11},
    {3, 0,
     "Ton niveau :\n3\nTes résultats :\n5-3-11 -> Niveau 1 - Fractionner une unité : 12 "
     "point(s).\n",
     "Pas assez de points.\rTu restes au niveau 3.", 3},
};

TEST(Recording, PassOrStay) {
  for (const Judged& c : kJudged) {
    SCOPED_TRACE("level " + std::to_string(c.niveau) + ", " + std::to_string(c.points) + " points");
    Game g(1, Date{13, 12, 2024});
    TForm1& f = g.f;
    g.addPlayerFile("Léa", playerFile(std::to_string(c.niveau), {kOldLine}));
    g.choose("Léa");
    g.play();
    g.begin();
    f.st.points = c.points;
    g.dispatch([&] { f.sauveResultat(); });
    EXPECT_TRUE(g.backend.errors.empty());
    EXPECT_EQ(g.fileOf("Léa"), c.file);
    EXPECT_EQ(f.Label4->Caption(), c.label4);
    EXPECT_EQ(f.Label4->Left(), (f.Fini->Width() - f.Label4->Width()) / 2);
    EXPECT_EQ(f.st.niveau, c.after);
    EXPECT_EQ(f.st.points, 0);
  }
}

// A passed level 10 stores 11, which the next run plays as 10.
TEST(Recording, PassingLevel10) {
  Game g;
  TForm1& f = g.f;
  g.endRun("Léa", 10, 10);
  EXPECT_EQ(f.Label4->Caption(), "Bravo !\rTu passes au niveau 11.");
  f.BitBtn2->click();
  EXPECT_EQ(f.st.niveau, 10);
  EXPECT_EQ(f.Timer2->Interval(), 5000);
  EXPECT_EQ(f.Caption(), " Activités sur les fractions. Tu es Léa et tu joues au niveau 10.");
  EXPECT_EQ(g.fileOf("Léa"), playerFile("11", {"5-3-11 -> Niveau 10 - Isoler une fraction "
                                               "inférieure à l'unité : 10 point(s)."}));
}

// The teacher sets a level while the child plays: passed or not, the level set is the one
// played next, and the end panel says the level the file holds.
TEST(Recording, ALevelSetByTheTeacherDuringARunIsPlayedNext) {
  struct Case {
    int points;
    const char* verdict;
  };
  for (const Case& c : {Case{10, "Bravo !\rTu passes au niveau 7."},
                        Case{3, "Pas assez de points.\rTu restes au niveau 7."}}) {
    SCOPED_TRACE(c.points);
    Game g;
    g.startRun("Léa", 5);
    g.addPlayerFile("Léa", playerFile("7"));  // "Niveau…" in the teacher's view
    g.scorePoints(c.points);
    g.runOut();
    EXPECT_EQ(g.f.Label4->Caption(), c.verdict);
    const std::vector<std::string> lines = splitLines(g.fileOf("Léa"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "7");
    EXPECT_EQ(g.f.st.niveau, 7);
  }
}

// The teacher renames or removes a child whose program is open on that child: the run's result
// follows the file where the teacher's view moved it, and no file comes back under the old name.
// A file deleted by hand, with no move noted, is made again as before.
TEST(Recording, AResultFollowsAFileTheTeacherMoved) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> moves;  // name, to (under the folder)
    std::string endsIn;                                      // under the folder
    std::string playsAs;
    bool told;
  };
  const std::vector<Case> cases = {
      {"renamed", {{"Anaïs B.", "Anaïs Bernard"}}, "Anaïs Bernard", "Anaïs Bernard", false},
      {"renamed twice",
       {{"Anaïs B.", "Anaïs"}, {"Anaïs", "Anaïs Bernard"}},
       "Anaïs Bernard",
       "Anaïs Bernard",
       false},
      {"removed",
       {{"Anaïs B.", "Archives/Retirés/Anaïs B."}},
       "Archives/Retirés/Anaïs B.",
       "Anaïs B.",
       true},
      {"deleted by hand", {}, "Anaïs B.", "Anaïs B.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    g.startRun("Anaïs B.", 1);
    const std::string dossier = g.dossier();
    std::filesystem::create_directories(dossier + "Archives/Retirés");
    for (const auto& [name, to] : c.moves) movePlayerFile(dossier, name, dossier + to);
    if (c.moves.empty()) std::filesystem::remove(dossier + "Anaïs B.");
    const std::size_t boxes = g.backend.messages.size();
    g.scorePoints(3);
    g.runOut();
    const std::vector<std::string> lines = splitLines(g.fileOf(c.endsIn));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("3 point(s)"), std::string::npos) << lines[3];
    if (c.endsIn != "Anaïs B.") {
      EXPECT_FALSE(std::filesystem::exists(dossier + "Anaïs B."));
    }
    EXPECT_EQ(g.f.st.joueur, c.playsAs);
    // The three boxes of the points, then the time-out's, then the archived file's.
    EXPECT_EQ(g.backend.messages.size() - boxes, c.told ? 5u : 4u);
  }
}

TEST(Recording, ExampleFileAfterThreeJudgedLevels) {
  Game g;
  TForm1& f = g.f;
  g.registerPlayer("Léa");
  g.choose("Léa");
  g.play();
  g.begin();
  g.scorePoints(12);
  g.runOut();
  EXPECT_EQ(f.Label4->Caption(), "Bravo !\rTu passes au niveau 2.");
  g.today.set({6, 3, 2011});
  f.BitBtn2->click();
  g.begin();
  g.scorePoints(7);
  g.runOut();
  EXPECT_EQ(f.Label4->Caption(), "Pas assez de points.\rTu restes au niveau 2.");
  f.BitBtn2->click();
  g.begin();
  g.scorePoints(10);
  g.runOut();
  EXPECT_EQ(f.Label4->Caption(), "Bravo !\rTu passes au niveau 3.");
  EXPECT_EQ(g.fileOf("Léa"),
            "Ton niveau :\n"
            "3\n"
            "Tes résultats :\n"
            "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s).\n"
            "6-3-11 -> Niveau 2 - Fractionner une unité : 7 point(s).\n"
            "6-3-11 -> Niveau 2 - Fractionner une unité : 10 point(s).\n");
  EXPECT_TRUE(g.backend.errors.empty());
}

struct Sabotage {
  const char* what;
  std::function<void(Game&)> make;
  std::function<void(Game&)> undo;
};

const Sabotage kSabotages[] = {
    {"the data directory has gone",
     [](Game& g) { fs::rename(g.dossier(), g.dir.path() + "/away"); },
     [](Game& g) { fs::rename(g.dir.path() + "/away", g.dossier()); }},
    {"a directory with a file in it stands at the player's path",
     [](Game& g) {
       fs::remove(g.path("Léa"));
       fs::create_directory(g.path("Léa"));
       testing::writeBytes(g.path("Léa") + "/inside", "x");
     },
     [](Game& g) {
       fs::remove_all(g.path("Léa"));
       g.addPlayerFile("Léa", kNewPlayer);
     }},
};

// Twelve points at level 1, and the file cannot be written when the level ends: the error
// box, nothing on disk changed, the level not raised. Once the file can be written again the
// next judgement (closing the window) records the pass once.
TEST(Recording, FailingWrite) {
  for (const Sabotage& s : kSabotages) {
    SCOPED_TRACE(s.what);
    Game g;
    TForm1& f = g.f;
    g.registerPlayer("Léa");
    g.choose("Léa");
    g.play();
    g.begin();
    g.scorePoints(12);
    s.make(g);
    const auto before = snapshot(g.dir.path());
    g.runOut();
    ASSERT_EQ(g.backend.errors.size(), 1u);
    EXPECT_NE(g.backend.errors[0].find("Léa"), std::string::npos) << g.backend.errors[0];
    EXPECT_EQ(snapshot(g.dir.path()), before) << "no temporary file left behind";
    EXPECT_TRUE(f.Fini->Visible());
    EXPECT_EQ(f.st.niveau, 1);
    EXPECT_EQ(f.st.points, 12);
    EXPECT_EQ(f.st.dejaEnregistre, 0);
    EXPECT_EQ(f.Label4->Caption(), "Tu passes") << "the verdict is not written";
    s.undo(g);
    EXPECT_EQ(g.fileOf("Léa"), kNewPlayer);

    f.close();
    EXPECT_TRUE(g.program.app.Terminated());
    EXPECT_EQ(g.fileOf("Léa"),
              playerFile("2", {"5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s)."}));
    EXPECT_EQ(f.st.niveau, 2);
    EXPECT_EQ(g.backend.errors.size(), 1u);
  }
}

struct Navigation {
  const char* what;
  std::function<void(Game&)> command;  // judges the run at level 4, 12 points
  std::function<void(Game&)> check;    // what the command did once the box was closed
};

const Navigation kNavigations[] = {
    {"time out", [](Game& g) { g.runOut(); },
     [](Game& g) {
       EXPECT_TRUE(g.f.Fini->Visible());
       g.f.BitBtn2->click();  // "Continuer"
       EXPECT_TRUE(g.f.commence->Visible());
       EXPECT_EQ(g.f.st.niveau, 4);
     }},
    {"Niveau suivant", [](Game& g) { g.f.MenuItem7->click(); },
     [](Game& g) {
       EXPECT_EQ(g.f.st.niveau, 5);
       EXPECT_TRUE(g.f.commence->Visible());
       EXPECT_EQ(g.f.Caption(), " Activités sur les fractions. Tu es Léa et tu joues au niveau 5.");
     }},
    {"Niveau précédent", [](Game& g) { g.f.MenuItem5->click(); },
     [](Game& g) {
       EXPECT_EQ(g.f.st.niveau, 3);
       EXPECT_TRUE(g.f.commence->Visible());
     }},
    {"Changer de joueur", [](Game& g) { g.f.MenuItem6->click(); },
     [](Game& g) { EXPECT_TRUE(g.f.Entree->Visible()); }},
    {"Quitter", [](Game& g) { g.f.MenuItem4->click(); },
     [](Game& g) { EXPECT_TRUE(g.program.app.Terminated()); }},
    {"closing the window", [](Game& g) { g.f.close(); },
     [](Game& g) { EXPECT_TRUE(g.program.app.Terminated()); }},
};

// The file cannot be written when the run is judged: the error box names the player, the
// run and the cause in French; once it is closed with OK the command still takes effect, and
// the next command does not fail again on the same run.
TEST(Recording, FailedWriteStillNavigates) {
  for (const Navigation& c : kNavigations) {
    SCOPED_TRACE(c.what);
    Game g;
    g.startRun("Léa", 4);
    g.scorePoints(12);
    ::chmod(g.path("Léa").c_str(), 0444);
    const auto before = snapshot(g.dossier());
    c.command(g);
    ASSERT_EQ(g.backend.errors.size(), 1u);
    EXPECT_EQ(g.backend.errors[0],
              "Le résultat de Léa n'a pas pu être enregistré :\n"
              "5-3-11 -> Niveau 4 - Fractionner une unité : 12 point(s).\n"
              "Cause : droits insuffisants.\nFichier : " +
                  g.path("Léa"));
    c.check(g);
    g.f.MenuItem6->click();
    EXPECT_EQ(g.backend.errors.size(), 1u) << "the same failure shown again";
    EXPECT_EQ(snapshot(g.dossier()), before);
  }
}

// "Annuler" in the error box ends the program instead.
TEST(Recording, FailedWriteCancelledEndsTheProgram) {
  Game g;
  g.startRun("Léa", 4);
  g.scorePoints(12);
  ::chmod(g.path("Léa").c_str(), 0444);
  g.backend.answerErrorsWithOk = false;
  g.f.MenuItem7->click();
  EXPECT_EQ(g.backend.errors.size(), 1u);
  EXPECT_TRUE(g.program.app.Terminated());
  EXPECT_EQ(g.fileOf("Léa"), playerFile("4"));
}

// Two copies of the program have loaded Léa; each records a level through its own window.
// Both lines stay, in the order recorded, and the second pass builds on the first.
TEST(Recording, TwoCopiesOfTheProgramOnOnePlayer) {
  Game a;
  Game b(1, {5, 3, 2011}, a.dossier());  // one shared data folder
  a.addPlayerFile("Léa", playerFile("3"));
  a.choose("Léa");
  b.choose("Léa");
  a.play();
  a.begin();
  b.play();
  b.begin();
  a.scorePoints(12);
  a.runOut();
  EXPECT_EQ(a.f.Label4->Caption(), "Bravo !\rTu passes au niveau 4.");
  b.scorePoints(10);
  b.runOut();
  EXPECT_EQ(b.f.Label4->Caption(), "Bravo !\rTu passes au niveau 5.");
  EXPECT_EQ(a.fileOf("Léa"),
            playerFile("5", {"5-3-11 -> Niveau 3 - Fractionner une unité : 12 point(s).",
                             "5-3-11 -> Niveau 3 - Fractionner une unité : 10 point(s)."}));
  EXPECT_EQ(b.f.st.niveau, 5);
  EXPECT_TRUE(a.backend.errors.empty());
  EXPECT_TRUE(b.backend.errors.empty());
}

// A temporary file left by a killed copy is removed at start-up, and never listed.
TEST(Registration, StaleTemporaryFileRemovedAtStartUp) {
  Game g;
  g.addPlayerFile("Léa", kNewPlayer);
  g.addPlayerFile(".fractions-tmp-Zz9yX8", "Ton niveau :\n");
  g.f.Toutdebut();
  EXPECT_EQ(g.f.ComboBox1->Items(), std::vector<std::string>{"Léa"});
  EXPECT_FALSE(fs::exists(g.path(".fractions-tmp-Zz9yX8")));
  EXPECT_EQ(g.fileOf("Léa"), kNewPlayer);
}

// Damaged and huge files: the list shows the headings and the latest lines, each cut for
// display, while the rewrite keeps every byte of every line.
TEST(Loading, HugeFilesShownInPartAndKeptWhole) {
  struct Case {
    const char* what;
    std::string results;  // lines after the headings, LF-ended
    std::size_t items;    // in ListBox1
    std::string last;     // the last item
  };
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "ligne " + std::to_string(i) + "\n";
  const Case cases[] = {
      {"100,000 lines", many, 400, "ligne 99999"},
      {"a line of 10 MB", std::string(10 << 20, 'x') + "\n", 4, std::string(300, 'x') + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    TForm1& f = g.f;
    const std::string file = playerFile("3") + c.results;
    g.addPlayerFile("Léa", file);
    g.choose("Léa");
    ASSERT_TRUE(g.backend.errors.empty());
    EXPECT_EQ(f.ListBox1->Items().size(), c.items);
    EXPECT_EQ(f.ListBox1->Items()[1], "3");
    EXPECT_EQ(f.ListBox1->Items().back(), c.last);
    EXPECT_TRUE(f.BitBtn1->Enabled());
    g.play();
    g.begin();
    g.scorePoints(2);
    f.MenuItem6->click();
    EXPECT_EQ(g.fileOf("Léa"), file + "5-3-11 -> Niveau 3 - Fractionner une unité : 2 point(s).\n");
    EXPECT_EQ(f.ListBox1->Items().size(), std::min<std::size_t>(c.items + 1, 400));
  }
}

}  // namespace
}  // namespace frac

namespace frac {
namespace {

using testing::Game;
using testing::playerFile;
using testing::snapshot;

constexpr char kAnne[] = "5-3-11 -> Niveau 3 - Fractionner une unité : 4 point(s).";

// Anne is chosen, then Paul registers: the roster's text goes back to the prompt, and with it
// the chosen player. "Jouer" plays nobody until Paul is chosen, and Anne's file never changes.
TEST(ChosenPlayer, FollowsTheRosterTextAfterARegistration) {
  Game g;
  TForm1& f = g.f;
  g.addPlayerFile("anne", playerFile("3", {kAnne}));
  g.choose("anne");
  ASSERT_TRUE(f.BitBtn1->Enabled());
  ASSERT_EQ(f.ListBox1->Items().size(), 4u);
  const std::string anne = g.fileOf("anne");

  g.registerPlayer("Paul");
  EXPECT_EQ(f.ComboBox1->Text(), "Qui joue ?");
  EXPECT_EQ(f.st.joueur, f.ComboBox1->Text());
  EXPECT_TRUE(f.ListBox1->Items().empty());
  g.play();
  EXPECT_TRUE(f.Entree->Visible()) << "no player is chosen: the entry panel stays";
  g.begin();
  EXPECT_FALSE(f.Timer2->Enabled()) << "no run starts under the entry panel";
  f.MenuItem6->click();  // "Changer de joueur" judges nothing
  f.MenuItem4->click();  // nor does "Quitter"
  EXPECT_EQ(g.fileOf("anne"), anne);
  EXPECT_TRUE(g.backend.errors.empty());
}

TEST(ChosenPlayer, TheNewPlayerPlaysLevel1IntoHisOwnFile) {
  Game g;
  TForm1& f = g.f;
  g.addPlayerFile("anne", playerFile("3", {kAnne}));
  g.choose("anne");
  g.registerPlayer("Paul");
  const std::string anne = g.fileOf("anne");
  g.choose("Paul");
  g.play();
  g.begin();
  EXPECT_EQ(f.st.niveau, 1);
  g.scorePoints(1);
  f.MenuItem6->click();
  EXPECT_EQ(g.fileOf("Paul"),
            playerFile("1", {"5-3-11 -> Niveau 1 - Fractionner une unité : 1 point(s)."}));
  EXPECT_EQ(g.fileOf("anne"), anne);
}

// Each place where the program itself sets a control's text: what the program then acts on is
// what the control shows.
struct ShownValue {
  const char* what;
  std::function<void(Game&)> act;
  std::function<void(Game&)> check;
};

const ShownValue kShownValues[] = {
    {"the roster's prompt at start-up", [](Game&) {},
     [](Game& g) {
       EXPECT_EQ(g.f.ComboBox1->Text(), "Qui joue ?");
       EXPECT_FALSE(g.f.BitBtn1->Enabled());
     }},
    {"the roster's prompt after a registration",
     [](Game& g) {
       g.loadAt("anne", 3);
       g.registerPlayer("Paul");
     },
     [](Game& g) {
       EXPECT_EQ(g.f.st.joueur, g.f.ComboBox1->Text());
       EXPECT_TRUE(g.f.ListBox1->Items().empty());
     }},
    {"an empty strip count made 1 by \"Bande unité\"",
     [](Game& g) {
       g.f.BitBtn12->click();
       g.f.Eunite->setText("");
       g.f.BitBtn6->click();
     },
     [](Game& g) {
       EXPECT_EQ(g.f.Eunite->Text(), "1");
       EXPECT_EQ(g.f.st.nbUnites, 1);
       EXPECT_EQ(g.f.st.nbShapes, 1);
     }},
    {"an erase count emptied, then left",
     [](Game& g) {
       g.f.BitBtn12->click();
       g.newBoard(1);
       g.selectAll();
       g.cut(5);
       g.f.EdEfface1->setText("");
       g.f.EdEfface1->SetFocus();
       g.f.EdEfface1->leave();
       g.f.BitEffacer2->click();
     },
     [](Game& g) {
       EXPECT_EQ(g.f.EdEfface1->Text(), "1");
       EXPECT_EQ(g.f.LBouts->Caption(), "Nombre de morceaux\r4");
     }},
};

TEST(ChosenPlayer, WhatTheProgramShowsIsWhatItActsOn) {
  for (const ShownValue& c : kShownValues) {
    SCOPED_TRACE(c.what);
    Game g;
    c.act(g);
    c.check(g);
    EXPECT_TRUE(g.backend.errors.empty());
  }
}

}  // namespace
}  // namespace frac
