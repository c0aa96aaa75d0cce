// The teacher's window on the display-less backend: rows, sorting, the selected player's
// history and chart, re-reading the folder, the export, and the files left as they were.
#include "classroom/class_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "classroom/charts.h"
#include "classroom/fixture.h"
#include "components/application.h"
#include "components/headless/headless_backend.h"

namespace frac {
namespace {

using testing::ClassFixture;
using testing::folderState;
using testing::kExpectedCsv;
using testing::readBytes;
using testing::writeBytes;

class ClassWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    before = folderState(fx.dossier());
    w = std::make_unique<TClasse>(app, fx.dossier());
    w->Show();
  }
  void TearDown() override { w.reset(); }

  // The text of a column for each row, in the order shown.
  std::vector<std::string> shown(const Table& t, int column) const {
    std::vector<std::string> v;
    for (std::size_t i : t.displayOrder())
      v.push_back(t.Rows()[i][static_cast<std::size_t>(column)].text);
    return v;
  }
  std::vector<std::string> names() const { return shown(*w->Joueurs, TClasse::ColNom); }
  std::size_t indexOf(const std::string& name) const {
    const auto& players = w->classe().players;
    for (std::size_t i = 0; i < players.size(); ++i)
      if (players[i].name == name) return i;
    ADD_FAILURE() << "no player " << name;
    return 0;
  }

  ClassFixture fx;
  std::map<std::string, std::string> before;
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  std::unique_ptr<TClasse> w;
};

TEST_F(ClassWindow, OneRowPerPlayerWithItsFigures) {
  EXPECT_EQ(w->Etat->Caption(), "Dossier " + fx.dossier() + " : 5 joueurs.");
  EXPECT_EQ(names(),
            (std::vector<std::string>{"Anaïs", "Bruno, \"le grand\"", "Chloé", "Yanis", "Zélie"}));
  // Name, playing now, level, help, judged, passed, last date, last points, mean, chart (as read
  // aloud), extra time, remark.
  const std::vector<std::vector<std::string>> expected = {
      {"Anaïs", "", "3", "", "3", "2", "06/03/2011", "10", "9,7", "3 résultats", "", ""},
      {"Bruno, \"le grand\"", "", "7", "", "2", "1", "02/12/2024", "4", "7,5", "2 résultats", "",
       ""},
      {"Chloé", "", "2", "", "2", "1", "13/12/2024", "3", "6,5", "2 résultats", "",
       "2 lignes abîmées"},
      {"Yanis", "", "", "", "", "", "", "", "", "", "",
       "Fichier illisible : le fichier ou son dossier n'existe plus"},
      {"Zélie", "", "1", "", "0", "0", "", "", "", "0 résultat", "", ""}};
  ASSERT_EQ(w->Joueurs->Rows().size(), expected.size());
  for (std::size_t r = 0; r < expected.size(); ++r)
    for (std::size_t c = 0; c < expected[r].size(); ++c)
      EXPECT_EQ(w->Joueurs->Rows()[r][c].text, expected[r][c]) << "row " << r << ", column " << c;
  // Only readable players have a chart to draw.
  EXPECT_TRUE(w->Joueurs->Rows()[0][TClasse::ColCourbe].draw);
  EXPECT_FALSE(w->Joueurs->Rows()[3][TClasse::ColCourbe].draw);
}

// Clicking a column's title sorts by it, a second click turns the order round; players whose
// figure is unknown come first going up; ties keep the roster's order.
TEST_F(ClassWindow, SortingByEachColumn) {
  const std::string A = "Anaïs", B = "Bruno, \"le grand\"", C = "Chloé", Y = "Yanis", Z = "Zélie";
  struct Case {
    int column;
    std::vector<std::string> up;
  };
  for (const Case& c :
       {Case{TClasse::ColNom, {A, B, C, Y, Z}}, Case{TClasse::ColNiveau, {Y, Z, C, A, B}},
        Case{TClasse::ColAider, {Y, A, B, C, Z}}, Case{TClasse::ColMoyenne, {Y, Z, C, B, A}},
        Case{TClasse::ColTemps, {A, B, C, Y, Z}}, Case{TClasse::ColJuges, {Y, Z, B, C, A}},
        Case{TClasse::ColPasses, {Y, Z, B, C, A}}, Case{TClasse::ColDate, {Y, Z, A, B, C}},
        Case{TClasse::ColPoints, {Y, Z, C, B, A}}, Case{TClasse::ColCourbe, {Y, Z, C, B, A}},
        Case{TClasse::ColRemarque, {A, B, Z, C, Y}}}) {
    w->Joueurs->clickTitle(c.column);
    EXPECT_EQ(w->Joueurs->SortColumn(), c.column);
    EXPECT_TRUE(w->Joueurs->SortAscending());
    EXPECT_EQ(names(), c.up) << "column " << c.column;
    w->Joueurs->clickTitle(c.column);
    EXPECT_FALSE(w->Joueurs->SortAscending());
    EXPECT_EQ(names(), std::vector<std::string>(c.up.rbegin(), c.up.rend()))
        << "column " << c.column << " going down";
  }
}

