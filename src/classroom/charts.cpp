/*
 * Draws a player's results as cairo bar charts, one bar per history line that parsed, with barSpan
 * spreading n bars over a width and barHeight scaling points against pointsTop. drawPointsStrip
 * fills its strip, draws the pass line, then hands the parsed lines to drawBars. drawHistoryChart
 * adds margins, both axes, a level step line and dates, and shares drawBars with the strip, so
 * both colour and mark bars alike. Each drawing function saves and restores the cairo state, so
 * its antialias setting does not leak to the caller.
 */
#include "classroom/charts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/i18n.h"
#include "components/text.h"
#include "players/locale_format.h"

namespace frac {

namespace {

// Zero or negative sizes draw nothing, so a bar of height 0 or a chart narrower than its margins
// leaves no stray pixel.
void fillRect(cairo_t* cr, int x, int y, int w, int h, TColor c) {
  if (w <= 0 || h <= 0) return;
  setSource(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// Lines whose parse failed are skipped; the pointers refer into p.lines and so last only as long
// as p is left unchanged.
std::vector<const HistoryFields*> parsedLines(const PlayerRecord& p) {
  std::vector<const HistoryFields*> v;
  v.reserve(p.lines.size());
  for (const HistoryLine& l : p.lines)
    if (l.parsed) v.push_back(&*l.parsed);
  return v;
}

// The bars of the lines within (x, y, w, h): bottom-aligned, a one-pixel gap between bars
// that are wide enough, the level mark over the first column of a bar whose level changed.
void drawBars(cairo_t* cr, const std::vector<const HistoryFields*>& v, std::int32_t top, int x,
              int y, int w, int h) {
  const int n = static_cast<int>(v.size());
  for (int i = 0; i < n; ++i) {
    BarSpan s = barSpan(i, n, w);
    int width = s.right - s.left;
    // Trimming a pixel off the right leaves the gap between bars; bars of 1 or 2 pixels keep their
    // whole width so they stay visible.
    if (width >= 3) --width;
    const int bh = barHeight(v[i]->points, top, h);
    fillRect(cr, x + s.left, y + h - bh, width, bh, v[i]->passed() ? kPassColour : kStayColour);
    // A one-pixel column over the whole inner height, drawn after the bar so it shows on top of
    // it.
    if (i > 0 && v[i]->niveau != v[i - 1]->niveau) fillRect(cr, x + s.left, y, 1, h, kLevelColour);
  }
}

}  // namespace

// Bounds come from w*i/n with a long long product, so a wide chart with many bars cannot overflow
// int; w 10, n 4 gives [0,2), [2,5), [5,7), [7,10). When n exceeds w, a zero-width span is widened
// to one pixel, so bars overlap rather than vanish.
BarSpan barSpan(int i, int n, int w) {
  if (n <= 0 || w <= 0) return {0, 0};
  const long long wide = w;
  int left = static_cast<int>(wide * i / n);
  int right = static_cast<int>(wide * (i + 1) / n);
  if (right <= left) right = left + 1;
  return {left, right};
}

// Points above top are clamped so a bar never exceeds h, and any positive score gets at least one
// pixel; points 10, top 15, h 60 gives 10*60/15 = 40.
int barHeight(std::int32_t points, std::int32_t top, int h) {
  if (points <= 0 || top <= 0 || h <= 0) return 0;
  const long long p = std::min(points, top);
  return std::max(1, static_cast<int>(p * h / top));
}

// Lines that failed to parse do not raise the top.
std::int32_t pointsTop(const PlayerRecord& p) {
  std::int32_t top = 15;
  for (const HistoryLine& l : p.lines)
    if (l.parsed) top = std::max(top, l.parsed->points);
  return top;
}

void drawPointsStrip(cairo_t* cr, const PlayerRecord& p, int w, int h) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  fillRect(cr, 0, 0, w, h, kChartBackground);
  const std::int32_t top = pointsTop(p);
  // The pass line, under the bars.
  fillRect(cr, 0, h - barHeight(kPassPoints, top, h), w, 1, kGridColour);
  drawBars(cr, parsedLines(p), top, 0, 0, w, h);
  cairo_restore(cr);
}

void drawHistoryChart(cairo_t* cr, const PlayerRecord& p, int w, int h) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  fillRect(cr, 0, 0, w, h, kChartBackground);
  const Font small{kDefaultFamily, 11, FontStyle::Regular, clBlack};
  const Font levelFont{kDefaultFamily, 11, FontStyle::Regular, kLevelColour};
  // Room for the point labels on the left, the level labels on the right, the caption above and
  // the dates below.
  const int left = 36, right = 36, topMargin = 24, bottom = 22;
  const int cw = w - left - right, ch = h - topMargin - bottom;
  std::vector<const HistoryFields*> v = parsedLines(p);
  drawText(cr, small, left, 4,
           v.empty() ? _("Aucun résultat") : _("Points : vert passe, orange reste"));
  const char* levelWord = _("Niveau");
  drawText(cr, levelFont, std::max(left, w - right - measureText(levelFont, levelWord).width), 4,
           levelWord);
  // Too small for a plot: only the caption and the axis word are drawn.
  if (cw <= 0 || ch <= 0) {
    cairo_restore(cr);
    return;
  }
  const std::int32_t top = pointsTop(p);
  std::int32_t maxLevel = 1;
  for (const HistoryFields* r : v) maxLevel = std::max(maxLevel, r->niveau);
  // One above the highest level played, so the level line's top step sits below the chart's top
  // edge.
  maxLevel = std::min<std::int32_t>(maxLevel + 1, 1000000);

