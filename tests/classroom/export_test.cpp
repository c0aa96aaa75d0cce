// Where an export may go and how it is written: never into the data folder, into a device or a
// pipe as it is, over a regular file atomically, through a link to its file; the two kinds of
// CSV and the export per player; a folder that cannot be read.
#include "classroom/export.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "classroom/class_window.h"
#include "classroom/fixture.h"
#include "components/headless/headless_backend.h"
#include "players/extra_time.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::folderState;
using testing::kExpectedCsv;
using testing::readBytes;
using testing::writeBytes;

// The message saveExport throws, or "" when it wrote.
std::string saveError(const std::string& dossier, const std::string& path,
                      const std::string& bytes) {
  try {
    saveExport(dossier, path, bytes);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// Every way of naming a place in the data folder is refused, and the folder is left as it was
// (no player's history replaced, no file added that would pass for a player).
TEST(ExportPlace, NeverIntoTheDataFolder) {
  ClassFixture fx;
  const std::string top = fx.dir.path();
  ASSERT_EQ(::symlink((top + "/classe/Anaïs").c_str(), (top + "/vers-anais").c_str()), 0);
  ASSERT_EQ(::symlink((top + "/classe").c_str(), (top + "/autre-nom").c_str()), 0);
  const auto before = folderState(fx.dossier());
  for (const std::string& path :
       {fx.dossier() + "Anaïs", fx.dossier() + "classe.csv", fx.dossier() + "archives/x.csv",
        top + "/classe/./Chloé", top + "/classe/../classe/nouveau.csv", top + "/vers-anais",
        top + "/autre-nom/x.csv", top + "/autre-nom/archives/x.csv"}) {
    const std::string e = saveError(fx.dossier(), path, "joueur,date\r\n");
    EXPECT_NE(e.find("serait dans le dossier des joueurs"), std::string::npos) << path << ": " << e;
    EXPECT_EQ(folderState(fx.dossier()), before) << path;
  }
  // Beside the folder is fine.
  EXPECT_EQ(saveError(fx.dossier(), top + "/classe.csv", "x"), "");
  EXPECT_EQ(folderState(fx.dossier()), before);
}

// What exists at the place decides how it is written; the kind of thing there stays the same.
TEST(ExportPlace, DevicesPipesLinksAndFiles) {
  ClassFixture fx;
  const std::string top = fx.dir.path();
  writeBytes(top + "/cible.csv", "old");
  ::chmod((top + "/cible.csv").c_str(), 0640);
  ASSERT_EQ(::symlink("cible.csv", (top + "/lien.csv").c_str()), 0);
  ASSERT_EQ(::symlink("nulle-part.csv", (top + "/casse.csv").c_str()), 0);
  ASSERT_EQ(::mkfifo((top + "/tube").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((top + "/tube-sans-lecteur").c_str(), 0600), 0);
  const int reader = ::open((top + "/tube").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  struct Case {
    std::string path, error;  // "" when written
    mode_t kind;              // what is at path afterwards (lstat)
  };
  for (const Case& c : {
           Case{"/dev/null", "", S_IFCHR},
           Case{"/dev/full", "plus de place sur le disque", S_IFCHR},
           Case{top + "/tube", "", S_IFIFO},
           Case{top + "/tube-sans-lecteur", "personne ne lit ce tube", S_IFIFO},
           Case{top + "/lien.csv", "", S_IFLNK},
           Case{top + "/casse.csv", "lien symbolique qui ne mène nulle part", S_IFLNK},
           Case{top, "c'est un dossier", S_IFDIR},
           Case{top + "/absent/x.csv", "dossier introuvable", 0},
       }) {
    const std::string e = saveError(fx.dossier(), c.path, "a;b\r\n");
    if (c.error.empty())
      EXPECT_EQ(e, "") << c.path;
    else
      EXPECT_EQ(e, "Impossible d'enregistrer le fichier " + c.path + " : " + c.error + ".");
    struct stat st {};
    const bool exists = ::lstat(c.path.c_str(), &st) == 0;
    EXPECT_EQ(exists ? st.st_mode & S_IFMT : 0, c.kind) << c.path;
  }
  char buf[64] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf), "a;b\r\n");
  ::close(reader);
  // Through the link: the file it leads to holds the export, with its permission bits.
  EXPECT_EQ(readBytes(top + "/cible.csv"), "a;b\r\n");
  struct stat st {};
  ::stat((top + "/cible.csv").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::filesystem::read_symlink(top + "/casse.csv"), "nulle-part.csv");
}

// The French spreadsheet's kind and the export per player, on the fixture class.
TEST(ExportKinds, SpreadsheetAndPerPlayer) {
  ClassFixture fx;
  writeBytes(fx.dossier() + "=1+1", "Ton niveau :\n11\nTes résultats :\n");
  writeBytes(fx.dossier() + "Bloqué",
             "Ton niveau :\n4\nTes résultats :\n"
             "1-2-25 -> Niveau 3 - Fractionner une unité : 12 point(s).\n"
             "2-2-25 -> Niveau 4 - Fractionner une unité : 2 point(s).\n"
             "3-2-25 -> Niveau 4 - Fractionner une unité : 5 point(s).\n"
             "4-2-25 -> Niveau 4 - Fractionner une unité : 8 point(s).\n");
  // Extra time is exported as the factor, in the last field: 1 without any.
  setExtraTime(fx.dossier(), "Chloé", 1.5);
  setExtraTime(fx.dossier(), "Yanis", 1.33);
  const ClassRecord c = loadClass(fx.dossier());
  const std::string tableur = classCsv(c, kCsvTableur);
  ASSERT_EQ(tableur.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(tableur.substr(3, 45), "joueur;date;niveau;activite;points;resultat\r\n");
  EXPECT_NE(tableur.find("Anaïs;2011-03-05;1;Fractionner une unité;12;passe\r\n"),
            std::string::npos);
  EXPECT_NE(tableur.find("\"Bruno, \"\"le grand\"\"\";2024-12-01;6;"), std::string::npos);
  EXPECT_EQ(classCsv(c).find("=1+1"), std::string::npos);  // no results line, no record

  const std::string joueurs = playersCsv(c, kCsvTableur);
  const std::string expected =
      "\xEF\xBB\xBFjoueur;niveau;joues;reussis;dernier_jour;points;moyenne;a_aider;remarque;"
      "facteur_temps\r\n"
      "'=1+1;terminé;0;0;;;;;;1\r\n"
      "Anaïs;3;3;2;2011-03-06;10;9,7;;;1\r\n"
      "Bloqué;4;4;1;2025-02-04;8;6,8;oui;;1\r\n"
      "\"Bruno, \"\"le grand\"\"\";7;2;1;2024-12-02;4;7,5;;;1\r\n"
      "Chloé;2;2;1;2024-12-13;3;6,5;;2 lignes abîmées;1,5\r\n"
      "Yanis;;;;;;;;Fichier illisible : le fichier ou son dossier n'existe plus;1,33\r\n"
      "Zélie;1;0;0;;;;;;1\r\n";
  EXPECT_EQ(joueurs, expected);
  const std::string standard = playersCsv(c);
  EXPECT_NE(standard.find("\r\nAnaïs,3,3,2,2011-03-06,10,9.7,,,1\r\n"), std::string::npos)
      << standard;
  EXPECT_NE(standard.find("\r\nChloé,2,2,1,2024-12-13,3,6.5,,2 lignes abîmées,1.5\r\n"),
            std::string::npos)
      << standard;
  EXPECT_NE(standard.find("\"Bruno, \"\"le grand\"\"\",7"), std::string::npos);
}

// The rule for a child who needs help: three runs or more in a row at the current level
// without a pass, counted back from the latest.
TEST(ExportKinds, StuckRule) {
  auto line = [](int niveau, int points) {
    return "1-2-25 -> Niveau " + std::to_string(niveau) +
           " - Fractionner une unité : " + std::to_string(points) + " point(s).\n";
  };
  const std::string head = "Ton niveau :\n4\nTes résultats :\n";
  struct Case {
    const char* what;
    std::string bytes;
    int runs;
    bool stuck;
  };
  for (const Case& c : {
           Case{"never played", head, 0, false},
           Case{"two misses", head + line(4, 2) + line(4, 3), 2, false},
           Case{"three misses", head + line(4, 2) + line(4, 3) + line(4, 9), 3, true},
           Case{"a pass ends the run", head + line(4, 2) + line(4, 12) + line(4, 3) + line(4, 1), 2,
                false},
           Case{"other level ends the run", head + line(3, 2) + line(3, 2) + line(4, 1), 1, false},
           Case{"damaged lines do not count", head + line(4, 2) + "x\n" + line(4, 3) + line(4, 4),
                3, true},
           Case{"runs at an older level",
                "Ton niveau :\n5\nTes résultats :\n" + line(4, 1) + line(4, 1) + line(4, 1), 0,
                false},
       }) {
    const PlayerRecord p = playerFromBytes("x", c.bytes);
    EXPECT_EQ(p.runsWithoutPass(), c.runs) << c.what;
    EXPECT_EQ(p.stuck(), c.stuck) << c.what;
  }
}

// A cell never carries a junk file's bytes whole: cut, control characters blanked.
TEST(ExportKinds, BoundedCells) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"Léo", "Léo"}, Case{std::string(70, 'a'), std::string(60, 'a') + "…"},
                        Case{"a\tb\x01"
                             "c",
                             "a b c"},
                        Case{"\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd"},
                        Case{std::string(59, 'e') + "é", std::string(59, 'e') + "é"}})
    EXPECT_EQ(cellText(c.in), c.out);
  const PlayerRecord junk =
      playerFromBytes("Thumbs.db", std::string("\x00\x01junk\n", 7) + std::string(5000, '\x8f'));
  EXPECT_EQ(levelWords(junk), "");
  const std::string r = remark(junk);
  EXPECT_EQ(r.rfind("Niveau illisible : « ", 0), 0u) << r;
  EXPECT_LT(g_utf8_strlen(r.c_str(), -1), 50);
}

// A folder that cannot be read: said on the command line (exit 1) and in the window. Run as
// another user when the tests run as root (who reads any folder).
TEST(ExportPlace, UnreadableFolderIsSaid) {
  ClassFixture fx;
  ::chmod(fx.dir.path().c_str(), 0755);
  ::chmod((fx.dir.path() + "/classe").c_str(), 0);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    std::FILE* err = ::fdopen(out[1], "w");
    const int status = exportClass(fx.dossier(), {"-"}, stdout, err);
    HeadlessBackend backend;
    VirtualClock clock;
    Application app{backend, clock};
    TClasse w(app, fx.dossier());
    std::fprintf(err, "%s|%zu", w.Etat->Caption().c_str(), w.Joueurs->Rows().size());
    std::fclose(err);
    ::_exit(status);
  }
  ::close(out[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::chmod((fx.dir.path() + "/classe").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(said, "fractions : le dossier " + fx.dossier() +
                      " ne peut pas être lu (droits insuffisants).\nDossier " + fx.dossier() +
                      " : illisible (droits insuffisants).|0");
}

}  // namespace
}  // namespace frac
