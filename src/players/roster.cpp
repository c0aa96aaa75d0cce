#include "players/roster.h"

#include <stdexcept>

#include "components/i18n.h"
#include "players/lockfile.h"

namespace frac {

DirectoryListing prepareRoster(const std::string& dossier) {
  // Said at once, at start-up: not at the first registration, with a wrong cause.
  if (std::string why = makeDataDirectory(dossier); !why.empty()) throw std::runtime_error(why);
  // Left by a copy of the program that was killed while writing; never listed anyway.
  removeStaleTemporaries(dossier);
  // Read here once, not at each recording.
  readProcessFacts();
  return listDataDirectory(dossier);
}

void registerPlayer(const std::string& dir, const std::string& nom, std::string_view niv,
                    const WriteOptions& options) {
  try {
    createNewFile(dir + nom, newPlayerContent(niv), options);
  } catch (const IoError& e) {
    throw std::runtime_error(formatText(_("%s n'a pas pu être inscrit : %s.\nFichier : %s"),
                                        nom.c_str(), e.cause().c_str(), e.path().c_str()));
  }
}

PlayerView playerView(std::string_view bytes) {
  std::vector<std::string> lines = splitLines(bytes);
  PlayerView v;
  v.niveau = parseLevel(lines.size() > 1 ? lines[1] : std::string());
  v.shown = shownLines(lines);
  return v;
}

std::optional<std::string> readPlayer(const std::string& dossier, const std::string& nom) {
  try {
    return readPlayerFileIfPresent(dossier, nom);
  } catch (const IoError& e) {
    throw std::runtime_error(
        formatText(_("Le fichier de %s n'a pas pu être lu : %s.\nFichier : %s"), nom.c_str(),
                   e.cause().c_str(), e.path().c_str()));
  }
}

std::string recordResult(const std::string& dossier, const std::string& nom, std::int32_t niveauLu,
                         std::int32_t niveau, bool passed, const std::string& line) {
  try {
    // Under the file's lock, from what the file holds now: lines another copy of the program
    // recorded since this one loaded it are kept. A file removed during the run is made anew.
    return updatePlayerFile(dossier, nom, [&](const std::string* current) {
      return recordedContent(current, niveauLu, niveau, passed, line);
    });
  } catch (const IoError& e) {
    throw std::runtime_error(formatText(
        _("Le résultat de %s n'a pas pu être enregistré :\n%s\nCause : %s.\nFichier : %s"),
        nom.c_str(), line.c_str(), e.cause().c_str(), e.path().c_str()));
  }
}

}  // namespace frac
