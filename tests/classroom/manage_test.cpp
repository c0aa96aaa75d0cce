// The teacher's changes to the class, on a real folder: each through the players' locked
// writer, the bytes of every other file unchanged, and two copies of the child's program
// recording results for the same child meanwhile, none of their lines lost.
#include "classroom/manage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "classroom/class_window.h"
#include "classroom/fixture.h"
#include "components/headless/headless_backend.h"
#include "players/extra_time.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::folderState;
using testing::readBytes;

// Two copies of the child's file layer recording count results each for name, started now;
// waits() waits for both and says whether each wrote every result.
class TwoCopies {
 public:
  TwoCopies(const std::string& dossier, const std::string& name, int count) {
    int start[2];
    if (::pipe(start) != 0) return;
    for (int copy = 1; copy <= 2; ++copy) {
      pids_[copy - 1] = ::fork();
      if (pids_[copy - 1] == 0) {
        ::close(start[1]);
        ::execl(FRAC_PLAYER_WRITER, "player_writer", dossier.c_str(), name.c_str(),
                std::to_string(copy).c_str(), std::to_string(count).c_str(),
                std::to_string(start[0]).c_str(), nullptr);
        ::_exit(127);
      }
    }
    ::close(start[0]);
    ::close(start[1]);
  }
  bool waits() {
    bool ok = true;
    for (pid_t pid : pids_) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
  }

 private:
  pid_t pids_[2] = {-1, -1};
};

std::vector<std::string> resultsOf(const std::string& bytes) {
  std::vector<std::string> lines = splitLines(bytes);
  return {lines.begin() + std::min<std::ptrdiff_t>(3, std::ssize(lines)), lines.end()};
}

TEST(ManageLevel, TypedLevels) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> level;
  };
  for (const Case& c : {Case{"4", 4}, Case{" 10 ", 10}, Case{"1", 1}, Case{"0", std::nullopt},
                        Case{"11", std::nullopt}, Case{"-3", std::nullopt}, Case{"", std::nullopt},
                        Case{"4x", std::nullopt}, Case{"quatre", std::nullopt}})
    EXPECT_EQ(typedLevel(c.text), c.level) << c.text;
}

TEST(ManageLevel, NewLevelLineHistoryKept) {
  struct Case {
    std::string before, after;
  };
  for (const Case& c : {Case{"Ton niveau :\n3\nTes résultats :\na\nb\n",
                             "Ton niveau :\n7\nTes résultats :\na\nb\n"},
                        Case{"Ton niveau :\r\nneuf\r\nTes résultats :\r\na",
                             "Ton niveau :\n7\nTes résultats :\na\n"},
                        Case{"", "Ton niveau :\n7\nTes résultats :\n"},
                        Case{"Ton niveau :\n", "Ton niveau :\n7\nTes résultats :\n"}})
    EXPECT_EQ(withLevel(&c.before, 7), c.after);
  EXPECT_THROW(withLevel(nullptr, 7), IoError);
}

// "Niveau…" on the window while two copies of the child's program record for that child.
TEST(ManageLevel, FromTheWindowWhileTwoCopiesPlay) {
  ClassFixture fx;
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  TClasse w(app, fx.dossier());
  w.Show();
  const std::string anais = fx.dossier() + "Anaïs";
  const std::vector<std::string> history = resultsOf(readBytes(anais));
  auto before = folderState(fx.dossier());
  before.erase(anais);

  // Nobody chosen, a level that is none, the question cancelled: nothing changes.
  w.Niveau->click();
  EXPECT_EQ(backend.messages.back(), "Choisis d'abord un joueur dans le tableau.");
  w.Joueurs->selectFromUser(0);
  backend.textAnswer = "12";
  w.Niveau->click();
  EXPECT_EQ(backend.messages.back(), "« 12 » n'est pas un niveau : tape un nombre de 1 à 10.");
  backend.textAnswer = "8";
  backend.confirmAnswer = false;
  w.Niveau->click();
  EXPECT_EQ(splitLines(readBytes(anais))[1], "3");
  ASSERT_EQ(backend.textQuestions.size(), 2u);
  EXPECT_EQ(backend.textQuestions[1],
            "Changer le niveau | Nouveau niveau d'Anaïs (de 1 à 10) : | 3");
  EXPECT_EQ(backend.confirmations.back(), "Mettre Anaïs au niveau 8 ? Ses résultats sont gardés.");

  const int count = 30;
  TwoCopies copies(fx.dossier(), "Anaïs", count);
  backend.confirmAnswer = true;
  w.Niveau->click();
  ASSERT_TRUE(copies.waits());
  const std::vector<std::string> after = resultsOf(readBytes(anais));
  // The old history first, then every line of both copies: nothing lost.
  ASSERT_EQ(after.size(), history.size() + 2 * count);
  EXPECT_TRUE(std::equal(history.begin(), history.end(), after.begin()));
  auto now = folderState(fx.dossier());
  now.erase(anais);
  EXPECT_EQ(now, before);
  EXPECT_TRUE(backend.errors.empty());
  // Without the copies, the level is the one set, shown at once.
  w.Niveau->click();
  EXPECT_EQ(splitLines(readBytes(anais))[1], "8");
  EXPECT_EQ(w.Joueurs->Rows()[0][TClasse::ColNiveau].text, "8");
}

