// What the teacher reads: a new name refused with its own reason before any question, the
// school year a new year's archive is named after, "de" elided before a vowel, counts in the form
// for their number, and folders by their absolute path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classroom/class_window.h"
#include "classroom/columns.h"
#include "classroom/fixture.h"
#include "classroom/manage.h"
#include "components/headless/headless_backend.h"
#include "players/extra_time.h"
#include "players/names.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::folderState;
using testing::readBytes;
using testing::writeBytes;
namespace fs = std::filesystem;

TEST(Elision, DeBeforeAName) {
  struct Case {
    std::string name;
    bool elided;
  };
  const Case cases[] = {
      {"Anaïs", true},   {"Adam", true},   {"Éloïse", true},   {"émile", true}, {"Inès", true},
      {"Ophélie", true}, {"Ulysse", true}, {"Œdipe", true},    {"Yves", true},  {"Ylan", true},
      {"Bruno", false},  {"Yanis", false}, {"Yolande", false}, {"Y.", false},   {"Hugo", false},
      {"Hélène", false}, {"8 ans", false}, {"« Zoé »", false}, {"", false},     {"\xe9ve", false},
  };
  for (const Case& c : cases) EXPECT_EQ(elidesDe(c.name), c.elided) << c.name;
}

TEST(SchoolYear, FromSeptemberToAugust) {
  struct Case {
    Date day;
    const char* year;
  };
  const Case cases[] = {
      {{1, 9, 2026}, "2026-2027"},  {{14, 12, 2026}, "2026-2027"}, {{1, 1, 2027}, "2026-2027"},
      {{15, 6, 2027}, "2026-2027"}, {{20, 8, 2027}, "2026-2027"},  {{31, 8, 2027}, "2026-2027"},
      {{1, 9, 2027}, "2027-2028"},  {{31, 8, 2026}, "2025-2026"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(schoolYear(c.day), c.year) << c.day.day << "/" << c.day.month << "/" << c.day.year;
}

// The archive is named after the results it holds, today's date injected.
TEST(SchoolYear, NamedAfterTheArchivedResults) {
  auto line = [](int day, int month, int year) {
    return std::to_string(day) + "-" + std::to_string(month) + "-" + std::to_string(year % 100) +
           " -> Niveau 1 - Fractionner une unité : 12 point(s).\n";
  };
  struct Case {
    const char* what;
    Date today;
    std::vector<std::string> lines;
    const char* year;
  };
  const Case cases[] = {
      {"December, the term's results",
       {14, 12, 2026},
       {line(8, 9, 2026), line(3, 11, 2026), line(13, 12, 2026)},
       "2026-2027"},
      {"June, the year's results",
       {15, 6, 2027},
       {line(8, 9, 2026), line(2, 6, 2027)},
       "2026-2027"},
      {"the first days of September, last year's results",
       {3, 9, 2027},
       {line(8, 10, 2026), line(2, 3, 2027), line(30, 6, 2027)},
       "2026-2027"},
      {"September, last year's and a first new one",
       {5, 9, 2027},
       {line(2, 3, 2027), line(30, 6, 2027), line(4, 9, 2027)},
       "2026-2027"},
      {"a tie: the later year", {5, 9, 2027}, {line(30, 6, 2027), line(4, 9, 2027)}, "2027-2028"},
      {"August, no results", {20, 8, 2027}, {}, "2026-2027"},
      {"a wrong clock's future lines left out",
       {14, 12, 2026},
       {line(1, 2, 2031), line(2, 2, 2031), line(1, 10, 2026)},
       "2026-2027"},
  };
  for (const Case& c : cases) {
    ClassRecord classe;
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      classe.players.push_back(playerFromBytes("Joueur " + std::to_string(i),
                                               "Ton niveau :\n1\nTes résultats :\n" + c.lines[i]));
    EXPECT_EQ(yearToArchive(classe, c.today), c.year) << c.what;
  }
}

// A window on a copy of the fixture class, today 14/12/2026, opened through a relative path.
struct Wording : ::testing::Test {
  Wording() {
    w.dates = &today;
    w.Show();
  }
  std::size_t indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < w.classe().players.size(); ++i)
      if (w.classe().players[i].name == name) return i;
    ADD_FAILURE() << "no player " << name;
    return 0;
  }
  ClassFixture fx;
  testing::FixedDate today{{14, 12, 2026}};
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  TClasse w{app, fs::relative(fx.dossier()).string() + "/"};
};

