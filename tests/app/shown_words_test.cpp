// What a child and a teacher read in their own language and locale: the child's file lines on
// the entry screen (French bytes in the file, the language's words on screen, French shown
// byte for byte), dates and decimals as the locale writes them in the teacher's view and on
// its PDF, the export's offered file names, and a language with no catalogue of the program's
// putting the toolkit's texts in French too. The catalogue is the test's own, compiled here,
// so that the expected lines do not wait for the translators.
// Run with LOCPATH naming the locales made by tests/support/make_locales.sh.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "classroom/class_window.h"
#include "classroom/columns.h"
#include "components/headless/headless_backend.h"
#include "components/i18n.h"
#include "players/locale_format.h"
#include "players/roster.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

using testing::TempDir;

std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The environment a test sets, the earlier one again afterwards, and the C locale.
class Environment {
 public:
  explicit Environment(std::vector<std::pair<const char*, const char*>> set) {
    for (const char* v : kVariables) {
      const char* old = std::getenv(v);
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(v);
    }
    for (auto [name, value] : set) ::setenv(name, value, 1);
    set_ = std::setlocale(LC_ALL, "") != nullptr;
    initTranslations();
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
    std::setlocale(LC_ALL, "C");
    initTranslations();
  }
  bool set() const { return set_; }

 private:
  static constexpr const char* kVariables[] = {
      "LC_ALL", "LANGUAGE", "LC_MESSAGES", "LANG", "LC_TIME", "LC_NUMERIC", "FRACTIONS_LOCALEDIR"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  bool set_ = false;
};

// An English and a German catalogue of the texts these tests read, made with msgfmt.
class TestCatalogues {
 public:
  TestCatalogues() {
    write("en", "en", "nplurals=2; plural=(n != 1);",
          {{"Ton niveau :", "Your level:"},
           {"Tes résultats :", "Your results:"},
           {"%s -> Niveau %d - %s : %s.", "%s -> Level %d - %s: %s."},
           {"Fractionner une unité", "Split a whole"},
           {"Isoler une fraction inférieure à l'unité", "Find a fraction below one"},
           {"classe.pdf", "class.pdf"},
           {"classe.csv", "class.csv"}},
          "%d point", "%d points");
    write("de", "de", "nplurals=2; plural=(n != 1);",
          {{"Ton niveau :", "Dein Niveau:"},
           {"Tes résultats :", "Deine Ergebnisse:"},
           {"%s -> Niveau %d - %s : %s.", "%s -> Stufe %d - %s: %s."},
           {"Fractionner une unité", "Ein Ganzes teilen"},
           {"Isoler une fraction inférieure à l'unité", "Einen Bruch unter eins finden"},
           {"classe.pdf", "klasse.pdf"},
           {"classe.csv", "klasse.csv"}},
          "%d Punkt", "%d Punkte");
  }
  std::string dir() const { return dir_.path(); }
  bool made() const { return made_; }

 private:
  static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
  void write(const std::string& lang, const std::string& code, const std::string& plural,
             const std::vector<std::pair<std::string, std::string>>& texts, const char* one,
             const char* many) {
    std::string po =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " +
        plural + "\\n\"\n\n";
    po += "msgctxt \"code de langue\"\nmsgid \"fr\"\nmsgstr " + quoted(code) + "\n\n";
    for (const auto& [id, str] : texts)
      po += "msgid " + quoted(id) + "\nmsgstr " + quoted(str) + "\n\n";
    po += "msgid \"%d point\"\nmsgid_plural \"%d points\"\nmsgstr[0] " + quoted(one) +
          "\nmsgstr[1] " + quoted(many) + "\n";
    const std::string src = dir_.path() + "/" + lang + ".po";
    testing::writeBytes(src, po);
    const std::string out = dir_.path() + "/" + lang + "/LC_MESSAGES";
    const std::string command =
        "mkdir -p '" + out + "' && msgfmt --check -o '" + out + "/fractions.mo' '" + src + "'";
    made_ = made_ && std::system(command.c_str()) == 0;
  }
  TempDir dir_;
  bool made_ = true;
};

class ShownWords : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("LOCPATH")) GTEST_SKIP() << "run through ctest: LOCPATH is not set";
    ASSERT_TRUE(catalogues_.made());
  }
  // The language variables of a case with the test's catalogues.
  std::vector<std::pair<const char*, const char*>> with(
      std::vector<std::pair<const char*, const char*>> v) const {
    v.emplace_back("FRACTIONS_LOCALEDIR", localedir_.c_str());
    return v;
  }
  TestCatalogues catalogues_;
  std::string localedir_ = catalogues_.dir();
};

