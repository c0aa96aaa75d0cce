/*
 * The teacher's class window, built from the kLayout table, which gives each control its box,
 * caption, tab order, click handler and how it follows a resize. relire reads the class folder
 * into a fresh shared ClassRecord, keeps the selected child by name, refills the player table and
 * state line, and then showHistory fills the detail caption, history table and chart. Every button
 * handler runs inside guarded, which turns an exception into a message. Changes to the folder are
 * confirmed first, warn when the child is playing somewhere, run on a worker thread through
 * offWindow, and are followed by relire so the table shows the result.
 */
#include "classroom/class_window.h"

#include <glib.h>

#include <array>
#include <chrono>
#include <future>
#include <limits>

#include "classroom/charts.h"
#include "classroom/export.h"
#include "classroom/manage.h"
#include "classroom/report.h"
#include "components/application.h"
#include "components/i18n.h"
#include "players/class_folder.h"
#include "players/extra_time.h"
#include "players/names.h"
#include "players/presence.h"

namespace frac {

namespace {

using K = ClassLayoutRow::Kind;
constexpr Font kTitle{kDefaultFamily, 18, FontStyle::Bold, clBlack};
constexpr Font kSmall{kDefaultFamily, 12, FontStyle::Regular, clBlack};
constexpr Font kDetail{kDefaultFamily, 13, FontStyle::Bold, clBlack};
// Each Follow gives the fractions of the window's growth added to left, top, width and height in
// FormResize: kRight moves a button with the right edge, kRightMiddle also moves it down by half
// the added height, with the lower half of the window.
constexpr ClassLayoutRow::Follow kRight{1, 0, 0, 0};
constexpr ClassLayoutRow::Follow kRightMiddle{1, 0.5f, 0, 0};

// clang-format off
constexpr std::array<ClassLayoutRow, 16> kLayout{{
    {.name = "Titre", .kind = K::Label, .box = {10, 8, 320, 26}, .text = N_("Tableau de la classe"),
     .font = kTitle},
    {.name = "Etat", .kind = K::Label, .box = {10, 36, 435, 18}, .font = kSmall,
     .follow = {0, 0, 1, 0}},
    {.name = "Rafraichir", .kind = K::Button, .box = {455, 10, 100, 32}, .text = N_("Rafraîchir"),
     .tab = 1, .onClick = &TClasse::RafraichirClick, .follow = kRight},
    {.name = "Exporter", .kind = K::Button, .box = {560, 10, 100, 32}, .text = N_("Exporter…"),
     .tab = 2, .onClick = &TClasse::ExporterClick, .follow = kRight},
    {.name = "Imprimer", .kind = K::Button, .box = {665, 10, 100, 32}, .text = N_("Imprimer…"),
     .tab = 3, .onClick = &TClasse::ImprimerClick, .follow = kRight},
    {.name = "Pdf", .kind = K::Button, .box = {770, 10, 90, 32}, .text = N_("PDF…"),
     .tab = 4, .onClick = &TClasse::PdfClick, .follow = kRight},
    {.name = "Annee", .kind = K::Button, .box = {865, 10, 125, 32}, .text = N_("Nouvelle année…"),
     .tab = 5, .onClick = &TClasse::AnneeClick, .follow = kRight},
    {.name = "Joueurs", .kind = K::Table, .box = {10, 60, 980, 284}, .tab = 0,
     .follow = {0, 0, 1, 0.5f}},
    {.name = "Detail", .kind = K::Label, .box = {10, 356, 455, 20}, .font = kDetail,
     .follow = {0, 0.5f, 1, 0}},
    // The selected child's management, beside whose history is shown; a removed child's return
    // beside its removal.
    {.name = "Temps", .kind = K::Button, .box = {475, 350, 100, 28}, .text = N_("Temps…"),
     .tab = 6, .onClick = &TClasse::TempsClick, .follow = kRightMiddle},
    {.name = "Renommer", .kind = K::Button, .box = {580, 350, 100, 28}, .text = N_("Renommer…"),
     .tab = 7, .onClick = &TClasse::RenommerClick, .follow = kRightMiddle},
    {.name = "Retirer", .kind = K::Button, .box = {685, 350, 100, 28}, .text = N_("Retirer…"),
     .tab = 8, .onClick = &TClasse::RetirerClick, .follow = kRightMiddle},
    {.name = "Retablir", .kind = K::Button, .box = {790, 350, 100, 28}, .text = N_("Rétablir…"),
     .tab = 9, .onClick = &TClasse::RetablirClick, .follow = kRightMiddle},
    {.name = "Niveau", .kind = K::Button, .box = {895, 350, 95, 28}, .text = N_("Niveau…"),
     .tab = 10, .onClick = &TClasse::NiveauClick, .follow = kRightMiddle},
    {.name = "Historique", .kind = K::Table, .box = {10, 382, 470, 268}, .tab = 11,
     .follow = {0, 0.5f, 0.5f, 0.5f}},
    {.name = "Graphique", .kind = K::Panel, .box = {490, 382, 500, 268},
     .follow = {0.5f, 0.5f, 0.5f, 0.5f}},
}};
// clang-format on

const SystemDate kSystemDate;

}  // namespace

// The constructor and FormResize walk this same table, so a row added here is created and resized
// without further code.
std::span<const ClassLayoutRow> classLayout() {
  return {kLayout.data(), kLayout.size()};
}

// Falls back to the home folder when the documents folder is unset or is not an existing
// directory.
std::string documentsFolder() {
  const char* docs = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (docs && g_file_test(docs, G_FILE_TEST_IS_DIR)) return docs;
  return g_get_home_dir();
}

TClasse::TClasse(Application& app, std::string dossier)
    : Form(app, "Classe"),
      // Absolute, so that every message names the folder as a file manager shows it.
      dossier_(absoluteFolder(dossier)),
      classe_(std::make_shared<ClassRecord>()) {
  borderless = false;
  centred = true;
  keptOnTop = false;
  resizable = true;
  designed_ = {1000, 660};
  minimumSize = {900, 480};
  setBounds({0, 0, designed_.width, designed_.height});
  setCaption(_("Fractions : tableau de la classe"));
  setColor(rgb(236, 236, 236));

  // Each row makes one control named after row.name; handlers capture the member pointer by value
  // and call it on this window.
  for (const ClassLayoutRow& row : classLayout()) {
    Control* c = nullptr;
    switch (row.kind) {
      case K::Label:
        c = make<Label>(row.name, this);
        break;
      case K::Button: {
        auto* b = make<Button>(row.name, this);
        if (row.onClick) b->OnClick = [this, h = row.onClick](Component* s) { (this->*h)(s); };
        c = b;
        break;
      }
      case K::Table:
        c = make<Table>(row.name, this);
        break;
      case K::Panel:
        c = make<Panel>(row.name, this);
        break;
    }
    c->setFont(row.font);
    c->setBounds(row.box);
    c->setTabOrder(row.tab);
    if (*row.text) c->setCaption(_(row.text));
  }
  // Looked up by name once every control exists, so each name here must match a row of kLayout.
  Titre = find<Label>("Titre");
  Etat = find<Label>("Etat");
  Rafraichir = find<Button>("Rafraichir");
  Exporter = find<Button>("Exporter");
  Imprimer = find<Button>("Imprimer");
  Pdf = find<Button>("Pdf");
  Niveau = find<Button>("Niveau");
  Temps = find<Button>("Temps");
  Renommer = find<Button>("Renommer");
  Retirer = find<Button>("Retirer");
  Annee = find<Button>("Annee");
  Retablir = find<Button>("Retablir");
  Joueurs = find<Table>("Joueurs");
  Detail = find<Label>("Detail");
  Historique = find<Table>("Historique");
  Graphique = find<Panel>("Graphique");
  // Labels keep the width of their box: a long folder name or history line does not push
  // anything aside.
  for (Label* l : {Titre, Etat, Detail}) l->setAutoSize(false);

  Joueurs->pictureHeight = 22;
  Joueurs->setColumns(classTableColumns());
  // Selecting a row refreshes the detail caption, the history table and the chart together.
  Joueurs->OnSelect = [this](Component*) { showHistory(); };
  Historique->setColumns(historyTableColumns());
  Graphique->setColor(kChartBackground);
  // Draws only for a readable selected child; otherwise the panel shows just its background
  // colour.
  Graphique->OnPaint = [this](cairo_t* cr, const Rect&) {
    if (const PlayerRecord* p = selectedPlayer())
      drawHistoryChart(cr, *p, Graphique->Width(), Graphique->Height());
  };

  OnResize = [this](Component* s) { FormResize(s); };
  // F5 acts as the refresh button and is marked handled so it goes no further.
  OnKeyDown = [this](Component* s, const std::string& key, bool& handled) {
    if (key != "F5") return;
    handled = true;
    RafraichirClick(s);
  };
  // Presence files are judged against the clock folderClock returns for the folder; playingNow and
  // relire both read through it.
  folderClock = [](const std::string& d) { return presenceClock(d); };
  relire();
  // Opened wide enough for every column in the language in use, as far as the screen allows:
  // a name is cut only where the screen is too small for the table.
  const int growth = tableWidthNeeded() - Joueurs->Width();
  const int screen = app.backend().screenSize().width;
  if (growth > 0) {
    int width = designed_.width + growth;
    // A screen width of 0 is taken as unknown and leaves the width unclamped.
    if (screen > 0) width = std::max(std::min(width, screen), minimumSize.width);
    setBounds({0, 0, width, designed_.height});
    FormResize(this);
  }
}

// The sum of every column's width plus the frame allowance, compared with the table's own width in
// the constructor.
int TClasse::tableWidthNeeded() const {
  // The frame's shadow and a vertical scroll bar, which a longer class shows.
  constexpr int kFrame = 24;
  int width = kFrame;
  for (std::size_t i = 0; i < Joueurs->Columns().size(); ++i) width += Joueurs->columnWidth(i);
  return width;
}

// sw and sh are the growth when larger than designed and the loss when smaller: a window 900 wide
// gives sw = -100, so Joueurs (width follow 1) becomes 880 wide and Rafraichir (left follow 1)
// moves to 355. Every size is kept at least 1 px.
void TClasse::FormResize(Component*) {
  const int dw = std::max(0, Width() - designed_.width);
  const int dh = std::max(0, Height() - designed_.height);
  // Smaller than drawn for (down to the minimum size): the parts share the loss the same way.
  const int sw = Width() < designed_.width ? Width() - designed_.width : dw;
  const int sh = Height() < designed_.height ? Height() - designed_.height : dh;
  for (const ClassLayoutRow& row : classLayout()) {
    auto* c = find<Control>(row.name);
    const ClassLayoutRow::Follow& f = row.follow;
    c->setBounds({row.box.left + static_cast<int>(f.left * sw),
                  row.box.top + static_cast<int>(f.top * sh),
                  std::max(1, row.box.width + static_cast<int>(f.width * sw)),
                  std::max(1, row.box.height + static_cast<int>(f.height * sh))});
  }
  // The chart is drawn to the panel's current size, so it is redrawn after each resize.
  Graphique->invalidate();
}

// Null when nothing is selected, when the index lies past the players read last, or when that
// child's file could not be read.
const PlayerRecord* TClasse::selectedPlayer() const {
  auto sel = Joueurs->Selected();
  if (!sel || *sel >= classe_->players.size()) return nullptr;
  const PlayerRecord& p = classe_->players[*sel];
  return p.error.empty() ? &p : nullptr;
}

// Only std::exception is caught; the message is the translated action, a carriage return, then the
// exception's text. Callers pass `what` marked with N_ so it is translated here.
void TClasse::guarded(const char* what, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // The view's own box: one OK button; nothing the teacher answers closes the window.
    app().ShowMessage(formatText(_("%s n'a pas pu se faire."), _(what)) + "\r" + e.what());
  }
}

