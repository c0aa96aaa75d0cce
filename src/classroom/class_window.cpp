#include "classroom/class_window.h"

#include <glib.h>

#include <cstdio>
#include <limits>

#include "classroom/charts.h"
#include "classroom/export.h"
#include "components/application.h"

namespace frac {

namespace {

std::string frenchDate(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buf;
}

// Sort key of a date: later dates are larger.
double dateKey(const Date& d) {
  return d.year * 10000.0 + d.month * 100.0 + d.day;
}

TableCell numberCell(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return {buf, v, nullptr};
}

// Sort key of an unknown figure: below every real one, negative levels included.
constexpr double kNone = -std::numeric_limits<double>::infinity();

std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n > 1 ? many : one);
}

}  // namespace

std::vector<TableRow> playerRows(const ClassRecord& c) {
  std::vector<TableRow> rows;
  rows.reserve(c.players.size());
  for (const PlayerRecord& p : c.players) {
    TableRow r(8);
    r[TClasse::ColNom] = {p.name, 0, nullptr};
    if (!p.error.empty()) {
      r[TClasse::ColNiveau] = {"", kNone, nullptr};
      r[TClasse::ColJuges] = {"", kNone, nullptr};
      r[TClasse::ColPasses] = {"", kNone, nullptr};
      r[TClasse::ColDate] = {"", kNone, nullptr};
      r[TClasse::ColPoints] = {"", kNone, nullptr};
      r[TClasse::ColCourbe] = {"", kNone, nullptr};
      r[TClasse::ColRemarque] = {"Fichier illisible : " + p.error, 0, nullptr};
      rows.push_back(std::move(r));
      continue;
    }
    r[TClasse::ColNiveau] =
        p.niveau ? numberCell(*p.niveau) : TableCell{p.levelText, kNone, nullptr};
    r[TClasse::ColJuges] = numberCell(p.judged());
    r[TClasse::ColPasses] = numberCell(p.passed());
    if (const ResultsLine* last = p.last()) {
      r[TClasse::ColDate] = {frenchDate(last->date), dateKey(last->date), nullptr};
      r[TClasse::ColPoints] = numberCell(last->points);
    } else {
      r[TClasse::ColDate] = {"", kNone, nullptr};
      r[TClasse::ColPoints] = {"", kNone, nullptr};
    }
    // The chart sorts by the mean of the points; its text is what a screen reader says.
    const PlayerRecord copy = p;
    r[TClasse::ColCourbe] = {
        plural(p.judged(), "résultat", "résultats"), p.meanPoints(),
        [copy](cairo_t* cr, int w, int h) { drawPointsStrip(cr, copy, w, h); }};
    std::string remarque;
    if (!p.niveau) remarque = "Niveau illisible";
    if (p.damaged() > 0) {
      if (!remarque.empty()) remarque += ", ";
      remarque += plural(p.damaged(), "ligne abîmée", "lignes abîmées");
    }
    r[TClasse::ColRemarque] = {remarque, 0, nullptr};
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<TableRow> historyRows(const PlayerRecord& p) {
  std::vector<TableRow> rows;
  rows.reserve(p.lines.size());
  double order = 0;
  for (const HistoryLine& l : p.lines) {
    TableRow r(5);
    if (const auto& x = l.parsed) {
      // The date sorts by day, then by the line's place in the file.
      r[0] = {frenchDate(x->date), dateKey(x->date) + order / 1e6, nullptr};
      r[1] = numberCell(x->niveau);
      r[2] = numberCell(x->points);
      r[3] = {x->passed() ? "passe" : "reste", 0, nullptr};
      r[4] = {x->activite, 0, nullptr};
    } else {
      r[0] = {"", kNone, nullptr};
      r[1] = {"", kNone, nullptr};
      r[2] = {"", kNone, nullptr};
      r[3] = {"", 0, nullptr};
      r[4] = {"Ligne abîmée : " + l.raw, 0, nullptr};
    }
    order += 1;
    rows.push_back(std::move(r));
  }
  return rows;
}

TClasse::TClasse(Application& app, std::string dossier)
    : Form(app, "Classe"), dossier_(std::move(dossier)) {
  borderless = false;
  centred = true;
  keptOnTop = false;
  setBounds({0, 0, 1000, 660});
  setCaption("Fractions : tableau de la classe");
  setColor(rgb(236, 236, 236));

  Titre = make<Label>("Titre", this);
  Titre->setFont({kDefaultFamily, 18, FontStyle::Bold, clBlack});
  Titre->setBounds({10, 8, 400, 26});
  Titre->setCaption("Tableau de la classe");
  Etat = make<Label>("Etat", this);
  Etat->setFont({kDefaultFamily, 12, FontStyle::Regular, clBlack});
  Etat->setBounds({10, 36, 700, 18});

  Rafraichir = make<Button>("Rafraichir", this);
  Rafraichir->setBounds({760, 10, 110, 32});
  Rafraichir->setCaption("Rafraîchir");
  Rafraichir->setTabOrder(1);
  Rafraichir->OnClick = [this](Component* s) { RafraichirClick(s); };
  Exporter = make<Button>("Exporter", this);
  Exporter->setBounds({880, 10, 110, 32});
  Exporter->setCaption("Exporter…");
  Exporter->setTabOrder(2);
  Exporter->OnClick = [this](Component* s) { ExporterClick(s); };

  Joueurs = make<Table>("Joueurs", this);
  Joueurs->setBounds({10, 60, 980, 290});
  Joueurs->setTabOrder(0);
  Joueurs->pictureHeight = 22;
  Joueurs->setColumns({{"Joueur", 130, SortKind::Text, false},
                       {"Niveau", 50, SortKind::Number, false},
                       {"Joués", 50, SortKind::Number, false},
                       {"Réussis", 60, SortKind::Number, false},
                       {"Dernier jour", 90, SortKind::Number, false},
                       {"Points", 50, SortKind::Number, false},
                       {"Points au fil des niveaux", 150, SortKind::Number, true},
                       {"Remarque", 150, SortKind::Text, false}});
  Joueurs->OnSelect = [this](Component*) { showHistory(); };

  Detail = make<Label>("Detail", this);
  Detail->setFont({kDefaultFamily, 13, FontStyle::Bold, clBlack});
  Detail->setBounds({10, 358, 900, 20});
  Historique = make<Table>("Historique", this);
  Historique->setBounds({10, 382, 470, 268});
  Historique->setTabOrder(3);
  // The activity last: its long text is the one to cut when the table is narrow.
  Historique->setColumns({{"Date", 90, SortKind::Number, false},
                          {"Niveau", 55, SortKind::Number, false},
                          {"Points", 55, SortKind::Number, false},
                          {"Résultat", 60, SortKind::Text, false},
                          {"Activité", 170, SortKind::Text, false}});
  Graphique = make<Panel>("Graphique", this);
  Graphique->setBounds({490, 382, 500, 268});
  Graphique->setColor(kChartBackground);
  Graphique->OnPaint = [this](cairo_t* cr, const Rect&) {
    if (const PlayerRecord* p = selectedPlayer())
      drawHistoryChart(cr, *p, Graphique->Width(), Graphique->Height());
  };

  OnKeyDown = [this](Component* s, const std::string& key, bool& handled) {
    if (key != "F5") return;
    handled = true;
    RafraichirClick(s);
  };
  relire();
}

const PlayerRecord* TClasse::selectedPlayer() const {
  auto sel = Joueurs->Selected();
  if (!sel || *sel >= classe_.players.size()) return nullptr;
  const PlayerRecord& p = classe_.players[*sel];
  return p.error.empty() ? &p : nullptr;
}

void TClasse::relire() {
  std::string keep;
  if (auto sel = Joueurs->Selected(); sel && *sel < classe_.players.size())
    keep = classe_.players[*sel].name;
  classe_ = loadClass(dossier_);
  showRows();
  for (std::size_t i = 0; !keep.empty() && i < classe_.players.size(); ++i)
    if (classe_.players[i].name == keep) Joueurs->setSelected(i);
  showHistory();
}

void TClasse::showRows() {
  Joueurs->setRows(playerRows(classe_));
  std::string etat = "Dossier " + dossier_ + " : ";
  if (!classe_.folderFound)
    etat += "introuvable.";
  else
    etat += classe_.players.empty()
                ? "aucun joueur."
                : plural(static_cast<int>(classe_.players.size()), "joueur.", "joueurs.");
  Etat->setCaption(etat);
}

void TClasse::showHistory() {
  const PlayerRecord* p = selectedPlayer();
  auto sel = Joueurs->Selected();
  if (p)
    Detail->setCaption("Historique de " + p->name + " : niveau " + p->levelText + ", " +
                       plural(p->judged(), "niveau joué", "niveaux joués") + ", " +
                       plural(p->passed(), "réussi", "réussis") + ".");
  else if (sel && *sel < classe_.players.size())
    Detail->setCaption(classe_.players[*sel].name + " : fichier illisible (" +
                       classe_.players[*sel].error + ").");
  else
    Detail->setCaption("Choisis un joueur pour voir son historique.");
  Historique->setRows(p ? historyRows(*p) : std::vector<TableRow>{});
  Graphique->invalidate();
}

void TClasse::RafraichirClick(Component*) {
  relire();
}

void TClasse::ExporterClick(Component*) {
  std::optional<std::string> path =
      app().backend().chooseSaveFile("Exporter les résultats de la classe", "classe.csv");
  if (!path) return;
  // The folder as it is now, not as it was when the window last read it.
  const ClassRecord now = loadClass(dossier_);
  const std::string csv = classCsv(now);
  saveExport(*path, csv);
  int lignes = 0, illisibles = 0;
  for (const PlayerRecord& p : now.players) {
    lignes += static_cast<int>(p.lines.size());
    illisibles += !p.error.empty();
  }
  std::string msg = "Exporté : " + plural(lignes, "ligne", "lignes") + " dans " + *path + ".";
  if (illisibles > 0) {
    msg += '\r';
    msg += plural(illisibles, "fichier illisible n'a pas été exporté.",
                  "fichiers illisibles n'ont pas été exportés.");
  }
  app().ShowMessage(msg);
}

}  // namespace frac