const std::string kPlayerFile =
    "Ton niveau :\n3\nTes résultats :\n"
    "14-12-26 -> Niveau 1 - Fractionner une unité : 10 point(s).\n"
    "7-1-27 -> Niveau 2 - Fractionner une unité : 1 point(s).\n"
    "5-3-11 -> Niveau 7 - Isoler une fraction inférieure à l'unité : 0 point(s).\n"
    // No 31 February: the line does not parse.
    "31-2-26 -> Niveau 1 - Fractionner une unité : 3 point(s).\n"
    "14-12-26 -> Niveau 1 - Compter : 4 point(s).\n"
    "des mots au hasard\n";

// The entry screen's lines of a player's file in each language: French, the C locale and a
// language with no catalogue show the file's bytes; English and German their words, the
// locale's date, the points in their plural form, an unknown activity as written and a line
// that does not parse as it stands.
TEST_F(ShownWords, ThePlayersLinesInEachLanguage) {
  const std::vector<std::string> file = splitLines(kPlayerFile);
  const std::string badDate = file[6], junk = file[8];
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;
    std::vector<std::string> shown;  // empty: the file's lines as they are
  };
  const Case cases[] = {
      {"French", {{"LC_ALL", "fr_FR.UTF-8"}, {"LANGUAGE", "fr"}}, {}},
      {"C", {}, {}},
      {"Dutch, no catalogue", {{"LANG", "nl_NL.UTF-8"}}, {}},
      {"British English",
       {{"LC_ALL", "en_GB.UTF-8"}, {"LANGUAGE", "en"}},
       {"Your level:", "3", "Your results:", "14/12/2026 -> Level 1 - Split a whole: 10 points.",
        "07/01/2027 -> Level 2 - Split a whole: 1 point.",
        "05/03/2011 -> Level 7 - Find a fraction below one: 0 points.", badDate,
        "14/12/2026 -> Level 1 - Compter: 4 points.", junk}},
      {"US English",
       {{"LC_ALL", "en_US.UTF-8"}, {"LANGUAGE", "en"}},
       {"Your level:", "3", "Your results:", "12/14/2026 -> Level 1 - Split a whole: 10 points.",
        "01/07/2027 -> Level 2 - Split a whole: 1 point.",
        "03/05/2011 -> Level 7 - Find a fraction below one: 0 points.", badDate,
        "12/14/2026 -> Level 1 - Compter: 4 points.", junk}},
      {"German",
       {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}},
       {"Dein Niveau:", "3",
        "Deine Ergebnisse:", "14.12.2026 -> Stufe 1 - Ein Ganzes teilen: 10 Punkte.",
        "07.01.2027 -> Stufe 2 - Ein Ganzes teilen: 1 Punkt.",
        "05.03.2011 -> Stufe 7 - Einen Bruch unter eins finden: 0 Punkte.", badDate,
        "14.12.2026 -> Stufe 1 - Compter: 4 Punkte.", junk}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env(with(c.env));
    ASSERT_TRUE(env.set());
    const PlayerView v = playerView(kPlayerFile);
    EXPECT_EQ(v.niveau, 3);
    EXPECT_EQ(v.shown, c.shown.empty() ? file : c.shown);
  }
  // Headings only where they are the file's headings: a file whose first line is something else
  // keeps it, in any language.
  Environment env(with({{"LC_ALL", "en_GB.UTF-8"}, {"LANGUAGE", "en"}}));
  EXPECT_EQ(playerView("Ton niveau:\n2\nTes résultats :\n").shown,
            (std::vector<std::string>{"Ton niveau:", "2", "Your results:"}));
}

