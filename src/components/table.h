#pragma once
// A table of rows and columns that the user sorts by clicking a column's title and whose rows
// the user selects: the program's data stay in the component (rows in the program's order),
// the backend shows them. The order shown is computed here from the sort keys, so that a
// display-less test sees the order the window shows.
#include <cairo.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "components/components.h"

namespace frac {

enum class SortKind : std::uint8_t { Text, Number };

struct TableColumn {
  std::string title;
  int width = 80;  // pixels, at least
  SortKind sort = SortKind::Text;
  // The cells of the column are pictures drawn by their draw function.
  bool picture = false;
};

struct TableCell {
  std::string text;   // what is shown (and read by assistive technology)
  double number = 0;  // the sort key of a Number column
  // Draws a picture cell on (0, 0, w, h).
  std::function<void(cairo_t*, int w, int h)> draw;
};

using TableRow = std::vector<TableCell>;

class Table : public Control {
 public:
  using Control::Control;

  const std::vector<TableColumn>& Columns() const { return columns_; }
  // Set once, before the table is shown.
  void setColumns(std::vector<TableColumn> columns) { columns_ = std::move(columns); }
  // Height of a picture cell in pixels.
  int pictureHeight = 24;

  const std::vector<TableRow>& Rows() const { return rows_; }
  // Replaces every row; the selection is cleared (OnSelect is not called).
  void setRows(std::vector<TableRow> rows);

  // The column the rows are sorted by (-1: the program's order) and its direction.
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return ascending_; }
  void setSort(int column, bool ascending);
  // A click on a column's title as the user makes it: ascending first, then each click on the
  // same column turns the order round.
  void clickTitle(int column);
  // The backend's widget sorted itself (the user clicked a title there).
  void sortFromUser(int column, bool ascending);

  // -1, 0 or 1: how row a compares with row b in a column; ties are broken by the program's
  // order, so that every sort is the same wherever it is made.
  int compareRows(int column, std::size_t a, std::size_t b) const;
  // The program's row indices in the order shown.
  std::vector<std::size_t> displayOrder() const;

  std::optional<std::size_t> Selected() const { return selected_; }
  void setSelected(std::optional<std::size_t> row);
  // A row chosen by the user (in the program's indices): OnSelect follows.
  void selectFromUser(std::optional<std::size_t> row);
  NotifyEvent OnSelect;

  // The picture of a cell, ARGB32, the column's width by pictureHeight; caller destroys it.
  cairo_surface_t* cellPicture(std::size_t row, std::size_t column) const;

 private:
  std::vector<TableColumn> columns_;
  std::vector<TableRow> rows_;
  int sortColumn_ = -1;
  bool ascending_ = true;
  std::optional<std::size_t> selected_;
};

}  // namespace frac