// Every refused name is said with its own reason as soon as it is typed, before the question;
// nothing in the folder changes.
TEST_F(Wording, RenameRefusedBeforeTheQuestion) {
  fs::create_directories(fx.dossier() + "Reglages");
  const auto before = folderState(fx.dossier());
  w.Joueurs->selectFromUser(indexOf("Anaïs"));
  struct Case {
    std::string to, reason;
  };
  const Case cases[] = {
      {"", "nom vide"},
      {"Zélie", "nom déjà pris dans le dossier de la classe"},
      {"Chloe\u0301", "il s'écrit de la même façon que « Chloé », déjà inscrit"},
      {"Archives", "c'est le dossier où sont rangés les joueurs retirés et les années passées"},
      {"reglages", "c'est le dossier des réglages de la classe"},
      {"temps.ini",
       "c'est le nom du fichier des temps supplémentaires, rangé avec les fichiers des joueurs "
       "dans les archives"},
      {"Qui joue ?", "c'est le texte que montre la liste des joueurs"},
      {"a/b", "un nom de joueur ne peut pas contenir « / »"},
      {"Anaïs ", "une espace au début ou à la fin du nom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    backend.textAnswer = c.to;
    w.Renommer->click();
    EXPECT_EQ(backend.messages.back(),
              "« " + c.to + " » ne peut pas être le nouveau nom : " + c.reason + ".");
    EXPECT_TRUE(backend.confirmations.empty()) << backend.confirmations.back();
  }
  EXPECT_EQ(folderState(fx.dossier()), before);
  // Called directly, the rename refuses with the same reason.
  try {
    renamePlayer(fx.dossier(), "Anaïs", "Archives");
    ADD_FAILURE() << "renamed to Archives";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "« Archives » ne peut pas être le nouveau nom : c'est le dossier où sont rangés les "
              "joueurs retirés et les années passées.");
  }
  // A name close to a reserved one is asked about, in words that suit a girl as well as a boy.
  backend.textAnswer = "Archive";
  w.Renommer->click();
  ASSERT_EQ(backend.confirmations.size(), 1u);
  EXPECT_EQ(backend.confirmations[0],
            "Renommer Anaïs en Archive ? Ses résultats et son temps supplémentaire suivent le "
            "nouveau nom. Personne ne doit être en train de jouer sous ce nom.");
  EXPECT_TRUE(fs::exists(fx.dossier() + "Archive"));
  EXPECT_TRUE(backend.errors.empty());
}

// "de" elided before a vowel in the window's texts, kept before a consonant.
TEST_F(Wording, ElisionInTheWindowsTexts) {
  writeBytes(fx.dossier() + "Adam", "Ton niveau :\n1\nTes résultats :\n");
  w.relire();
  struct Case {
    std::string name, history, level, time;
  };
  const Case cases[] = {
      {"Anaïs", "Historique d'Anaïs : ", "Nouveau niveau d'Anaïs (de 1 à 10) :",
       "Temps d'Anaïs à chaque niveau"},
      {"Adam", "Historique d'Adam : ", "Nouveau niveau d'Adam (de 1 à 10) :",
       "Temps d'Adam à chaque niveau"},
      {"Zélie", "Historique de Zélie : ", "Nouveau niveau de Zélie (de 1 à 10) :",
       "Temps de Zélie à chaque niveau"},
  };
  backend.textAnswer = std::nullopt;  // every question cancelled
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.Joueurs->selectFromUser(indexOf(c.name));
    EXPECT_EQ(w.Detail->Caption().rfind(c.history, 0), 0u) << w.Detail->Caption();
    w.Niveau->click();
    EXPECT_NE(backend.textQuestions.back().find(c.level), std::string::npos)
        << backend.textQuestions.back();
    w.Temps->click();
    EXPECT_NE(backend.textQuestions.back().find(c.time), std::string::npos)
        << backend.textQuestions.back();
  }
}

