#include "players/roster.h"

#include <stdexcept>

#include "components/i18n.h"
#include "players/names.h"

namespace frac {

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
        formatText(ofName(nom, _("Le fichier de %s n'a pas pu être lu : %s.\nFichier : %s"),
                          _("Le fichier d'%s n'a pas pu être lu : %s.\nFichier : %s")),
                   nom.c_str(), e.cause().c_str(), e.path().c_str()));
  }
}

}  // namespace frac
