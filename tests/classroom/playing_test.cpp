// The teacher's view while children play: who plays where in the table, the warning before a
// change to a child who plays, a new year refused meanwhile; and a removed child brought back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "classroom/class_window.h"
#include "classroom/fixture.h"
#include "classroom/manage.h"
#include "components/application.h"
#include "components/headless/headless_backend.h"
#include "players/class_folder.h"
#include "players/extra_time.h"
#include "players/presence.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::readBytes;
using testing::writeBytes;

constexpr std::int64_t kNow = 1733000000;  // the folder's clock in these tests
constexpr std::int64_t kSince = kNow - 600;

// The fixture class with its marker, and copies of the child's program playing in it.
class Playing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(markerDirectory(fx.dossier()));
    w = std::make_unique<TClasse>(app, fx.dossier());
    w->folderClock = [](const std::string&) { return kNow; };
    w->Show();
  }
  // A copy on machine playing as player, its last beat at beat.
  void plays(const std::string& file, const std::string& machine, const std::string& player,
             std::int64_t beat = kNow - 10, std::int64_t from = kSince) {
    writePresence(fx.dossier(), file, machine, player, from);
    const struct timespec times[2] = {{beat, 0}, {beat, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (presenceFolder(fx.dossier()) + file).c_str(), times, 0), 0);
  }
  std::string cell(const std::string& name, int column) const {
    const auto& players = w->classe().players;
    for (std::size_t i = 0; i < players.size(); ++i)
      if (players[i].name == name) return w->Joueurs->Rows()[i][column].text;
    ADD_FAILURE() << "no player " << name;
    return {};
  }
  void select(const std::string& name) {
    const auto& players = w->classe().players;
    for (std::size_t i = 0; i < players.size(); ++i)
      if (players[i].name == name) w->Joueurs->selectFromUser(i);
  }

  ClassFixture fx;
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  std::unique_ptr<TClasse> w;
  const std::string since = shownTimeOfDay(kSince);
};

