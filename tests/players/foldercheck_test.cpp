#include "players/foldercheck.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "players/journal.h"
#include "players/lockfile.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

namespace fs = std::filesystem;

TEST(FolderCheck, LocalFolderWorksAndIsLeftEmpty) {
  testing::TempDir tmp;
  const std::string dossier = tmp.path() + "/classe/";
  const FolderCheckReport r = checkFolder(dossier);
  EXPECT_TRUE(r.usable);
  ASSERT_GE(r.items.size(), 8u);
  for (const FolderCheckItem& item : r.items) {
    EXPECT_FALSE(item.what.empty());
    EXPECT_FALSE(item.meaning.empty()) << item.what;
    // A local disk does everything but the direct read on tmpfs; it is no network folder.
    if (item.what.find("O_DIRECT") == std::string::npos && item.what != "dossier réseau") {
      EXPECT_TRUE(item.works) << item.what;
    }
  }
  EXPECT_EQ(fs::directory_iterator(dossier)->path().filename(), ".fractions-dossier")
      << "the check leaves no file behind but the class folder's marker";
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier), fs::directory_iterator()), 1);
  const std::string text = formatFolderReport(r);
  EXPECT_NE(text.find("[oui] lien entre deux noms (link)"), std::string::npos) << text;
  EXPECT_NE(text.find("[non] dossier réseau : ce dossier est sur le disque de ce poste"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[oui] marque du dossier de la classe : dossier sans marque jusqu'ici"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Conclusion : ce dossier convient"), std::string::npos) << text;
  const std::string again = formatFolderReport(checkFolder(dossier));
  EXPECT_NE(again.find("[oui] marque du dossier de la classe\n"), std::string::npos) << again;
}

// What interrupted writes left (with machine and age) and the results still waiting on this
// machine for this folder are said; they do not make the folder unfit.
TEST(FolderCheck, SaysWhatInterruptedWritesLeftAndWhatWaitsHere) {
  testing::TempDir tmp;
  const std::string dossier = tmp.path() + "/classe/";
  const std::string state = tmp.path() + "/etat";
  ASSERT_EQ(makeDataDirectory(dossier), "");
  LockOwner other = currentOwner();
  other.host = "poste-7";
  const std::string lock = dossier + lockNameFor("Léa");
  testing::writeBytes(lock, formatOwner(other));
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 75;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), times, 0), 0);
  testing::writeBytes(dossier + ".fractions-tmp-123@poste-9@ecrit-abc", "x");
  const std::string line = "14-12-26 -> Niveau 2 - Fractionner une unité : 8 point(s).";
  {
    Journal j(state + "/en-attente");
    PendingResult mine, elsewhere;
    mine.dossier = dossier;
    mine.player = "Léa";
    mine.line = line;
    elsewhere = mine;
    elsewhere.dossier = tmp.path() + "/autre/";
    elsewhere.player = "Lou";
    j.add(mine);
    j.add(elsewhere);
  }
  const FolderCheckReport r = checkFolder(dossier, state);
  EXPECT_TRUE(r.usable);
  const std::string text = formatFolderReport(r);
  const std::string lockSaid =
      "verrou « " + lockNameFor("Léa").substr(0) + " » du poste poste-7, depuis 7";
  EXPECT_NE(text.find(lockSaid), std::string::npos) << text;
  EXPECT_NE(text.find("fichier temporaire « .fractions-tmp-123@poste-9@ecrit-abc » du poste "
                      "poste-9, depuis "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[non] résultats en attente sur ce poste : Léa : " + line + "\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Lou"), std::string::npos) << "another folder's result: " << text;
}

TEST(FolderCheck, FolderThatCannotBeWrittenIsSaidUnfit) {
  testing::TempDir tmp;
  testing::writeBytes(tmp.path() + "/fichier", "x");
  // A folder inside a file can never be made, whatever the account.
  const FolderCheckReport r = checkFolder(tmp.path() + "/fichier/classe");
  EXPECT_FALSE(r.usable);
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_FALSE(r.items[0].works);
  EXPECT_FALSE(r.items[0].detail.empty());
  const std::string text = formatFolderReport(r);
  EXPECT_NE(text.find("[non] créer un fichier"), std::string::npos) << text;
  EXPECT_NE(text.find("ne convient pas"), std::string::npos) << text;
  EXPECT_EQ(text.find("n°"), std::string::npos) << "no error number: " << text;
}

}  // namespace
}  // namespace frac

namespace frac {
namespace {

// In a folder shared by a group (2775), files the group may not write (0644, made under the
// usual umask by an older version or by hand) are named with the command that gives them the
// group's write bit, quoted for a shell; a folder not shared by a group has no such item.
TEST(FolderCheck, SharedFolderFilesTheGroupCannotWrite) {
  testing::TempDir tmp;
  const std::string dossier = tmp.path() + "/classe/";
  ASSERT_EQ(makeDataDirectory(dossier), "");
  const auto item = [&](const FolderCheckReport& r) -> const FolderCheckItem* {
    for (const FolderCheckItem& i : r.items)
      if (i.what == "fichiers des élèves modifiables par le groupe du dossier") return &i;
    return nullptr;
  };
  const FolderCheckReport plain = checkFolder(dossier);
  EXPECT_EQ(item(plain), nullptr);

  ASSERT_EQ(::chmod(dossier.c_str(), 02775), 0);
  struct stat st {};
  ::stat(dossier.c_str(), &st);
  if ((st.st_mode & 07777) != 02775) GTEST_SKIP() << "no set-group-ID folder here";
  for (const char* name : {"Léa", "l'Ours d'O'Brien", "Zoé"})
    testing::writeBytes(dossier + name, "Ton niveau :\n1\nTes résultats :\n");
  ::chmod((dossier + "Léa").c_str(), 0644);
  ::chmod((dossier + "l'Ours d'O'Brien").c_str(), 0644);
  ::chmod((dossier + "Zoé").c_str(), 0664);
  const FolderCheckReport r = checkFolder(dossier);
  const FolderCheckItem* i = item(r);
  ASSERT_NE(i, nullptr);
  EXPECT_FALSE(i->works);
  EXPECT_FALSE(i->needed);
  EXPECT_TRUE(r.usable);
  EXPECT_EQ(i->detail,
            "2 fichiers ou dossiers sans droit d'écriture du groupe, à corriger par : "
            "chmod g+w -- '" +
                dossier + "Léa' '" + dossier + "l'\\''Ours d'\\''O'\\''Brien'");
  EXPECT_NE(formatFolderReport(r).find("ne pourra ni changer le niveau"), std::string::npos);

  // Running the command it gives mends it.
  const std::string command = i->detail.substr(i->detail.find("chmod"));
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const FolderCheckReport mended = checkFolder(dossier);
  const FolderCheckItem* after = item(mended);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->works) << after->detail;
}

}  // namespace
}  // namespace frac
