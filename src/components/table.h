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
enum class CellAlign : std::uint8_t { Left, Right };

struct TableColumn {
  std::string title;
  int width = 80;  // pixels, at least; a picture cell's width
  SortKind sort = SortKind::Text;
  // The cells of the column are pictures drawn by their draw function, their text beside them.
  bool picture = false;
  CellAlign align = CellAlign::Left;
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
  // A row of empty cells, one per column, for the program to fill.
  TableRow newRow() const { return TableRow(columns_.size()); }
  // The width a column is shown at, in pixels: its width at least, wide enough for its title
  // with the sort arrow, and for its widest text (the last column excepted, which takes what
  // is left and cuts its long texts) up to a quarter of the table's width; a picture column
  // for its picture and its text beside it. Measured in the backend's text context, the
  // title's room estimated.
  int columnWidth(std::size_t column) const;
  // The same without the title: what the column's texts need. The GTK backend asks the title's
  // room of its theme's header instead of estimating it.
  int textsWidth(std::size_t column) const;
  // Height of a picture cell in pixels.
  int pictureHeight = 24;

  const std::vector<TableRow>& Rows() const { return rows_; }
  // Replaces every row; the selection is cleared (OnSelect is not called). A row of another
  // size than the columns is a fault of the program: it is padded with empty cells or cut, so
  // that nothing reads past it, and said on standard error in a debug build.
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
