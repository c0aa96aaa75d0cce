/*
 * Describes the class and history table columns as two constexpr arrays of rows holding function
 * pointers. Compile-time checks require each row's id to be its index, and the exported fields to
 * fill places from 0 with no gaps. classTableColumns and historyTableColumns turn the rows into
 * the window's headers. playerRows and historyRows call each row's shown function for every player
 * or line. playersCsv takes the rows with a csvHeader, orders them by csvPlace and calls their csv
 * function. A player whose file could not be read gets empty cells except in columns marked
 * unreadable.
 */
#include "classroom/columns.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "classroom/charts.h"
#include "components/i18n.h"

namespace frac {

// A negative count is passed to countForm as 0 to pick the word form, but its own digits are still
// shown.
std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + countForm(one, many, n < 0 ? 0 : static_cast<unsigned long>(n));
}

// A time g_date_time_new_from_unix_local cannot represent gives null, and so empty text. The
// format string itself is translated with a context, so each language writes the time its own way.
std::string shownTimeOfDay(std::int64_t time) {
  GDateTime* t = g_date_time_new_from_unix_local(time);
  if (!t) return {};
  // TRANSLATORS: a time of day in the teacher's view, in g_date_time_format's terms.
  gchar* text = g_date_time_format(t, C_("heure du jour", "%H h %M"));
  g_date_time_unref(t);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// One part per machine, in playing's order, which attachPresences sorts earliest first; machine
// names are cut at 30 characters.
std::string playingWords(const PlayerRecord& p) {
  std::string out;
  for (const PlayingOn& on : p.playing) {
    if (!out.empty()) out += ", ";
    out += formatText(_("sur %s depuis %s"), cellText(on.machine, 30).c_str(),
                      shownTimeOfDay(on.since).c_str());
  }
  return out;
}

namespace {

// Sort key of a date: later dates are larger.
double dateKey(const Date& d) {
  // Month and day are both below 100, so the key orders by year, then month, then day.
  return d.year * 10000.0 + d.month * 100.0 + d.day;
}

// Text and key come from the same n, so the column sorts by number, not by text.
ShownValue count(int n) {
  return {std::to_string(n), static_cast<double>(n)};
}

// Locale-free, one decimal: the export reads the same whatever the program's locale.
std::string csvDecimal(double v, char decimal) {
  // 12.345 rounds to 12.3 and, with decimal ',', is written "12,3". If to_chars fails the result
  // is empty.
  char buf[32];
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, std::round(v * 10) / 10, std::chars_format::fixed, 1);
  std::string s(buf, ec == std::errc() ? end : buf);
  for (char& ch : s)
    if (ch == '.') ch = decimal;
  return s;
}

// A factor as the teacher typed it, to two decimals at most, without trailing zeros ("1",
// "1,5", "1,33").
std::string csvFactor(double v, char decimal) {
  // 1.5 gives "1.50", then "1.5", then "1,5". 1.0 gives "1.00", then "1.", then "1". 1.333 gives
  // "1.33".
  char buf[32];
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100, std::chars_format::fixed, 2);
  std::string s(buf, ec == std::errc() ? end : buf);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  for (char& ch : s)
    if (ch == '.') ch = decimal;
  return s;
}

using P = const PlayerRecord&;
using F = const CsvFormat&;
constexpr SortKind kText = SortKind::Text, kNumber = SortKind::Number;
constexpr CellAlign kLeft = CellAlign::Left, kRight = CellAlign::Right;

