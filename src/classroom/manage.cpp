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
#include "players/lockedfile.h"
#include "players/names.h"
#include "players/playerfile.h"

namespace frac {

namespace {

// A refusal of the system's rights: the teacher's account and the children's are often not the
// same, and the cause alone ("droits insuffisants") does not say what to change.
std::string accessHint(const std::string& dossier, const IoError& e) {
  if (e.error() != EACCES && e.error() != EPERM) return {};
  return " " + formatText(_("Le compte de l'enseignant doit pouvoir modifier les fichiers des "
                            "élèves et le dossier %s : voir « fractions --verifier-dossier »."),
                          absoluteFolder(dossier).c_str());
}

}  // namespace

std::string settingsCause(const std::string& dossier, const IoError& e) {
  if (e.error() != EISDIR) return e.cause();
  return formatText(_("%s est un dossier, pas le fichier des temps supplémentaires"),
                    (absoluteFolder(settingsFolder(dossier)) + kExtraTimeFile).c_str());
}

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
                   name.c_str(), e.cause().c_str()) +
        accessHint(dossier, e));
  }
}

void changeExtraTime(const std::string& dossier, const std::string& name, double factor) {
  try {
    setExtraTime(dossier, name, factor);
  } catch (const IoError& e) {
    throw std::runtime_error(
        formatText(ofName(name, _("Le temps de %s n'a pas pu être changé : %s."),
                          _("Le temps d'%s n'a pas pu être changé : %s.")),
                   name.c_str(), settingsCause(dossier, e).c_str()) +
        accessHint(dossier, e));
  }
}

std::string settingsProblemsText(const std::string& dossier,
                                 const std::vector<ExtraTimeProblem>& problems) {
  if (problems.empty()) return {};
  std::string text = formatText(
      _("Dans %s, ces lignes ne comptent pas (elles restent telles quelles jusqu'à ce que vous "
        "les corrigiez) :"),
      (absoluteFolder(settingsFolder(dossier)) + kExtraTimeFile).c_str());
  for (const ExtraTimeProblem& p : problems) {
    text += "\n";
    if (p.line == 0)
      text += p.reason;
    else
      text += formatText(_("ligne %d, « %s » : %s"), p.line, p.text.c_str(), p.reason.c_str());
  }
  return text + ".";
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

[[noreturn]] void failed(const std::string& dossier, const std::string& what, const IoError& e) {
  throw std::runtime_error(what + " : " + e.cause() + "." + accessHint(dossier, e));
}

void makeFolder(const std::string& folder) {
  makeSharedFolder(folder);
}

std::string baseName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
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
    failed(dossier, formatText(_("%s n'a pas pu être renommé"), from.c_str()), e);
  }
  // In one rewrite: from's extra time goes to to, and whatever was left under to (a child who
  // had that name before) goes away rather than pass to this one.
  try {
    renameExtraTime(dossier, from, to);
  } catch (const IoError& e) {
    failed(dossier,
           formatText(ofName(to, _("Le temps supplémentaire de %s n'a pas pu suivre"),
                             _("Le temps supplémentaire d'%s n'a pas pu suivre")),
                      to.c_str()),
           e);
  }
}

std::string removePlayer(const std::string& dossier, const std::string& name) {
  const std::string folder = archiveFolder(dossier) + kRemovedFolder + "/";
  try {
    makeFolder(archiveFolder(dossier));
    makeFolder(folder);
    const std::string to = folder + freeName(folder, name);
    movePlayerFile(dossier, name, to);
    // The extra time goes with the file, under the name it has there: a later child of the
    // same name starts without it.
    try {
      archiveExtraTimes(dossier, folder, {{name, baseName(to)}}, false);
    } catch (const IoError& e) {
      failed(
          dossier,
          formatText(_("%s est retiré (son fichier est %s) mais son temps supplémentaire est "
                       "resté dans %s"),
                     name.c_str(), to.c_str(), (settingsFolder(dossier) + kExtraTimeFile).c_str()),
          e);
    }
    return to;
  } catch (const IoError& e) {
    failed(dossier, formatText(_("%s n'a pas pu être retiré"), name.c_str()), e);
  }
}