// A window on the fixture class, with today's date set.
struct ManageWindow : ::testing::Test {
  ManageWindow() {
    w.dates = &today;
    w.Show();
  }
  std::size_t indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < w.classe().players.size(); ++i)
      if (w.classe().players[i].name == name) return i;
    ADD_FAILURE() << "no player " << name;
    return 0;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const PlayerRecord& p : w.classe().players) v.push_back(p.name);
    return v;
  }
  ClassFixture fx;
  testing::FixedDate today{{14, 12, 2026}};
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  TClasse w{app, fx.dossier()};
};

// Rename and remove while two copies of the child's program record results for Chloé: every
// one of their lines kept, the moved file's bytes intact, every other file unchanged.
TEST_F(ManageWindow, RenameAndRemoveWhileOthersPlay) {
  const std::string anais = readBytes(fx.dossier() + "Anaïs");
  const std::string bruno = readBytes(fx.dossier() + "Bruno, \"le grand\"");
  const std::string chloe = fx.dossier() + "Chloé";
  const std::size_t chloeLines = resultsOf(readBytes(chloe)).size();
  auto others = [&] {
    auto s = folderState(fx.dossier());
    std::erase_if(s, [&](const auto& e) {
      return e.first.find("Anaïs") != std::string::npos ||
             e.first.find("Bruno") != std::string::npos ||
             e.first.find("Chloé") != std::string::npos ||
             e.first.find("Archives") != std::string::npos;
    });
    return s;
  };
  const auto before = others();
  TwoCopies copies(fx.dossier(), "Chloé", 30);

  w.Joueurs->selectFromUser(indexOf("Anaïs"));
  backend.textAnswer = "Zélie";  // taken: said before any question
  const std::size_t asked = backend.confirmations.size();
  w.Renommer->click();
  EXPECT_EQ(backend.messages.back(),
            "« Zélie » ne peut pas être le nouveau nom : nom déjà pris dans le dossier de la "
            "classe.");
  EXPECT_EQ(backend.confirmations.size(), asked);
  backend.textAnswer = "Anaïs M.";
  w.Renommer->click();
  EXPECT_EQ(readBytes(fx.dossier() + "Anaïs M."), anais);
  EXPECT_FALSE(std::filesystem::exists(fx.dossier() + "Anaïs"));
  ASSERT_TRUE(w.Joueurs->Selected());
  EXPECT_EQ(w.classe().players[*w.Joueurs->Selected()].name, "Anaïs M.");

  w.Joueurs->selectFromUser(indexOf("Bruno, \"le grand\""));
  w.Retirer->click();
  const std::string removed = fx.dossier() + "Archives/Retirés/Bruno, \"le grand\"";
  EXPECT_EQ(readBytes(removed), bruno);
  EXPECT_EQ(
      backend.messages.back(),
      "Bruno, \"le grand\" ne fait plus partie de la classe ; son fichier est " + removed + ".");
  // Another Bruno removed later keeps the first one's file.
  testing::writeBytes(fx.dossier() + "Bruno, \"le grand\"", "Ton niveau :\n1\nTes résultats :\n");
  w.relire();
  w.Joueurs->selectFromUser(indexOf("Bruno, \"le grand\""));
  w.Retirer->click();
  EXPECT_EQ(readBytes(removed), bruno);
  EXPECT_EQ(readBytes(removed + " (2)"), "Ton niveau :\n1\nTes résultats :\n");

  ASSERT_TRUE(copies.waits());
  EXPECT_EQ(resultsOf(readBytes(chloe)).size(), chloeLines + 60);
  EXPECT_EQ(others(), before);
  EXPECT_EQ(names(), (std::vector<std::string>{"Anaïs M.", "Chloé", "Yanis", "Zélie"}));
  EXPECT_TRUE(backend.errors.empty());
}