TEST_F(Playing, WhoPlaysWhereInTheTable) {
  for (const char* name : {"Anaïs", "Chloé", "Zélie"}) EXPECT_EQ(cell(name, ColEnJeu), "");
  plays("a", "PC-12", "Anaïs");
  plays("b", "PC-3", "Anaïs", kNow - kPresenceStaleSeconds, kSince + 60);
  // Written in decomposed form by another system: the same child.
  plays("c", "PC-7", "Ze\xcc\x81lie");
  // Gone without a word: a killed or frozen machine.
  plays("d", "PC-9", "Chloé", kNow - kPresenceStaleSeconds - 1);
  // A child the table does not list (registered since) changes no row.
  plays("e", "PC-1", "Léo");
  w->relire();
  // The longest playing first.
  EXPECT_EQ(cell("Anaïs", ColEnJeu),
            "sur PC-12 depuis " + since + ", sur PC-3 depuis " + shownTimeOfDay(kSince + 60));
  EXPECT_EQ(cell("Zélie", ColEnJeu), "sur PC-7 depuis " + since);
  EXPECT_EQ(cell("Chloé", ColEnJeu), "");
  EXPECT_EQ(cell("Bruno, \"le grand\"", ColEnJeu), "");
  // An unreadable file's child may play all the same (a file the teacher cannot read).
  plays("f", "PC-2", "Yanis");
  w->relire();
  EXPECT_EQ(cell("Yanis", ColEnJeu), "sur PC-2 depuis " + since);
  // Sorted up, those who play come last; neither printed nor exported.
  w->Joueurs->clickTitle(ColEnJeu);
  const auto order = w->Joueurs->displayOrder();
  ASSERT_EQ(order.size(), 5u);
  for (std::size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(w->Joueurs->Rows()[order[i]][ColEnJeu].text.empty(), i < 2) << i;
  EXPECT_EQ(classColumns()[ColEnJeu].printedShare, 0);
  EXPECT_EQ(classColumns()[ColEnJeu].csvHeader, nullptr);
  // The copy quits: the next reading no longer shows it.
  removePresence(fx.dossier(), "c");
  w->relire();
  EXPECT_EQ(cell("Zélie", ColEnJeu), "");
}

// Each change to a child who plays says so first, then is carried out once the teacher agrees
// (the playing copy follows it); the same question without a word of it when the child does
// not play. The presence is read afresh: the child may have started since the table was read.
TEST_F(Playing, WarnedBeforeTheQuestionThenCarriedOut) {
  plays("a", "PC-12", "Anaïs");
  plays("z", "PC-9", "Zélie", kNow - kPresenceStaleSeconds - 1);
  const std::string warned = "Anaïs joue en ce moment sur PC-12 : ";
  struct Case {
    const char* what;
    const char* name;
    Button* TClasse::*button;
    std::string typed;
    std::string consequence;  // empty: no warning
    std::string question;
  };
  const Case cases[] = {
      {"level", "Anaïs", &TClasse::Niveau, "5",
       "le niveau en cours sera enregistré comme d'habitude, et le niveau choisi ici sera le "
       "prochain joué.",
       "Mettre Anaïs au niveau 5 ? Ses résultats sont gardés."},
      {"time", "Anaïs", &TClasse::Temps, "1,5",
       "le niveau en cours garde son temps, le nouveau compte à partir du suivant.",
       "Donner à Anaïs un temps multiplié par 1,50 à partir du prochain niveau ?"},
      {"stale copy", "Zélie", &TClasse::Niveau, "2", "",
       "Mettre Zélie au niveau 2 ? Ses résultats sont gardés."},
      {"rename", "Anaïs", &TClasse::Renommer, "Anaïs B.",
       "son jeu continue sous le nouveau nom, où le niveau en cours sera enregistré.",
       "Renommer Anaïs en Anaïs B. ? Ses résultats et son temps supplémentaire suivent le "
       "nouveau nom."},
      {"rename, not playing", "Zélie", &TClasse::Renommer, "Zélie B.", "",
       "Renommer Zélie en Zélie B. ? Ses résultats et son temps supplémentaire suivent le "
       "nouveau nom. Personne ne doit être en train de jouer sous ce nom."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.name);
    backend.textAnswer = c.typed;
    backend.confirmAnswer = true;
    (w.get()->*c.button)->click();
    ASSERT_FALSE(backend.confirmations.empty());
    const std::string expected =
        c.consequence.empty() ? c.question : warned + c.consequence + "\n\n" + c.question;
    EXPECT_EQ(backend.confirmations.back(), expected);
    backend.confirmations.clear();
  }
  EXPECT_EQ(splitLines(readBytes(fx.dossier() + "Anaïs B."))[1], "5");
  EXPECT_EQ(extraTimeFactor(fx.dossier(), "Anaïs B."), 1.5);
  EXPECT_EQ(splitLines(readBytes(fx.dossier() + "Zélie B."))[1], "2");
  EXPECT_TRUE(backend.messages.empty()) << backend.messages.front();

  // The copy plays on under the new name (its next beat): a removal warns of it too.
  plays("a", "PC-12", "Anaïs B.");
  w->relire();
  select("Anaïs B.");
  w->Retirer->click();
  ASSERT_FALSE(backend.confirmations.empty());
  EXPECT_EQ(backend.confirmations.back(),
            "Anaïs B. joue en ce moment sur PC-12 : le niveau en cours sera ajouté à son fichier "
            "rangé, et le programme lui dira que son fichier a été rangé.\n\nRetirer Anaïs B. de "
            "la classe ? Son fichier est rangé dans " +
                fx.dossier() + "Archives/Retirés/, rien n'est effacé.");
  EXPECT_TRUE(std::filesystem::exists(fx.dossier() + "Archives/Retirés/Anaïs B."));
}

// A new year waits for the children playing to finish: refused with who plays where, the files
// left where they are; a stale presence does not hold it.
TEST_F(Playing, NewYearRefusedWhileChildrenPlay) {
  plays("a", "PC-12", "Anaïs");
  plays("c", "PC-3", "Chloé");
  plays("z", "PC-9", "Zélie", kNow - kPresenceStaleSeconds - 1);
  w->Annee->click();
  EXPECT_TRUE(backend.confirmations.empty());
  ASSERT_EQ(backend.messages.size(), 1u);
  EXPECT_EQ(backend.messages.back(),
            "Une nouvelle année ne peut pas commencer pendant que des élèves jouent (Anaïs sur "
            "PC-12 depuis " +
                since + ", Chloé sur PC-3 depuis " + since +
                "). Attends qu'ils aient fini, ou ferme le programme sur ces ordinateurs, puis "
                "recommence.");
  EXPECT_TRUE(std::filesystem::exists(fx.dossier() + "Anaïs"));
  EXPECT_FALSE(std::filesystem::exists(fx.dossier() + "Archives"));

  removePresence(fx.dossier(), "a");
  removePresence(fx.dossier(), "c");
  w->Annee->click();
  ASSERT_EQ(backend.confirmations.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(fx.dossier() + "Anaïs"));
}

// Removed, then brought back: the file and the extra time's line as they were, byte for byte,
// the child in the table again and selected.
TEST_F(Playing, RestoredAsRemoved) {
  const std::string dossier = fx.dossier();
  setExtraTime(dossier, "Zélie", 1.25);
  setExtraTime(dossier, "Chloé", 1.5);
  const std::string settings = settingsFolder(dossier) + kExtraTimeFile;
  const std::string file = readBytes(dossier + "Chloé");
  const std::string settingsBefore = readBytes(settings);

  w->Retablir->click();
  EXPECT_EQ(backend.messages.back(), "Aucun joueur retiré à rétablir : " + dossier +
                                         "Archives/Retirés/ ne contient aucun fichier de joueur.");
  select("Chloé");
  w->Retirer->click();
  ASSERT_FALSE(std::filesystem::exists(dossier + "Chloé"));
  ASSERT_EQ(extraTimeFactor(dossier, "Chloé"), 1.0);

  // A name that is not in the list, then the child's.
  backend.textAnswer = "Chloe";
  w->Retablir->click();
  ASSERT_FALSE(backend.textQuestions.empty());
  EXPECT_EQ(backend.textQuestions.back(),
            "Rétablir un joueur | Joueurs retirés : Chloé.\nNom du joueur à rétablir : | Chloé");
  EXPECT_EQ(backend.messages.back(),
            "« Chloe » n'est pas un joueur retiré : tape un nom de la liste.");
  backend.textAnswer = "Chloé";
  backend.confirmations.clear();
  w->Retablir->click();
  ASSERT_EQ(backend.confirmations.size(), 1u);
  EXPECT_EQ(backend.confirmations.back(),
            "Rétablir Chloé dans la classe sous le nom Chloé ? Son fichier revient avec ses "
            "résultats et son temps supplémentaire.");
  EXPECT_EQ(readBytes(dossier + "Chloé"), file);
  // Her line back as it was written: the settings' bytes as before her removal.
  EXPECT_EQ(readBytes(settings), settingsBefore);
  EXPECT_EQ(extraTimeFactor(dossier, "Chloé"), 1.5);
  EXPECT_FALSE(std::filesystem::exists(dossier + "Archives/Retirés/Chloé"));
  EXPECT_EQ(extraTimes(dossier + "Archives/Retirés/").count("Chloé"), 0u);
  ASSERT_TRUE(w->selectedPlayer());
  EXPECT_EQ(w->selectedPlayer()->name, "Chloé");
  // Back in the class, no copy follows her to the archive any more.
  EXPECT_FALSE(movedPlayerFile(dossier, "Chloé"));
}

// The name taken meanwhile: refused with its reason, before any question, nothing moved; the
// second child of a name removed comes back under that name once it is free.
TEST_F(Playing, RestoreRefusedWhenTheNameIsTaken) {
  const std::string dossier = fx.dossier();
  const std::string zelie = readBytes(dossier + "Zélie");
  setExtraTime(dossier, "Zélie", 2);
  removePlayer(dossier, "Zélie");
  // Another Zélie registered since, removed in turn: archived as "Zélie (2)".
  writeBytes(dossier + "Zélie", "Ton niveau :\n4\nTes résultats :\n");
  removePlayer(dossier, "Zélie");
  ASSERT_EQ(removedPlayers(dossier), (std::vector<std::string>{"Zélie", "Zélie (2)"}));
  EXPECT_EQ(restoredName(dossier, "Zélie (2)"), "Zélie");
  // A third, written in decomposed form, plays now.
  writeBytes(dossier + "Ze\xcc\x81lie", "Ton niveau :\n1\nTes résultats :\n");
  w->relire();
  backend.textAnswer = "Zélie";
  w->Retablir->click();
  EXPECT_TRUE(backend.confirmations.empty());
  EXPECT_EQ(backend.messages.back(),
            "Zélie ne peut pas être rétabli : son nom s'écrit de la même façon que « Ze\xcc\x81lie "
            "», inscrit depuis. Renomme d'abord ce joueur, puis recommence.");
  std::filesystem::rename(dossier + "Ze\xcc\x81lie", dossier + "Zélie");
  EXPECT_EQ(restoreRefusal(dossier, "Zélie"),
            "Zélie ne peut pas être rétabli : le nom « Zélie » est déjà pris dans le dossier de la "
            "classe. Renomme d'abord ce qui porte ce nom, puis recommence.");
  EXPECT_THROW(restorePlayer(dossier, "Zélie"), std::runtime_error);
  EXPECT_EQ(readBytes(dossier + "Archives/Retirés/Zélie"), zelie);

  std::filesystem::remove(dossier + "Zélie");
  EXPECT_EQ(restorePlayer(dossier, "Zélie"), "Zélie");
  EXPECT_EQ(readBytes(dossier + "Zélie"), zelie);
  EXPECT_EQ(extraTimeFactor(dossier, "Zélie"), 2.0);
  // The second one now finds the name taken by the first.
  EXPECT_NE(restoreRefusal(dossier, "Zélie (2)"), "");
  EXPECT_EQ(removedPlayers(dossier), std::vector<std::string>{"Zélie (2)"});
}

}  // namespace
}  // namespace frac
