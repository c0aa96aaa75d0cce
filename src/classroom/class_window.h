#pragma once
// The teacher's window: one row per player of the data folder with the figures of the player's
// results and a small chart, sortable by each column; the selected player's history as a table
// and a larger chart; "Rafraîchir" (and F5) reads the folder again, "Exporter…" saves the CSV.
// It only reads the players' files.
#include <string>

#include "classroom/classroom.h"
#include "components/components.h"
#include "components/table.h"

namespace frac {

class TClasse : public Form {
 public:
  TClasse(Application& app, std::string dossier);

  Label* Titre;
  Label* Etat;  // the folder and the number of players, or why there are none
  Button* Rafraichir;
  Button* Exporter;
  Table* Joueurs;
  Label* Detail;  // whose history is shown
  Table* Historique;
  Panel* Graphique;

  // Column indices of Joueurs.
  enum PlayerColumn {
    ColNom,
    ColNiveau,
    ColJuges,
    ColPasses,
    ColDate,
    ColPoints,
    ColCourbe,
    ColRemarque
  };

  // Reads the folder again; the selected player stays selected if still there.
  void relire();
  const ClassRecord& classe() const { return classe_; }
  // The player whose history is shown, or null.
  const PlayerRecord* selectedPlayer() const;

  void RafraichirClick(Component*);
  void ExporterClick(Component*);

 private:
  void showRows();
  void showHistory();
  std::string dossier_;
  ClassRecord classe_;
};

// The rows of the players' table for a class, in the roster's order.
std::vector<TableRow> playerRows(const ClassRecord& c);
// The rows of a player's history table: date, level, points, verdict, activity.
std::vector<TableRow> historyRows(const PlayerRecord& p);

}  // namespace frac
