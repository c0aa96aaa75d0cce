#include "classroom/manage.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "classroom/classroom.h"
#include "components/i18n.h"
#include "players/extra_time.h"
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
    throw std::runtime_error(formatText(_("Le niveau de %s n'a pas pu être changé : %s."),
                                        name.c_str(), e.cause().c_str()));
  }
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
  if (!acceptableNewName(dossier, to))
    throw std::runtime_error(
        formatText(_("« %s » ne peut pas être le nouveau nom de %s : nom vide, "
                     "impossible ou déjà pris."),
                   to.c_str(), from.c_str()));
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
      failed(formatText(_("Le temps supplémentaire de %s n'a pas pu suivre"), to.c_str()), e);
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

std::string schoolYear(const Date& today) {
  return std::to_string(today.year - 1) + "-" + std::to_string(today.year);
}

int newSchoolYear(const std::string& dossier, const Date& today) {
  const std::string folder = archiveFolder(dossier) + schoolYear(today) + "/";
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
    failed(formatText(_("La nouvelle année n'a pas pu commencer (%d joueurs déjà rangés dans %s)"),
                      moved, folder.c_str()),
           e);
  }
  return moved;
}

}  // namespace frac