// Dates and decimals as each locale writes them, each category on its own: LC_TIME the date,
// LC_NUMERIC the decimal sign; the C locale writes French's.
TEST_F(ShownWords, DatesAndDecimalsPerLocale) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> env;
    const char* date;
    const char* shortDate;
    const char* decimal;
  };
  const Case cases[] = {
      {{}, "07/12/2026", "7/12/26", "8,7"},
      {{{"LC_ALL", "C.UTF-8"}}, "07/12/2026", "7/12/26", "8,7"},
      {{{"LC_ALL", "fr_FR.UTF-8"}}, "07/12/2026", "7/12/26", "8,7"},
      {{{"LC_ALL", "de_DE.UTF-8"}}, "07.12.2026", "7.12.26", "8,7"},
      {{{"LC_ALL", "en_GB.UTF-8"}}, "07/12/2026", "7/12/26", "8.7"},
      {{{"LC_ALL", "en_US.UTF-8"}}, "12/07/2026", "12/7/26", "8.7"},
      {{{"LC_ALL", "es_ES.UTF-8"}}, "07/12/2026", "7/12/26", "8,7"},
      {{{"LC_ALL", "it_IT.UTF-8"}}, "07/12/2026", "7/12/26", "8,7"},
      {{{"LC_ALL", "pt_PT.UTF-8"}}, "07/12/2026", "7/12/26", "8,7"},
      {{{"LC_ALL", "nl_NL.UTF-8"}}, "07-12-2026", "7-12-26", "8,7"},
      {{{"LANG", "en_GB.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}, {"LC_NUMERIC", "en_US.UTF-8"}},
       "07.12.2026",
       "7.12.26",
       "8.7"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (auto [var, value] : c.env) name += std::string(var) + "=" + value + " ";
    SCOPED_TRACE(name);
    Environment env(c.env);
    ASSERT_TRUE(env.set());
    EXPECT_EQ(shownDate({7, 12, 2026}), c.date);
    EXPECT_EQ(shownShortDate({7, 12, 2026}), c.shortDate);
    EXPECT_EQ(shownDecimal(8.66), c.decimal);
  }
}

// The teacher's view, its PDF's heading and its history under German and US locales: the dates
// and the mean as the locale writes them; the offered file names in the language.
TEST_F(ShownWords, TheTeachersViewItsReportAndItsFileNames) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;
    const char* lastDay;
    const char* mean;
    const char* today;
    const char* pdfName;
    const char* csvName;
  };
  const Case cases[] = {
      {"French",
       {{"LC_ALL", "fr_FR.UTF-8"}},
       "02/12/2024",
       "7,5",
       "14/12/2026",
       "classe.pdf",
       "classe.csv"},
      {"German",
       {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}},
       "02.12.2024",
       "7,5",
       "14.12.2026",
       "klasse.pdf",
       "klasse.csv"},
      {"US English",
       {{"LC_ALL", "en_US.UTF-8"}, {"LANGUAGE", "en"}},
       "12/02/2024",
       "7.5",
       "12/14/2026",
       "class.pdf",
       "class.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env(with(c.env));
    ASSERT_TRUE(env.set());
    TempDir dir, out;
    const std::string dossier = dir.path() + "/";
    testing::writeBytes(dossier + "Bruno",
                        "Ton niveau :\n7\nTes résultats :\n"
                        "1-12-24 -> Niveau 7 - Fractionner une unité : 11 point(s).\n"
                        "2-12-24 -> Niveau 7 - Fractionner une unité : 4 point(s).\n");
    HeadlessBackend backend;
    VirtualClock clock;
    Application app{backend, clock};
    testing::FixedDate today{{14, 12, 2026}};
    TClasse w(app, dossier);
    w.dates = &today;
    w.Show();
    ASSERT_EQ(w.Joueurs->Rows().size(), 1u);
    EXPECT_EQ(w.Joueurs->Rows()[0][TClasse::ColDate].text, c.lastDay);
    EXPECT_EQ(w.Joueurs->Rows()[0][TClasse::ColMoyenne].text, c.mean);
    w.Joueurs->selectFromUser(0);
    ASSERT_EQ(w.Historique->Rows().size(), 2u);
    EXPECT_EQ(w.Historique->Rows()[1][0].text, c.lastDay);

    backend.saveAnswer = out.path() + "/rapport.pdf";
    w.PdfClick(nullptr);
    ASSERT_FALSE(backend.saveRequests.empty());
    EXPECT_EQ(backend.saveRequests.back().suggestedName, c.pdfName);
    const std::string text = commandOutput("pdftotext -layout '" + *backend.saveAnswer + "' -");
    // The heading's date, the child's lines' dates and mean.
    EXPECT_NE(text.find(c.today), std::string::npos) << text;
    EXPECT_NE(text.find(c.lastDay), std::string::npos) << text;
    EXPECT_NE(text.find(c.mean), std::string::npos) << text;

    backend.saveAnswer = out.path() + "/classe.csv";
    w.ExporterClick(nullptr);
    EXPECT_EQ(backend.saveRequests.back().suggestedName, c.csvName);
    // The export's dates stay ISO whatever the locale.
    const std::string csv = testing::readBytes(*backend.saveAnswer);
    EXPECT_NE(csv.find(";2024-12-02;"), std::string::npos) << csv;
  }
}