namespace {

std::string removedFolder(const std::string& dossier) {
  return archiveFolder(dossier) + kRemovedFolder + "/";
}

}  // namespace

std::vector<std::string> removedPlayers(const std::string& dossier) {
  std::vector<std::string> names = listDataDirectory(removedFolder(dossier)).players;
  std::erase_if(names, [](const std::string& n) { return n.empty() || n[0] == '.'; });
  sortRoster(names);
  return names;
}

std::string restoredName(const std::string& dossier, const std::string& archived) {
  if (auto before =
          nameMovedTo(dossier, std::string("Archives/") + kRemovedFolder + "/" + archived))
    return *before;
  // "Léo (2)": the second Léo removed. A name of its own that ends so is told by its note.
  const std::size_t open = archived.rfind(" (");
  if (open != std::string::npos && open > 0 && archived.back() == ')') {
    const std::string digits = archived.substr(open + 2, archived.size() - open - 3);
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc() && end == digits.data() + digits.size() && n >= 2 && digits[0] != '0')
      return archived.substr(0, open);
  }
  return archived;
}

std::string restoreRefusal(const std::string& dossier, const std::string& archived) {
  const std::string name = restoredName(dossier, archived);
  const NameCheck c = checkNewName(dossier, name, listDataDirectory(dossier).players);
  switch (c.problem) {
    case NameProblem::None:
      return {};
    case NameProblem::Taken:
      return formatText(_("%s ne peut pas être rétabli : le nom « %s » est déjà pris dans le "
                          "dossier de la classe. Renomme d'abord ce qui porte ce nom, puis "
                          "recommence."),
                        archived.c_str(), name.c_str());
    case NameProblem::WrittenSame:
      return formatText(_("%s ne peut pas être rétabli : son nom s'écrit de la même façon que "
                          "« %s », inscrit depuis. Renomme d'abord ce joueur, puis recommence."),
                        archived.c_str(), c.detail.c_str());
    default:
      return formatText(_("%s ne peut pas être rétabli sous ce nom : %s"), archived.c_str(),
                        renameRefusal(dossier, name, {}).c_str());
  }
}

std::string restorePlayer(const std::string& dossier, const std::string& archived) {
  if (std::string why = restoreRefusal(dossier, archived); !why.empty())
    throw std::runtime_error(why);
  const std::string name = restoredName(dossier, archived);
  const std::string from = removedFolder(dossier);
  try {
    // Never over a file that took the name since the look above.
    movePlayerFile(from, archived, dossier + name);
  } catch (const IoError& e) {
    if (e.error() == EEXIST)
      throw std::runtime_error(formatText(_("%s ne peut pas être rétabli : le nom « %s » vient "
                                            "d'être pris dans le dossier de la classe."),
                                          archived.c_str(), name.c_str()));
    failed(dossier, formatText(_("%s n'a pas pu être rétabli"), archived.c_str()), e);
  }
  // Back in the class: a copy of the program playing under that name records here again.
  notePlayerMove(dossier, name, dossier + name);
  try {
    // A line left under the name (a child of that name since gone) is not this child's.
    if (extraTimes(dossier).count(name) != 0) setExtraTime(dossier, name, 1.0);
    archiveExtraTimes(from, dossier, {{archived, name}}, false);
  } catch (const IoError& e) {
    failed(dossier,
           formatText(_("%s est rétabli mais son temps supplémentaire est resté dans %s"),
                      name.c_str(), (settingsFolder(from) + kExtraTimeFile).c_str()),
           e);
  }
  return name;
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
    std::vector<std::pair<std::string, std::string>> moves;
    for (const std::string& name : listDataDirectory(dossier).players) {
      const std::string there = freeName(folder, name);
      movePlayerFile(dossier, name, folder + there);
      moves.emplace_back(name, there);
      ++moved;
    }
    // Every line of the settings goes with the year's files (under the names they have there);
    // the new year starts without extra time.
    archiveExtraTimes(dossier, folder, moves, true);
  } catch (const IoError& e) {
    failed(dossier,
           moved == 0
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
