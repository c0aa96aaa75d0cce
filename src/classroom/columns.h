#pragma once
// The columns of the class's table, in one place: the window's players' table, the printed
// report's class pages, the one-row-per-player CSV and the accessibility check all read
// classColumns(), so that a new column is one new row there and its translations. The history
// table's columns likewise (historyColumns()).
#include <cairo.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "classroom/classroom.h"
#include "components/table.h"
#include "players/locale_format.h"
#include "players/names.h"

namespace frac {

// The class table's columns, in the window's order: a column's index in classColumns().
enum ClassColumn : std::uint8_t {
  ColNom,
  ColEnJeu,
  ColNiveau,
  ColAider,
  ColJuges,
  ColPasses,
  ColDate,
  ColPoints,
  ColMoyenne,
  ColCourbe,
  ColTemps,
  ColRemarque,
};

// A value as the window shows it: its text (what a screen reader says too) and its sort key.
struct ShownValue {
  std::string text;
  double key = 0;
};

// Sort key of an unknown figure: below every real one, negative levels included.
inline constexpr double kNoValue = -std::numeric_limits<double>::infinity();

struct ClassColumnRow {
  ClassColumn id;
  const char* title;  // French, marked N_(); translated where shown
  SortKind sort;
  CellAlign align;
  int width;  // pixels at least in the window; the picture's width of a picture column
  // The column has a value for a player whose file could not be read; the others are empty
  // for that player (and sort below every real value).
  bool unreadable;
  ShownValue (*shown)(const PlayerRecord&);  // every column has one
  // A picture of the player's results drawn in the cell on (0, 0, w, h), or null.
  void (*draw)(cairo_t*, const PlayerRecord&, int w, int h) = nullptr;
  // The report's class pages: the column's share of the page's width (0: not printed), and
  // the printed text where it is not the shown one (null: the shown text).
  double printedShare = 0;
  std::string (*printed)(const PlayerRecord&) = nullptr;
  // The one-row-per-player CSV: the header (null: not exported), the field's place in the
  // record (a format other programs read, kept whatever the window's order), and the field as
  // written, quoted where needed (every exported column has one).
  const char* csvHeader = nullptr;
  int csvPlace = -1;
  std::string (*csv)(const PlayerRecord&, const CsvFormat&) = nullptr;
};

std::span<const ClassColumnRow> classColumns();

// The columns of the players' table and of the history table as the window's table takes them,
// titles in the language in use.
std::vector<TableColumn> classTableColumns();
std::vector<TableColumn> historyTableColumns();

// The rows of the players' table for a class, in the roster's order, one cell per column of
// classColumns(); the charts keep the class.
std::vector<TableRow> playerRows(const std::shared_ptr<const ClassRecord>& c);

// The history table's columns, in the window's order.
enum HistoryColumn : std::uint8_t { HistDate, HistNiveau, HistPoints, HistResultat, HistActivite };

struct HistoryColumnRow {
  HistoryColumn id;
  const char* title;  // French, marked N_()
  SortKind sort;
  CellAlign align;
  int width;  // pixels at least
  // The cell of a results line; order is the line's place in the file.
  ShownValue (*shown)(const HistoryLine&, std::size_t order);
};

std::span<const HistoryColumnRow> historyColumns();

// The rows of a player's history table, one per results line in the file's order.
std::vector<TableRow> historyRows(const PlayerRecord& p);

// A count with its words in the form for it ("3 essais"). Dates and decimals are shown as the
// locale writes them (players/locale_format.h).
std::string plural(int n, const char* one, const char* many);
// The local time of day of a time in seconds since 1970 ("10 h 32"), and where a player is
// playing now ("sur PC-12 depuis 10 h 32", one such part per machine; empty when nowhere).
std::string shownTimeOfDay(std::int64_t time);
std::string playingWords(const PlayerRecord& p);

}  // namespace frac