// clang-format off
constexpr std::array kClassColumns{
    ClassColumnRow{.id = ColNom, .title = N_("Joueur"), .sort = kText, .align = kLeft,
     .width = 120, .unreadable = true,
     .shown = [](P p) { return ShownValue{cellText(p.name)}; },
     .printedShare = 0.2,
     .csvHeader = "joueur", .csvPlace = 0,
     .csv = [](P p, F f) { return csvField(p.name, f.separator); }},
    // Who is playing now, and where: seen in the window only (neither printed nor exported, it
    // is true of the moment). Playing sorts after not playing, the longest playing last.
    ClassColumnRow{.id = ColEnJeu, .title = N_("En jeu"), .sort = kNumber, .align = kLeft,
     .width = 60, .unreadable = true,
     .shown = [](P p) {
       // The key is minus the start time, so the longest-playing child has the largest key and
       // sorts last. A child not playing gets kNoValue and sorts before all who are.
       return p.playing.empty()
                  ? ShownValue{"", kNoValue}
                  : ShownValue{playingWords(p), -static_cast<double>(p.playing.front().since)};
     }},
    ClassColumnRow{.id = ColNiveau, .title = N_("Niveau"), .sort = kNumber, .align = kRight,
     .width = 55, .unreadable = false,
     .shown = [](P p) { return ShownValue{levelWords(p, true), p.niveau ? *p.niveau : kNoValue}; },
     .printedShare = 0.08,
     .csvHeader = "niveau", .csvPlace = 1,
     .csv = [](P p, F f) { return csvField(levelWords(p), f.separator); }},
    // Sorted by the runs without a pass, so that the children most stuck come together.
    ClassColumnRow{.id = ColAider, .title = N_("À aider"), .sort = kNumber, .align = kRight,
     .width = 90, .unreadable = false,
     .shown = [](P p) {
       // A child with 4 runs shows "bloqué, 4 essais" with key 4. Below kStuckRuns the cell is
       // empty with key 0, so such children sort together with those who never played.
       const int runs = p.runsWithoutPass();
       return p.stuck() ? ShownValue{_("bloqué, ") + plural(runs, "essai", "essais"), 1.0 * runs}
                        : ShownValue{"", 0};
     },
     .printedShare = 0.1,
     .printed = [](P p) { return std::string(p.stuck() ? _("oui") : ""); },
     .csvHeader = "a_aider", .csvPlace = 7,
     .csv = [](P p, F) { return std::string(p.stuck() ? "oui" : ""); }},
    ClassColumnRow{.id = ColJuges, .title = N_("Joués"), .sort = kNumber, .align = kRight,
     .width = 45, .unreadable = false,
     .shown = [](P p) { return count(p.judged()); },
     .printedShare = 0.07,
     .csvHeader = "joues", .csvPlace = 2,
     .csv = [](P p, F) { return std::to_string(p.judged()); }},
    ClassColumnRow{.id = ColPasses, .title = N_("Réussis"), .sort = kNumber, .align = kRight,
     .width = 55, .unreadable = false,
     .shown = [](P p) { return count(p.passed()); },
     .printedShare = 0.07,
     .csvHeader = "reussis", .csvPlace = 3,
     .csv = [](P p, F) { return std::to_string(p.passed()); }},
    ClassColumnRow{.id = ColDate, .title = N_("Dernier jour"), .sort = kNumber, .align = kRight,
     .width = 85, .unreadable = false,
     .shown = [](P p) {
       // A player with no parsed line gets an empty cell and kNoValue, below any real date.
       const HistoryFields* last = p.last();
       return last ? ShownValue{shownDate(last->date), dateKey(last->date)}
                   : ShownValue{"", kNoValue};
     },
     .printedShare = 0.12,
     .csvHeader = "dernier_jour", .csvPlace = 4,
     .csv = [](P p, F) { return p.last() ? isoDate(p.last()->date) : std::string(); }},
    ClassColumnRow{.id = ColPoints, .title = N_("Points"), .sort = kNumber, .align = kRight,
     .width = 50, .unreadable = false,
     .shown = [](P p) { return p.last() ? count(p.last()->points) : ShownValue{"", kNoValue}; },
     .csvHeader = "points", .csvPlace = 5,
     .csv = [](P p, F) { return p.last() ? std::to_string(p.last()->points) : std::string(); }},
    ClassColumnRow{.id = ColMoyenne, .title = N_("Moyenne"), .sort = kNumber, .align = kRight,
     .width = 60, .unreadable = false,
     .shown = [](P p) {
       // judged() is checked first, so a player without results shows nothing rather than a mean
       // of 0.
       return p.judged() ? ShownValue{shownDecimal(p.meanPoints()), p.meanPoints()}
                         : ShownValue{"", kNoValue};
     },
     .printedShare = 0.08,
     .csvHeader = "moyenne", .csvPlace = 6,
     .csv = [](P p, F f) {
       return p.judged() ? csvDecimal(p.meanPoints(), f.decimal) : std::string();
     }},
    // The chart sorts by the mean of the points; its text is what a screen reader says.
    ClassColumnRow{.id = ColCourbe, .title = N_("Points au fil des niveaux"), .sort = kNumber,
     .align = kLeft, .width = 150, .unreadable = false,
     .shown = [](P p) {
       // The key is meanPoints, which is 0 without results, so such players sort with a 0 mean
       // rather than below everyone as kNoValue would.
       return ShownValue{plural(p.judged(), "résultat", "résultats"), p.meanPoints()};
     },
     .draw = drawPointsStrip,
     .printedShare = 0.21},
    // The factor on the level clock; the export writes 1 for a child without extra time, so
    // that a spreadsheet can sort and filter on it. The last field: older readers keep theirs.
    ClassColumnRow{.id = ColTemps, .title = N_("Temps"), .sort = kNumber, .align = kRight,
     .width = 55, .unreadable = true,
     .shown = [](P p) {
       // Only a factor of exactly 1.0 shows empty. The key is the factor itself, so children
       // without extra time sort below those with it.
       return ShownValue{p.extraTime != 1.0 ? "× " + shownDecimal(p.extraTime, 2) : "",
                         p.extraTime};
     },
     .printedShare = 0.07,
     .csvHeader = "facteur_temps", .csvPlace = 9,
     .csv = [](P p, F f) { return csvFactor(p.extraTime, f.decimal); }},
    ClassColumnRow{.id = ColRemarque, .title = N_("Remarque"), .sort = kText, .align = kLeft,
     .width = 150, .unreadable = true,
     .shown = [](P p) { return ShownValue{cellText(remark(p, true))}; },
     .csvHeader = "remarque", .csvPlace = 8,
     .csv = [](P p, F f) { return csvField(remark(p), f.separator); }},
};
// clang-format on

