#include "classroom/classroom.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "players/playerfile.h"

namespace frac {

namespace {

// The system's reason for a read failure, said to a teacher.
std::string frenchReason(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return "accès refusé";
    case ENOENT:
      return "fichier introuvable";
    case ELOOP:
      return "lien symbolique en boucle";
    case EISDIR:
      return "c'est un dossier";
    case EIO:
      return "erreur d'entrée-sortie";
    case ENAMETOOLONG:
      return "nom trop long";
    default:
      return "erreur de lecture (" + std::string(g_strerror(err)) + ")";
  }
}

[[noreturn]] void fail(const std::string& reason) {
  throw ReadError(reason);
}

std::optional<std::int32_t> decimal(std::string_view s) {
  if (s.ends_with('\r')) s.remove_suffix(1);
  std::int32_t v = 0;
  if (s.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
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
    p.niveau = decimal(lines[1]);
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

std::string readPlayerBytes(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) fail(frenchReason(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    fail(frenchReason(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(S_ISDIR(st.st_mode) ? frenchReason(EISDIR) : "ce n'est pas un fichier ordinaire");
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxPlayerBytes) {
    ::close(fd);
    fail("fichier trop grand");
  }
  std::string content;
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      fail(frenchReason(err));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    // The file may grow while it is read; what lies past the limit is not a player file.
    if (content.size() > kMaxPlayerBytes) {
      ::close(fd);
      fail("fichier trop grand");
    }
  }
  ::close(fd);
  return content;
}

PlayerRecord loadPlayer(const std::string& dossier, const std::string& name) {
  if (!designatesPlayerFile(dossier, name)) {
    PlayerRecord p;
    p.name = name;
    p.error = "nom trop long";
    return p;
  }
  try {
    return playerFromBytes(name, readPlayerBytes(dossier + name));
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
