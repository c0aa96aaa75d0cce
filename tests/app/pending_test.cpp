// A level judged while the class folder is away (a mount dropped, a server restarting): the
// child sees the verdict and goes on, is told once that the result waits on this computer,
// nothing is written in the folder's empty place, and the line reaches the player's file once,
// when the folder is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/game.h"
#include "players/folder_service.h"

namespace frac::testing {
namespace {

constexpr char kWaitsHere[] =
    "Le dossier de la classe ne répond pas. Ton résultat est gardé sur cet ordinateur : il sera "
    "écrit dès que le dossier répondra.";

bool waitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(PendingResults, JudgedWhileTheFolderIsAwayThenWrittenOnce) {
  TempDir state;
  Game g(1, {14, 12, 2026}, {}, state.path());
  const std::string classe = g.dir.path() + "/Eleves";
  const std::string line1 = "14-12-26 -> Niveau 3 - Fractionner une unité : 12 point(s).";
  const std::string line2 = "14-12-26 -> Niveau 4 - Fractionner une unité : 4 point(s).";
  g.startRun("Léa", 3);
  g.scorePoints(12);
  fs::rename(classe, classe + "-partie");
  fs::create_directory(classe);  // the empty mount point
  g.runOut();
  EXPECT_EQ(g.f.Label4->Caption(), "Bravo !\rTu passes au niveau 4.");
  EXPECT_EQ(std::count(g.backend.messages.begin(), g.backend.messages.end(), kWaitsHere), 1);
  EXPECT_TRUE(g.backend.errors.empty());
  EXPECT_EQ(g.f.ListBox1->Items().back(), line1) << "shown as it will be written";
  EXPECT_EQ(g.f.st.niveau, 4);

  // The next level, still away: told no more.
  g.f.BitBtn2->click();  // "Continuer"
  g.begin();
  g.scorePoints(4);
  g.runOut();
  EXPECT_EQ(g.f.Label4->Caption(), "Pas assez de points.\rTu restes au niveau 4.");
  EXPECT_EQ(std::count(g.backend.messages.begin(), g.backend.messages.end(), kWaitsHere), 1);
  EXPECT_TRUE(fs::is_empty(classe)) << "nothing written on the local disk";
  EXPECT_EQ(g.f.folder().pending().size(), 2u);

  fs::remove(classe);
  fs::rename(classe + "-partie", classe);
  EXPECT_TRUE(waitUntil([&] { return g.f.folder().pending().empty(); }));
  EXPECT_EQ(g.fileOf("Léa"), playerFile("4", {line1, line2}));

  // The folder answers for the next level; when it goes away again, the child is told again.
  g.f.BitBtn2->click();
  g.begin();
  g.scorePoints(3);
  g.runOut();
  EXPECT_EQ(std::count(g.backend.messages.begin(), g.backend.messages.end(), kWaitsHere), 1);
  fs::rename(classe, classe + "-partie");
  g.f.BitBtn2->click();
  g.begin();
  g.scorePoints(2);
  g.runOut();
  EXPECT_EQ(std::count(g.backend.messages.begin(), g.backend.messages.end(), kWaitsHere), 2);
  fs::rename(classe + "-partie", classe);
  EXPECT_TRUE(waitUntil([&] { return g.f.folder().pending().empty(); }));
  EXPECT_EQ(linesOf(g.fileOf("Léa")).size(), 7u) << g.fileOf("Léa");
}

// A folder that answers at once: the message boxes, the verdict and the file as before, and
// nothing kept on this computer.
TEST(PendingResults, FolderThatAnswersKeepsNothingBack) {
  TempDir state;
  Game g(1, {14, 12, 2026}, {}, state.path());
  g.endRun("Léa", 3, 10);
  EXPECT_EQ(g.f.Label4->Caption(), "Bravo !\rTu passes au niveau 4.");
  EXPECT_EQ(g.fileOf("Léa"),
            playerFile("4", {"14-12-26 -> Niveau 3 - Fractionner une unité : 10 point(s)."}));
  EXPECT_EQ(std::count(g.backend.messages.begin(), g.backend.messages.end(), kWaitsHere), 0);
  EXPECT_TRUE(g.f.folder().pending().empty());
}

}  // namespace
}  // namespace frac::testing