// Each row in its enumerator's place, and the exported ones at distinct places from 0 on.
constexpr bool wellFormed() {
  // Each csvPlace slot counts the fields placed there, so a second field at one place fails. The
  // loop that follows then requires places 0 to exported-1 to be filled. With the ten exported
  // columns at places 0 to 9, any gap would leave one of those slots at zero.
  std::array<int, kClassColumns.size()> places{};
  int exported = 0;
  for (std::size_t i = 0; i < kClassColumns.size(); ++i) {
    const ClassColumnRow& c = kClassColumns[i];
    if (static_cast<std::size_t>(c.id) != i) return false;
    if (!c.csvHeader) continue;
    if (c.csvPlace < 0 || c.csvPlace >= static_cast<int>(kClassColumns.size())) return false;
    if (places[static_cast<std::size_t>(c.csvPlace)]++) return false;
    ++exported;
  }
  for (int i = 0; i < exported; ++i)
    if (!places[static_cast<std::size_t>(i)]) return false;
  return true;
}
static_assert(wellFormed(), "a class column out of its place, or two CSV fields at one place");

// A line that does not parse shows its text in the activity, the other cells empty.
using L = const HistoryLine&;
// clang-format off
constexpr std::array kHistoryColumns{
    // The date sorts by day, then by the line's place in the file.
    HistoryColumnRow{.id = HistDate, .title = N_("Date"), .sort = kNumber, .align = kRight,
     .width = 90, .shown = [](L l, std::size_t order) {
       // Keys of different days differ by at least 1. order / 1e6 stays below 1 while there are
       // fewer than a million lines, so lines of one day sort by file place without crossing into
       // the next day.
       return l.parsed ? ShownValue{shownDate(l.parsed->date),
                                    dateKey(l.parsed->date) + static_cast<double>(order) / 1e6}
                       : ShownValue{"", kNoValue};
     }},
    HistoryColumnRow{.id = HistNiveau, .title = N_("Niveau"), .sort = kNumber, .align = kRight,
     .width = 55, .shown = [](L l, std::size_t) {
       return l.parsed ? count(l.parsed->niveau) : ShownValue{"", kNoValue};
     }},
    HistoryColumnRow{.id = HistPoints, .title = N_("Points"), .sort = kNumber, .align = kRight,
     .width = 55, .shown = [](L l, std::size_t) {
       return l.parsed ? count(l.parsed->points) : ShownValue{"", kNoValue};
     }},
    HistoryColumnRow{.id = HistResultat, .title = N_("Résultat"), .sort = kText, .align = kLeft,
     .width = 60, .shown = [](L l, std::size_t) {
       // A damaged line has no result and shows an empty cell.
       return ShownValue{!l.parsed ? "" : l.parsed->passed() ? _("passe") : _("reste")};
     }},
    // The activity last: its long text is the one to cut when the table is narrow.
    HistoryColumnRow{.id = HistActivite, .title = N_("Activité"), .sort = kText, .align = kLeft,
     .width = 170, .shown = [](L l, std::size_t) {
       // A damaged line shows its own bytes, cut by cellText, after the translated prefix.
       return ShownValue{l.parsed ? cellText(activityShown(l.parsed->activite))
                                  : _("Ligne abîmée : ") + cellText(l.raw)};
     }},
};
// clang-format on

