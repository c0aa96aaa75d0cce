#pragma once
// The teacher's window: one row per player of the data folder with the figures of the player's
// results and a small chart, sortable by each column; the selected player's history as a table
// and a larger chart; "Rafraîchir" (and F5) reads the folder again, "Exporter…" saves a CSV,
// "Imprimer…" and "PDF…" make the class's and each child's report. Built from a layout table;
// the window is resizable and its parts follow its size.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "classroom/classroom.h"
#include "classroom/columns.h"
#include "components/components.h"
#include "components/table.h"

namespace frac {

class TClasse;

// One control of the teacher's window. follow says how much of the window's growth past its
// first size goes to the control's left, top, width and height (0: none, 1: all of it).
struct ClassLayoutRow {
  enum class Kind : std::uint8_t { Label, Button, Table, Panel };
  const char* name;
  Kind kind;
  Rect box;
  const char* text = "";
  Font font = {};
  int tab = -1;
  void (TClasse::*onClick)(Component*) = nullptr;
  struct Follow {
    float left = 0, top = 0, width = 0, height = 0;
  } follow = {};
};
std::span<const ClassLayoutRow> classLayout();

class TClasse : public Form {
 public:
  TClasse(Application& app, std::string dossier);

  Label* Titre;
  Label* Etat;  // the folder and the number of players, or why there are none
  Button* Rafraichir;
  Button* Exporter;
  Button* Imprimer;
  Button* Pdf;
  Button* Niveau;    // sets the selected child's level
  Button* Temps;     // the selected child's extra time
  Button* Renommer;  // renames the selected child
  Button* Retirer;   // moves the selected child's file to the archive
  Button* Annee;     // a new school year: every file to the archive
  Button* Retablir;  // brings a removed child back from the archive
  Table* Joueurs;
  Label* Detail;  // whose history is shown
  Table* Historique;
  Panel* Graphique;

  // Column indices of Joueurs: TClasse::ColNom and the others of the class table's columns.
  using enum ClassColumn;

  // Reads the folder again; the selected player stays selected if still there.
  void relire();
  const ClassRecord& classe() const { return *classe_; }
  // The player whose history is shown, or null.
  const PlayerRecord* selectedPlayer() const;

  void RafraichirClick(Component*);
  void ExporterClick(Component*);
  void ImprimerClick(Component*);
  void PdfClick(Component*);
  void NiveauClick(Component*);
  void TempsClick(Component*);
  void RenommerClick(Component*);
  void RetirerClick(Component*);
  void AnneeClick(Component*);
  void RetablirClick(Component*);
  // Today's date, printed on the reports; tests set their own.
  const DateSource* dates = systemDate();
  static const DateSource* systemDate();
  // The folder's clock, that presences are judged by (presenceClock); tests set their own.
  std::function<std::int64_t(const std::string& dossier)> folderClock;

  // The width the players' table needs for its columns and their texts in the language in use,
  // its frame and scroll bar included.
  int tableWidthNeeded() const;

  // Lays the controls out for the window's present size.
  void FormResize(Component*);

  // The kinds of export offered by "Exporter…", in the dialog's order.
  enum ExportKind { ResultatsTableur, ResultatsStandard, JoueursTableur, JoueursStandard };

 private:
  // Runs a handler of the window: a failure is said in the view's own words and the window
  // stays open.
  void guarded(const char* what, const std::function<void()>& handler);
  // Runs a change to the folder's files off the window's thread and waits for it with the
  // window drawing (input refused meanwhile): a player file held by a child's recording, or a
  // slow share, no longer freezes the view. Its failure is thrown here.
  void offWindow(const std::function<void()>& change);
  void showRows();
  void showHistory();
  // Where name is playing now, read afresh from the folder.
  std::vector<PlayingOn> playingNow(const std::string& name) const;
  // "Anaïs joue en ce moment sur PC-12 : " and what the change does to the game in progress,
  // before a question about name; empty when nobody plays as name.
  std::string playingWarning(const std::string& name, const char* consequence) const;
  // The report's pages: the class, then each readable player (only: that one alone).
  std::vector<const PlayerRecord*> reportPlayers(const PlayerRecord* only) const;
  std::string dossier_;
  // Shared with the rows' charts, which draw from it when their row is first shown.
  std::shared_ptr<const ClassRecord> classe_;
  Size designed_;  // the size the layout table is drawn for
};

// Where the save dialogs open: the user's documents folder, or home without one.
std::string documentsFolder();

}  // namespace frac
