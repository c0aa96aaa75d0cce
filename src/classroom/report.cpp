#include "classroom/report.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>

#include "classroom/charts.h"
#include "components/i18n.h"

namespace frac {

namespace {

constexpr double kMargin = 10;  // points, inside what the printer already leaves
constexpr double kA4Width = 595.28, kA4Height = 841.89;

// One line of text at (x, y) (its top), cut with "…" past width.
void text(cairo_t* cr, double x, double y, const std::string& s, double size, bool bold = false,
          double width = -1) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, "Sans");
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  if (width > 0) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  pango_layout_set_text(layout, s.c_str(), -1);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

std::string frenchDate(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buf;
}

std::string decimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  // printf's separator follows the locale's numbers; the report's follows its language.
  const char sep = *C_("séparateur décimal", ",");
  for (char& ch : s)
    if (ch == '.' || ch == ',') ch = sep;
  return s;
}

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
       // TRANSLATORS: the French says "joueurs" for any count; a translation may do the same.
       formatText(_("Dossier %s : %lu joueurs"), c.dossier.c_str(),
                  static_cast<unsigned long>(c.players.size())),
       9, false, w - 2 * kMargin);
  struct Column {
    const char* title;
    double width;  // share of the page's width
  };
  const Column cols[] = {{N_("Joueur"), 0.2},   {N_("Niveau"), 0.08},
                         {N_("À aider"), 0.1},  {N_("Joués"), 0.07},
                         {N_("Réussis"), 0.07}, {N_("Dernier jour"), 0.12},
                         {N_("Moyenne"), 0.08}, {N_("Points au fil des niveaux"), 0.28}};
  const double inner = w - 2 * kMargin;
  const double top = kMargin + 44;
  const double rowH = std::min(20.0, (h - top - 2 * kMargin - 20) / (kClassRowsPerPage + 1));
  const double size = std::max(5.0, rowH * 0.45);
  double x = kMargin;
  for (const Column& col : cols) {
    text(cr, x, top, _(col.title), size, true, col.width * inner - 4);
    x += col.width * inner;
  }
  const std::size_t first = static_cast<std::size_t>(page) * kClassRowsPerPage;
  const std::size_t end = std::min(c.players.size(), first + kClassRowsPerPage);
  for (std::size_t i = first; i < end; ++i) {
    const PlayerRecord& p = c.players[i];
    const double y = top + rowH * static_cast<double>(i - first + 1);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, kMargin, y);
    cairo_line_to(cr, w - kMargin, y);
    cairo_stroke(cr);
    std::vector<std::string> cells;
    if (!p.error.empty()) {
      cells = {cellText(p.name), "", remark(p, true)};
    } else {
      const HistoryFields* last = p.last();
      cells = {cellText(p.name),
               levelWords(p, true),
               p.stuck() ? _("oui") : "",
               std::to_string(p.judged()),
               std::to_string(p.passed()),
               last ? frenchDate(last->date) : "",
               p.judged() ? decimal(p.meanPoints()) : ""};
    }
    x = kMargin;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      // A remark takes the rest of the row.
      const double cw =
          k + 1 == cells.size() && !p.error.empty() ? inner * 0.7 : cols[k].width * inner;
      text(cr, x, y + 2, cells[k], size, false, cw - 4);
      x += cols[k].width * inner;
    }
    if (p.error.empty()) {
      cairo_save(cr);
      cairo_translate(cr, x, y + 2);
      const int cw = static_cast<int>(cols[7].width * inner), ch = static_cast<int>(rowH - 4);
      cairo_rectangle(cr, 0, 0, cw, ch);
      cairo_clip(cr);
      if (ch > 0) drawPointsStrip(cr, p, cw, ch);
      cairo_restore(cr);
    }
  }
}

void playerPage(cairo_t* cr, const PlayerRecord& p, double w, double h) {
  const double inner = w - 2 * kMargin;
  text(cr, kMargin, kMargin, cellText(p.name), 18, true, inner);
  std::string niveau = p.finished() ? _("tous les niveaux réussis")
                       : p.niveau   ? _("niveau ") + levelWords(p, true)
                                    : _("niveau illisible");
  std::string figures =
      niveau + " ; " + formatText(_("%d niveaux joués, %d réussis"), p.judged(), p.passed());
  if (p.judged() > 0)
    figures += formatText(_(", moyenne %s points"), decimal(p.meanPoints()).c_str());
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
  const std::size_t fit =
      static_cast<std::size_t>(std::max(0.0, (h - y - 2 * kMargin - 20) / rowH));
  const std::size_t n = std::min(fit, p.lines.size());
  // The latest lines that fit, oldest of them first.
  for (std::size_t i = p.lines.size() - n; i < p.lines.size(); ++i) {
    const HistoryLine& l = p.lines[i];
    if (l.parsed) {
      const HistoryFields& x = *l.parsed;
      text(cr, kMargin, y, frenchDate(x.date), 9, false, 70);
      text(cr, kMargin + 75, y, formatText(_("niveau %d"), x.niveau), 9, false, 60);
      text(cr, kMargin + 140, y, formatText(_("%d points"), x.points), 9, false, 60);
      text(cr, kMargin + 205, y, x.passed() ? C_("résultat d'un niveau", "réussi") : _("à refaire"),
           9, false, 60);
      text(cr, kMargin + 270, y, cellText(activityShown(x.activite)), 9, false, inner - 270);
    } else {
      text(cr, kMargin, y, _("Ligne abîmée : ") + cellText(l.raw), 9, false, inner);
    }
    y += rowH;
  }
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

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
  for (int page = 0; page < r.pages(); ++page) {
    drawReportPage(cr, r, page, kA4Width, kA4Height);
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
