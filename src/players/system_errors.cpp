#include "players/system_errors.h"

#include <cerrno>
#include <utility>

namespace frac {

IoError::IoError(std::string path, std::string cause, int err)
    : std::runtime_error("Fichier « " + path + " » : " + cause + "."),
      path_(std::move(path)),
      cause_(std::move(cause)),
      err_(err) {}

std::string frenchCause(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return "plus de place sur le disque";
    case EFBIG:
      return "fichier trop gros pour le disque";
    case EACCES:
    case EPERM:
      return "droits insuffisants";
    case EROFS:
      return "le disque est en lecture seule";
    case ENOENT:
      return "le fichier ou son dossier n'existe plus";
    case ENOTDIR:
      return "le dossier des joueurs n'existe plus";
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
    case EIO:
      return "erreur du disque pendant la lecture ou l'écriture";
    case EMFILE:
    case ENFILE:
      return "trop de fichiers ouverts";
    case ENOMEM:
      return "plus assez de mémoire";
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ETIMEDOUT:
    case ENETDOWN:
    case ENETUNREACH:
      return "le dossier partagé ne répond plus (réseau)";
    case EAGAIN:
      return kLockTimeoutCause;
    default:
      return "erreur du système n° " + std::to_string(err);
  }
}

}  // namespace frac
