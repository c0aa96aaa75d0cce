#include "players/system_errors.h"

#include <cerrno>
#include <utility>

#include "players/network_causes.h"

namespace frac {

IoError::IoError(std::string path, std::string cause, int err)
    : std::runtime_error("Fichier « " + path + " » : " + cause + "."),
      path_(std::move(path)),
      cause_(std::move(cause)),
      err_(err) {}

std::string frenchCause(int err) {
  // The errors a shared folder gives where a local disk would not come first.
  if (const char* cause = networkCause(err)) return cause;
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return "plus de place sur le disque";
    case EACCES:
    case EPERM:
      return "droits insuffisants";
    case EROFS:
      return "le disque est en lecture seule";
    case ENOENT:
      return "le fichier ou son dossier n'existe plus";
    case ENOTDIR:
      return "le chemin du dossier des joueurs passe par un fichier qui n'est pas un dossier";
    case EISDIR:
      return "c'est un dossier, pas un fichier de joueur";
    case EEXIST:
      return "un fichier de ce nom existe déjà";
    case EINVAL:
      return "ce n'est pas un fichier ordinaire";
    case ELOOP:
      return "lien symbolique qui tourne en rond";
    case ENAMETOOLONG:
      return "nom de fichier trop long";
    case EMFILE:
    case ENFILE:
      return "trop de fichiers ouverts";
    case ENOMEM:
      return "plus assez de mémoire";
    case EAGAIN:
      return kLockTimeoutCause;
    default:
      return unexpectedCause(err);
  }
}

}  // namespace frac