// A new school year: every file, and the extra time, moved to Archives/2024-2025/ (the school
// year of most of the fixture's results, though it is run on 14/12/2026); the roster
// empty; nothing lost. Cancelled, nothing moves.
TEST_F(ManageWindow, NewSchoolYear) {
  setExtraTime(fx.dossier(), "Chloé", 1.5);
  const auto before = folderState(fx.dossier());
  backend.confirmAnswer = false;
  w.Annee->click();
  EXPECT_EQ(folderState(fx.dossier()), before);
  backend.confirmAnswer = true;
  w.Annee->click();
  EXPECT_EQ(
      backend.confirmations.back().rfind("Commencer une nouvelle année ? Les fichiers des 5 "
                                         "joueurs et les temps supplémentaires sont rangés dans " +
                                             fx.dossier() + "Archives/2024-2025/",
                                         0),
      0u);
  EXPECT_TRUE(w.classe().players.empty());
  EXPECT_EQ(w.Etat->Caption(), "Dossier " + fx.dossier() + " : aucun joueur.");
  const std::string archive = fx.dossier() + "Archives/2024-2025/";
  EXPECT_EQ(backend.messages.back(), "Nouvelle année : 5 fichiers rangés dans " + archive +
                                         ". Elle commence sans temps supplémentaire.");
  // Every file's bytes are in the archive; the sub-folder that was no player stays.
  for (const auto& [path, state] : before) {
    const std::string name = path.substr(fx.dossier().size());
    if (name.starts_with("archives") || name.starts_with("Reglages")) continue;
    EXPECT_EQ(folderState(archive).count(archive + name), 1u) << name;
  }
  EXPECT_EQ(readBytes(archive + "Anaïs"), readBytes(FRAC_CLASS_FIXTURE "/Anaïs"));
  EXPECT_EQ(extraTimes(archive), (std::map<std::string, double>{{"Chloé", 1.5}}));
  EXPECT_EQ(extraTimeFactor(fx.dossier(), "Chloé"), 1.0);
  EXPECT_TRUE(std::filesystem::is_directory(fx.dossier() + "archives"));
}

// Extra time set from the window, shown in the table, kept in the settings file, read by the
// child's program; a factor of 1 takes it away.
TEST_F(ManageWindow, ExtraTime) {
  w.Joueurs->selectFromUser(indexOf("Chloé"));
  for (const char* bad : {"0,5", "4", "un tiers", ""}) {
    backend.textAnswer = bad;
    w.Temps->click();
    EXPECT_EQ(
        backend.messages.back(),
        "« " + std::string(bad) + " » ne va pas : tape un nombre de 1 à 3, par exemple 1,33.");
  }
  EXPECT_FALSE(std::filesystem::exists(fx.dossier() + "Reglages"));
  backend.textAnswer = "1,33";
  w.Temps->click();
  EXPECT_EQ(backend.confirmations.back(),
            "Donner à Chloé un temps multiplié par 1,33 à partir du prochain niveau ?");
  EXPECT_DOUBLE_EQ(extraTimeFactor(fx.dossier(), "Chloé"), 1.33);
  EXPECT_EQ(w.Joueurs->Rows()[indexOf("Chloé")][TClasse::ColTemps].text, "× 1,33");
  EXPECT_EQ(names(), (std::vector<std::string>{"Anaïs", "Bruno, \"le grand\"", "Chloé", "Yanis",
                                               "Zélie"}));  // the settings are no player
  // Renamed, the extra time follows.
  backend.textAnswer = "Chloé B.";
  w.Renommer->click();
  EXPECT_DOUBLE_EQ(extraTimeFactor(fx.dossier(), "Chloé B."), 1.33);
  EXPECT_EQ(extraTimeFactor(fx.dossier(), "Chloé"), 1.0);
  backend.textAnswer = "1";
  w.Temps->click();
  EXPECT_EQ(backend.confirmations.back(), "Retirer le temps supplémentaire de Chloé B. ?");
  EXPECT_EQ(extraTimeFactor(fx.dossier(), "Chloé B."), 1.0);
  EXPECT_EQ(w.Joueurs->Rows()[indexOf("Chloé B.")][TClasse::ColTemps].text, "");
}

