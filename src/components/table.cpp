#include "components/table.h"

#include <glib.h>

#include <algorithm>
#include <numeric>

#include "components/application.h"

namespace frac {

namespace {

// Text compared as a reader expects: letter case aside, in the locale's order.
int compareText(const std::string& a, const std::string& b) {
  gchar* va = g_utf8_make_valid(a.c_str(), static_cast<gssize>(a.size()));
  gchar* vb = g_utf8_make_valid(b.c_str(), static_cast<gssize>(b.size()));
  gchar* fa = g_utf8_casefold(va, -1);
  gchar* fb = g_utf8_casefold(vb, -1);
  int r = g_utf8_collate(fa, fb);
  g_free(va);
  g_free(vb);
  g_free(fa);
  g_free(fb);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace

void Table::setRows(std::vector<TableRow> rows) {
  rows_ = std::move(rows);
  for (TableRow& r : rows_) r.resize(columns_.size());
  selected_.reset();
  notify(Change::Items);
}

void Table::setSort(int column, bool ascending) {
  if (column < -1 || column >= static_cast<int>(columns_.size())) return;
  sortColumn_ = column;
  ascending_ = ascending;
  notify(Change::Other);
}

void Table::clickTitle(int column) {
  if (!Showing() || !EffectivelyEnabled()) return;
  setSort(column, column == sortColumn_ ? !ascending_ : true);
}

void Table::sortFromUser(int column, bool ascending) {
  if (column < -1 || column >= static_cast<int>(columns_.size())) return;
  sortColumn_ = column;
  ascending_ = ascending;
}

int Table::compareRows(int column, std::size_t a, std::size_t b) const {
  if (column >= 0 && static_cast<std::size_t>(column) < columns_.size() && a < rows_.size() &&
      b < rows_.size()) {
    const TableCell& ca = rows_[a][static_cast<std::size_t>(column)];
    const TableCell& cb = rows_[b][static_cast<std::size_t>(column)];
    int r = 0;
    if (columns_[static_cast<std::size_t>(column)].sort == SortKind::Number)
      r = ca.number < cb.number ? -1 : ca.number > cb.number ? 1 : 0;
    else
      r = compareText(ca.text, cb.text);
    if (r != 0) return r;
  }
  return a < b ? -1 : a > b ? 1 : 0;
}

std::vector<std::size_t> Table::displayOrder() const {
  std::vector<std::size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (sortColumn_ < 0) return order;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return compareRows(sortColumn_, a, b) < 0; });
  // The descending order is the ascending one turned round, ties included, as the widget does.
  if (!ascending_) std::reverse(order.begin(), order.end());
  return order;
}

void Table::setSelected(std::optional<std::size_t> row) {
  if (row && *row >= rows_.size()) row.reset();
  selected_ = row;
  notify(Change::Other);
}

void Table::selectFromUser(std::optional<std::size_t> row) {
  if (row && *row >= rows_.size()) row.reset();
  if (row == selected_) return;
  selected_ = row;
  if (OnSelect) Owner()->app().dispatch([&] { OnSelect(this); });
}

cairo_surface_t* Table::cellPicture(std::size_t row, std::size_t column) const {
  const int w = column < columns_.size() ? std::max(1, columns_[column].width) : 1;
  const int h = std::max(1, pictureHeight);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (row < rows_.size() && column < rows_[row].size() && rows_[row][column].draw) {
    cairo_t* cr = cairo_create(s);
    rows_[row][column].draw(cr, w, h);
    cairo_destroy(cr);
  }
  cairo_surface_flush(s);
  return s;
}

}  // namespace frac
