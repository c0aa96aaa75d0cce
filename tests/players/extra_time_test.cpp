// The extra-time settings file as a teacher or a technician may have edited it by hand: what
// applies, what is reported with its line, and what a rewrite keeps; new files' modes in a
// folder shared by a group.
#include "players/extra_time.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "players/lockedfile.h"
#include "players/playerfile.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

using Factors = std::map<std::string, double>;

struct Variant {
  const char* what;
  std::string bytes;
  Factors factors;
  std::vector<int> problemLines;  // the numbers of the lines reported
  // After Zoé's time is set to 2: the file, byte for byte.
  std::string afterZoe;
};

const std::vector<Variant>& variants() {
  static const std::vector<Variant> v = {
      {"one line per child",
       "[Temps supplémentaire]\nLéo=1.33\nZoé=1.5\n",
       {{"Léo", 1.33}, {"Zoé", 1.5}},
       {},
       "[Temps supplémentaire]\nLéo=1.33\nZoé=2\n"},
      {"decimal comma and spaces",
       "[Temps supplémentaire]\nLéo = 1,5\n",
       {{"Léo", 1.5}},
       {},
       "[Temps supplémentaire]\nLéo = 1,5\nZoé=2\n"},
      {"CRLF and a byte order mark",
       "\xEF\xBB\xBF[Temps supplémentaire]\r\nLéo=1,5\r\nZoé=3\r\n",
       {{"Léo", 1.5}, {"Zoé", 3}},
       {},
       "\xEF\xBB\xBF[Temps supplémentaire]\r\nLéo=1,5\r\nZoé=2\r\n"},
      {"a stray line",
       "[Temps supplémentaire]\nLéo=1.5\nà revoir avec la maîtresse\nAdam=2\n",
       {{"Léo", 1.5}, {"Adam", 2}},
       {3},
       "[Temps supplémentaire]\nLéo=1.5\nà revoir avec la maîtresse\nAdam=2\nZoé=2\n"},
      {"zero, text, too much, nothing",
       "[Temps supplémentaire]\nLéo=0\nAdam=abc\nLou=4\nInès=\nZoé=1,25\n",
       {{"Zoé", 1.25}},
       {2, 3, 4, 5},
       "[Temps supplémentaire]\nLéo=0\nAdam=abc\nLou=4\nInès=\nZoé=2\n"},
      {"the same name twice",
       "[Temps supplémentaire]\nLéo=1.5\nLéo=2\nZoé=1.2\nZoé=abc\n",
       {{"Léo", 1.5}, {"Zoé", 1.2}},
       {3, 5},
       "[Temps supplémentaire]\nLéo=1.5\nLéo=2\nZoé=2\n"},
      {"names with = and spaces",
       "[Temps supplémentaire]\nx=y=1.5\nAnne Sophie = 2\n=1.5\n",
       {{"x=y", 1.5}, {"Anne Sophie", 2}},
       {4},
       "[Temps supplémentaire]\nx=y=1.5\nAnne Sophie = 2\n=1.5\nZoé=2\n"},
      {"comments, another group, no final line end",
       "# fait par M. Diallo\n[Temps supplémentaire]\nLéo=1.5\n\n[Autre]\nclé=valeur",
       {{"Léo", 1.5}},
       {},
       "# fait par M. Diallo\n[Temps supplémentaire]\nLéo=1.5\nZoé=2\n\n[Autre]\nclé=valeur"},
      {"the first version's two lists",
       "[Temps supplémentaire]\nJoueurs=Léo;a\\;b;Zoé;\nFacteurs=1.33;1.5;abc;\n",
       {{"Léo", 1.33}, {"a;b", 1.5}},
       {2},
       "[Temps supplémentaire]\nLéo=1.33\na;b=1.5\nZoé=2\n"},
      {"not a settings file at all", "\x01\x02 binaire", {}, {1}, "\x01\x02 binaire\nZoé=2\n"},
  };
  return v;
}

TEST(ExtraTimeFile, HandEditedVariants) {
  for (const Variant& v : variants()) {
    SCOPED_TRACE(v.what);
    const ExtraTimeSettings s = extraTimeSettingsFromBytes(v.bytes);
    EXPECT_EQ(s.factors, v.factors);
    std::vector<int> lines;
    for (const ExtraTimeProblem& p : s.problems) {
      lines.push_back(p.line);
      EXPECT_FALSE(p.reason.empty());
    }
    EXPECT_EQ(lines, v.problemLines);
    const std::string after = withExtraTime(&v.bytes, "Zoé", 2.0);
    EXPECT_EQ(after, v.afterZoe);
    // Every child but Zoé keeps the factor the file gave.
    Factors expected = v.factors;
    expected["Zoé"] = 2.0;
    EXPECT_EQ(extraTimesFromBytes(after), expected);
  }
}

