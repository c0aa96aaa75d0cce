/*
 * Reads a data folder into a ClassRecord. loadClass checks the folder with stat and opendir, then
 * lists and sorts the roster. For each name, loadPlayer reads the bytes through readPlayerBytes
 * and splits them in playerFromBytes; a ReadError becomes a record that carries its reason.
 * PlayerRecord's figures are worked out from its lines on every call and are never cached.
 * attachPresences fills the playing lists of a class that is already loaded. classCsv writes one
 * record per history line, using csvField, while cellText fits file text into a table cell.
 */
#include "classroom/classroom.h"

#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

#include "components/i18n.h"
#include "players/extra_time.h"
#include "players/names.h"
#include "players/playerfile.h"

namespace frac {

namespace {

[[noreturn]] void fail(const std::string& reason) {
  throw ReadError(reason);
}

}  // namespace

// Only lines whose parsed is set count here, and damaged() is the rest: with 5 stored lines of
// which 3 parse, judged is 3 and damaged is 2.
int PlayerRecord::judged() const {
  int n = 0;
  for (const HistoryLine& l : lines) n += l.parsed.has_value();
  return n;
}

int PlayerRecord::passed() const {
  int n = 0;
  for (const HistoryLine& l : lines) n += l.parsed && l.parsed->passed();
  return n;
}

int PlayerRecord::damaged() const {
  return static_cast<int>(lines.size()) - judged();
}

const HistoryFields* PlayerRecord::last() const {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->parsed) return &*it->parsed;
  return nullptr;
}

// With parsed points 12, 15 and 18 the mean is 15.0; with no parsed line the n check returns 0
// rather than dividing by zero.
double PlayerRecord::meanPoints() const {
  double sum = 0;
  int n = 0;
  for (const HistoryLine& l : lines)
    if (l.parsed) {
      sum += l.parsed->points;
      ++n;
    }
  return n ? sum / n : 0.0;
}

// A level line that did not read as a number (no niveau) is never finished, whatever its text.
bool PlayerRecord::finished() const {
  return niveau && *niveau > kLevelCount;
}

// Walks back from the end and skips damaged lines. With niveau 4 and parsed lines (3, pass), (4,
// fail), (4, fail), (4, fail), the count is 3 when the level-3 line stops it. A pass followed by
// two fails at level 4 gives 2.
int PlayerRecord::runsWithoutPass() const {
  if (!niveau) return 0;
  int n = 0;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!it->parsed) continue;
    if (it->parsed->niveau != *niveau || it->parsed->passed()) break;
    ++n;
  }
  return n;
}

bool PlayerRecord::stuck() const {
  return runsWithoutPass() >= kStuckRuns;
}

// g_utf8_make_valid keeps the walk by g_utf8_next_char on character boundaries, and n counts
// characters, not bytes. The ellipsis is added only when a character remains after maxChars, so a
// text of exactly maxChars characters is kept whole.
std::string cellText(std::string_view text, std::size_t maxChars) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out;
  std::size_t n = 0;
  for (const gchar* p = valid; *p; p = g_utf8_next_char(p)) {
    if (n == maxChars) {
      out += "…";
      break;
    }
    const gunichar ch = g_utf8_get_char(p);
    if (g_unichar_iscntrl(ch))
      out += ' ';
    else
      out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    ++n;
  }
  g_free(valid);
  return out;
}

std::string levelWords(const PlayerRecord& p, bool shown) {
  if (!p.niveau) return "";
  if (p.finished()) return shown ? _("terminé") : "terminé";
  return std::to_string(*p.niveau);
}

std::string remark(const PlayerRecord& p, bool shown) {
  // Only the shown remark goes through _(); N_ just marks the text, so the CSV remark stays in
  // French.
  auto tr = [shown](const char* text) { return shown ? _(text) : text; };
  if (!p.error.empty()) return tr(N_("Fichier illisible : ")) + p.error;
  std::string r;
  if (!p.niveau)
    r = formatText(tr(N_("Niveau illisible : « %s »")), cellText(p.levelText, 20).c_str());
  // Both problems join with ", ". An unreadable level and 2 bad lines give "Niveau illisible : « x
  // », 2 lignes abîmées".
  if (p.damaged() > 0) {
    if (!r.empty()) r += ", ";
    const auto n = static_cast<unsigned long>(p.damaged());
    // countForm picks the language's plural form. The untranslated branch uses the French rule, so
    // 0 and 1 both take the singular.
    r += formatText(shown ? countForm("%lu ligne abîmée", "%lu lignes abîmées", n)
                          : (n > 1 ? "%lu lignes abîmées" : "%lu ligne abîmée"),
                    n);
  }
  return r;
}