TEST_F(ClassWindow, SelectedPlayersHistory) {
  EXPECT_EQ(w->Detail->Caption(), "Choisis un joueur pour voir son historique.");
  EXPECT_TRUE(w->Historique->Rows().empty());

  w->Joueurs->selectFromUser(indexOf("Chloé"));
  EXPECT_EQ(w->Detail->Caption(),
            "Historique de Chloé : niveau 2, 2 niveaux joués, 1 réussi, moyenne 6,5 points.");
  const std::vector<std::vector<std::string>> chloe = {
      {"13/12/2024", "1", "10", "passe", "Fractionner une unité"},
      {"13/12/2024", "2", "3", "reste", "Fractionner une unit\xef\xbf\xbd"},
      {"", "", "", "", "Ligne abîmée : 14-12-24 -> Niveau 2, \"coupé\" : 5 points"},
      {"", "", "", "",
       "Ligne abîmée : 32-12-24 -> Niveau 2 - Fractionner une unité : 9 point(s)."}};
  ASSERT_EQ(w->Historique->Rows().size(), chloe.size());
  for (std::size_t r = 0; r < chloe.size(); ++r)
    for (std::size_t c = 0; c < chloe[r].size(); ++c)
      EXPECT_EQ(w->Historique->Rows()[r][c].text, chloe[r][c]) << "row " << r << ", column " << c;
  // Sorting the history by date keeps the file's order within a day.
  w->Historique->clickTitle(0);
  w->Historique->clickTitle(0);
  EXPECT_EQ(shown(*w->Historique, 1), (std::vector<std::string>{"2", "1", "", ""}));

  w->Joueurs->selectFromUser(indexOf("Yanis"));
  EXPECT_EQ(w->Detail->Caption(),
            "Yanis : fichier illisible (le fichier ou son dossier n'existe plus).");
  EXPECT_TRUE(w->Historique->Rows().empty());
  w->Joueurs->selectFromUser(std::nullopt);
  EXPECT_EQ(w->Detail->Caption(), "Choisis un joueur pour voir son historique.");
}

// The larger chart is painted on the panel for the selected player only.
TEST_F(ClassWindow, HistoryChartOnThePanel) {
  auto countPass = [&] {
    const int W = w->Graphique->Width(), H = w->Graphique->Height();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    w->Graphique->paint(cr, {0, 0, W, H});
    cairo_destroy(cr);
    cairo_surface_flush(s);
    int n = 0;
    for (int y = 0; y < H; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
      for (int x = 0; x < W; ++x)
        n += (row[x] & 0xFFFFFF) == ((static_cast<std::uint32_t>(redOf(kPassColour)) << 16) |
                                     (static_cast<std::uint32_t>(greenOf(kPassColour)) << 8) |
                                     static_cast<std::uint32_t>(blueOf(kPassColour)));
    }
    cairo_surface_destroy(s);
    return n;
  };
  EXPECT_EQ(countPass(), 0);
  w->Joueurs->selectFromUser(indexOf("Anaïs"));
  EXPECT_GT(countPass(), 1000);
  w->Joueurs->selectFromUser(indexOf("Zélie"));
  EXPECT_EQ(countPass(), 0);
}

// F5 and "Rafraîchir" read the folder again: a new line, a new player, a player gone; the
// selected player stays selected.
TEST_F(ClassWindow, RereadsTheFolder) {
  w->Joueurs->selectFromUser(indexOf("Bruno, \"le grand\""));
  const std::string bruno = fx.dossier() + "Bruno, \"le grand\"";
  writeBytes(bruno, readBytes(bruno) +
                        "\r\n3-12-24 -> Niveau 7 - Isoler une fraction inférieure à l'unité : 10 "
                        "point(s).\r\n");
  writeBytes(fx.dossier() + "Denis", "Ton niveau :\n1\nTes résultats :\n");
  std::filesystem::remove(fx.dossier() + "Anaïs");

  EXPECT_FALSE(w->keyDown("F6"));
  EXPECT_EQ(w->Joueurs->Rows().size(), 5u);
  EXPECT_TRUE(w->keyDown("F5"));
  EXPECT_EQ(names(),
            (std::vector<std::string>{"Bruno, \"le grand\"", "Chloé", "Denis", "Yanis", "Zélie"}));
  ASSERT_TRUE(w->Joueurs->Selected());
  EXPECT_EQ(*w->Joueurs->Selected(), 0u);
  EXPECT_EQ(w->Detail->Caption(),
            "Historique de Bruno, \"le grand\" : niveau 7, 3 niveaux joués, 2 réussis, moyenne 8,3 "
            "points.");
  EXPECT_EQ(w->Historique->Rows().size(), 3u);

  std::filesystem::remove(bruno);
  w->Rafraichir->click();
  EXPECT_EQ(names(), (std::vector<std::string>{"Chloé", "Denis", "Yanis", "Zélie"}));
  EXPECT_FALSE(w->Joueurs->Selected());
  EXPECT_EQ(w->Detail->Caption(), "Choisis un joueur pour voir son historique.");
}

