#include "classroom/export.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "components/i18n.h"
#include "players/playerfile.h"

namespace frac {

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& reason) {
  throw std::runtime_error(
      formatText(_("Impossible d'enregistrer le fichier %s : %s."), path.c_str(), reason.c_str()));
}

std::string dirName(const std::string& path) {
  std::unique_ptr<gchar, decltype(&g_free)> d(g_path_get_dirname(path.c_str()), g_free);
  return d.get();
}

// True when the existing folder dir is the data folder or lies inside it: its real path and
// each parent of it compared with the data folder by device and inode.
bool withinFolder(const std::string& dir, const struct stat& data) {
  char real[PATH_MAX];
  if (!::realpath(dir.c_str(), real)) return false;
  std::string cur = real;
  for (;;) {
    struct stat st {};
    if (::stat(cur.c_str(), &st) == 0 && st.st_dev == data.st_dev && st.st_ino == data.st_ino)
      return true;
    if (cur == "/" || cur == ".") return false;
    cur = dirName(cur);
  }
}

// Writes into an existing file that is not a regular one (a device, a pipe, a terminal) as it
// is. A pipe without a reader answers at once instead of waiting for one, and a reader leaving
// early is a failed write, not the end of the program.
void writeInto(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    refuse(path, e == ENXIO ? _("personne ne lit ce tube") : frenchCause(e));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  std::size_t done = 0;
  int e = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      e = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (e == EPIPE) {
    // The signal the broken pipe raised is taken here, while it is blocked.
    const timespec now{};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (::close(fd) != 0 && e == 0 && errno != EINTR) e = errno;
  if (e == EPIPE) refuse(path, _("le lecteur du tube est parti"));
  if (e != 0) refuse(path, frenchCause(e));
}

}  // namespace

void saveExport(const std::string& dossier, const std::string& path, const std::string& bytes) {
  struct stat data {};
  const bool haveData = ::stat(dossier.c_str(), &data) == 0 && S_ISDIR(data.st_mode);
  auto refuseDataFolder = [&] {
    throw std::runtime_error(
        formatText(_("Le fichier %s serait dans le dossier des joueurs (%s) : "
                     "il y passerait pour un joueur. Choisis un autre dossier."),
                   path.c_str(), dossier.c_str()));
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) refuse(path, _("c'est un dossier"));
    char real[PATH_MAX];
    if (haveData && ::realpath(path.c_str(), real) && withinFolder(dirName(real), data))
      refuseDataFolder();
    writeInto(path, bytes);
    return;
  }
  // A link is followed: the file it leads to is replaced, the link itself stays.
  std::string target = path;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (!::realpath(path.c_str(), real))
      refuse(path,
             errno == ENOENT ? _("lien symbolique qui ne mène nulle part") : frenchCause(errno));
    target = real;
  }
  const std::string dir = dirName(target);
  struct stat dst {};
  if (::stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode))
    refuse(path, _("dossier introuvable"));
  if (haveData && withinFolder(dir, data)) refuseDataFolder();
  try {
    writeFileAtomically(target, bytes);
  } catch (const IoError& e) {
    refuse(path, e.cause());
  }
}

int exportClass(const std::string& dossier, const ExportRequest& request, std::FILE* out,
                std::FILE* err) {
  const ClassRecord c = loadClass(dossier);
  if (!c.folderFound) {
    std::fprintf(err, _("fractions : le dossier %s est introuvable.\n"), dossier.c_str());
    return 1;
  }
  if (!c.folderError.empty()) {
    std::fprintf(err, _("fractions : le dossier %s ne peut pas être lu (%s).\n"), dossier.c_str(),
                 c.folderError.c_str());
    return 1;
  }
  for (const PlayerRecord& p : c.players)
    if (!p.error.empty())
      std::fprintf(err,
                   request.perPlayer
                       ? _("fractions : fichier de %s illisible (%s).\n")
                       : _("fractions : fichier de %s illisible (%s), non exporté.\n"),
                   p.name.c_str(), p.error.c_str());
  const std::string bytes =
      request.perPlayer ? playersCsv(c, request.format) : classCsv(c, request.format);
  if (request.file == "-") {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fflush(out) != 0) {
      std::fputs(_("fractions : impossible d'écrire sur la sortie standard.\n"), err);
      return 1;
    }
    return 0;
  }
  try {
    saveExport(dossier, request.file, bytes);
  } catch (const std::runtime_error& e) {
    std::fprintf(err, _("fractions : %s\n"), e.what());
    return 1;
  }
  return 0;
}

}  // namespace frac