constexpr bool historyWellFormed() {
  for (std::size_t i = 0; i < kHistoryColumns.size(); ++i)
    if (static_cast<std::size_t>(kHistoryColumns[i].id) != i) return false;
  return true;
}
static_assert(historyWellFormed(), "a history column out of its place");

}  // namespace

// Both spans view arrays with static storage, so they stay valid for the program's life.
std::span<const ClassColumnRow> classColumns() {
  return kClassColumns;
}

std::span<const HistoryColumnRow> historyColumns() {
  return kHistoryColumns;
}

// Titles are translated with _() on each call. hasDraw is set only for rows with a draw function.
std::vector<TableColumn> classTableColumns() {
  std::vector<TableColumn> v;
  for (const ClassColumnRow& c : kClassColumns)
    v.push_back({_(c.title), c.width, c.sort, c.draw != nullptr, c.align});
  return v;
}

std::vector<TableColumn> historyTableColumns() {
  std::vector<TableColumn> v;
  for (const HistoryColumnRow& c : kHistoryColumns)
    v.push_back({_(c.title), c.width, c.sort, false, c.align});
  return v;
}

// Cells are indexed by col.id, which wellFormed proves equal to the row's place. The draw lambda
// captures the shared_ptr and the index, so the class outlives the cell and the chart reads the
// player only when it is drawn.
std::vector<TableRow> playerRows(const std::shared_ptr<const ClassRecord>& c) {
  std::vector<TableRow> rows;
  rows.reserve(c->players.size());
  for (std::size_t i = 0; i < c->players.size(); ++i) {
    const PlayerRecord& p = c->players[i];
    TableRow& r = rows.emplace_back(kClassColumns.size());
    for (const ClassColumnRow& col : kClassColumns) {
      TableCell& cell = r[col.id];
      // For an unreadable file only the columns marked unreadable are filled; the others are empty
      // with kNoValue.
      if (!p.error.empty() && !col.unreadable) {
        cell = {"", kNoValue, nullptr};
        continue;
      }
      ShownValue v = col.shown(p);
      cell = {std::move(v.text), v.key, nullptr};
      // Drawn from the class the window keeps, when the row is first shown.
      if (col.draw)
        cell.draw = [c, i, draw = col.draw](cairo_t* cr, int w, int h) {
          draw(cr, c->players[i], w, h);
        };
    }
  }
  return rows;
}

std::vector<TableRow> historyRows(const PlayerRecord& p) {
  std::vector<TableRow> rows;
  rows.reserve(p.lines.size());
  // order is passed along so that the date key keeps lines of one day in file order.
  for (std::size_t order = 0; order < p.lines.size(); ++order) {
    TableRow& r = rows.emplace_back(kHistoryColumns.size());
    for (const HistoryColumnRow& col : kHistoryColumns) {
      ShownValue v = col.shown(p.lines[order], order);
      r[col.id] = {std::move(v.text), v.key, nullptr};
    }
  }
  return rows;
}

std::string playersCsv(const ClassRecord& c, const CsvFormat& f) {
  // Fields are sorted by csvPlace, so the record follows places 0 to 9, not the window's order.
  std::vector<const ClassColumnRow*> fields;
  for (const ClassColumnRow& col : kClassColumns)
    if (col.csvHeader) fields.push_back(&col);
  std::sort(fields.begin(), fields.end(),
            [](const auto* a, const auto* b) { return a->csvPlace < b->csvPlace; });
  const char k = f.separator;
  std::string out = f.bom ? "\xEF\xBB\xBF" : "";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += k;
    out += fields[i]->csvHeader;
  }
  out += "\r\n";
  for (const PlayerRecord& p : c.players) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) out += k;
      // For a player with an error only joueur, remarque and facteur_temps are written. The
      // separators are still added, so every record has the same number of fields.
      if (p.error.empty() || fields[i]->unreadable) out += fields[i]->csv(p, f);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace frac
