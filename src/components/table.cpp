#include "components/table.h"

#include <glib.h>

#include <algorithm>
#include <numeric>

#include "components/application.h"
#include "components/text.h"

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

// Beside a title's text: the header button's border and focus line, and the sort arrow with
// its spacing, which shows on whichever column the rows are sorted by. Beside a cell's text:
// the cell's padding and the grid's.
constexpr int kTitlePadding = 34;
constexpr int kCellPadding = 12;
// A column's widest text is among its longest by characters: only these few are measured, so
// that a long history costs a count of characters per cell, not a layout.
constexpr std::size_t kMeasuredTexts = 8;

}  // namespace

void Table::setRows(std::vector<TableRow> rows) {
  rows_ = std::move(rows);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    TableRow& r = rows_[i];
    if (r.size() == columns_.size()) continue;
#ifndef NDEBUG
    g_warning("table %s: row %zu has %zu cells for %zu columns", Name().c_str(), i, r.size(),
              columns_.size());
#endif
    r.resize(columns_.size());
  }
  selected_.reset();
  notify(Change::Items);
}

int Table::columnWidth(std::size_t column) const {
  if (column >= columns_.size()) return 0;
  PangoContext* context = Owner() ? Owner()->app().backend().textContext() : nullptr;
  return std::max(textsWidth(column),
                  measureText(context, frac::Font{}, columns_[column].title).width + kTitlePadding);
}

int Table::textsWidth(std::size_t column) const {
  if (column >= columns_.size()) return 0;
  const TableColumn& c = columns_[column];
  PangoContext* context = Owner() ? Owner()->app().backend().textContext() : nullptr;
  if (column + 1 == columns_.size()) return c.width;
  // The longest texts, longest first; equal ones measured once.
  std::vector<std::pair<glong, const std::string*>> longest;
  for (const TableRow& r : rows_) {
    const std::string& text = r[column].text;
    if (text.empty()) continue;
    longest.emplace_back(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())), &text);
  }
  const std::size_t n = std::min(kMeasuredTexts, longest.size());
  std::partial_sort(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(n),
                    longest.end(), [](const auto& a, const auto& b) {
                      return a.first != b.first ? a.first > b.first : *a.second < *b.second;
                    });
  // A picture's text is shown beside it in smaller letters.
  frac::Font textFont = Font();
  if (c.picture) textFont.height = (textFont.height > 0 ? textFont.height : kDefaultHeight) * 5 / 6;
  int widest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && *longest[i].second == *longest[i - 1].second) continue;
    widest = std::max(widest, measureText(context, textFont, *longest[i].second).width);
  }
  if (widest == 0) return c.width;
  const int needed = widest + kCellPadding + (c.picture ? c.width : 0);
  return std::max(c.width, std::min(needed, std::max(c.width, Width() / 4)));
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