  // Points axis on the left (0, the pass line and the top), level axis on the right.
  for (std::int32_t value : {0, kPassPoints, top}) {
    // Placed with barHeight so each grid line matches the top of a bar of that value; the label is
    // right-aligned 4 px left of the axis and raised 7 px to sit on its line.
    const int y = topMargin + ch - barHeight(value, top, ch);
    fillRect(cr, left, y, cw, 1, kGridColour);
    const std::string t = std::to_string(value);
    drawText(cr, small, left - 4 - measureText(small, t).width, y - 7, t);
  }
  const std::string maxLevelText = std::to_string(maxLevel);
  drawText(cr, levelFont, left + cw + 4, topMargin - 7, maxLevelText);
  drawText(cr, levelFont, left + cw + 4, topMargin + ch - 7, "0");
  fillRect(cr, left, topMargin, 1, ch + 1, clBlack);
  fillRect(cr, left, topMargin + ch, cw, 1, clBlack);

  // One pixel right of the black axis at x = left, with one pixel less width, so no bar covers the
  // axis.
  drawBars(cr, v, top, left + 1, topMargin, cw - 1, ch);

  // The level played, a step line over the bars.
  const int n = static_cast<int>(v.size());
  // Linear from 0 at the bottom to maxLevel at the top: ch 200, maxLevel 5 and level 2 give 400/5
  // = 80 px up from the baseline.
  auto levelY = [&](std::int32_t lv) {
    return topMargin + ch - static_cast<int>(static_cast<long long>(lv) * ch / maxLevel);
  };
  for (int i = 0; i < n; ++i) {
    // The same spans as drawBars, so each step sits over its own bar.
    BarSpan s = barSpan(i, n, cw - 1);
    const int y = levelY(v[i]->niveau);
    fillRect(cr, left + 1 + s.left, y, s.right - s.left, 2, kLevelColour);
    if (i > 0 && v[i]->niveau != v[i - 1]->niveau) {
      const int y0 = levelY(v[i - 1]->niveau);
      // A riser 2 px wide joins the previous step to this one; the extra 2 px cover the thickness
      // of the horizontal steps.
      fillRect(cr, left + 1 + s.left, std::min(y, y0), 2, std::abs(y - y0) + 2, kLevelColour);
    }
  }

  // Dates under the bars where a new day starts and the label has room.
  int freeFrom = left;
  for (int i = 0; i < n; ++i) {
    // Only the first line of each day gets a date.
    if (i > 0 && v[i]->date.day == v[i - 1]->date.day && v[i]->date.month == v[i - 1]->date.month &&
        v[i]->date.year == v[i - 1]->date.year)
      continue;
    const std::string t = shownShortDate(v[i]->date);
    const int x = left + 1 + barSpan(i, n, cw - 1).left;
    const int tw = measureText(small, t).width;
    // freeFrom is the end of the last label plus 8 px; a label that would overlap it or pass the
    // right edge is skipped rather than moved, so every date shown stays under its bar.
    if (x < freeFrom || x + tw > w) continue;
    drawText(cr, small, x, topMargin + ch + 4, t);
    freeFrom = x + tw + 8;
  }
  cairo_restore(cr);
}

}  // namespace frac
