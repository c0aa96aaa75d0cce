// The printed report as a PDF: its pages (the class, then one per child), the text on them as
// pdftotext reads it, and the window's "PDF…" and "Imprimer…" on the display-less backend.
#include "classroom/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "classroom/class_window.h"
#include "classroom/fixture.h"
#include "components/headless/headless_backend.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::commandOutput;
using testing::readBytes;
using testing::writeBytes;

// Runs pdfinfo and reads the integer after "Pages:". The six characters of that label are skipped,
// and std::stoi passes over the spaces and stops at the newline. Returns -1 when the field is
// absent, so a missing or broken PDF fails the page-count checks instead of throwing.
int pdfPages(const std::string& path) {
  const std::string info = commandOutput("pdfinfo '" + path + "'");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The fixture class gets two more children. Page 1 is the class table, with every child, including
// one whose file is unreadable. Only readable children get a page of their own: six here, hence
// seven pages.
TEST(Report, ClassAndEachChildOnTheirPages) {
  ClassFixture fx;
  writeBytes(fx.dossier() + "Bloqué",
             "Ton niveau :\n4\nTes résultats :\n"
             "2-2-25 -> Niveau 4 - Fractionner une unité : 2 point(s).\n"
             "3-2-25 -> Niveau 4 - Fractionner une unité : 5 point(s).\n"
             "4-2-25 -> Niveau 4 - Fractionner une unité : 8 point(s).\n");
  writeBytes(fx.dossier() + "Ulysse", "Ton niveau :\n11\nTes résultats :\n");
  const ClassRecord c = loadClass(fx.dossier());
  // r.players holds pointers into c.players, so c must stay alive and unresized while r is used.
  Report r{&c, {}, "14/12/2026"};
  for (const PlayerRecord& p : c.players)
    if (p.error.empty()) r.players.push_back(&p);
  ASSERT_EQ(r.players.size(), 6u);
  EXPECT_EQ(r.pages(), 7);
  const std::string path = fx.dir.path() + "/rapport.pdf";
  writeBytes(path, reportPdf(r));
  EXPECT_EQ(pdfPages(path), 7);
  auto page = [&](int n) {
    return commandOutput("pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" +
                         path + "' -");
  };
  const std::string classe = page(1);
  for (const char* s : {"Tableau de la classe", "Anaïs", "Bruno, \"le grand\"", "Chloé", "Yanis",
                        "Fichier illisible : le fichier ou son dossier n'existe plus", "terminé",
                        "9,7", "page 1 sur 7", "14/12/2026"})
    EXPECT_NE(classe.find(s), std::string::npos) << s << " in\n" << classe;
  // Bloqué's three level-4 tries scored 2, 5 and 8 points, so the average is (2 + 5 + 8) / 3 =
  // 5,0. The file's date 4-2-25 is shown as 04/02/2025.
  const std::string bloque = page(3);
  for (const char* s : {"Bloqué", "À aider : 3 essais au niveau 4 sans le réussir.",
                        "niveau 4 ; 3 niveaux joués, 0 réussi", "moyenne 5,0 points",
                        "Derniers résultats", "04/02/2025"})
    EXPECT_NE(bloque.find(s), std::string::npos) << s << " in\n" << bloque;
  // Ulysse's file says level 11 and holds no results; the report is expected to say every level is
  // passed.
  EXPECT_NE(page(6).find("tous les niveaux réussis ; 0 niveau joué, 0 réussi"), std::string::npos)
      << page(6);
}

// The words of a PDF with their boxes, as pdftotext -bbox measures them (points, from the top
// left corner of the page).
struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
// pdftotext -bbox writes XHTML with one <word> element per word. Groups 1 to 4 of the pattern
// capture the box and group 5 the text, which is kept as written, entities included. The pattern
// is static, so it is compiled once.
std::vector<Word> wordsOf(const std::string& pdf) {
  const std::string html = commandOutput("pdftotext -bbox '" + pdf + "' -");
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> v;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it)
    v.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                 std::stod((*it)[4])});
  return v;
}