TEST_F(ClassWindow, ExportsTheFolderAsItIsNow) {
  const std::string path = fx.dir.path() + "/classe.csv";
  backend.saveAnswer = path;
  backend.saveKind = TClasse::ResultatsStandard;
  w->Exporter->click();
  ASSERT_EQ(backend.saveQuestions.size(), 1u);
  EXPECT_EQ(backend.saveQuestions[0], "Exporter les résultats de la classe | classe.csv");
  EXPECT_EQ(readBytes(path), kExpectedCsv);
  ASSERT_EQ(backend.messages.size(), 1u);
  EXPECT_EQ(backend.messages[0],
            "Exporté : 9 lignes dans " + path + ".\r1 fichier illisible n'a pas été exporté.");
  EXPECT_TRUE(backend.errors.empty());

  // A player registered since the window opened is exported too.
  writeBytes(fx.dossier() + "Denis",
             "Ton niveau :\n2\nTes résultats :\n1-1-26 -> Niveau 1 - Fractionner une unité : 10 "
             "point(s).\n");
  w->Exporter->click();
  EXPECT_EQ(readBytes(path),
            kExpectedCsv + "Denis,2026-01-01,1,Fractionner une unité,10,passe\r\n");
  std::filesystem::remove(fx.dossier() + "Denis");
  before = folderState(fx.dossier());

  // Cancelled: nothing written, nothing said.
  backend.saveAnswer.reset();
  std::filesystem::remove(path);
  w->Exporter->click();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(backend.messages.size(), 2u);

  // A place that cannot be written, and the data folder itself: the view's own box says why,
  // in French; the window stays open.
  backend.saveAnswer = fx.dir.path() + "/absent/classe.csv";
  w->Exporter->click();
  backend.saveAnswer = fx.dossier() + "Anaïs";
  w->Exporter->click();
  EXPECT_TRUE(backend.errors.empty());
  ASSERT_EQ(backend.messages.size(), 4u);
  EXPECT_EQ(backend.messages[2],
            "L'export n'a pas pu se faire.\rImpossible d'enregistrer le "
            "fichier " +
                fx.dir.path() +
                "/absent/classe.csv : dossier "
                "introuvable.");
  EXPECT_EQ(backend.messages[3].rfind("L'export n'a pas pu se faire.\rLe fichier " + fx.dossier() +
                                          "Anaïs serait dans le dossier des joueurs",
                                      0),
            0u)
      << backend.messages[3];
  EXPECT_FALSE(app.Terminated());
  EXPECT_FALSE(backend.quitRequested);
}

// The dialog offers the four kinds, the French spreadsheet's first, and opens in the user's
// documents folder each time (nothing of the last export is remembered).
TEST_F(ClassWindow, ExportKindsAndWhereTheDialogOpens) {
  const std::string path = fx.dir.path() + "/x.csv";
  backend.saveAnswer = path;
  for (std::size_t kind : {0u, 1u, 2u, 3u}) {
    backend.saveKind = kind;
    w->Exporter->click();
    const ClassRecord c = loadClass(fx.dossier());
    const std::string expected[] = {classCsv(c, kCsvTableur), classCsv(c),
                                    playersCsv(c, kCsvTableur), playersCsv(c)};
    EXPECT_EQ(readBytes(path), expected[kind]) << kind;
  }
  ASSERT_EQ(backend.saveRequests.size(), 4u);
  for (const SaveRequest& r : backend.saveRequests) {
    EXPECT_EQ(r.folder, documentsFolder());
    EXPECT_EQ(r.kinds.size(), 4u);
  }
  EXPECT_EQ(backend.saveRequests[0].kinds[0], "Résultats, pour un tableur en français (;)");
  EXPECT_EQ(backend.messages.back(), "Exporté : 5 joueurs dans " + path + ".");
  EXPECT_TRUE(std::filesystem::is_directory(documentsFolder()));
}

