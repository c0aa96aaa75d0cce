#pragma once
// The charts of the teacher's view, drawn with cairo: the small chart of a player's row and
// the larger chart of the selected player's history. Each draws the whole rectangle
// (0, 0, w, h) it is given, without antialiasing, so that a bar's colour is exact.
#include <cairo.h>

#include "classroom/classroom.h"
#include "components/types.h"

namespace frac {

inline constexpr TColor kChartBackground = clWhite;
inline constexpr TColor kPassColour = rgb(46, 160, 67);    // a level passed (10 points or more)
inline constexpr TColor kStayColour = rgb(230, 126, 34);   // a level to play again
inline constexpr TColor kLevelColour = rgb(52, 101, 164);  // level changes and the level line
inline constexpr TColor kGridColour = rgb(200, 200, 200);

// Where bar i of n lies across a width w: [left, right), at least one pixel wide.
struct BarSpan {
  int left, right;
};
BarSpan barSpan(int i, int n, int w);

// Height a bar of points takes in a chart of inner height h, against the chart's top value.
int barHeight(std::int32_t points, std::int32_t top, int h);

// The highest value of the points axis: the best points, and never below 15.
std::int32_t pointsTop(const PlayerRecord& p);

// One bar per line that parses, in order, coloured by its verdict; a level-coloured mark at
// the left of each bar whose level differs from the bar before.
void drawPointsStrip(cairo_t* cr, const PlayerRecord& p, int w, int h);

// The history: bars of points (left axis), the level played as a line (right axis), dates
// along the bottom where there is room, a caption of the colours.
void drawHistoryChart(cairo_t* cr, const PlayerRecord& p, int w, int h);

}  // namespace frac
