// The presences of running copies in the class folder: written, written again, removed, judged
// stale by the folder's clock, and what copies that were killed leave behind cleared away.
#include "players/presence.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "players/class_folder.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

using testing::TempDir;
using testing::writeBytes;

// A class folder with its marker.
class PresenceFolder : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(markerDirectory(dossier)); }
  // Dates the presence file as last written at t (the folder's clock).
  void writtenAt(const std::string& file, std::int64_t t) {
    const std::string path = presenceFolder(dossier) + file;
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }
  TempDir dir;
  std::string dossier = dir.path() + "/";
};

TEST(PresenceStale, JudgedByTheFolderClock) {
  struct Case {
    std::int64_t beat, now;
    bool stale;
  };
  for (const Case& c : {Case{1000, 1000, false}, Case{1000, 1000 + kPresenceBeatSeconds, false},
                        Case{1000, 1000 + kPresenceStaleSeconds, false},
                        Case{1000, 1000 + kPresenceStaleSeconds + 1, true}, Case{1000, 5000, true},
                        // A little ahead: the folder's clock and the probe's second.
                        Case{1010, 1000, false},
                        // Far ahead: written under a clock set back since.
                        Case{1000 + kPresenceStaleSeconds + 1, 1000, true}})
    EXPECT_EQ(presenceStale(c.beat, c.now), c.stale) << c.beat << " at " << c.now;
}

TEST(PresenceFileName, OneFileNameEachCopy) {
  EXPECT_EQ(presenceFileName("PC-12", 4321, "a1b2"), "PC-12-4321-a1b2");
  // A machine's name never leads out of the folder nor hides the file.
  EXPECT_EQ(presenceFileName("../salle 3/é", 7, "t"), "_.._salle_3___-7-t");
  EXPECT_EQ(presenceFileName("", 7, "t"), "_-7-t");
  EXPECT_NE(presenceFileName("PC", 7, "t1"), presenceFileName("PC", 7, "t2"));
}

TEST_F(PresenceFolder, WrittenReadRefreshedRemoved) {
  writePresence(dossier, "PC-12-1-x", "PC-12", "Anaïs", 1700000000);
  writePresence(dossier, "PC-3-9-y", "PC-3", "Bruno, \"le grand\"\n=[x]", 1700000100);
  writtenAt("PC-12-1-x", 1700000500);
  writtenAt("PC-3-9-y", 1700000300);
  std::vector<Presence> seen = readPresences(dossier, 1700000500);
  std::sort(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.file < b.file; });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].file, "PC-12-1-x");
  EXPECT_EQ(seen[0].machine, "PC-12");
  EXPECT_EQ(seen[0].player, "Anaïs");
  EXPECT_EQ(seen[0].since, 1700000000);
  EXPECT_EQ(seen[0].beat, 1700000500);
  EXPECT_FALSE(seen[0].stale);
  // Any name comes back as written; the other copy missed its beats.
  EXPECT_EQ(seen[1].player, "Bruno, \"le grand\"\n=[x]");
  EXPECT_TRUE(seen[1].stale);

  // Written again (the player renamed meanwhile): one file still, the new name, the new beat.
  writePresence(dossier, "PC-3-9-y", "PC-3", "Bruno", 1700000100);
  writtenAt("PC-3-9-y", 1700000490);
  seen = readPresences(dossier, 1700000500);
  ASSERT_EQ(seen.size(), 2u);
  for (const Presence& p : seen) {
    EXPECT_FALSE(p.stale) << p.file;
    if (p.file == "PC-3-9-y") {
      EXPECT_EQ(p.player, "Bruno");
    }
  }

  removePresence(dossier, "PC-12-1-x");
  seen = readPresences(dossier, 1700000500);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].file, "PC-3-9-y");
  // Removing twice, or a file never written, is nothing.
  removePresence(dossier, "PC-12-1-x");
  EXPECT_EQ(readPresences(dossier, 1700000500).size(), 1u);
  // Nothing but the presences in their folder: no file left half-written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(presenceFolder(dossier)),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(PresenceFolder, WhatDoesNotReadIsPassedOver) {
  writePresence(dossier, "PC-1-1-a", "PC-1", "Zélie", 5);
  writtenAt("PC-1-1-a", 100);
  const std::string folder = presenceFolder(dossier);
  writeBytes(folder + "vide", "");
  writeBytes(folder + "sans-date", "[Presence]\nmachine=PC\njoueur=Léo\n");
  writeBytes(folder + "date-fausse", "[Presence]\nmachine=PC\njoueur=Léo\ndepuis=hier\n");
  writeBytes(folder + ".ecrit-PC-2-2-b", "[Presence]\nmachine=PC\njoueur=Léo\ndepuis=1\n");
  std::filesystem::create_directory(folder + "dossier");
  const std::vector<Presence> seen = readPresences(dossier, 100);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].player, "Zélie");
}

// A folder without its marker (a mount point left empty) gets nothing; no folder, no presences.
TEST(PresenceWithoutMarker, NothingWrittenNothingRead) {
  TempDir dir;
  const std::string dossier = dir.path() + "/";
  writePresence(dossier, "PC-1-1-a", "PC-1", "Zélie", 5);
  EXPECT_FALSE(std::filesystem::exists(markerDirectory(dossier)));
  EXPECT_TRUE(readPresences(dossier, 100).empty());
  EXPECT_TRUE(readPresences(dir.path() + "/absent/", 100).empty());
}

TEST_F(PresenceFolder, ForgottenPresencesCleared) {
  const std::int64_t now = 1700000000;
  writePresence(dossier, "vivant", "PC-1", "A", now);
  writePresence(dossier, "fige", "PC-2", "B", now);
  writePresence(dossier, "oublie", "PC-3", "C", now);
  writeBytes(presenceFolder(dossier) + ".ecrit-tue", "[Presence]\n");
  writtenAt("vivant", now - 10);
  writtenAt("fige", now - kPresenceForgottenSeconds + 60);  // stale, but not for a day yet
  writtenAt("oublie", now - kPresenceForgottenSeconds - 1);
  writtenAt(".ecrit-tue", now - kPresenceForgottenSeconds - 1);
  EXPECT_EQ(removeForgottenPresences(dossier, now), 2);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(presenceFolder(dossier)))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"fige", "vivant"}));
}

// The folder's clock is the time a file made there gets: here the local disk's, now.
TEST_F(PresenceFolder, FolderClockFromAFileMadeThere) {
  writePresence(dossier, "PC-1-1-a", "PC-1", "A", 1);
  struct stat st {};
  ASSERT_EQ(::stat((presenceFolder(dossier) + "PC-1-1-a").c_str(), &st), 0);
  const std::int64_t clock = presenceClock(dossier);
  EXPECT_GE(clock, st.st_mtim.tv_sec);
  EXPECT_LE(clock, st.st_mtim.tv_sec + 60);
  // The probe leaves nothing behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(presenceFolder(dossier)),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace frac