// What the parents read of each child: counts in the form for their number, the extra time,
// damaged lines counted but never printed; and every word at least 15 mm from the page's
// edges (a printer clips closer ones).
TEST(Report, ParentsPagesWordingAndMargins) {
  // Every test child starts at level 2; the extra time defaults to 1.0, the factor that is not
  // printed.
  auto player = [](const char* name, const std::string& lines, double extra = 1.0) {
    PlayerRecord p = playerFromBytes(name, "Ton niveau :\n2\nTes résultats :\n" + lines);
    p.extraTime = extra;
    return p;
  };
  const std::string pass = "1-10-26 -> Niveau 1 - Fractionner une unité : 12 point(s).\n";
  const std::string fail = "2-10-26 -> Niveau 2 - Fractionner une unité : 1 point(s).\n";
  // This line lacks the "- … : N point(s)." form, so it counts as unreadable: it is reported by
  // number but its text, "coupé", must appear on no page.
  const std::string damaged = "2-10-26 -> Niveau 2, \"coupé\" : 5 points\n";
  ClassRecord c;
  c.dossier = "/srv/école/CM1/";
  // Tous has two passes and a damaged line, so two levels passed and one unreadable line. Abîmé
  // has one fail and two damaged lines, so one level played, none passed, and the plural remark.
  c.players = {player("Aucun", ""), player("Un", pass, 1.25), player("Deux", pass + fail),
               player("Tous", pass + pass + damaged), player("Abîmé", damaged + damaged + fail)};
  Report r{&c, {}, "14/12/2026"};
  for (const PlayerRecord& p : c.players) r.players.push_back(&p);
  testing::TempDir d;
  const std::string pdf = d.path() + "/r.pdf";
  writeBytes(pdf, reportPdf(r));
  auto page = [&](int n) {
    return commandOutput("pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" +
                         pdf + "' -");
  };
  struct Case {
    int page;
    std::vector<std::string> said, unsaid;
  };
  // Page 1 is the class; pages 2 to 6 follow c.players in order. "× 1,25" is Un's factor in the
  // class table's time column.
  const Case cases[] = {
      {1, {"Dossier /srv/école/CM1/ : 5 joueurs", "Temps", "× 1,25"}, {"coupé"}},
      {2, {"0 niveau joué, 0 réussi"}, {"moyenne", "multiplié", "Remarque"}},
      {3,
       {"1 niveau joué, 1 réussi", "temps de chaque niveau multiplié par 1,25", "12 points"},
       {"Remarque"}},
      {4, {"2 niveaux joués, 1 réussi", "1 point", "à refaire"}, {"1 points", "multiplié"}},
      {5,
       {"2 niveaux joués, 2 réussis",
        "Remarque : 1 ligne illisible du fichier n'est pas imprimée."},
       {"coupé", "Ligne abîmée"}},
      {6,
       {"1 niveau joué, 0 réussi",
        "Remarque : 2 lignes illisibles du fichier ne sont pas imprimées."},
       {"coupé", "Ligne abîmée"}},
  };
  for (const Case& k : cases) {
    const std::string text = page(k.page);
    for (const std::string& s : k.said)
      EXPECT_NE(text.find(s), std::string::npos) << "page " << k.page << ": " << s << " in\n"
                                                 << text;
    for (const std::string& s : k.unsaid)
      EXPECT_EQ(text.find(s), std::string::npos) << "page " << k.page << ": " << s << " in\n"
                                                 << text;
  }
  // resize destroys the elements r.players points to, so r.players must be emptied before the next
  // reportPdf. The "\n" makes sure "1 joueur" is not the start of "1 joueurs".
  c.players.resize(1);
  r.players = {};
  writeBytes(pdf, reportPdf(r));
  EXPECT_NE(page(1).find("Dossier /srv/école/CM1/ : 1 joueur\n"), std::string::npos) << page(1);

  // The margins, measured on the words of a class page and a child's page.
  writeBytes(pdf, reportPdf(Report{&c, {&c.players[0]}, "14/12/2026"}));
  const std::vector<Word> words = wordsOf(pdf);
  ASSERT_GT(words.size(), 10u);
  // 15 mm is 15 / 25.4 × 72 ≈ 42.52 pt; A4 is 595.28 × 841.89 pt. Half a point of slack absorbs
  // pdftotext's rounding.
  const double margin = 15 / 25.4 * 72, width = 595.28, height = 841.89;
  // Each extreme starts at the opposite side, so the first word sets all four.
  double left = width, top = height, right = 0, bottom = 0;
  for (const Word& w : words) {
    left = std::min(left, w.xMin);
    top = std::min(top, w.yMin);
    right = std::max(right, w.xMax);
    bottom = std::max(bottom, w.yMax);
  }
  EXPECT_GE(left, margin - 0.5);
  EXPECT_GE(top, margin - 0.5);
  EXPECT_LE(bottom, height - margin + 0.5);
  EXPECT_LE(right, width - margin + 0.5);
  // And no wider than needed: the title and the footer start at the margin.
  EXPECT_LT(left, margin + 3);
  EXPECT_LT(top, margin + 5);
  EXPECT_GT(bottom, height - margin - 5);
}

