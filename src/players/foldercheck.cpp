#include "players/foldercheck.h"

#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "components/i18n.h"
#include "players/lockfile.h"
#include "players/network_causes.h"
#include "players/playerfile.h"

namespace frac {

namespace {

// The French cause of err for an operation on the folder's names.
std::string causeOf(int err) {
  if (const char* c = folderRefusalCause(err)) return c;
  return frenchCause(err);
}

int createFile(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = 0;
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

class Checker {
 public:
  explicit Checker(FolderCheckReport& r) : r_(r) {}

  // The texts come marked N_() and are put in the report in the reader's language.
  void add(const char* what, int err, const char* meaningOk, const char* meaningNot, bool needed) {
    FolderCheckItem item;
    item.what = _(what);
    item.works = err == 0;
    if (err != 0) item.detail = causeOf(err);
    item.meaning = _(err == 0 ? meaningOk : meaningNot);
    item.needed = needed;
    r_.items.push_back(std::move(item));
  }
  // An expected refusal: works when the system answered with `expected`.
  void addRefusal(const char* what, int err, int expected, const char* meaningOk,
                  const char* meaningNot, bool needed) {
    add(what, err == expected ? 0 : (err == 0 ? EEXIST : err), meaningOk, meaningNot, needed);
    if (err == 0)
      r_.items.back().detail = _("l'opération a réussi alors qu'elle devait être refusée");
  }

 private:
  FolderCheckReport& r_;
};

}  // namespace

FolderCheckReport checkFolder(const std::string& dossierIn) {
  FolderCheckReport r;
  r.dossier = dossierIn;
  std::string dossier = dossierIn;
  if (!dossier.empty() && dossier.back() != '/') dossier += '/';
  Checker c(r);
  const LockOwner self = currentOwner();
  const std::string base = dossier + std::string(kTemporaryPrefix) + temporaryTag(self) + "verif-" +
                           self.token.substr(0, 8) + "-";
  const std::string one = base + "un", two = base + "deux", three = base + "trois",
                    four = base + "quatre";

  makeDataDirectory(dossier);
  int err = createFile(one, "premier contenu\n");
  c.add(N_("créer un fichier et l'écrire jusque sur le disque"), err,
        N_("les inscriptions et les enregistrements peuvent écrire leurs fichiers"),
        N_("le programme ne pourra ni inscrire ni enregistrer un résultat dans ce dossier"), true);
  if (err != 0) return r;

  c.addRefusal(
      N_("création exclusive d'un nom déjà pris (refusée)"), createFile(one, "x"), EEXIST,
      N_("le serveur décide seul qui crée un nom : le verrou du programme tient entre les "
         "postes"),
      N_("deux postes peuvent croire créer le même fichier : le verrou du programme ne tient "
         "pas entre les postes"),
      true);

  err = createFile(two, "deuxième contenu\n");
  int renameNoReplace =
      err != 0 ? err
               : (::renameat2(AT_FDCWD, two.c_str(), AT_FDCWD, one.c_str(), RENAME_NOREPLACE) == 0
                      ? 0
                      : errno);
  c.addRefusal(N_("publier sans remplacer (renameat2 RENAME_NOREPLACE) sur un nom pris"),
               renameNoReplace, EEXIST, N_("une inscription ne peut jamais écraser un joueur"),
               N_("une inscription publie autrement (lien, ou sous le verrou du programme)"),
               false);
  if (renameNoReplace == 0) (void)createFile(two, "deuxième contenu\n");

  const int linked = ::link(two.c_str(), three.c_str()) == 0 ? 0 : errno;
  c.add(N_("lien entre deux noms (link)"), linked,
        N_("le verrou du programme se prend par un lien, à la manière des dossiers NFS"),
        N_("le verrou du programme se prend par la création d'un dossier (c'est le cas de SMB) ; "
           "rien ne se perd"),
        false);
  ::unlink(three.c_str());

  err = ::rename(two.c_str(), one.c_str()) == 0 ? 0 : errno;
  c.add(
      N_("remplacer un fichier fermé (rename)"), err,
      N_("un enregistrement remplace le fichier du joueur d'un seul coup : jamais à moitié écrit"),
      N_("aucun résultat ne pourra être enregistré dans ce dossier"), true);

  (void)createFile(two, "troisième contenu\n");
  {
    const int held = ::open(one.c_str(), O_RDWR | O_CLOEXEC);
    err = ::rename(two.c_str(), one.c_str()) == 0 ? 0 : errno;
    if (held >= 0) ::close(held);
  }
  c.add(N_("remplacer un fichier que ce poste tient ouvert"), err, N_("rien de particulier"),
        N_("le programme ferme le fichier avant de le remplacer (c'est le cas de SMB) ; rien ne se "
           "perd"),
        false);
  if (err != 0) (void)::rename(two.c_str(), one.c_str());

  {
    const int fd = ::open(one.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t{1} << 30;
    lock.l_len = 1;
    err = fd < 0 ? errno : (::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno);
    if (fd >= 0) ::close(fd);
  }
  c.add(N_("verrou d'octets (fcntl)"), err,
        N_("les copies du programme d'un même poste s'attendent ; entre postes, sshfs et SMB ne le "
           "transmettent pas : le verrou par fichier du programme s'en charge"),
        N_("le verrou par fichier du programme s'en charge seul"), false);

  {
    LockFile lock;
    err = lock.acquire(dossier + lockNameFor(base),
                       std::chrono::steady_clock::now() + std::chrono::seconds(5));
    if (err == 0 && !lock.stillHeld()) err = EIO;
    const bool exclusive = lock.exclusiveCreate();
    lock.release();
    c.add(exclusive ? N_("verrou par fichier du programme (par création d'un dossier)")
                    : N_("verrou par fichier du programme (par lien)"),
          err,
          N_("deux postes qui enregistrent pour un même joueur au même moment gardent chacun leur "
             "ligne"),
          N_("les enregistrements et les inscriptions échoueront"), true);
  }

  {
    // Opened as the program opens a file for a fresh read.
    const int fd = ::open(one.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    err = fd < 0 ? errno : 0;
    std::string bytes;
    if (err == 0) err = readFreshFd(fd, bytes, 1 << 20);
    if (err == 0 && bytes != "troisième contenu\n") err = EIO;
    if (fd >= 0) ::close(fd);
  }
  c.add(
      N_("relire un fichier sans le cache du poste (O_DIRECT)"), err,
      N_("avant d'enregistrer, le programme voit ce qu'un autre poste vient d'écrire"),
      N_("le programme relit par le cache du poste : sur un disque local c'est sans effet ; sur un "
         "dossier partagé, un autre poste pourrait ne pas voir tout de suite une écriture récente"),
      false);

  {
    (void)createFile(four, "x");
    const int held = ::open(four.c_str(), O_RDONLY | O_CLOEXEC);
    err = ::unlink(four.c_str()) == 0 ? 0 : errno;
    if (held >= 0) ::close(held);
    if (err != 0) unlinkWhenClosed(four);
  }
  c.add(
      N_("effacer un fichier que ce poste tient ouvert"), err, N_("rien de particulier"),
      N_("le programme ferme ses fichiers temporaires avant de les effacer (c'est le cas de SMB)"),
      false);

  err = ::unlink(one.c_str()) == 0 ? 0 : errno;
  c.add(N_("effacer un fichier"), err,
        N_("les fichiers temporaires d'une écriture interrompue sont enlevés"),
        N_("des fichiers temporaires « .fractions-tmp-… » resteront dans le dossier"), true);
  ::unlink(two.c_str());

  r.usable = true;
  for (const FolderCheckItem& item : r.items) r.usable = r.usable && (item.works || !item.needed);
  return r;
}

std::string formatFolderReport(const FolderCheckReport& r) {
  std::string text =
      formatText(_("Vérification du dossier des joueurs « %s »\n\n"), r.dossier.c_str());
  for (const FolderCheckItem& item : r.items) {
    text += std::string(item.works ? _("  [oui] ") : _("  [non] ")) + item.what;
    if (!item.detail.empty()) text += " : " + item.detail;
    text += "\n        → " + item.meaning + ".\n";
  }
  text += "\n";
  if (r.usable) {
    text +=
        _("Conclusion : ce dossier convient à une classe. Pour vérifier qu'un autre poste voit "
          "les écritures de celui-ci, lancez la même vérification sur les deux postes (voir "
          "« man 6 fractions »).\n");
  } else {
    text +=
        _("Conclusion : ce dossier ne convient pas : le programme ne pourrait pas y garder les "
          "résultats des élèves sans risque de perte. Choisissez un autre dossier ou corrigez "
          "les droits ou le partage.\n");
  }
  return text;
}

}  // namespace frac
