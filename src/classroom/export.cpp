#include "classroom/export.h"

#include <glib.h>

#include <cerrno>
#include <stdexcept>

#include "classroom/classroom.h"

namespace frac {

namespace {

// The system error behind a file error of GLib, for its French wording.
int systemError(const GError* err) {
  if (!err || err->domain != G_FILE_ERROR) return 0;
  switch (err->code) {
    case G_FILE_ERROR_ACCES:
      return EACCES;
    case G_FILE_ERROR_PERM:
      return EPERM;
    case G_FILE_ERROR_NOENT:
      return ENOENT;
    case G_FILE_ERROR_NOTDIR:
      return ENOTDIR;
    case G_FILE_ERROR_ISDIR:
      return EISDIR;
    case G_FILE_ERROR_NOSPC:
      return ENOSPC;
    case G_FILE_ERROR_ROFS:
      return EROFS;
    case G_FILE_ERROR_NAMETOOLONG:
      return ENAMETOOLONG;
    case G_FILE_ERROR_LOOP:
      return ELOOP;
    case G_FILE_ERROR_IO:
      return EIO;
    case G_FILE_ERROR_NOMEM:
      return ENOMEM;
    case G_FILE_ERROR_MFILE:
      return EMFILE;
    case G_FILE_ERROR_NFILE:
      return ENFILE;
    case G_FILE_ERROR_INVAL:
      return EINVAL;
    default:
      return 0;
  }
}

std::string frenchReason(const GError* err) {
  if (int e = systemError(err)) return frenchCause(e);
  return std::string("erreur d'écriture (") + (err ? err->message : "inconnue") + ")";
}

}  // namespace

void saveExport(const std::string& path, const std::string& csv) {
  GError* err = nullptr;
  if (!g_file_set_contents(path.c_str(), csv.data(), static_cast<gssize>(csv.size()), &err)) {
    std::string reason = frenchReason(err);
    if (err) g_error_free(err);
    throw std::runtime_error("Impossible d'enregistrer le fichier " + path + " : " + reason + ".");
  }
}

int exportClass(const std::string& dossier, const std::string& file, std::FILE* out,
                std::FILE* err) {
  const ClassRecord c = loadClass(dossier);
  if (!c.folderFound) {
    std::fprintf(err, "fractions : le dossier %s est introuvable.\n", dossier.c_str());
    return 1;
  }
  for (const PlayerRecord& p : c.players)
    if (!p.error.empty())
      std::fprintf(err, "fractions : fichier de %s illisible (%s), non exporté.\n", p.name.c_str(),
                   p.error.c_str());
  const std::string csv = classCsv(c);
  if (file == "-") {
    if (std::fwrite(csv.data(), 1, csv.size(), out) != csv.size() || std::fflush(out) != 0) {
      std::fprintf(err, "fractions : impossible d'écrire sur la sortie standard.\n");
      return 1;
    }
    return 0;
  }
  try {
    saveExport(file, csv);
  } catch (const std::runtime_error& e) {
    std::fprintf(err, "fractions : %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace frac
