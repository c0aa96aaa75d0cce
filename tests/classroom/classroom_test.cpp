#include "classroom/classroom.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "classroom/export.h"
#include "classroom/fixture.h"
#include "components/strtoint.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::folderState;
using testing::kExpectedCsv;
using testing::readBytes;
using testing::writeBytes;

// The export of the fixture class: accents, a comma and quotes in a name, a CR LF file without
// a final line end, damaged lines, invalid UTF-8, an unreadable file, an empty history and a
// sub-folder that is no player.
TEST(ClassCsv, FixtureFolderByteForByte) {
  ClassFixture fx;
  ASSERT_FALSE(kExpectedCsv.empty());
  EXPECT_EQ(classCsv(loadClass(fx.dossier())), kExpectedCsv);
}

TEST(ClassCsv, CommandLineToStandardOutputAndToAFile) {
  ClassFixture fx;
  const auto before = folderState(fx.dossier());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  EXPECT_EQ(exportClass(fx.dossier(), {"-"}, out, err), 0);
  auto contents = [](std::FILE* f) {
    std::string s(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
    return s;
  };
  EXPECT_EQ(contents(out), kExpectedCsv);
  EXPECT_EQ(contents(err),
            "fractions : fichier de Yanis illisible (le fichier ou son dossier n'existe plus), non "
            "exporté.\n");
  std::fclose(out);
  std::fclose(err);

  const std::string file = fx.dir.path() + "/export.csv";
  writeBytes(file, "old content that is longer than nothing");
  err = std::tmpfile();
  EXPECT_EQ(exportClass(fx.dossier(), {file}, stdout, err), 0);
  std::fclose(err);
  EXPECT_EQ(readBytes(file), kExpectedCsv);
  // Read only: every player file, link and sub-folder as it was.
  EXPECT_EQ(folderState(fx.dossier()), before);
}

TEST(ClassCsv, CommandLineFailuresSayWhyInFrench) {
  ClassFixture fx;
  struct Case {
    std::string dossier, file, message;
  };
  for (const Case& c :
       {Case{fx.dir.path() + "/absent/", "-",
             "fractions : le dossier " + fx.dir.path() + "/absent/ est introuvable.\n"},
        Case{fx.dossier(), fx.dir.path() + "/no/such/folder/x.csv", "dossier introuvable."},
        Case{fx.dossier(), fx.dir.path(), "c'est un dossier."}}) {
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(exportClass(c.dossier, {c.file}, stdout, err), 1) << c.file;
    std::string s(static_cast<std::size_t>(std::ftell(err)), '\0');
    std::rewind(err);
    EXPECT_EQ(std::fread(s.data(), 1, s.size(), err), s.size());
    std::fclose(err);
    EXPECT_NE(s.find(c.message), std::string::npos) << s;
  }
  // A missing folder is not created by looking at it.
  EXPECT_FALSE(std::filesystem::exists(fx.dir.path() + "/absent"));
}

// Quoting for each separator, invalid UTF-8 replaced, and a cell a spreadsheet would take for a
// formula made plain text by a leading single quote.
TEST(ClassCsv, Fields) {
  struct Case {
    std::string in;
    char separator;
    std::string out;
  };
  for (const Case& c :
       {Case{"Zoé", ',', "Zoé"}, Case{"", ',', ""}, Case{"a,b", ',', "\"a,b\""},
        Case{"dit \"non\"", ',', "\"dit \"\"non\"\"\""}, Case{"\"", ',', "\"\"\"\""},
        Case{"a\rb", ',', "\"a\rb\""}, Case{"a\nb", ',', "\"a\nb\""},
        Case{"caf\xe9", ',', "caf\xef\xbf\xbd"}, Case{"x;y 'z'", ',', "x;y 'z'"},
        Case{"x;y", ';', "\"x;y\""}, Case{"a,b", ';', "a,b"},
        // Formulas, and what starts one.
        Case{"=1+1", ',', "'=1+1"}, Case{"+33 6", ',', "'+33 6"}, Case{"-2", ';', "'-2"},
        Case{"@SOMME(A1)", ',', "'@SOMME(A1)"}, Case{"\tx", ',', "'\tx"},
        Case{"\rx", ',', "\"'\rx\""}, Case{"=LIEN(\"a;b\")", ';', "\"'=LIEN(\"\"a;b\"\")\""},
        Case{"a=b", ',', "a=b"}, Case{" =1", ',', " =1"}})
    EXPECT_EQ(csvField(c.in, c.separator), c.out) << c.in;
}

// The figures of one player, from the bytes of the file.
TEST(PlayerRecord, Figures) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::int32_t> niveau;
    std::size_t lines;
    int judged, passed, damaged;
    std::optional<std::int32_t> lastPoints;
  };
  const std::string head = "Ton niveau :\n4\nTes résultats :\n";
  const std::string pass = "5-3-11 -> Niveau 3 - Fractionner une unité : 10 point(s).\n";
  const std::string stay = "6-3-11 -> Niveau 4 - Fractionner une unité : 9 point(s).\n";
  for (const Case& c : {
           Case{"new player", head, 4, 0, 0, 0, 0, std::nullopt},
           Case{"pass then stay", head + pass + stay, 4, 2, 2, 1, 0, 9},
           Case{"damaged last", head + stay + pass + "oops\n", 4, 3, 2, 1, 1, 10},
           Case{"empty lines are no results", head + "\n\n" + pass + "\n", 4, 1, 1, 1, 0, 10},
           Case{"CR LF, no final end",
                "Ton niveau :\r\n4\r\nTes résultats :\r\n" + pass.substr(0, pass.size() - 1), 4, 1,
                1, 1, 0, 10},
           Case{"two lines", "Ton niveau :\n12\n", 12, 0, 0, 0, 0, std::nullopt},
           Case{"empty file", "", std::nullopt, 0, 0, 0, 0, std::nullopt},
           Case{"level not a number", "Ton niveau :\ndix\nTes résultats :\n" + pass, std::nullopt,
                1, 1, 1, 0, 10},
           Case{"level past 32 bits", "Ton niveau :\n4294967296\nTes résultats :\n", std::nullopt,
                0, 0, 0, 0, std::nullopt},
       }) {
    PlayerRecord p = playerFromBytes("x", c.bytes);
    EXPECT_EQ(p.niveau, c.niveau) << c.what;
    EXPECT_EQ(p.lines.size(), c.lines) << c.what;
    EXPECT_EQ(p.judged(), c.judged) << c.what;
    EXPECT_EQ(p.passed(), c.passed) << c.what;
    EXPECT_EQ(p.damaged(), c.damaged) << c.what;
    EXPECT_EQ(p.last() ? std::optional(p.last()->points) : std::nullopt, c.lastPoints) << c.what;
    EXPECT_TRUE(p.error.empty()) << c.what;
  }
}

