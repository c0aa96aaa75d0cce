#include "players/network_causes.h"

#include <string.h>

#include <cerrno>

#include "components/i18n.h"

namespace frac {

const char* networkCause(int err) {
  switch (err) {
    case EBUSY:
      return _(
          "le dossier partagé refuse de remplacer ou d'effacer un fichier qu'un poste a "
          "encore ouvert");
    case ESTALE:
      return _(
          "le fichier a été remplacé ou effacé sur le serveur pendant qu'on s'en servait "
          "(dossier partagé)");
    case ETIMEDOUT:
      return _("le serveur du dossier partagé ne répond plus à temps (réseau)");
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ECONNREFUSED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
      return _("le dossier partagé ne répond plus (réseau)");
    case EIO:
      return _("erreur de lecture ou d'écriture du disque ou du dossier partagé (réseau)");
    case ENOLCK:
      return _("le dossier partagé ne sait pas verrouiller ses fichiers");
    case EOPNOTSUPP:
    case ENOSYS:
      return _("le dossier partagé ne sait pas faire cette opération");
    case EFBIG:
      return _("fichier trop gros : le système ou le dossier partagé n'en permet pas de si gros");
    case EREMOTEIO:
      return _("le serveur du dossier partagé a eu une erreur");
    default:
      return nullptr;
  }
}

const char* folderRefusalCause(int err) {
  switch (err) {
    case EINVAL:
      return _("le dossier partagé refuse de publier un fichier sans en remplacer un autre");
    case EPERM:
      return _("le dossier partagé refuse cette opération (liens entre fichiers)");
    case EXDEV:
    case EMLINK:
      return _("le dossier partagé refuse les liens entre fichiers");
    default:
      return networkCause(err);
  }
}

std::string unexpectedCause(int err) {
  const char* name = ::strerrorname_np(err);
  return formatText(_("erreur inattendue du système de fichiers (%s)"),
                    name ? name : _("inconnue"));
}

}  // namespace frac