// The window is resizable down to its minimum size; the table and the history share the
// growth, the buttons keep to the right edge.
TEST_F(ClassWindow, ResizeLaysTheWindowOut) {
  EXPECT_TRUE(w->resizable);
  // Opened wide enough for the table's columns, which the 1000 pixels drawn for are not.
  EXPECT_GT(w->Width(), 1000);
  EXPECT_EQ(w->Joueurs->BoundsRect(), (Rect{10, 60, w->Width() - 20, 284}));
  EXPECT_EQ(w->Joueurs->Width(), w->tableWidthNeeded());
  EXPECT_EQ(w->Annee->Left() + w->Annee->Width(), w->Width() - 10);
  w->userResized(1400, 900);
  EXPECT_EQ(w->Joueurs->BoundsRect(), (Rect{10, 60, 1380, 404}));
  EXPECT_EQ(w->Niveau->BoundsRect(), (Rect{1295, 470, 95, 28}));
  EXPECT_EQ(w->Historique->BoundsRect(), (Rect{10, 502, 670, 388}));
  EXPECT_EQ(w->Graphique->BoundsRect(), (Rect{690, 502, 700, 388}));
  // Nothing overlaps and everything stays inside, at each size.
  for (Size s : {Size{1400, 900}, Size{900, 480}, Size{1000, 660}, Size{1920, 1080}}) {
    w->userResized(s.width, s.height);
    const Control* parts[] = {w->Joueurs,   w->Detail, w->Historique,
                              w->Graphique, w->Niveau, w->Pdf};
    for (const Control* c : parts) {
      EXPECT_LE(c->Left() + c->Width(), s.width - 9) << c->Name() << " at " << s.width;
      EXPECT_LE(c->Top() + c->Height(), s.height - 9) << c->Name() << " at " << s.height;
    }
    EXPECT_LT(w->Joueurs->Top() + w->Joueurs->Height(), w->Detail->Top());
    EXPECT_LE(w->Detail->Top() + w->Detail->Height(), w->Historique->Top());
    EXPECT_LT(w->Historique->Left() + w->Historique->Width(), w->Graphique->Left());
    EXPECT_LT(w->Detail->Left() + w->Detail->Width(), w->Niveau->Left());
    EXPECT_LT(w->Titre->Left() + w->Titre->Width(), w->Rafraichir->Left());
    EXPECT_LT(w->Etat->Left() + w->Etat->Width(), w->Rafraichir->Left());
    EXPECT_LE(w->Joueurs->Top() + w->Joueurs->Height(), w->Niveau->Top());
  }
}

// Whatever the window did, the players' folder is as it was: no file written, moved or left.
TEST_F(ClassWindow, LeavesThePlayersFilesAlone) {
  for (int c = 0; c < 11; ++c) w->Joueurs->clickTitle(c);
  for (std::size_t i = 0; i < w->Joueurs->Rows().size(); ++i) w->Joueurs->selectFromUser(i);
  w->keyDown("F5");
  backend.saveAnswer = fx.dir.path() + "/x.csv";
  w->Exporter->click();
  EXPECT_EQ(folderState(fx.dossier()), before);
}

TEST(ClassWindowFolder, MissingOrEmptyFolder) {
  testing::TempDir d;
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  {
    TClasse w(app, d.path() + "/absent/");
    EXPECT_EQ(w.Etat->Caption(), "Dossier " + d.path() + "/absent/ : introuvable.");
    EXPECT_TRUE(w.Joueurs->Rows().empty());
    EXPECT_FALSE(std::filesystem::exists(d.path() + "/absent"));
  }
  TClasse w(app, d.path() + "/");
  EXPECT_EQ(w.Etat->Caption(), "Dossier " + d.path() + "/ : aucun joueur.");
}

}  // namespace
}  // namespace frac

namespace frac {
namespace {

// An unknown level sorts below any level a file can hold, a negative one included.
TEST(ClassWindowFolder, UnknownLevelsSortFirst) {
  testing::TempDir d;
  const std::string dossier = d.path() + "/";
  testing::writeBytes(dossier + "a", "Ton niveau :\n-2\nTes résultats :\n");
  testing::writeBytes(dossier + "b", "Ton niveau :\nneuf\nTes résultats :\n");
  ASSERT_EQ(::symlink("nowhere", (dossier + "c").c_str()), 0);
  testing::writeBytes(dossier + "d", "Ton niveau :\n-2147483648\nTes résultats :\n");
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  TClasse w(app, dossier);
  w.Show();
  w.Joueurs->clickTitle(TClasse::ColNiveau);
  std::vector<std::string> order;
  for (std::size_t i : w.Joueurs->displayOrder()) order.push_back(w.Joueurs->Rows()[i][0].text);
  // b and c are unknown (kept in the roster's order), then the real levels going up.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "d", "a"}));
  EXPECT_EQ(w.Joueurs->Rows()[1][TClasse::ColNiveau].text, "");
  EXPECT_EQ(w.Joueurs->Rows()[1][TClasse::ColRemarque].text, "Niveau illisible : « neuf »");
}

}  // namespace
}  // namespace frac