// Opened through a relative path, the window names folders by their absolute path.
TEST_F(Wording, MessagesShowAbsolutePaths) {
  EXPECT_EQ(w.Etat->Caption(), "Dossier " + fx.dossier() + " : 5 joueurs.");
  w.Joueurs->selectFromUser(indexOf("Zélie"));
  w.Retirer->click();
  const std::string removed = fx.dossier() + "Archives/Retirés/";
  EXPECT_NE(backend.confirmations.back().find(" dans " + removed + ", "), std::string::npos)
      << backend.confirmations.back();
  EXPECT_EQ(backend.messages.back(),
            "Zélie ne fait plus partie de la classe ; son fichier est " + removed + "Zélie.");
}

// A settings file that is a folder is called what it is, not a player's file.
TEST_F(Wording, SettingsFileThatIsAFolder) {
  fs::create_directories(settingsFolder(fx.dossier()) + kExtraTimeFile);
  w.relire();
  w.Joueurs->selectFromUser(indexOf("Chloé"));
  backend.textAnswer = "1,5";
  w.Temps->click();
  const std::string& said = backend.messages.back();
  EXPECT_NE(said.find(fx.dossier() + "Reglages/temps.ini est un dossier, pas le fichier des "
                                     "temps supplémentaires"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("joueur"), std::string::npos) << said;
}

// A new year run in December names the archive after the term's results; the question counts
// the players in words for their number.
TEST_F(Wording, NewYearInDecember) {
  for (const PlayerRecord& p : w.classe().players)
    if (p.error.empty()) fs::remove(fx.dossier() + p.name);
  fs::remove(fx.dossier() + "Yanis");
  backend.confirmAnswer = false;
  w.Annee->click();
  EXPECT_EQ(backend.confirmations.back(),
            "Commencer une nouvelle année ? Aucun joueur n'est inscrit ; les temps "
            "supplémentaires sont rangés dans " +
                fx.dossier() + "Archives/2026-2027/ et rien n'est effacé.");
  writeBytes(fx.dossier() + "Inès",
             "Ton niveau :\n2\nTes résultats :\n"
             "7-9-26 -> Niveau 1 - Fractionner une unité : 12 point(s).\n"
             "14-12-26 -> Niveau 2 - Fractionner une unité : 4 point(s).\n");
  w.Annee->click();
  EXPECT_EQ(backend.confirmations.back(),
            "Commencer une nouvelle année ? Le fichier du joueur et les temps supplémentaires "
            "sont rangés dans " +
                fx.dossier() +
                "Archives/2026-2027/ ; rien n'est effacé et le tableau repart vide. Aucun élève "
                "ne doit être en train de jouer.");
  writeBytes(fx.dossier() + "Léo", "Ton niveau :\n1\nTes résultats :\n");
  backend.confirmAnswer = true;
  w.Annee->click();
  EXPECT_EQ(backend.confirmations.back().rfind(
                "Commencer une nouvelle année ? Les fichiers des 2 joueurs et les temps", 0),
            0u)
      << backend.confirmations.back();
  EXPECT_TRUE(fs::exists(fx.dossier() + "Archives/2026-2027/Inès"));
  EXPECT_TRUE(fs::exists(fx.dossier() + "Archives/2026-2027/Léo"));
  EXPECT_FALSE(fs::exists(fx.dossier() + "Archives/2025-2026"));
}

}  // namespace
}  // namespace frac