// Every kind of entry that cannot be read gives a row with a reason; none stops the listing,
// and none is touched.
// The view reads the level line as the game does: what the game plays as a level is that level
// in the view, and what the game refuses is a level the view cannot read.
TEST(PlayerRecord, LevelLineReadAsTheGameReadsIt) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> niveau;
  };
  const Case cases[] = {{"3", 3},       {" 3", 3},          {"+3", 3},   {"3 ", 3},
                        {"\t10\t", 10}, {"-1", -1},         {"abc", {}}, {"", {}},
                        {"3.0", {}},    {"2147483648", {}}, {"3 4", {}}};
  for (const Case& c : cases) {
    const PlayerRecord p =
        playerFromBytes("Léa", "Ton niveau :\n" + std::string(c.text) + "\nTes résultats :\n");
    EXPECT_EQ(p.levelText, c.text);
    EXPECT_EQ(p.niveau, c.niveau) << '"' << c.text << '"';
    std::optional<std::int32_t> game;
    try {
      game = parseLevel(c.text);
    } catch (const InvalidInteger&) {
    }
    EXPECT_EQ(p.niveau, game) << '"' << c.text << '"';
  }
}

TEST(LoadClass, UnreadableEntriesGiveTheirReason) {
  testing::TempDir d;
  const std::string dossier = d.path() + "/";
  writeBytes(dossier + "ok", "Ton niveau :\n2\nTes résultats :\n");
  ASSERT_EQ(::symlink("nowhere", (dossier + "lien").c_str()), 0);
  ASSERT_EQ(::mkfifo((dossier + "tube").c_str(), 0644), 0);
  {
    // A file past the size a player file can have (sparse: no real bytes written).
    std::filesystem::path big = dossier + "gros";
    writeBytes(big.string(), "Ton niveau :\n");
    std::filesystem::resize_file(big, kMaxPlayerBytes + 1);
  }
  std::filesystem::create_directory(dossier + "sous-dossier");
  ASSERT_EQ(::symlink("sous-dossier", (dossier + "lien-dossier").c_str()), 0);
  const auto before = folderState(dossier);

  ClassRecord c = loadClass(dossier);
  EXPECT_TRUE(c.folderFound);
  std::map<std::string, std::string> errors;
  for (const PlayerRecord& p : c.players) errors[p.name] = p.error;
  EXPECT_EQ(
      errors,
      (std::map<std::string, std::string>{
          {"gros", "fichier trop gros (plus de 16 Mo), sans doute abîmé ; il est laissé tel quel"},
          {"lien", "le fichier ou son dossier n'existe plus"},
          {"ok", ""},
          {"tube", "ce n'est pas un fichier ordinaire"}}));
  EXPECT_EQ(folderState(dossier), before);
}

TEST(LoadClass, MissingFolderIsNotCreated) {
  testing::TempDir d;
  ClassRecord c = loadClass(d.path() + "/Eleves/KOBA1/");
  EXPECT_FALSE(c.folderFound);
  EXPECT_TRUE(c.players.empty());
  EXPECT_FALSE(std::filesystem::exists(d.path() + "/Eleves"));
}

TEST(LoadClass, RosterOrderAndFixtureFigures) {
  ClassFixture fx;
  ClassRecord c = loadClass(fx.dossier());
  std::vector<std::string> names;
  for (const PlayerRecord& p : c.players) names.push_back(p.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Anaïs", "Bruno, \"le grand\"", "Chloé", "Yanis", "Zélie"}));
  const PlayerRecord& bruno = c.players[1];
  EXPECT_EQ(bruno.niveau, 7);
  EXPECT_EQ(bruno.judged(), 2);
  EXPECT_EQ(bruno.passed(), 1);
  ASSERT_TRUE(bruno.last());
  EXPECT_EQ(isoDate(bruno.last()->date), "2024-12-02");
  const PlayerRecord& chloe = c.players[2];
  EXPECT_EQ(chloe.damaged(), 2);
  EXPECT_EQ(chloe.lines[2].raw, "14-12-24 -> Niveau 2, \"coupé\" : 5 points");
}

}  // namespace
}  // namespace frac
