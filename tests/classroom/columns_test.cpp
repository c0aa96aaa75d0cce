// The class table's columns and what reads them: the window's players' table, the report's
// class pages and the one-row-per-player CSV follow the one table in its order, and the
// printed titles show whole in every shipped language.
#include "classroom/columns.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "classroom/class_window.h"
#include "classroom/fixture.h"
#include "classroom/report.h"
#include "components/application.h"
#include "components/headless/headless_backend.h"
#include "components/i18n.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::commandOutput;
using testing::writeBytes;

constexpr double kA4Width = 595.28, kA4Height = 841.89;

std::vector<std::string> printedTitles() {
  cairo_surface_t* s = cairo_pdf_surface_create(nullptr, kA4Width, kA4Height);
  cairo_t* cr = cairo_create(s);
  std::vector<std::string> v;
  for (const PrintedTitle& t : classTitles(cr, kA4Width, kA4Height)) v.push_back(t.text);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return v;
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> v;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, separator);) v.push_back(field);
  return v;
}

TEST(ClassColumns, EveryConsumerHasTheTablesColumnsInItsOrder) {
  ClassFixture fx;
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  TClasse w(app, fx.dossier());
  w.Show();
  const auto columns = classColumns();

  // The window: every column, each row one cell per column, the chart where the table draws.
  const std::vector<TableColumn>& shown = w.Joueurs->Columns();
  ASSERT_EQ(shown.size(), columns.size());
  std::vector<std::string> printed, exported(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(shown[i].title, columns[i].title);
    EXPECT_EQ(shown[i].sort, columns[i].sort) << columns[i].title;
    EXPECT_EQ(shown[i].picture, columns[i].draw != nullptr) << columns[i].title;
    if (columns[i].printedShare > 0) printed.push_back(columns[i].title);
    if (columns[i].csvHeader)
      exported[static_cast<std::size_t>(columns[i].csvPlace)] = columns[i].csvHeader;
  }
  ASSERT_EQ(w.Joueurs->Rows().size(), 5u);
  for (const TableRow& r : w.Joueurs->Rows()) EXPECT_EQ(r.size(), columns.size());
  EXPECT_TRUE(w.Joueurs->Rows()[0][ColCourbe].draw);
  const auto history = historyColumns();
  ASSERT_EQ(w.Historique->Columns().size(), history.size());
  for (std::size_t i = 0; i < history.size(); ++i)
    EXPECT_EQ(w.Historique->Columns()[i].title, history[i].title);

  // The report's class pages: the printed columns, in the table's order.
  EXPECT_EQ(printedTitles(), printed);

  // The CSV: the table's fields at their places, the format other programs read, every record
  // as many fields as the header, an unreadable file's included.
  std::erase(exported, std::string());
  const ClassRecord c = loadClass(fx.dossier());
  const std::string csv = playersCsv(c);
  std::vector<std::string> lines = split(csv, '\n');
  ASSERT_EQ(lines.size(), 6u);
  // The fields of earlier versions first, byte for byte, a new one after them.
  EXPECT_EQ(lines[0],
            "joueur,niveau,joues,reussis,dernier_jour,points,moyenne,a_aider,remarque,"
            "facteur_temps\r");
  EXPECT_EQ(split(lines[0].substr(0, lines[0].size() - 1), ','), exported);
  // "Yanis" is the unreadable file; no name or remark of the fixture holds a comma but Bruno's.
  EXPECT_EQ(lines[4],
            "Yanis,,,,,,,,Fichier illisible : le fichier ou son dossier n'existe plus,1\r");
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (i != 2) {
      EXPECT_EQ(split(lines[i], ',').size(), exported.size()) << lines[i];
    }
}

// The shipped languages and the locales the tests make for them.
struct Language {
  const char* code;
  const char* locale;
};
constexpr Language kLocales[] = {
    {"fr", "fr_FR.UTF-8"}, {"de", "de_DE.UTF-8"}, {"en", "en_GB.UTF-8"},   {"es", "es_ES.UTF-8"},
    {"it", "it_IT.UTF-8"}, {"pt", "pt_PT.UTF-8"}, {"pt_BR", "pt_BR.UTF-8"}};

// The report's column titles whole, as a reader of the PDF finds them, in French and in every
// shipped language: a language's longer titles are printed smaller, never cut.
TEST(ClassColumns, PrintedTitlesWholeInEveryShippedLanguage) {
  if (!std::getenv("LOCPATH") || !std::getenv("FRACTIONS_LOCALEDIR"))
    GTEST_SKIP() << "run through ctest: LOCPATH and FRACTIONS_LOCALEDIR are not set";
  std::vector<std::string> languages = split(std::string("fr ") + FRAC_LINGUAS, ' ');
  std::erase(languages, std::string());
  ASSERT_GE(languages.size(), 2u);
  ClassFixture fx;
  const ClassRecord c = loadClass(fx.dossier());
  for (const std::string& code : languages) {
    SCOPED_TRACE(code);
    const char* locale = nullptr;
    for (const Language& l : kLocales)
      if (code == l.code) locale = l.locale;
    ASSERT_NE(locale, nullptr) << "no test locale for the shipped language " << code;
    ::setenv("LC_ALL", locale, 1);
    ::setenv("LANGUAGE", code.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << locale;
    initTranslations();
    ASSERT_EQ(uiLanguage(), code);
    const std::string path = fx.dir.path() + "/rapport-" + code + ".pdf";
    writeBytes(path, reportPdf({&c, {}, "14/12/2026"}));
    const std::string page = commandOutput("pdftotext -f 1 -l 1 '" + path + "' -");
    cairo_surface_t* s = cairo_pdf_surface_create(nullptr, kA4Width, kA4Height);
    cairo_t* cr = cairo_create(s);
    const std::vector<PrintedTitle> titles = classTitles(cr, kA4Width, kA4Height);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    for (const PrintedTitle& t : titles) {
      EXPECT_NE(page.find(t.text), std::string::npos) << t.text << " in\n" << page;
      // Smaller, but still read on paper.
      EXPECT_GE(t.size, 6.0) << t.text;
    }
    if (code != "fr") {
      EXPECT_EQ(page.find("Dernier jour"), std::string::npos) << page;
      // The children's pages join their figures in the language's way, not with French's
      // spaced semicolon.
      std::vector<const PlayerRecord*> children;
      for (const PlayerRecord& p : c.players) children.push_back(&p);
      writeBytes(path, reportPdf({nullptr, children, "14/12/2026"}));
      const std::string all = commandOutput("pdftotext '" + path + "' -");
      EXPECT_EQ(all.find(" ; "), std::string::npos) << all;
      EXPECT_NE(all.find("; "), std::string::npos) << all;
    }
  }
  for (const char* v : {"LC_ALL", "LANGUAGE"}) ::unsetenv(v);
  std::setlocale(LC_ALL, "C");
  initTranslations();
}

}  // namespace
}  // namespace frac