// A user whose language has no catalogue of the program's reads French, and the toolkit's own
// texts (here the file chooser's and the stock buttons') in French too; a language with a
// catalogue, French itself and the C locales keep the toolkit's choice. The dates stay the
// user's locale's.
TEST_F(ShownWords, ALanguageWithoutCatalogueIsFrenchThroughout) {
  for (const char* lang : {"fr", "nl", "de"})
    if (!g_file_test(("/usr/share/locale/" + std::string(lang) + "/LC_MESSAGES/gtk20.mo").c_str(),
                     G_FILE_TEST_EXISTS))
      GTEST_SKIP() << "the toolkit's catalogue for " << lang << " is not installed";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;
    const char* language;  // LANGUAGE after the settling; null: unset
    const char* ours;      // uiLanguage()
    const char* cancel;    // the toolkit's "_Cancel"
  };
  const Case cases[] = {
      {"Dutch", {{"LANG", "nl_NL.UTF-8"}}, "fr", "fr", "A_nnuler"},
      {"Dutch by LANGUAGE over a German locale",
       {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "nl"}},
       "fr",
       "fr",
       "A_nnuler"},
      {"German", {{"LANG", "de_DE.UTF-8"}}, nullptr, "de", "_Abbrechen"},
      {"French", {{"LANG", "fr_FR.UTF-8"}}, nullptr, "fr", "A_nnuler"},
      {"C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, nullptr, "fr", "_Cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env(with(c.env));
    ASSERT_TRUE(env.set());
    settleToolkitLanguage();
    const char* language = std::getenv("LANGUAGE");
    if (c.language)
      EXPECT_STREQ(language, c.language);
    else
      EXPECT_EQ(language, nullptr) << language;
    EXPECT_EQ(uiLanguage(), c.ours);
    EXPECT_STREQ(g_dpgettext2("gtk20", "Stock label", "_Cancel"), c.cancel);
  }
  // Dutch: the file chooser's words French, the program's too, dates still Dutch.
  Environment env(with({{"LANG", "nl_NL.UTF-8"}}));
  EXPECT_STREQ(g_dgettext("gtk20", "_Name:"), "_Naam:");
  settleToolkitLanguage();
  EXPECT_STREQ(g_dgettext("gtk20", "_Name:"), "_Nom\u00a0:");
  EXPECT_EQ(shownDate({7, 12, 2026}), "07-12-2026");
}

}  // namespace
}  // namespace frac
