#include "players/system_errors.h"

#include <cerrno>
#include <utility>

#include "components/i18n.h"
#include "players/network_causes.h"

namespace frac {

IoError::IoError(std::string path, std::string cause, int err)
    : std::runtime_error(formatText(_("Fichier « %s » : %s."), path.c_str(), cause.c_str())),

      path_(std::move(path)),
      cause_(std::move(cause)),
      err_(err) {}

std::string frenchCause(int err) {
  // The errors a shared folder gives where a local disk would not come first.
  if (const char* cause = networkCause(err)) return cause;
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return _("plus de place sur le disque");
    case EACCES:
    case EPERM:
      return _("droits insuffisants");
    case EROFS:
      return _("le disque est en lecture seule");
    case ENOENT:
      return _("le fichier ou son dossier n'existe plus");
    case ENOTDIR:
      return _("le chemin du dossier des joueurs passe par un fichier qui n'est pas un dossier");
    case EISDIR:
      return _("c'est un dossier, pas un fichier de joueur");
    case EEXIST:
      return _("un fichier de ce nom existe déjà");
    case EINVAL:
      return _("ce n'est pas un fichier ordinaire");
    case ELOOP:
      return _("lien symbolique qui tourne en rond");
    case ENAMETOOLONG:
      return _("nom de fichier trop long");
    case EMFILE:
    case ENFILE:
      return _("trop de fichiers ouverts");
    case ENOMEM:
      return _("plus assez de mémoire");
    case EAGAIN:
      return _(kLockTimeoutCause);
    default:
      return unexpectedCause(err);
  }
}

}  // namespace frac
