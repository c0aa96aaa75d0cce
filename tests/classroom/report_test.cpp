// The printed report as a PDF: its pages (the class, then one per child), the text on them as
// pdftotext reads it, and the window's "PDF…" and "Imprimer…" on the display-less backend.
#include "classroom/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "classroom/class_window.h"
#include "classroom/fixture.h"
#include "components/headless/headless_backend.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::commandOutput;
using testing::readBytes;
using testing::writeBytes;

int pdfPages(const std::string& path) {
  const std::string info = commandOutput("pdfinfo '" + path + "'");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

TEST(Report, ClassAndEachChildOnTheirPages) {
  ClassFixture fx;
  writeBytes(fx.dossier() + "Bloqué",
             "Ton niveau :\n4\nTes résultats :\n"
             "2-2-25 -> Niveau 4 - Fractionner une unité : 2 point(s).\n"
             "3-2-25 -> Niveau 4 - Fractionner une unité : 5 point(s).\n"
             "4-2-25 -> Niveau 4 - Fractionner une unité : 8 point(s).\n");
  writeBytes(fx.dossier() + "Ulysse", "Ton niveau :\n11\nTes résultats :\n");
  const ClassRecord c = loadClass(fx.dossier());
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
  const std::string bloque = page(3);
  // The counts read as they always have, whatever the count (the report says "0 réussis").
  for (const char* s : {"Bloqué", "À aider : 3 essais au niveau 4 sans le réussir.",
                        "niveau 4 ; 3 niveaux joués, 0 réussis", "moyenne 5,0 points",
                        "Derniers résultats", "04/02/2025"})
    EXPECT_NE(bloque.find(s), std::string::npos) << s << " in\n" << bloque;
  EXPECT_NE(page(6).find("tous les niveaux réussis ; 0 niveaux joués, 0 réussis"),
            std::string::npos)
      << page(6);
}

// A class longer than a page continues on the next ones.
TEST(Report, LongClassOnSeveralPages) {
  ClassRecord c;
  c.dossier = "/srv/ecole/";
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
  EXPECT_EQ(backend.saveRequests[0].kinds.size(), 1u);  // nobody chosen: the class only
  EXPECT_EQ(pdfPages(path), 5);
  EXPECT_EQ(backend.messages.back(), "Rapport enregistré : 5 pages dans " + path + ".");

  w.Joueurs->selectFromUser(2);  // Chloé
  backend.saveKind = 1;
  w.Pdf->click();
  ASSERT_EQ(backend.saveRequests.size(), 2u);
  EXPECT_EQ(backend.saveRequests[1].kinds[1], "La page de Chloé seulement");
  EXPECT_EQ(pdfPages(path), 1);
  EXPECT_NE(commandOutput("pdftotext '" + path + "' -").find("Chloé"), std::string::npos);

  backend.saveAnswer = fx.dossier() + "rapport.pdf";
  w.Pdf->click();
  EXPECT_FALSE(std::filesystem::exists(fx.dossier() + "rapport.pdf"));
  EXPECT_EQ(backend.messages.back().rfind("Le PDF n'a pas pu se faire.\rLe fichier ", 0), 0u);

  int pages = 0;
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
  EXPECT_EQ(backend.printed, (std::vector<std::string>{"Tableau de la classe"}));
  EXPECT_EQ(pages, 5);
  EXPECT_TRUE(backend.errors.empty());
}

}  // namespace
}  // namespace frac