PlayerRecord playerFromBytes(std::string name, std::string_view bytes) {
  PlayerRecord p;
  p.name = std::move(name);
  // A deque's emplace_back never moves the strings already held, so every string_view that intern
  // returned stays valid as more activities are added.
  auto activities = std::make_shared<std::deque<std::string>>();
  // An activity text as one of the player's few: found among those already met, or added.
  auto intern = [&](std::string_view text) -> std::string_view {
    // A linear search, so each distinct activity text is stored once however many lines repeat it.
    for (const std::string& a : *activities)
      if (a == text) return a;
    return activities->emplace_back(text);
  };
  // Lines end at LF, CR or CR LF, as the players' own reader splits them; each is looked at
  // in place, and only a line that does not parse is kept as text: a school's worth of history
  // costs the memory of its figures.
  p.lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
  std::size_t index = 0, start = 0;
  auto take = [&](std::string_view line) {
    if (index == 1) {
      p.levelText = line;
      p.niveau = readLevel(line);
    } else if (index >= 3 && !line.empty()) {
      HistoryLine h;
      if (std::optional<ResultsLine> r = parseResultsLine(line))
        h.parsed = HistoryFields{r->date, r->niveau, r->points, intern(r->activite)};
      else
        h.raw = line;
      p.lines.push_back(std::move(h));
    }
    ++index;
  };
  // For "a\r\nb\rc\n" the pieces are "a", "b" and "c". Skipping the LF after a CR keeps CR LF from
  // yielding an empty line.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\n' && c != '\r') continue;
    take(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last line without an end-of-line is still taken.
  if (start < bytes.size()) take(bytes.substr(start));
  p.activities = std::move(activities);
  return p;
}

// IoError is turned into ReadError, so loadPlayer catches one kind of error. fail never returns,
// so the catch needs no return.
std::string readPlayerBytes(const std::string& dossier, const std::string& name) {
  // The players' own reader: read only, never blocking, regular files up to the same limit, no
  // link out of the folder; its causes worded as the child's program words them.
  try {
    return readPlayerFile(dossier, name);
  } catch (const IoError& e) {
    fail(e.cause());
  }
}

// A name that designatesPlayerFile rejects gets ENAMETOOLONG's French cause, and the file is never
// opened. A ReadError becomes the record's error, and the name is kept.
PlayerRecord loadPlayer(const std::string& dossier, const std::string& name) {
  if (!designatesPlayerFile(dossier, name)) {
    PlayerRecord p;
    p.name = name;
    p.error = frenchCause(ENAMETOOLONG);
    return p;
  }
  try {
    return playerFromBytes(name, readPlayerBytes(dossier, name));
  } catch (const ReadError& e) {
    PlayerRecord p;
    p.name = name;
    p.error = e.what();
    return p;
  }
}

// Clearing first makes a repeated call replace the presences, not add to them. stable_sort keeps
// presences with equal since in their given order.
void attachPresences(ClassRecord& c, const std::vector<Presence>& presences) {
  for (PlayerRecord& p : c.players) {
    p.playing.clear();
    const std::string key = nameKey(p.name);
    for (const Presence& seen : presences)
      if (!seen.stale && nameKey(seen.player) == key)
        p.playing.push_back({seen.machine, seen.since});
    std::stable_sort(p.playing.begin(), p.playing.end(),
                     [](const PlayingOn& a, const PlayingOn& b) { return a.since < b.since; });
  }
}

// ENOENT or ENOTDIR means the folder is missing, so folderFound stays false. Any other stat
// failure means the folder exists but cannot be reached. A path that is not a directory also
// returns with folderFound false.
ClassRecord loadClass(const std::string& dossier) {
  ClassRecord c;
  c.dossier = dossier;
  // The listing says nothing of a folder it could not open: ask the system why.
  struct stat st {};
  if (::stat(dossier.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return c;
    c.folderFound = true;
    c.folderError = frenchCause(errno);
    return c;
  }
  if (!S_ISDIR(st.st_mode)) return c;
  c.folderFound = true;
  // The directory is opened only to test it, and closed right away.
  DIR* d = ::opendir(dossier.c_str());
  if (!d) {
    c.folderError = frenchCause(errno);
    return c;
  }
  ::closedir(d);
  DirectoryListing listing = listDataDirectory(dossier);
  sortRoster(listing.players);
  c.players.reserve(listing.players.size());
  // Extra times are read once for the folder, and each player's factor is looked up by name.
  ExtraTimeSettings extra = readExtraTimes(dossier);
  for (const std::string& name : listing.players) {
    c.players.push_back(loadPlayer(dossier, name));
    c.players.back().extraTime = extra.factorOf(name);
  }
  c.settingsProblems = std::move(extra.problems);
  return c;
}

// "-3" becomes "'-3", and "a;b" with separator ';' becomes "\"a;b\"". The quote prefix is added
// before the quoting check, so "=x,y" becomes "\"'=x,y\"".
std::string csvField(std::string_view text, char separator) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string s = valid;
  g_free(valid);
  // A cell a spreadsheet would evaluate is made plain text.
  if (!s.empty() && std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos)
    s.insert(0, 1, '\'');
  if (s.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return s;
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"') q += '"';
    q += ch;
  }
  q += '"';
  return q;
}

// Players with an error have no lines, so they get no records. Points are written as whole
// numbers, so f.decimal plays no part here.
std::string classCsv(const ClassRecord& c, const CsvFormat& f) {
  const char k = f.separator;
  std::string out = f.bom ? "\xEF\xBB\xBF" : "";
  for (const char* h : {"joueur", "date", "niveau", "activite", "points"})
    out += std::string(h) + k;
  out += "resultat\r\n";
  for (const PlayerRecord& p : c.players) {
    const std::string joueur = csvField(p.name, k);
    for (const HistoryLine& l : p.lines) {
      out += joueur;
      if (const auto& r = l.parsed) {
        out += k + isoDate(r->date) + k + std::to_string(r->niveau) + k + csvField(r->activite, k) +
               k + std::to_string(r->points) + k + (r->passed() ? "passe" : "reste");
      } else {
        // After joueur, the three separators leave date and niveau empty; the raw text sits in
        // activite, and two more separators leave points and resultat empty. That gives
        // "joueur,,,raw,," with six fields.
        out += std::string{k, k, k} + csvField(l.raw, k) + k + k;
      }
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace frac