// A class longer than a page continues on the next ones.
TEST(Report, LongClassOnSeveralPages) {
  ClassRecord c;
  c.dossier = "/srv/ecole/";
  // Two full class pages and one more row give three class pages. r.players is empty, so no child
  // pages follow. Only the last row, élève 164, is expected on page 3.
  for (int i = 0; i < 2 * kClassRowsPerPage + 1; ++i)
    c.players.push_back(
        playerFromBytes("élève " + std::to_string(100 + i), "Ton niveau :\n2\nTes résultats :\n"));
  const Report r{&c, {}, "14/12/2026"};
  EXPECT_EQ(r.classPages(), 3);
  testing::TempDir d;
  writeBytes(d.path() + "/r.pdf", reportPdf(r));
  EXPECT_EQ(pdfPages(d.path() + "/r.pdf"), 3);
  const std::string last = commandOutput("pdftotext -f 3 -l 3 '" + d.path() + "/r.pdf' -");
  EXPECT_NE(last.find("élève 164"), std::string::npos) << last;
  EXPECT_EQ(last.find("élève 163"), std::string::npos);
}

// "PDF…" saves the class and every child, or the selected child alone; never into the data
// folder. "Imprimer…" hands the same pages to the printer.
TEST(Report, FromTheWindow) {
  // The window's date is injected before Show, so the report's date is fixed.
  ClassFixture fx;
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  TClasse w(app, fx.dossier());
  testing::FixedDate today({14, 12, 2026});
  w.dates = &today;
  w.Show();
  const std::string path = fx.dir.path() + "/classe.pdf";
  backend.saveAnswer = path;
  w.Pdf->click();
  ASSERT_EQ(backend.saveRequests.size(), 1u);
  // With nobody selected, the save dialog offers a single kind, the whole class.
  EXPECT_EQ(backend.saveRequests[0].kinds.size(), 1u);  // nobody chosen: the class only
  // The fixture class has four readable children and one unreadable file: one class page plus four
  // child pages.
  EXPECT_EQ(pdfPages(path), 5);
  EXPECT_EQ(backend.messages.back(), "Rapport enregistré : 5 pages dans " + path + ".");

  // With a child selected, a second kind is offered; saveKind 1 picks it, so the PDF holds that
  // one page.
  w.Joueurs->selectFromUser(2);  // Chloé
  backend.saveKind = 1;
  w.Pdf->click();
  ASSERT_EQ(backend.saveRequests.size(), 2u);
  EXPECT_EQ(backend.saveRequests[1].kinds[1], "La page de Chloé seulement");
  EXPECT_EQ(pdfPages(path), 1);
  EXPECT_NE(commandOutput("pdftotext '" + path + "' -").find("Chloé"), std::string::npos);

  // A path inside the class folder is refused. No file is written, and the message starts with the
  // given text; rfind at 0 tests the prefix.
  backend.saveAnswer = fx.dossier() + "rapport.pdf";
  w.Pdf->click();
  EXPECT_FALSE(std::filesystem::exists(fx.dossier() + "rapport.pdf"));
  EXPECT_EQ(backend.messages.back().rfind("Le PDF n'a pas pu se faire.\rLe fichier ", 0), 0u);

  int pages = 0;
  // The stub printer draws each page onto an A4-sized image surface, so every page's drawing code
  // runs. It returns true as if printed, then frees the context before its surface.
  backend.printer = [&](const PrintJob& job) {
    pages = job.pages;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 595, 842);
    cairo_t* cr = cairo_create(s);
    for (int p = 0; p < job.pages; ++p) job.draw(cr, p, 595, 842);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return true;
  };
  w.Imprimer->click();
  // backend.printed records each job's title, one entry per print.
  EXPECT_EQ(backend.printed, (std::vector<std::string>{"Tableau de la classe"}));
  EXPECT_EQ(pages, 5);
  EXPECT_TRUE(backend.errors.empty());
}

}  // namespace
}  // namespace frac
