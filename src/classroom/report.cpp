#include "classroom/report.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "classroom/charts.h"
#include "classroom/columns.h"
#include "components/i18n.h"

namespace frac {

namespace {

constexpr double kMargin = 10;  // points, inside what the printer already leaves
constexpr double kA4Width = 595.28, kA4Height = 841.89;
// A PDF page has no printer's margin of its own: 15 mm from its edges, which every printer
// prints whole.
constexpr double kPdfMargin = 15 / 25.4 * 72;

PangoLayout* newLayout(cairo_t* cr, const std::string& s, double size, bool bold) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, "Sans");
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  pango_layout_set_text(layout, s.c_str(), -1);
  return layout;
}

// One line of text at (x, y) (its top), cut with "…" past width.
void text(cairo_t* cr, double x, double y, const std::string& s, double size, bool bold = false,
          double width = -1) {
  PangoLayout* layout = newLayout(cr, s, size, bold);
  if (width > 0) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

double textWidth(cairo_t* cr, const std::string& s, double size, bool bold) {
  PangoLayout* layout = newLayout(cr, s, size, bold);
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

// The class pages' geometry: where the table starts, its rows' height and text size.
struct ClassGrid {
  double inner, top, rowH, size;
  ClassGrid(double w, double h)
      : inner(w - 2 * kMargin),
        top(kMargin + 44),
        rowH(std::min(20.0, (h - top - 2 * kMargin - 20) / (kClassRowsPerPage + 1))),
        size(std::max(5.0, rowH * 0.45)) {}
};

// Room kept between a cell's text and the next column.
constexpr double kCellGap = 4;

void footer(cairo_t* cr, const Report& r, int page, double w, double h) {
  text(cr, kMargin, h - kMargin - 10,
       formatText(_("Fractions en bandes, le %s — page %d sur %d"), r.today.c_str(), page + 1,
                  r.pages()),
       8, false, w - 2 * kMargin);
}

void classPage(cairo_t* cr, const Report& r, int page, double w, double h) {
  const ClassRecord& c = *r.classe;
  text(cr, kMargin, kMargin, _("Tableau de la classe"), 16, true, w - 2 * kMargin);
  text(cr, kMargin, kMargin + 22,
       formatText(_("Dossier %s : %s"), c.dossier.c_str(),
                  plural(static_cast<int>(c.players.size()), "joueur", "joueurs").c_str()),
       9, false, w - 2 * kMargin);
  const ClassGrid g(w, h);
  for (const PrintedTitle& t : classTitles(cr, w, h)) text(cr, t.x, g.top, t.text, t.size, true);
  const std::size_t first = static_cast<std::size_t>(page) * kClassRowsPerPage;
  const std::size_t end = std::min(c.players.size(), first + kClassRowsPerPage);
  for (std::size_t i = first; i < end; ++i) {
    const PlayerRecord& p = c.players[i];
    const double y = g.top + g.rowH * static_cast<double>(i - first + 1);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, kMargin, y);
    cairo_line_to(cr, w - kMargin, y);
    cairo_stroke(cr);
    double x = kMargin;
    for (const ClassColumnRow& col : classColumns()) {
      if (col.printedShare <= 0) continue;
      const double cw = col.printedShare * g.inner;
      if (!p.error.empty() && !col.unreadable) {
        // An unreadable file: why, across the rest of the row.
        text(cr, x, y + 2, classColumns()[ColRemarque].shown(p).text, g.size, false,
             kMargin + g.inner - x - kCellGap);
        break;
      }
      if (col.draw) {
        cairo_save(cr);
        cairo_translate(cr, x, y + 2);
        const int pw = static_cast<int>(cw), ph = static_cast<int>(g.rowH - 4);
        cairo_rectangle(cr, 0, 0, pw, ph);
        cairo_clip(cr);
        if (ph > 0) col.draw(cr, p, pw, ph);
        cairo_restore(cr);
      } else {
        text(cr, x, y + 2, col.printed ? col.printed(p) : col.shown(p).text, g.size, false,
             cw - kCellGap);
      }
      x += cw;
    }
  }
}

void playerPage(cairo_t* cr, const PlayerRecord& p, double w, double h) {
  const double inner = w - 2 * kMargin;
  text(cr, kMargin, kMargin, cellText(p.name), 18, true, inner);
  std::string niveau = p.finished() ? _("tous les niveaux réussis")
                       : p.niveau   ? _("niveau ") + levelWords(p, true)
                                    : _("niveau illisible");
  // TRANSLATORS: between the parts of a child's figures on the report ("niveau 3 ; 4 niveaux
  // joués, 2 réussis"): French spaces the semicolon, most languages do not.
  const char* between = C_("séparateur du rapport", " ; ");
  std::string figures = niveau + between + plural(p.judged(), "niveau joué", "niveaux joués") +
                        ", " + plural(p.passed(), "réussi", "réussis");
  if (p.judged() > 0)
    figures += formatText(_(", moyenne %s points"), shownDecimal(p.meanPoints()).c_str());
  if (p.extraTime != 1.0)
    figures += formatText(_(" ; temps de chaque niveau multiplié par %s"),
                          shownDecimal(p.extraTime, 2).c_str());
  text(cr, kMargin, kMargin + 26, figures, 11, false, inner);
  double y = kMargin + 44;
  if (p.stuck()) {
    text(cr, kMargin, y,
         formatText(_("À aider : %d essais au niveau %d sans le réussir."), p.runsWithoutPass(),
                    *p.niveau),
         11, true, inner);
    y += 18;
  }
  const int chartW = static_cast<int>(inner), chartH = static_cast<int>(std::min(260.0, h / 3));
  cairo_save(cr);
  cairo_translate(cr, kMargin, y);
  cairo_rectangle(cr, 0, 0, chartW, chartH);
  cairo_clip(cr);
  drawHistoryChart(cr, p, chartW, chartH);
  cairo_restore(cr);
  y += chartH + 16;
  text(cr, kMargin, y, _("Derniers résultats"), 12, true, inner);
  y += 18;
  const double rowH = 13;
  // A damaged line's bytes mean nothing to parents: it is counted, not printed.
  if (const int damaged = p.damaged(); damaged > 0) {
    text(cr, kMargin, y,
         formatText(countForm("Remarque : %d ligne illisible du fichier n'est pas imprimée.",
                              "Remarque : %d lignes illisibles du fichier ne sont pas imprimées.",
                              static_cast<unsigned long>(damaged)),
                    damaged),
         9, false, inner);
    y += rowH;
  }
  std::vector<const HistoryFields*> results;
  for (const HistoryLine& l : p.lines)
    if (l.parsed) results.push_back(&*l.parsed);
  const std::size_t fit =
      static_cast<std::size_t>(std::max(0.0, (h - y - 2 * kMargin - 20) / rowH));
  const std::size_t n = std::min(fit, results.size());
  // The latest lines that fit, oldest of them first.
  for (std::size_t i = results.size() - n; i < results.size(); ++i) {
    const HistoryFields& x = *results[i];
    text(cr, kMargin, y, shownDate(x.date), 9, false, 70);
    text(cr, kMargin + 75, y, formatText(_("niveau %d"), x.niveau), 9, false, 60);
    text(cr, kMargin + 140, y,
         formatText(countForm("%d point", "%d points",
                              x.points < 0 ? 0ul : static_cast<unsigned long>(x.points)),
                    x.points),
         9, false, 60);
    text(cr, kMargin + 205, y, x.passed() ? C_("résultat d'un niveau", "réussi") : _("à refaire"),
         9, false, 60);
    text(cr, kMargin + 270, y, cellText(activityShown(x.activite)), 9, false, inner - 270);
    y += rowH;
  }
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<PrintedTitle> classTitles(cairo_t* cr, double width, double height) {
  const ClassGrid g(width, height);
  std::vector<PrintedTitle> titles;
  double x = kMargin;
  for (const ClassColumnRow& col : classColumns()) {
    if (col.printedShare <= 0) continue;
    titles.push_back({_(col.title), x, col.printedShare * g.inner - kCellGap, g.size});
    x += col.printedShare * g.inner;
  }
  // One size for every title, the rows' own unless a title would not fit its column whole: a
  // language's longer words make the line of titles smaller rather than cut.
  double size = g.size;
  for (const PrintedTitle& t : titles) {
    const double tw = textWidth(cr, t.text, size, true);
    if (tw > t.width) size *= t.width / tw;
  }
  // Letters do not shrink quite in proportion (hinting): a step smaller until each fits.
  for (int step = 0; step < 20; ++step) {
    bool fits = true;
    for (const PrintedTitle& t : titles)
      fits = fits && textWidth(cr, t.text, size, true) <= t.width;
    if (fits) break;
    size *= 0.97;
  }
  for (PrintedTitle& t : titles) t.size = size;
  return titles;
}

int Report::classPages() const {
  if (!classe) return 0;
  const int n = static_cast<int>(classe->players.size());
  return std::max(1, (n + kClassRowsPerPage - 1) / kClassRowsPerPage);
}

int Report::pages() const {
  return classPages() + static_cast<int>(players.size());
}

void drawReportPage(cairo_t* cr, const Report& r, int page, double width, double height) {
  cairo_save(cr);
  if (page < r.classPages())
    classPage(cr, r, page, width, height);
  else if (const std::size_t i = static_cast<std::size_t>(page - r.classPages());
           i < r.players.size())
    playerPage(cr, *r.players[i], width, height);
  footer(cr, r, page, width, height);
  cairo_restore(cr);
}

std::string reportPdf(const Report& r) {
  std::string bytes;
  cairo_surface_t* s =
      cairo_pdf_surface_create_for_stream(appendBytes, &bytes, kA4Width, kA4Height);
  cairo_t* cr = cairo_create(s);
  // The pages are drawn inside the margin the PDF lacks, as a printer's would be.
  const double inset = kPdfMargin - kMargin;
  cairo_translate(cr, inset, inset);
  for (int page = 0; page < r.pages(); ++page) {
    drawReportPage(cr, r, page, kA4Width - 2 * inset, kA4Height - 2 * inset);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  const cairo_status_t status = cairo_surface_status(s);
  cairo_surface_destroy(s);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(
        formatText(_("le PDF n'a pas pu être fait (%s)"), cairo_status_to_string(status)));
  return bytes;
}

}  // namespace frac
