/*
 * Tests parseOptions, which turns the command-line words and an optional environment value into an
 * OptionsResult, and optionsHelp, which gives the usage text. An empty error string in the result
 * means the command line was accepted. Each test runs a table of cases through parseOptions and
 * checks the parsed fields only for cases that are accepted. Across the tables, the folder comes
 * from --dossier or -d first, then the environment value, then "./Eleves/KOBA1/", and always ends
 * with a slash.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace frac {
namespace {

// One command line with what it should give; dossier, classe and csv are compared only when error
// is false.
struct OptionsCase {
  std::vector<std::string> args;
  // nullptr stands for an unset variable and "" for one set but empty; the table expects "" to be
  // refused even when --dossier is also given.
  const char* env;
  std::string dossier;
  bool classe;
  std::optional<std::string> csv;
  bool error;
};

TEST(Options, CommandLinesAndEnvironment) {
  const OptionsCase cases[] = {
      {{"fractions"}, nullptr, "./Eleves/KOBA1/", false, std::nullopt, false},
      // Set but empty: a mistake in the set-up, said at start-up like an empty --dossier.
      {{"fractions"}, "", "./Eleves/KOBA1/", false, std::nullopt, true},
      {{"fractions", "--dossier", "/srv/a"}, "", "./Eleves/KOBA1/", false, std::nullopt, true},
      {{"fractions"}, "/srv/classe", "/srv/classe/", false, std::nullopt, false},
      {{"fractions", "--dossier", "/srv/a/"}, "/srv/b", "/srv/a/", false, std::nullopt, false},
      {{"fractions", "--dossier=/srv/é c"}, nullptr, "/srv/é c/", false, std::nullopt, false},
      {{"fractions", "-d", "rel"}, nullptr, "rel/", false, std::nullopt, false},
      {{"fractions", "--classe"}, nullptr, "./Eleves/KOBA1/", true, std::nullopt, false},
      {{"fractions", "--classe", "--csv", "-"}, nullptr, "./Eleves/KOBA1/", true, "-", false},
      {{"fractions", "--csv", "out.csv"}, nullptr, "./Eleves/KOBA1/", false, "out.csv", true},
      {{"fractions", "-c", "--csv", "x", "--tableur", "--par-joueur"},
       nullptr,
       "./Eleves/KOBA1/",
       true,
       "x",
       false},
      {{"fractions", "-c", "--tableur"}, nullptr, "./Eleves/KOBA1/", true, std::nullopt, true},
      {{"fractions", "-c", "--par-joueur"}, nullptr, "./Eleves/KOBA1/", true, std::nullopt, true},
      {{"fractions", "--dossier="}, nullptr, "./Eleves/KOBA1/", false, std::nullopt, true},
      {{"fractions", "--inconnue"}, nullptr, "./Eleves/KOBA1/", false, std::nullopt, true},
      {{"fractions", "--dossier"}, nullptr, "./Eleves/KOBA1/", false, std::nullopt, true},
      {{"fractions", "extra"}, nullptr, "./Eleves/KOBA1/", false, std::nullopt, true},
  };
  for (const OptionsCase& c : cases) {
    std::string line;
    // The joined words feed SCOPED_TRACE, so a failure names the command line that caused it.
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    OptionsResult r = parseOptions(c.args, c.env);
    // Streaming r.error shows the parser's message when a line is refused or accepted against the
    // table.
    EXPECT_EQ(!r.error.empty(), c.error) << r.error;
    if (c.error) continue;
    EXPECT_EQ(r.options.dossier, c.dossier);
    EXPECT_EQ(r.options.classe, c.classe);
    EXPECT_EQ(r.options.csv, c.csv);
    EXPECT_FALSE(r.options.help);
    // Only one accepted row has more than four words, the one with both --tableur and
    // --par-joueur; for example, "fractions --classe --csv -" has four words, so both flags are
    // expected false there.
    const bool spreadsheet = c.args.size() > 4;
    EXPECT_EQ(r.options.tableur, spreadsheet);
    EXPECT_EQ(r.options.parJoueur, spreadsheet);
  }
}

TEST(Options, FolderCheckTakesTheFolderAfterItOrFromTheUsualPlaces) {
  // Same shape as OptionsCase, with the folder and the error flag only.
  struct Case {
    std::vector<std::string> args;
    const char* env;
    std::string dossier;
    bool error;
  } cases[] = {
      {{"fractions", "--verifier-dossier"}, nullptr, "./Eleves/KOBA1/", false},
      {{"fractions", "--verifier-dossier", "/srv/classe"}, nullptr, "/srv/classe/", false},
      {{"fractions", "--verifier-dossier"}, "/srv/env", "/srv/env/", false},
      {{"fractions", "--verifier-dossier", "--dossier", "/srv/d"}, nullptr, "/srv/d/", false},
      {{"fractions", "--verifier-dossier", "/a", "/b"}, nullptr, "", true},
      {{"fractions", "--verifier-dossier", ""}, nullptr, "", true},
      {{"fractions", "--verifier-dossier", "--dossier", "/srv/d", "/e"}, nullptr, "", true},
      {{"fractions", "--verifier-dossier", "--classe"}, nullptr, "", true},
  };
  // An accepted row must set verifierDossier; a second path, an empty path or --classe after the
  // flag is refused.
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const OptionsResult r = parseOptions(c.args, c.env);
    EXPECT_EQ(!r.error.empty(), c.error) << r.error;
    if (c.error) continue;
    EXPECT_TRUE(r.options.verifierDossier);
    EXPECT_EQ(r.options.dossier, c.dossier);
  }
  // Without the flag, verifierDossier stays false.
  EXPECT_FALSE(parseOptions({"fractions"}, nullptr).options.verifierDossier);
}

TEST(Options, HelpIsFrenchAndNamesEveryOption) {
  OptionsResult r = parseOptions({"fractions", "--help"}, nullptr);
  EXPECT_TRUE(r.error.empty());
  EXPECT_TRUE(r.options.help);
  std::string h = optionsHelp();
  // Only the presence of each word is checked, not where it sits in the text.
  for (const char* word : {"Utilisation", "--dossier", "FRACTIONS_DOSSIER", "--classe", "--csv",
                           "--tableur", "--par-joueur", "--verifier-dossier", "--help",
                           // What the teacher's view keeps in the players' folder.
                           "Archives/Retirés/", "Reglages/temps.ini", "qui joue en"})
    EXPECT_NE(h.find(word), std::string::npos) << word;
}

// Read-aloud mode starts off; --voix-haute (or -v) starts it on, and --help names it.
TEST(Options, ReadAloud) {
  // Off by default; the flag may come before --dossier, and the folder is still read and given its
  // trailing slash.
  EXPECT_FALSE(parseOptions({"fractions"}, nullptr).options.voixHaute);
  for (const char* flag : {"--voix-haute", "-v"}) {
    OptionsResult r = parseOptions({"fractions", flag, "--dossier", "/srv/a"}, nullptr);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.voixHaute) << flag;
    EXPECT_EQ(r.options.dossier, "/srv/a/");
  }
  EXPECT_NE(optionsHelp().find("--voix-haute"), std::string::npos);
}

}  // namespace
}  // namespace frac