TEST(ExtraTimeFile, ProblemsSayWhy) {
  const ExtraTimeSettings s =
      extraTimeSettingsFromBytes("[Temps supplémentaire]\nLéo=abc\nà revoir\n=2\nZoé=1.5\nZoé=2\n");
  ASSERT_EQ(s.problems.size(), 4u);
  EXPECT_EQ(s.problems[0],
            (ExtraTimeProblem{2, "Léo=abc", "« abc » n'est pas un nombre de 1 à 3"}));
  EXPECT_EQ(s.problems[1].reason, "il manque « = » entre le nom de l'enfant et le facteur");
  EXPECT_EQ(s.problems[2].reason, "il manque le nom de l'enfant avant « = »");
  EXPECT_EQ(s.problems[3].reason,
            "Zoé a déjà un temps à la ligne 5 ; cette ligne-ci ne compte pas");
}

// What the teacher typed is what the file says; setting a child's time replaces the lines that
// did not read for that child; a factor of 1 takes the child out and nothing else.
TEST(ExtraTimeFile, WritesAsTypedAndReplacesOnlyItsChild) {
  std::string bytes = withExtraTime(nullptr, "Léo", 1.33);
  EXPECT_NE(bytes.find("\nLéo=1.33\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("1.3300"), std::string::npos) << bytes;
  bytes += "Zoé=abc\nAdam=1,5\n";
  bytes = withExtraTime(&bytes, "Zoé", 1.2);
  EXPECT_NE(bytes.find("\nZoé=1.2\nAdam=1,5\n"), std::string::npos) << bytes;
  EXPECT_TRUE(extraTimeSettingsFromBytes(bytes).problems.empty());
  const std::string without = withExtraTime(&bytes, "Léo", 1.0);
  EXPECT_EQ(extraTimesFromBytes(without), (Factors{{"Zoé", 1.2}, {"Adam", 1.5}}));
  EXPECT_EQ(without.find("Léo"), std::string::npos);
  EXPECT_THROW(withExtraTime(&bytes, "Léo", 0.5), IoError);
  EXPECT_THROW(withExtraTime(&bytes, "Léo", 3.5), IoError);
  EXPECT_THROW(withExtraTime(&bytes, "\xff", 1.5), IoError);
}

// Names any player file may have come back whole.
TEST(ExtraTimeFile, AnyNameRoundTrips) {
  std::string bytes;
  const std::vector<std::string> names = {"a;b",   "x=y",  "[z]", " e ",        "#1",
                                          "c:\\d", "t\tu", "Zoé", "Zoe\xCC\x81"};
  for (const std::string& n : names) bytes = withExtraTime(&bytes, n, 1.25);
  Factors expected;
  for (const std::string& n : names) expected[n] = 1.25;
  // The two spellings of Zoé are one child: the second took the first's line.
  expected.erase("Zoé");
  EXPECT_EQ(extraTimesFromBytes(bytes), expected) << bytes;
  EXPECT_TRUE(extraTimeSettingsFromBytes(bytes).problems.empty()) << bytes;
  EXPECT_EQ(extraTimeSettingsFromBytes(bytes).factorOf("Zoé"), 1.25);
}

TEST(ExtraTimeFile, RenamedAndArchivedLines) {
  const std::string bytes = "[Temps supplémentaire]\nLéo=1,5\nAdam=2\nLou=1.2\nLou=abc\n";
  // A rename takes the new name's old lines out: they were another child's.
  EXPECT_EQ(withExtraTimeRenamed(bytes, "Léo", "Lou"), "[Temps supplémentaire]\nLou=1,5\nAdam=2\n");
  EXPECT_EQ(withExtraTimeRenamed(bytes, "Inès", "Lou"),
            "[Temps supplémentaire]\nLéo=1,5\nAdam=2\n");
  const auto [rest, taken] = withoutExtraTimes(bytes, {{"Lou", "Lou (2)"}}, false);
  EXPECT_EQ(rest, "[Temps supplémentaire]\nLéo=1,5\nAdam=2\n");
  EXPECT_EQ(taken, (std::vector<std::string>{"Lou (2)=1.2", "Lou (2)=abc"}));
  const std::string archive = appendedExtraTimes(nullptr, taken);
  EXPECT_EQ(extraTimesFromBytes(archive), (Factors{{"Lou (2)", 1.2}}));
  const auto [empty, all] = withoutExtraTimes(bytes, {{"Adam", "Adam (2)"}}, true);
  EXPECT_EQ(empty, "[Temps supplémentaire]\n");
  EXPECT_EQ(all, (std::vector<std::string>{"Léo=1,5", "Adam (2)=2", "Lou=1.2", "Lou=abc"}));
}

TEST(ExtraTimeFolder, UnreadableFileIsReportedAndChangesGoThroughTheFolder) {
  testing::TempDir tmp;
  const std::string dossier = tmp.path() + "/";
  EXPECT_TRUE(readExtraTimes(dossier).problems.empty());
  ::mkdir((dossier + "Reglages").c_str(), 0777);
  ::mkdir((dossier + "Reglages/temps.ini").c_str(), 0777);
  const ExtraTimeSettings s = readExtraTimes(dossier);
  ASSERT_EQ(s.problems.size(), 1u);
  EXPECT_EQ(s.problems[0].line, 0);
  EXPECT_EQ(extraTimeFactor(dossier, "Léo"), 1.0);
  ::rmdir((dossier + "Reglages/temps.ini").c_str());

  // Renaming or archiving with no settings makes no file.
  renameExtraTime(dossier, "Léo", "Lou");
  archiveExtraTimes(dossier, dossier + "Archives/", {{"Léo", "Léo"}}, true);
  EXPECT_FALSE(std::filesystem::exists(dossier + "Reglages/temps.ini"));

  setExtraTime(dossier, "Léo", 1.5);
  setExtraTime(dossier, "Lou", 2);
  renameExtraTime(dossier, "Léo", "Léon");
  EXPECT_EQ(extraTimes(dossier), (Factors{{"Léon", 1.5}, {"Lou", 2}}));
  const std::string archive = dossier + "Archives/";
  ::mkdir(archive.c_str(), 0777);
  archiveExtraTimes(dossier, archive, {{"Lou", "Lou (2)"}}, false);
  EXPECT_EQ(extraTimes(dossier), (Factors{{"Léon", 1.5}}));
  EXPECT_EQ(extraTimes(archive), (Factors{{"Lou (2)", 2}}));
  archiveExtraTimes(dossier, archive, {}, true);
  EXPECT_EQ(extraTimes(dossier), Factors{});
  EXPECT_EQ(extraTimes(archive), (Factors{{"Lou (2)", 2}, {"Léon", 1.5}}));
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A folder shared by a group (2775): the files and folders the program makes there are the
// group's to write; a file that exists keeps its own mode. Elsewhere the umask decides.
TEST(SharedFolderModes, NewFilesFollowTheFolder) {
  testing::TempDir tmp;
  const std::string dossier = tmp.path() + "/classe/";
  ::mkdir(dossier.c_str(), 0777);
  const mode_t mask = ::umask(022);
  ASSERT_EQ(::chmod(dossier.c_str(), 02775), 0);
  if (modeOf(dossier) != 02775) {
    ::umask(mask);
    GTEST_SKIP() << "this account cannot make a set-group-ID folder here";
  }
  EXPECT_EQ(sharedFileMode(dossier), std::optional<mode_t>(0664));
  createNewFile(dossier + "Léa", "Ton niveau :\n1\nTes résultats :\n");
  EXPECT_EQ(modeOf(dossier + "Léa"), 0664u);
  updatePlayerFile(dossier, "Zoé", [](const std::string*) { return std::string("x\n"); });
  EXPECT_EQ(modeOf(dossier + "Zoé"), 0664u);
  // An older file keeps its mode through a rewrite.
  testing::writeBytes(dossier + "Adam", "Ton niveau :\n1\nTes résultats :\n");
  ASSERT_EQ(::chmod((dossier + "Adam").c_str(), 0644), 0);
  updatePlayerFile(dossier, "Adam", [](const std::string*) { return std::string("y\n"); });
  EXPECT_EQ(modeOf(dossier + "Adam"), 0644u);
  setExtraTime(dossier, "Léa", 1.5);
  EXPECT_EQ(modeOf(dossier + "Reglages"), 02775u);
  EXPECT_EQ(modeOf(dossier + "Reglages/temps.ini"), 0664u);

  // Not shared by a group: the umask as before.
  const std::string plain = tmp.path() + "/seul/";
  ::mkdir(plain.c_str(), 0755);
  EXPECT_EQ(sharedFileMode(plain), std::nullopt);
  createNewFile(plain + "Léa", "a\n");
  EXPECT_EQ(modeOf(plain + "Léa"), 0644u);
  makeSharedFolder(plain + "Reglages/");
  EXPECT_EQ(modeOf(plain + "Reglages"), 0755u);
  ::umask(mask);
}

}  // namespace
}  // namespace frac
