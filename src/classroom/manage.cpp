#include "classroom/manage.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "classroom/classroom.h"
#include "classroom/columns.h"
#include "components/i18n.h"
#include "players/class_folder.h"
#include "players/extra_time.h"
#include "players/names.h"
#include "players/playerfile.h"

namespace frac {

std::string withLevel(const std::string* current, std::int32_t niveau) {
  if (!current) throw IoError("", _("le fichier du joueur n'existe plus"), ENOENT);
  std::vector<std::string> lines = splitLines(*current);
  if (lines.size() < 3) {
    std::vector<std::string> head = splitLines(newPlayerContent(""));
    for (std::size_t i = lines.size(); i < 3; ++i) lines.push_back(head[i]);
  }
  lines[1] = std::to_string(niveau);
  return joinLines(lines);
}

void setLevel(const std::string& dossier, const std::string& name, std::int32_t niveau) {
  try {
    updatePlayerFile(dossier, name,
                     [niveau](const std::string* current) { return withLevel(current, niveau); });
  } catch (const IoError& e) {
    throw std::runtime_error(
        formatText(ofName(name, _("Le niveau de %s n'a pas pu être changé : %s."),
                          _("Le niveau d'%s n'a pas pu être changé : %s.")),
                   name.c_str(), e.cause().c_str()));
  }
}

std::string settingsCause(const std::string& dossier, const IoError& e) {
  if (e.error() != EISDIR) return e.cause();
  return formatText(_("%s est un dossier, pas le fichier des temps supplémentaires"),
                    (absoluteFolder(settingsFolder(dossier)) + kExtraTimeFile).c_str());
}

std::optional<std::int32_t> typedLevel(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t");
  std::int32_t v = 0;
  const char* b = text.data() + first;
  const char* e = text.data() + last + 1;
  auto [end, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || end != e || v < kFirstLevel || v > kLevelCount) return std::nullopt;
  return v;
}

std::optional<double> typedFactor(const std::string& text) {
  std::string t;
  for (char ch : text)
    if (ch != ' ' && ch != '\t') t += ch == ',' ? '.' : ch;
  if (t.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || !(v >= kMinExtraTime) || v > kMaxExtraTime)
    return std::nullopt;
  return v;
}

std::string archiveFolder(const std::string& dossier) {
  return dossier + "Archives/";
}

namespace {

[[noreturn]] void failed(const std::string& what, const IoError& e) {
  throw std::runtime_error(what + " : " + e.cause() + ".");
}

void makeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    throw IoError(folder, frenchCause(errno), errno);
}

// name, or "name (2)", "name (3)"... the first that nothing in folder holds.
std::string freeName(const std::string& folder, const std::string& name) {
  for (int n = 1;; ++n) {
    const std::string candidate = n == 1 ? name : name + " (" + std::to_string(n) + ")";
    struct stat st;
    if (::lstat((folder + candidate).c_str(), &st) != 0 && errno == ENOENT) return candidate;
  }
}

}  // namespace

void renamePlayer(const std::string& dossier, const std::string& from, const std::string& to) {
  std::vector<std::string> others = listDataDirectory(dossier).players;
  std::erase(others, from);
  if (std::string why = renameRefusal(dossier, to, others); !why.empty())
    throw std::runtime_error(why);
  try {
    movePlayerFile(dossier, from, dossier + to);
  } catch (const IoError& e) {
    failed(formatText(_("%s n'a pas pu être renommé"), from.c_str()), e);
  }
  const double factor = extraTimeFactor(dossier, from);
  if (factor != 1.0) {
    try {
      setExtraTime(dossier, to, factor);
      setExtraTime(dossier, from, 1.0);
    } catch (const IoError& e) {
      failed(formatText(ofName(to, _("Le temps supplémentaire de %s n'a pas pu suivre"),
                               _("Le temps supplémentaire d'%s n'a pas pu suivre")),
                        to.c_str()),
             e);
    }
  }
}

std::string removePlayer(const std::string& dossier, const std::string& name) {
  const std::string folder = archiveFolder(dossier) + kRemovedFolder + "/";
  try {
    makeFolder(archiveFolder(dossier));
    makeFolder(folder);
    const std::string to = folder + freeName(folder, name);
    movePlayerFile(dossier, name, to);
    return to;
  } catch (const IoError& e) {
    failed(formatText(_("%s n'a pas pu être retiré"), name.c_str()), e);
  }
}

std::string schoolYear(const Date& day) {
  const int start = day.month >= 9 ? day.year : day.year - 1;
  return std::to_string(start) + "-" + std::to_string(start + 1);
}

std::string yearToArchive(const ClassRecord& c, const Date& today) {
  const auto key = [](const Date& d) { return (d.year * 100 + d.month) * 100 + d.day; };
  std::map<std::string, int> lines;
  for (const PlayerRecord& p : c.players)
    for (const HistoryLine& l : p.lines)
      if (l.parsed && key(l.parsed->date) <= key(today)) ++lines[schoolYear(l.parsed->date)];
  std::string year = schoolYear(today);
  int most = 0;
  // Years sort as their names do: on a tie the later one wins.
  for (const auto& [y, n] : lines)
    if (n >= most) std::tie(year, most) = std::tie(y, n);
  return year;
}

int newSchoolYear(const std::string& dossier, const Date& today) {
  return newSchoolYear(dossier, yearToArchive(loadClass(dossier), today));
}

int newSchoolYear(const std::string& dossier, const std::string& year) {
  const std::string folder = archiveFolder(dossier) + year + "/";
  int moved = 0;
  try {
    makeFolder(archiveFolder(dossier));
    makeFolder(folder);
    for (const std::string& name : listDataDirectory(dossier).players) {
      movePlayerFile(dossier, name, folder + freeName(folder, name));
      ++moved;
    }
    const std::string settings = settingsFolder(dossier) + kExtraTimeFile;
    struct stat st;
    if (::lstat(settings.c_str(), &st) == 0) {
      const std::string to = folder + freeName(folder, kExtraTimeFile);
      if (::rename(settings.c_str(), to.c_str()) != 0)
        throw IoError(settings, frenchCause(errno), errno);
    }
  } catch (const IoError& e) {
    failed(moved == 0
               ? formatText(_("La nouvelle année n'a pas pu commencer (aucun joueur déjà rangé "
                              "dans %s)"),
                            folder.c_str())
               : formatText(countForm("La nouvelle année n'a pas pu commencer (%d joueur déjà "
                                      "rangé dans %s)",
                                      "La nouvelle année n'a pas pu commencer (%d joueurs déjà "
                                      "rangés dans %s)",
                                      static_cast<unsigned long>(moved)),
                            moved, folder.c_str()),
           e);
  }
  return moved;
}

}  // namespace frac