// The extra time follows its child: archived with a removed child's file (under the name the
// file has there), so that a later child of the same name, or one renamed to it, starts without
// it; a hand-edited line that does not read is shown to the teacher and kept.
TEST_F(ManageWindow, ExtraTimeFollowsItsChild) {
  std::filesystem::create_directory(fx.dossier() + "Reglages");
  testing::writeBytes(fx.dossier() + "Reglages/temps.ini",
                      "[Temps supplémentaire]\r\nChloé=1,5\r\nYanis=abc\r\nZélie=2\r\n");
  w.relire();
  EXPECT_NE(w.Etat->Caption().find("Temps supplémentaires : 1 ligne ne compte pas"),
            std::string::npos)
      << w.Etat->Caption();
  EXPECT_EQ(w.Joueurs->Rows()[indexOf("Chloé")][TClasse::ColTemps].text, "× 1,50");
  // The dialog shows the line; typing what the child already has changes nothing.
  w.Joueurs->selectFromUser(indexOf("Anaïs"));
  backend.textAnswer = "1";
  const std::size_t asked = backend.confirmations.size();
  w.Temps->click();
  EXPECT_NE(backend.textQuestions.back().find("ligne 3, « Yanis=abc » : « abc » n'est pas un "
                                              "nombre de 1 à 3"),
            std::string::npos)
      << backend.textQuestions.back();
  EXPECT_EQ(backend.messages.back(), "Anaïs n'a pas de temps supplémentaire : rien à retirer.");
  EXPECT_EQ(backend.confirmations.size(), asked);

  w.Joueurs->selectFromUser(indexOf("Chloé"));
  w.Retirer->click();
  EXPECT_EQ(extraTimes(fx.dossier() + "Archives/Retirés/"),
            (std::map<std::string, double>{{"Chloé", 1.5}}));
  testing::writeBytes(fx.dossier() + "Chloé", "Ton niveau :\n1\nTes résultats :\n");
  EXPECT_EQ(extraTimeFactor(fx.dossier(), "Chloé"), 1.0);
  // Zélie renamed to the freed name brings her own time; Chloé's is not given back to her.
  testing::writeBytes(fx.dossier() + "Reglages/temps.ini",
                      readBytes(fx.dossier() + "Reglages/temps.ini") + "Lou=3\r\n");
  renamePlayer(fx.dossier(), "Anaïs", "Lou");
  EXPECT_EQ(extraTimeFactor(fx.dossier(), "Lou"), 1.0);
  renamePlayer(fx.dossier(), "Zélie", "Zélie B.");
  EXPECT_EQ(readBytes(fx.dossier() + "Reglages/temps.ini"),
            "[Temps supplémentaire]\r\nYanis=abc\r\nZélie B.=2\r\n");
}

TEST(ManageFactor, TypedFactorsAndSettingsNames) {
  struct Case {
    std::string text;
    std::optional<double> factor;
  };
  for (const Case& c : {Case{"1,33", 1.33}, Case{"1.5", 1.5}, Case{" 2 ", 2.0}, Case{"1", 1.0},
                        Case{"3", 3.0}, Case{"3,01", std::nullopt}, Case{"0,9", std::nullopt},
                        Case{"nan", std::nullopt}, Case{"1,3,3", std::nullopt}})
    EXPECT_EQ(typedFactor(c.text), c.factor) << c.text;
}

}  // namespace
}  // namespace frac
