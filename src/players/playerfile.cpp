// The player file: its format, its name rules, the roster's listing and order. Reading and
// publishing the bytes is lockedfile.cpp's.
#include "players/playerfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "components/i18n.h"
#include "components/strtoint.h"
#include "players/class_folder.h"
#include "players/glib_owned.h"
#include "players/names.h"
#include "players/results_line.h"

namespace frac {

namespace {

constexpr std::string_view kLevelHeading = "Ton niveau :";
constexpr std::string_view kResultsHeading = "Tes résultats :";

[[noreturn]] void fail(const std::string& path, int err) {
  throw IoError(path, frenchCause(err), err);
}

// Key under which names sort without regard to letter case in the locale's collation.
// Bytes that are not UTF-8 only affect the key, never the name itself.
std::string rosterKey(const std::string& name) {
  GOwned valid(g_utf8_make_valid(name.data(), static_cast<gssize>(name.size())));
  GOwned folded(g_utf8_casefold(valid.get(), -1));
  GOwned key(g_utf8_collate_key(folded.get(), -1));
  return key.get();
}

}  // namespace

bool designatesPlayerFile(std::string_view dossier, std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A NUL would cut the path short in every system call, naming another file.
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return false;
  if (isTemporaryName(name)) return false;
  return dossier.size() + name.size() <= kMaxPlayerPath;
}

bool playerFileExists(std::string_view dossier, std::string_view name) {
  if (!designatesPlayerFile(dossier, name)) return false;
  std::string path = std::string(dossier) + std::string(name);
  struct stat st;
  // lstat: a dangling symbolic link is still something at the path, so the name is taken.
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> splitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

namespace {

// A line of the file in the language in use: the French headings by their translations, a
// results line by shownResultsLine; the level and anything else as written.
std::string shownLine(std::size_t index, const std::string& line) {
  if (index == 0 && line == kLevelHeading) return _("Ton niveau :");
  if (index == 2 && line == kResultsHeading) return _("Tes résultats :");
  if (index >= kHeadingLines) return shownResultsLine(line);
  return line;
}

}  // namespace

std::vector<std::string> shownLines(const std::vector<std::string>& lines) {
  std::vector<std::string> shown;
  auto add = [&shown, &lines](std::size_t index) {
    const std::string line = shownLine(index, lines[index]);
    // Counts characters by their lead bytes, so that a cut never splits a UTF-8 sequence.
    std::size_t i = 0, chars = 0;
    while (i < line.size() && chars < kShownChars) {
      // At most three continuation bytes belong to a character, however malformed the line.
      const std::size_t end = std::min(line.size(), i + 4);
      ++i;
      while (i < end && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
      ++chars;
    }
    shown.push_back(i < line.size() ? line.substr(0, i) + "…" : line);
  };
  if (lines.size() <= kShownLines) {
    for (std::size_t i = 0; i < lines.size(); ++i) add(i);
    return shown;
  }
  // The headings and the level first, then the latest results.
  for (std::size_t i = 0; i < kHeadingLines; ++i) add(i);
  for (std::size_t i = lines.size() - (kShownLines - kHeadingLines); i < lines.size(); ++i) add(i);
  return shown;
}

std::optional<std::int32_t> readLevel(std::string_view line) {
  return tryStrToInt(line);
}

std::int32_t parseLevel(std::string_view line) {
  return StrToInt(line);
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

std::string newPlayerContent(std::string_view levelText) {
  return joinLines(
      {std::string(kLevelHeading), std::string(levelText), std::string(kResultsHeading)});
}

std::string rewrittenContent(std::int32_t niveau, const std::vector<std::string>& items,
                             std::string_view resultLine) {
  std::vector<std::string> lines{std::string(kLevelHeading), std::to_string(niveau)};
  if (items.size() > 2) lines.insert(lines.end(), items.begin() + 2, items.end());
  lines.emplace_back(resultLine);
  return joinLines(lines);
}

std::string updatePlayerFile(const std::string& dossier, const std::string& name,
                             const std::function<std::string(const std::string* current)>& change,
                             const WriteOptions& options) {
  const std::string path = dossier + name;
  if (!designatesPlayerFile(dossier, name)) fail(path, EINVAL);
  const std::string written = updateLockedFile(dossier, path, change, options);
  return written;
}

namespace {

// The moves of players' files, one line each: the old name and where the file went (a path
// under the folder, or absolute), both as g_strescape writes them.
std::string movesPath(const std::string& dossier) {
  return dossier + std::string(kMarkerName) + "/deplacements";
}

}  // namespace

// Noted once the move is done, for a copy still playing under the old name; a folder without
// its marker keeps no note, and a note that cannot be written costs the move nothing.
void notePlayerMove(const std::string& dossier, const std::string& name, const std::string& to) {
  struct stat st {};
  const std::string marker = dossier + std::string(kMarkerName);
  if (::stat(marker.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  // Only a move inside the folder is followed: another machine mounts the folder elsewhere,
  // and a path outside it means nothing there.
  if (to.rfind(dossier, 0) != 0) return;
  const std::string where = to.substr(dossier.size());
  GOwned a(g_strescape(name.c_str(), nullptr)), b(g_strescape(where.c_str(), nullptr));
  const std::string line = std::string(a.get()) + "\t" + b.get() + "\n";
  const int fd =
      ::open(movesPath(dossier).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // In a folder shared by a group, the group's other accounts (another teacher's) note moves
  // too; only the file's owner may change its bits, a refusal is no reason to fail.
  struct stat made {};
  if (const std::optional<mode_t> mode = sharedFileMode(marker);
      mode && ::fstat(fd, &made) == 0 && (made.st_mode & 07777) != *mode)
    (void)::fchmod(fd, *mode);
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

void movePlayerFile(const std::string& dossier, const std::string& name, const std::string& to,
                    const WriteOptions& options) {
  const std::string path = dossier + name;
  if (!designatesPlayerFile(dossier, name)) fail(path, EINVAL);
  moveLockedFile(path, to, options);
  notePlayerMove(dossier, name, to);
}

namespace {

// The moves noted in dossier's marker, in order: the name and where it went (under the folder).
std::vector<std::pair<std::string, std::string>> notedMoves(const std::string& dossier) {
  gchar* text = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(movesPath(dossier).c_str(), &text, &length, nullptr)) return {};
  GOwned owned(text);
  std::vector<std::pair<std::string, std::string>> moves;
  for (const std::string& line : splitLines(std::string_view(text, length))) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    GOwned from(g_strcompress(line.substr(0, tab).c_str()));
    GOwned to(g_strcompress(line.substr(tab + 1).c_str()));
    // A note that would lead out of the folder (hand-written, or damaged) is passed over.
    const std::string where = to.get();
    if (where.empty() || where[0] == '/' || where == ".." || where.rfind("../", 0) == 0 ||
        where.find("/../") != std::string::npos || where.ends_with("/"))
      continue;
    moves.emplace_back(from.get(), where);
  }
  return moves;
}

}  // namespace

std::optional<std::string> nameMovedTo(const std::string& dossier, const std::string& where) {
  const auto moves = notedMoves(dossier);
  for (auto it = moves.rbegin(); it != moves.rend(); ++it)
    if (it->second == where) return it->first;
  return std::nullopt;
}

std::optional<MovedFile> movedPlayerFile(const std::string& dossier, const std::string& name) {
  // The latest move of each name counts.
  const std::vector<std::pair<std::string, std::string>> moves = notedMoves(dossier);
  if (moves.empty()) return std::nullopt;
  std::optional<MovedFile> found;
  std::string current = name;
  // A name renamed back and forth ends where its last move took it; a loop is cut short.
  for (std::size_t step = 0; step < moves.size(); ++step) {
    auto it = std::find_if(moves.rbegin(), moves.rend(),
                           [&](const auto& m) { return m.first == current; });
    if (it == moves.rend()) break;
    const std::string& to = it->second;
    const std::size_t slash = to.rfind('/');
    if (slash == std::string::npos) {
      found = MovedFile{dossier, to};
      current = to;
      continue;
    }
    found = MovedFile{dossier + to.substr(0, slash + 1), to.substr(slash + 1)};
    break;
  }
  if (found && found->dossier == dossier && found->name == name) return std::nullopt;
  return found;
}

std::size_t resultsCount(const std::vector<std::string>& lines) {
  return lines.size() > kHeadingLines ? lines.size() - kHeadingLines : 0;
}

std::size_t resultsCount(std::string_view content) {
  return resultsCount(splitLines(content));
}

std::string recordedContent(const std::string* current, std::int32_t niveauLu, std::int32_t niveau,
                            bool passed, std::string_view line,
                            std::optional<std::size_t> resultsLu) {
  if (current == nullptr) {
    return joinLines({std::string(kLevelHeading), std::to_string(niveau),
                      std::string(kResultsHeading), std::string(line)});
  }
  const std::vector<std::string> lines = splitLines(*current);
  std::int32_t level = 0;
  try {
    if (lines.size() < 2) throw InvalidInteger("");
    level = parseLevel(lines[1]);
  } catch (const InvalidInteger&) {
    throw IoError("", _("le fichier a été abîmé : sa deuxième ligne n'est pas un niveau"), EINVAL);
  }
  const bool setByHand = resultsLu && resultsCount(lines) == *resultsLu;
  if (level != niveauLu && setByHand) {
    // The teacher set the level while this run went on: that is the level played next.
    niveau = level;
  } else if (level != niveauLu) {
    // Another copy judged a level since this one read the file: build on what it wrote.
    niveau = passed && level < std::numeric_limits<std::int32_t>::max() ? level + 1 : level;
  }
  return rewrittenContent(niveau, lines, line);
}

Date SystemDate::today() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

std::string resultLine(const Date& d, std::int32_t niveau, std::int32_t activite,
                       std::int32_t points) {
  int yy = (d.year % 100 + 100) % 100;
  std::string line = std::to_string(d.day) + "-" + std::to_string(d.month) + "-";
  line += static_cast<char>('0' + yy / 10);
  line += static_cast<char>('0' + yy % 10);
  line += " -> Niveau " + std::to_string(niveau);
  line += activite == 1 ? " - Fractionner une unité : "
                        : " - Isoler une fraction inférieure à l'unité : ";
  line += std::to_string(points) + " point(s).";
  return line;
}

std::string makeDataDirectory(const std::string& dossier) {
  if (g_mkdir_with_parents(dossier.c_str(), 0777) == 0) return {};
  const int err = errno;
  struct stat st;
  std::string bare = dossier;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  if (::stat(bare.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    return formatText(_("Le dossier des joueurs « %s » est un fichier, pas un dossier : aucun "
                        "joueur ne peut y être inscrit."),
                      dossier.c_str());
  return formatText(_("Le dossier des joueurs « %s » ne peut pas être créé : %s."), dossier.c_str(),
                    frenchCause(err).c_str());
}

DirectoryListing listDataDirectory(const std::string& dossier) {
  DirectoryListing listing;
  DIR* dir = ::opendir(dossier.c_str());
  if (dir == nullptr) return listing;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (isTemporaryName(entry->d_name)) continue;
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // Follow links: a link to a directory cannot be loaded as a player. A dangling link is
      // not a directory, so it is listed (loading it then reports why it cannot be read).
      struct stat st;
      isDirectory = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    (isDirectory ? listing.directories : listing.players).emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return listing;
}

void sortRoster(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) keyed.emplace_back(rosterKey(name), std::move(name));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

bool acceptableNewName(std::string_view dossier, std::string_view name) {
  return newNameRefusal(dossier, name, {}).empty();
}

std::string readPlayerFile(const std::string& dossier, const std::string& name) {
  return readFileInside(dossier, dossier + name);
}

std::optional<std::string> readPlayerFileIfPresent(const std::string& dossier,
                                                   const std::string& name) {
  if (!designatesPlayerFile(dossier, name)) return std::nullopt;
  return readFileInsideIfPresent(dossier, dossier + name);
}

}  // namespace frac