// The change runs on another thread while the backend's waitFor polls the future until it is
// ready, with no practical time limit; done.get() then rethrows any exception of the change, so
// guarded reports it. The reference captures of callers stay valid because this waits for the end.
void TClasse::offWindow(const std::function<void()>& change) {
  std::future<void> done = std::async(std::launch::async, change);
  app().backend().waitFor(
      [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
      std::numeric_limits<int>::max());
  done.get();
}

// The selection is kept by name, not index, since a change can add, rename or remove players and
// shift every index; presences are attached before classe_ is replaced as a whole.
void TClasse::relire() {
  std::string keep;
  if (auto sel = Joueurs->Selected(); sel && *sel < classe_->players.size())
    keep = classe_->players[*sel].name;
  ClassRecord c = loadClass(dossier_);
  attachPresences(c, readPresences(dossier_, folderClock(dossier_)));
  classe_ = std::make_shared<const ClassRecord>(std::move(c));
  showRows();
  for (std::size_t i = 0; !keep.empty() && i < classe_->players.size(); ++i)
    if (classe_->players[i].name == keep) Joueurs->setSelected(i);
  showHistory();
}

// The state line: the folder, then exactly one of not found, unreadable, empty, or the player
// count with those to help.
void TClasse::showRows() {
  Joueurs->setRows(playerRows(classe_));
  const ClassRecord& c = *classe_;
  std::string etat = formatText(_("Dossier %s : "), dossier_.c_str());
  if (!c.folderFound)
    etat += _("introuvable.");
  else if (!c.folderError.empty())
    etat += formatText(_("illisible (%s)."), c.folderError.c_str());
  else if (c.players.empty())
    etat += _("aucun joueur.");
  else {
    int stuck = 0;
    // Only children whose file was read count as needing help.
    for (const PlayerRecord& p : c.players) stuck += p.error.empty() && p.stuck();
    etat += plural(static_cast<int>(c.players.size()), "joueur", "joueurs");
    if (stuck > 0) etat += ", " + plural(stuck, "à aider", "à aider");
    etat += ".";
  }
  // Lines of the extra-time settings that do not count are reported whatever the folder's state.
  if (const int n = static_cast<int>(c.settingsProblems.size()); n > 0)
    etat += " " + formatText(_("Temps supplémentaires : %s (voir « Temps… »)."),
                             plural(n, "ligne ne compte pas", "lignes ne comptent pas").c_str());
  Etat->setCaption(etat);
}

// Three captions: a readable child's summary, the read error of an unreadable one, or an
// invitation to choose when nothing is selected.
void TClasse::showHistory() {
  const PlayerRecord* p = selectedPlayer();
  auto sel = Joueurs->Selected();
  if (p) {
    std::string niveau = p->finished() ? _("niveaux terminés")
                         : p->niveau   ? _("niveau ") + levelWords(*p, true)
                                       : _("niveau illisible");
    std::string caption =
        formatText(ofName(p->name, _("Historique de %s : "), _("Historique d'%s : ")),
                   cellText(p->name).c_str()) +
        niveau + ", " + plural(p->judged(), "niveau joué", "niveaux joués") + ", " +
        plural(p->passed(), "réussi", "réussis");
    // The mean is shown only after at least one judged level, so no mean of nothing appears.
    if (p->judged() > 0)
      caption += formatText(_(", moyenne %s points"), shownDecimal(p->meanPoints()).c_str());
    if (p->stuck())
      caption += formatText(_(", à aider (%s sans réussir)"),
                            plural(p->runsWithoutPass(), "essai", "essais").c_str());
    Detail->setCaption(caption + ".");
  } else if (sel && *sel < classe_->players.size()) {
    Detail->setCaption(formatText(_("%s : fichier illisible (%s)."),
                                  cellText(classe_->players[*sel].name).c_str(),
                                  classe_->players[*sel].error.c_str()));
  } else {
    Detail->setCaption(_("Choisis un joueur pour voir son historique."));
  }
  // An empty history when no readable child is selected, so an old history never stays beside
  // another child.
  Historique->setRows(p ? historyRows(*p) : std::vector<TableRow>{});
  Graphique->invalidate();
}

void TClasse::RafraichirClick(Component*) {
  guarded(N_("La lecture du dossier"), [this] { relire(); });
}

void TClasse::ExporterClick(Component*) {
  guarded(N_("L'export"), [this] {
    SaveRequest q{
        _("Exporter les résultats de la classe"),
        // TRANSLATORS: the name the export's file is offered under; keep ".csv".
        _("classe.csv"),
        documentsFolder(),
        {_("Résultats, pour un tableur en français (;)"), _("Résultats, CSV standard (,)"),
         _("Un joueur par ligne, pour un tableur en français (;)"),
         _("Un joueur par ligne, CSV standard (,)")}};
    std::optional<SaveChoice> choice = app().backend().chooseSaveFile(q);
    if (!choice) return;
    // The two flags split the four offered kinds: the separator (tableur with ";" or standard with
    // ",") and one row per line or per player.
    const bool tableur = choice->kind == ResultatsTableur || choice->kind == JoueursTableur;
    const bool parJoueur = choice->kind == JoueursTableur || choice->kind == JoueursStandard;
    const CsvFormat& format = tableur ? kCsvTableur : kCsvStandard;
    // The folder as it is now, not as it was when the window last read it.
    const ClassRecord now = loadClass(dossier_);
    if (!now.folderError.empty())
      throw std::runtime_error(formatText(_("Le dossier %s ne peut pas être lu (%s)."),
                                          dossier_.c_str(), now.folderError.c_str()));
    saveExport(dossier_, choice->path, parJoueur ? playersCsv(now, format) : classCsv(now, format));
    int lignes = 0, illisibles = 0;
    for (const PlayerRecord& p : now.players) {
      lignes += static_cast<int>(p.lines.size());
      illisibles += !p.error.empty();
    }
    std::string msg =
        formatText(_("Exporté : %s dans %s."),
                   (parJoueur ? plural(static_cast<int>(now.players.size()), "joueur", "joueurs")
                              : plural(lignes, "ligne", "lignes"))
                       .c_str(),
                   choice->path.c_str());
    // Unreadable files are reported only for the per-line export.
    if (illisibles > 0 && !parJoueur) {
      msg += '\r';
      msg += plural(illisibles, "fichier illisible n'a pas été exporté.",
                    "fichiers illisibles n'ont pas été exportés.");
    }
    app().ShowMessage(msg);
  });
}

// With `only`, that one player; otherwise every readable player in class order.
std::vector<const PlayerRecord*> TClasse::reportPlayers(const PlayerRecord* only) const {
  std::vector<const PlayerRecord*> v;
  if (only) return {only};
  for (const PlayerRecord& p : classe_->players)
    if (p.error.empty()) v.push_back(&p);
  return v;
}

void TClasse::ImprimerClick(Component*) {
  guarded(N_("L'impression"), [this] {
    // Printed from the class as the window last read it, unlike the export, which reads the folder
    // again.
    Report r{classe_.get(), reportPlayers(nullptr), shownDate(dates->today())};
    PrintJob job{
        _("Tableau de la classe"), r.pages(),
        [&r](cairo_t* cr, int page, double w, double h) { drawReportPage(cr, r, page, w, h); }};
    app().backend().print(job);
  });
}

void TClasse::PdfClick(Component*) {
  guarded(N_("Le PDF"), [this] {
    const PlayerRecord* chosen = selectedPlayer();
    SaveRequest q{_("Enregistrer le rapport en PDF"),
                  // TRANSLATORS: the name the report's file is offered under; keep ".pdf".
                  _("classe.pdf"),
                  documentsFolder(),
                  {_("La classe et une page par élève")}};
    // A second kind is offered only when a readable child is selected, so kind 1 means that
    // child's page alone.
    if (chosen)
      q.kinds.push_back(formatText(
          ofName(chosen->name, _("La page de %s seulement"), _("La page d'%s seulement")),
          cellText(chosen->name).c_str()));
    std::optional<SaveChoice> choice = app().backend().chooseSaveFile(q);
    if (!choice) return;
    // chosen is checked too, so kind 1 can only mean a single page when that kind was offered.
    const bool one = chosen && choice->kind == 1;
    // For a single page the class is left out and only the chosen child is reported.
    Report r{one ? nullptr : classe_.get(), reportPlayers(one ? chosen : nullptr),
             shownDate(dates->today())};
    saveExport(dossier_, choice->path, reportPdf(r));
    app().ShowMessage(formatText(_("Rapport enregistré : %s dans %s."),
                                 plural(r.pages(), "page", "pages").c_str(), choice->path.c_str()));
  });
}

void TClasse::NiveauClick(Component*) {
  guarded(N_("Le changement de niveau"), [this] {
    const PlayerRecord* p = selectedPlayer();
    if (!p) {
      app().ShowMessage(_("Choisis d'abord un joueur dans le tableau."));
      return;
    }
    // The name is copied because p points into classe_, which relire replaces.
    const std::string name = p->name;
    std::optional<std::string> typed =
        app().backend().askText(_("Changer le niveau"),
                                formatText(ofName(name, _("Nouveau niveau de %s (de 1 à 10) :"),
                                                  _("Nouveau niveau d'%s (de 1 à 10) :")),
                                           cellText(name).c_str()),
                                p->niveau ? levelWords(*p) : "");
    if (!typed) return;
    // A typed text that typedLevel refuses ends with an explanation and writes nothing.
    const std::optional<std::int32_t> niveau = typedLevel(*typed);
    if (!niveau) {
      app().ShowMessage(formatText(_("« %s » n'est pas un niveau : tape un nombre de 1 à 10."),
                                   cellText(*typed).c_str()));
      return;
    }
    // The confirmation is the playing warning, empty when the child plays nowhere, followed by the
    // question.
    if (!app().backend().confirm(
            playingWarning(name, N_("le niveau en cours sera enregistré comme d'habitude, et le "
                                    "niveau choisi ici sera le prochain joué.")) +
            formatText(_("Mettre %s au niveau %d ? Ses résultats sont gardés."),
                       cellText(name).c_str(), *niveau)))
      return;
    // The level is written on the worker thread, then relire shows the new level in the table.
    offWindow([&] { setLevel(dossier_, name, *niveau); });
    relire();
  });
}

void TClasse::TempsClick(Component*) {
  guarded(N_("Le changement du temps"), [this] {
    const PlayerRecord* p = selectedPlayer();
    if (!p) {
      app().ShowMessage(_("Choisis d'abord un joueur dans le tableau."));
      return;
    }
    const std::string name = p->name;
    const double had = p->extraTime;
    // The lines that do not count are shown where the teacher sets a time, to be mended.
    std::string problems = settingsProblemsText(dossier_, classe_->settingsProblems);
    if (!problems.empty()) problems += "\n\n";
    std::optional<std::string> typed = app().backend().askText(
        _("Temps supplémentaire"),
        problems + formatText(ofName(name,
                                     _("Temps de %s à chaque niveau, multiplié par (1 : sans "
                                       "temps supplémentaire ; 1,33 : un tiers de plus ; au plus "
                                       "3) :"),
                                     _("Temps d'%s à chaque niveau, multiplié par (1 : sans "
                                       "temps supplémentaire ; 1,33 : un tiers de plus ; au plus "
                                       "3) :")),
                              cellText(name).c_str()),
        shownDecimal(p->extraTime, 2));
    if (!typed) return;
    const std::optional<double> factor = typedFactor(*typed);
    if (!factor) {
      app().ShowMessage(
          formatText(_("« %s » ne va pas : tape un nombre de 1 à 3, par exemple 1,33."),
                     cellText(*typed).c_str()));
      return;
    }
    // The same factor as now writes nothing; 1.0 is told as having no extra time to remove.
    if (*factor == had) {
      app().ShowMessage(*factor == 1.0
                            ? formatText(_("%s n'a pas de temps supplémentaire : rien à retirer."),
                                         cellText(name).c_str())
                            : formatText(_("%s a déjà un temps multiplié par %s."),
                                         cellText(name).c_str(), shownDecimal(*factor, 2).c_str()));
      return;
    }
    // A factor of 1.0 is asked as removing the extra time, any other as giving a new multiplier.
    if (!app().backend().confirm(
            playingWarning(name, N_("le niveau en cours garde son temps, le nouveau compte à "
                                    "partir du suivant.")) +
            (*factor == 1.0
                 ? formatText(ofName(name, _("Retirer le temps supplémentaire de %s ?"),
                                     _("Retirer le temps supplémentaire d'%s ?")),
                              cellText(name).c_str())
                 : formatText(
                       _("Donner à %s un temps multiplié par %s à partir du prochain niveau ?"),
                       cellText(name).c_str(), shownDecimal(*factor, 2).c_str()))))
      return;
    offWindow([&] { changeExtraTime(dossier_, name, *factor); });
    relire();
  });
}

void TClasse::RenommerClick(Component*) {
  guarded(N_("Le changement de nom"), [this] {
    const PlayerRecord* p = selectedPlayer();
    if (!p) {
      app().ShowMessage(_("Choisis d'abord un joueur dans le tableau."));
      return;
    }
    const std::string from = p->name;
    std::optional<std::string> to = app().backend().askText(
        _("Renommer un joueur"),
        formatText(ofName(from, _("Nouveau nom de %s :"), _("Nouveau nom d'%s :")),
                   cellText(from).c_str()),
        from);
    // Cancel or an unchanged name ends without a word.
    if (!to || *to == from) return;
    // Refused before the question, with its reason: the teacher mends the name, not a question.
    std::vector<std::string> others;
    for (const PlayerRecord& other : classe_->players)
      if (other.name != from) others.push_back(other.name);
    if (std::string why = renameRefusal(dossier_, *to, others); !why.empty()) {
      app().ShowMessage(why);
      return;
    }
    // A child playing is warned of, not refused: the playing copy follows the move and plays on
    // under the new name, so the teacher need not wait for the end of a game.
    const std::string playing = playingWarning(
        from, N_("son jeu continue sous le nouveau nom, où le niveau en cours sera enregistré."));
    // Without a playing warning, the question itself asks that nobody play under the name.
    if (!app().backend().confirm(
            playing.empty()
                ? formatText(_("Renommer %s en %s ? Ses résultats et son temps supplémentaire "
                               "suivent le nouveau nom. Personne ne doit être en train de jouer "
                               "sous ce nom."),
                             cellText(from).c_str(), cellText(*to).c_str())
                : playing + formatText(_("Renommer %s en %s ? Ses résultats et son temps "
                                         "supplémentaire suivent le nouveau nom."),
                                       cellText(from).c_str(), cellText(*to).c_str())))
      return;
    offWindow([&] { renamePlayer(dossier_, from, *to); });
    // relire kept the old name, which no longer exists, so the new name is selected here and the
    // history refreshed.
    relire();
    for (std::size_t i = 0; i < classe_->players.size(); ++i)
      if (classe_->players[i].name == *to) Joueurs->setSelected(i);
    showHistory();
  });
}

void TClasse::RetirerClick(Component*) {
  guarded(N_("Le retrait du joueur"), [this] {
    // The raw selection is used, not selectedPlayer, so a child whose file cannot be read can
    // still be removed.
    auto sel = Joueurs->Selected();
    if (!sel || *sel >= classe_->players.size()) {
      app().ShowMessage(_("Choisis d'abord un joueur dans le tableau."));
      return;
    }
    const std::string name = classe_->players[*sel].name;
    const std::string removed = archiveFolder(dossier_) + kRemovedFolder + "/";
    // Warned of, not refused: the playing copy adds the level in progress to the file where it
    // was put and tells the child so.
    const std::string playing =
        playingWarning(name, N_("le niveau en cours sera ajouté à son fichier rangé, et le "
                                "programme lui dira que son fichier a été rangé."));
    if (!app().backend().confirm(
            playing.empty()
                ? formatText(_("Retirer %s de la classe ? Son fichier est rangé dans %s, rien "
                               "n'est effacé. Personne ne doit être en train de jouer sous ce "
                               "nom."),
                             cellText(name).c_str(), removed.c_str())
                : playing + formatText(_("Retirer %s de la classe ? Son fichier est rangé dans "
                                         "%s, rien n'est effacé."),
                                       cellText(name).c_str(), removed.c_str())))
      return;
    std::string to;
    // `to` receives where removePlayer put the file, told to the teacher once the table is
    // re-read.
    offWindow([&] { to = removePlayer(dossier_, name); });
    relire();
    app().ShowMessage(formatText(_("%s ne fait plus partie de la classe ; son fichier est %s."),
                                 cellText(name).c_str(), to.c_str()));
  });
}

void TClasse::AnneeClick(Component*) {
  guarded(N_("La nouvelle année"), [this] {
    // Re-read first, so the playing check below sees current presences too.
    relire();  // the year is named after the results as they are now
    // Refused while children play, unlike a change to one child: every child playing would
    // have to register again in the middle of a session, and the year's archive would take
    // results of the new year. A copy gone without a word stops counting after a few minutes.
    std::string players;
    // Every child playing anywhere is listed with where, and the year is refused while the list is
    // not empty.
    for (const PlayerRecord& p : classe_->players)
      if (!p.playing.empty())
        players += (players.empty() ? "" : ", ") + cellText(p.name) + " " + playingWords(p);
    if (!players.empty()) {
      app().ShowMessage(formatText(_("Une nouvelle année ne peut pas commencer pendant que des "
                                     "élèves jouent (%s). Attends qu'ils aient fini, ou ferme le "
                                     "programme sur ces ordinateurs, puis recommence."),
                                   players.c_str()));
      return;
    }
    const std::string year = yearToArchive(*classe_, dates->today());
    const std::string folder = archiveFolder(dossier_) + year + "/";
    const int n = static_cast<int>(classe_->players.size());
    // Three wordings by count: no player, one player, or several, where countForm chooses the
    // plural form for n.
    std::string question;
    if (n == 0)
      question = formatText(_("Commencer une nouvelle année ? Aucun joueur n'est inscrit ; les "
                              "temps supplémentaires sont rangés dans %s et rien n'est effacé."),
                            folder.c_str());
    else if (n == 1)
      question = formatText(_("Commencer une nouvelle année ? Le fichier du joueur et les temps "
                              "supplémentaires sont rangés dans %s ; rien n'est effacé et le "
                              "tableau repart vide. Aucun élève ne doit être en train de jouer."),
                            folder.c_str());
    else
      question = formatText(countForm("Commencer une nouvelle année ? Le fichier de %d joueur et "
                                      "les temps supplémentaires sont rangés dans %s ; rien "
                                      "n'est effacé et le tableau repart vide. Aucun élève ne "
                                      "doit être en train de jouer.",
                                      "Commencer une nouvelle année ? Les fichiers des %d "
                                      "joueurs et les temps supplémentaires sont rangés dans "
                                      "%s ; rien n'est effacé et le tableau repart vide. Aucun "
                                      "élève ne doit être en train de jouer.",
                                      static_cast<unsigned long>(n)),
                            n, folder.c_str());
    if (!app().backend().confirm(question)) return;
    int moved = 0;
    // `moved` is the number of files newSchoolYear archived, told after the table is re-read.
    offWindow([&] { moved = newSchoolYear(dossier_, year); });
    relire();
    app().ShowMessage(formatText(_("Nouvelle année : %s dans %s."),
                                 plural(moved, "fichier rangé", "fichiers rangés").c_str(),
                                 folder.c_str()) +
                      " " + _("Elle commence sans temps supplémentaire."));
  });
}

void TClasse::RetablirClick(Component*) {
  guarded(N_("Le retour du joueur"), [this] {
    const std::string removedFolder = archiveFolder(dossier_) + kRemovedFolder + "/";
    const std::vector<std::string> removed = removedPlayers(dossier_);
    if (removed.empty()) {
      app().ShowMessage(
          formatText(_("Aucun joueur retiré à rétablir : %s ne contient aucun fichier de joueur."),
                     removedFolder.c_str()));
      return;
    }
    std::string list;
    for (const std::string& n : removed) list += (list.empty() ? "" : ", ") + cellText(n);
    std::optional<std::string> typed = app().backend().askText(
        _("Rétablir un joueur"),
        formatText(_("Joueurs retirés : %s.\nNom du joueur à rétablir :"), list.c_str()),
        removed.size() == 1 ? removed.front() : "");
    if (!typed) return;
    std::string archived;
    // An exact name wins even after another match; failing one, the first name whose nameKey
    // equals the typed one is taken.
    for (const std::string& n : removed)
      if (n == *typed || (archived.empty() && nameKey(n) == nameKey(*typed))) archived = n;
    if (archived.empty()) {
      app().ShowMessage(
          formatText(_("« %s » n'est pas un joueur retiré : tape un nom de la liste."),
                     cellText(*typed).c_str()));
      return;
    }
    // Refused before the question, with its reason, as a rename is.
    if (std::string why = restoreRefusal(dossier_, archived); !why.empty()) {
      app().ShowMessage(why);
      return;
    }
    // The restored name can differ from the archived one, so the question shows both and the new
    // row is selected by the restored name.
    const std::string name = restoredName(dossier_, archived);
    if (!app().backend().confirm(
            formatText(_("Rétablir %s dans la classe sous le nom %s ? Son fichier revient avec "
                         "ses résultats et son temps supplémentaire."),
                       cellText(archived).c_str(), cellText(name).c_str())))
      return;
    offWindow([&] { restorePlayer(dossier_, archived); });
    relire();
    for (std::size_t i = 0; i < classe_->players.size(); ++i)
      if (classe_->players[i].name == name) Joueurs->setSelected(i);
    showHistory();
  });
}

// A one-player record lets attachPresences do the matching; presences are read afresh on each
// call, not taken from classe_.
std::vector<PlayingOn> TClasse::playingNow(const std::string& name) const {
  ClassRecord one;
  one.players.emplace_back().name = name;
  attachPresences(one, readPresences(dossier_, folderClock(dossier_)));
  return one.players.front().playing;
}

// Empty when the child plays nowhere, so callers prepend it unconditionally; each machine name is
// cut to 30 characters.
std::string TClasse::playingWarning(const std::string& name, const char* consequence) const {
  std::string where;
  for (const PlayingOn& on : playingNow(name))
    where += (where.empty() ? "" : ", ") + cellText(on.machine, 30);
  if (where.empty()) return {};
  return formatText(_("%s joue en ce moment sur %s : %s"), cellText(name).c_str(), where.c_str(),
                    _(consequence)) +
         "\n\n";
}

// Every window shares this one file-scope date source.
const DateSource* TClasse::systemDate() {
  return &kSystemDate;
}

}  // namespace frac
