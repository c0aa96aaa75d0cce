#include "classroom/classroom.h"

#include <glib.h>

#include <cerrno>

#include "players/playerfile.h"

namespace frac {

namespace {

[[noreturn]] void fail(const std::string& reason) {
  throw ReadError(reason);
}

}  // namespace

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

const ResultsLine* PlayerRecord::last() const {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->parsed) return &*it->parsed;
  return nullptr;
}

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

PlayerRecord playerFromBytes(std::string name, std::string_view bytes) {
  PlayerRecord p;
  p.name = std::move(name);
  std::vector<std::string> lines = splitLines(bytes);
  if (lines.size() >= 2) {
    p.levelText = lines[1];
    p.niveau = readLevel(lines[1]);
  }
  for (std::size_t i = 3; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    HistoryLine h;
    h.parsed = parseResultsLine(lines[i]);
    h.raw = std::move(lines[i]);
    p.lines.push_back(std::move(h));
  }
  return p;
}

std::string readPlayerBytes(const std::string& dossier, const std::string& name) {
  // The players' own reader: read only, never blocking, regular files up to the same limit, no
  // link out of the folder; its causes worded as the child's program words them.
  try {
    return readPlayerFile(dossier, name);
  } catch (const IoError& e) {
    fail(e.cause());
  }
}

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

ClassRecord loadClass(const std::string& dossier) {
  ClassRecord c;
  c.dossier = dossier;
  c.folderFound = g_file_test(dossier.c_str(), G_FILE_TEST_IS_DIR);
  DirectoryListing listing = listDataDirectory(dossier);
  sortRoster(listing.players);
  c.players.reserve(listing.players.size());
  for (const std::string& name : listing.players) c.players.push_back(loadPlayer(dossier, name));
  return c;
}

std::string csvField(std::string_view text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string s = valid;
  g_free(valid);
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"') q += '"';
    q += ch;
  }
  q += '"';
  return q;
}

std::string classCsv(const ClassRecord& c) {
  std::string out = "joueur,date,niveau,activite,points,resultat\r\n";
  for (const PlayerRecord& p : c.players) {
    const std::string joueur = csvField(p.name);
    for (const HistoryLine& l : p.lines) {
      out += joueur;
      if (const auto& r = l.parsed) {
        out += ',' + isoDate(r->date) + ',' + std::to_string(r->niveau) + ',' +
               csvField(r->activite) + ',' + std::to_string(r->points) + ',' +
               (r->passed() ? "passe" : "reste");
      } else {
        out += ",,," + csvField(l.raw) + ",,";
      }
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace frac
