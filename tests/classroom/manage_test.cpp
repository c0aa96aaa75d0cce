// The teacher's changes to the class, on a real folder: each through the players' locked
// writer, the bytes of every other file unchanged, and two copies of the child's program
// recording results for the same child meanwhile, none of their lines lost.
#include "classroom/manage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "classroom/class_window.h"
#include "classroom/fixture.h"
#include "components/headless/headless_backend.h"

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
            "Changer le niveau | Nouveau niveau de Anaïs (de 1 à 10) : | 3");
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

}  // namespace
}  // namespace frac
