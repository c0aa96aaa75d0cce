#pragma once
// The printed report, for parents' meetings: the class's pages (one row per player with the
// figures of the table and the small chart, kClassRowsPerPage rows a page) then one page per
// child (the figures, the history chart, the latest results). Drawn with cairo and Pango on
// any page size; the same pages go to the printer and to a PDF file.
#include <cairo.h>

#include <string>
#include <vector>

#include "classroom/classroom.h"

namespace frac {

inline constexpr int kClassRowsPerPage = 32;

struct Report {
  const ClassRecord* classe = nullptr;  // null: no class pages
  std::vector<const PlayerRecord*> players;
  std::string today;  // printed at the foot of each page, "14/12/2026"
  int classPages() const;
  int pages() const;
};

// Page page (from 0) of the report on (0, 0, width, height), in points.
void drawReportPage(cairo_t* cr, const Report& r, int page, double width, double height);

// A column title of the class pages as printed: its text, where it starts and the width it has
// (points), and its letters' size: the rows' size, or smaller where a language's titles would
// not fit their columns whole, one size for all of them. In the order of the class table's
// columns, those with a share of the page.
struct PrintedTitle {
  std::string text;
  double x, width, size;
};
std::vector<PrintedTitle> classTitles(cairo_t* cr, double width, double height);

// The report as a PDF document of A4 pages (the file's bytes).
std::string reportPdf(const Report& r);

}  // namespace frac
