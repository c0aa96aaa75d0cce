// Feeds arbitrary bytes to the teacher's view as one player's file: the results-line parser,
// the player's figures and the CSV export, and checks what they promise. Touches no file.
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "classroom/classroom.h"
#include "players/playerfile.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  frac::PlayerRecord p = frac::playerFromBytes("x,\"y\"", bytes);
  require(p.judged() + p.damaged() == static_cast<int>(p.lines.size()), "lines counted twice");
  require(p.passed() <= p.judged(), "more passes than judged lines");
  // The results lines as the players' own reader splits the file, empty ones left out.
  std::vector<std::string> results;
  const std::vector<std::string> all = frac::splitLines(bytes);
  for (std::size_t i = 3; i < all.size(); ++i)
    if (!all[i].empty()) results.push_back(all[i]);
  require(results.size() == p.lines.size(), "not one record per non-empty results line");
  for (std::size_t k = 0; k < p.lines.size(); ++k) {
    const frac::HistoryLine& l = p.lines[k];
    require(l.parsed ? l.raw.empty() : l.raw == results[k], "a line kept other than it was");
    if (!l.parsed) continue;
    const frac::HistoryFields& r = *l.parsed;
    require(
        g_date_valid_dmy(static_cast<GDateDay>(r.date.day), static_cast<GDateMonth>(r.date.month),
                         static_cast<GDateYear>(r.date.year)),
        "a date that is no date");
    require(r.date.year >= 2000 && r.date.year <= 2099, "a year outside 20yy");
    require(r.niveau >= 0 && r.points >= 0 && !r.activite.empty(), "fields out of range");
    // Parsing is a function of the line alone.
    auto again = frac::parseResultsLine(results[k]);
    require(again && again->points == r.points && again->activite == r.activite,
            "the same line parsed two ways");
  }
  frac::ClassRecord c;
  c.players.push_back(p);
  const std::string csv = frac::classCsv(c);
  require(g_utf8_validate(csv.data(), static_cast<gssize>(csv.size()), nullptr),
          "the export is not UTF-8");
  require(csv.starts_with("joueur,date,niveau,activite,points,resultat\r\n"), "no header");
  // Each record ends with CR LF; quoted fields may hold more, so count at least one per line.
  std::size_t records = 0;
  for (std::size_t i = csv.find("\r\n\"x,\"\"y\"\"\","); i != std::string::npos;
       i = csv.find("\r\n\"x,\"\"y\"\"\",", i + 2))
    ++records;
  require(records == p.lines.size(), "not one record per results line");
  return 0;
}
