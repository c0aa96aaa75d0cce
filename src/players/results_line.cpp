#include "players/results_line.h"

#include <glib.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "components/i18n.h"
#include "players/locale_format.h"

namespace frac {

namespace {

// A run of 1..maxDigits ASCII digits at the start of s, consumed; fits in 32 bits.
std::optional<std::int32_t> takeNumber(std::string_view& s, std::size_t maxDigits) {
  std::size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  if (n == 0 || n > maxDigits) return std::nullopt;
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + n, v);
  if (ec != std::errc() || end != s.data() + n) return std::nullopt;
  s.remove_prefix(n);
  return v;
}

bool takeText(std::string_view& s, std::string_view text) {
  if (!s.starts_with(text)) return false;
  s.remove_prefix(text.size());
  return true;
}

}  // namespace

std::optional<ResultsLine> parseResultsLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::string_view s = line;
  ResultsLine r{};
  auto day = takeNumber(s, 2);
  if (!day || !takeText(s, "-")) return std::nullopt;
  auto month = takeNumber(s, 2);
  if (!month || !takeText(s, "-")) return std::nullopt;
  const std::size_t beforeYear = s.size();
  auto year = takeNumber(s, 2);
  // The year is always written on two digits.
  if (!year || beforeYear - s.size() != 2 || !takeText(s, " -> Niveau ")) return std::nullopt;
  auto niveau = takeNumber(s, 10);
  if (!niveau) return std::nullopt;
  r.date = {*day, *month, 2000 + *year};
  if (!g_date_valid_dmy(static_cast<GDateDay>(r.date.day), static_cast<GDateMonth>(r.date.month),
                        static_cast<GDateYear>(r.date.year)))
    return std::nullopt;
  r.niveau = *niveau;

  // The tail: " - " ACTIVITY " : " POINTS " point(s)." — the activity may itself hold " : ",
  // so the points are found from the end.
  constexpr std::string_view kSuffix = " point(s).";
  if (!takeText(s, " - ") || !s.ends_with(kSuffix)) return std::nullopt;
  s.remove_suffix(kSuffix.size());
  std::size_t digits = 0;
  while (digits < s.size() && s[s.size() - 1 - digits] >= '0' && s[s.size() - 1 - digits] <= '9')
    ++digits;
  std::string_view pointsText = s.substr(s.size() - digits);
  auto points = takeNumber(pointsText, 10);
  if (!points || !pointsText.empty()) return std::nullopt;
  s.remove_suffix(digits);
  if (!s.ends_with(" : ")) return std::nullopt;
  s.remove_suffix(3);
  if (s.empty()) return std::nullopt;
  r.activite = std::string(s);
  r.points = *points;
  return r;
}

std::string isoDate(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string activityShown(std::string_view activite) {
  static constexpr const char* kActivities[] = {N_("Fractionner une unité"),
                                                N_("Isoler une fraction inférieure à l'unité")};
  for (const char* a : kActivities)
    if (activite == a) return _(a);
  return std::string(activite);
}

std::string shownResultsLine(std::string_view line) {
  // TRANSLATORS: a results line of the child's file as the entry screen shows it: the date
  // (written as the computer's settings write dates), the level's number, the activity's name
  // and the points ("14/12/2026 -> Level 1 - Split a whole: 10 points.").
  static constexpr const char* kLineForm = N_("%s -> Niveau %d - %s : %s.");
  const char* form = _(kLineForm);
  const std::optional<ResultsLine> r = parseResultsLine(line);
  if (!r || std::strcmp(form, kLineForm) == 0) return std::string(line);
  const auto n = static_cast<unsigned long>(r->points);
  return formatText(form, shownDate(r->date).c_str(), r->niveau, activityShown(r->activite).c_str(),
                    formatText(countForm("%d point", "%d points", n), r->points).c_str());
}

}  // namespace frac
