/*
 * Tries, one after another in the players' folder, each file operation the program relies on, and
 * builds a report of what it found. checkFolder runs the probes in a fixed order on temporary
 * names built from this copy's owner: later probes reuse the files earlier ones left, so one holds
 * a known text by the time it is read back. It then records the folder's situation: its marker,
 * whether it is on a share, what interrupted writes left, what this machine's journal still holds,
 * and group write bits. Each item says whether it works, why not, what that means and whether it
 * is needed. formatFolderReport turns the report into the text shown to the user.
 */
#include "players/foldercheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include "components/i18n.h"
#include "players/class_folder.h"
#include "players/journal.h"
#include "players/lockedfile.h"
#include "players/lockfile.h"
#include "players/network_causes.h"
#include "players/playerfile.h"

namespace frac {

namespace {

// The French cause of err for an operation on the folder's names.
std::string causeOf(int err) {
  // A cause specific to the folder's names wins; any other error gets the general French wording.
  if (const char* c = folderRefusalCause(err)) return c;
  return frenchCause(err);
}

// Returns 0 or the first errno met. O_EXCL makes an already taken name fail with EEXIST, which the
// exclusive-creation probe depends on. The text is forced to disk by fsync before close. A close
// error is only reported when nothing failed before it. A file created but not fully written is
// left in place.
int createFile(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = 0;
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

// Appends one item per probe to the report it was given, so items appear in the order the probes
// run.
class Checker {
 public:
  explicit Checker(FolderCheckReport& r) : r_(r) {}

  // The texts come marked N_() and are put in the report in the reader's language.
  void add(const char* what, int err, const char* meaningOk, const char* meaningNot, bool needed) {
    FolderCheckItem item;
    item.what = _(what);
    item.works = err == 0;
    // Detail is filled only on failure, so a working item shows no cause.
    if (err != 0) item.detail = causeOf(err);
    item.meaning = _(err == 0 ? meaningOk : meaningNot);
    item.needed = needed;
    r_.items.push_back(std::move(item));
  }
  // An expected refusal: works when the system answered with `expected`.
  void addRefusal(const char* what, int err, int expected, const char* meaningOk,
                  const char* meaningNot, bool needed) {
    // Maps the outcome so that the expected refusal counts as success. For example, a second
    // exclusive create giving EEXIST is passed as 0. An unexpected success (err 0) is passed as
    // EEXIST so the item fails, and its detail is then replaced by the "should have been refused"
    // text. Any other error fails with its own cause.
    add(what, err == expected ? 0 : (err == 0 ? EEXIST : err), meaningOk, meaningNot, needed);
    if (err == 0)
      r_.items.back().detail = _("l'opération a réussi alors qu'elle devait être refusée");
  }

 private:
  FolderCheckReport& r_;
};

}  // namespace

namespace {

// What interrupted writes left in dir (the players' folder or its marker): each lock with the
// machine its record names, each temporary file with the machine its name records, and their
// age by the server's clock.
void listLeftovers(const std::string& dir, const struct timespec& now,
                   std::vector<std::string>& out) {
  DIR* d = ::opendir(dir.c_str());
  // A directory that cannot be opened, such as a marker that does not exist, adds nothing.
  if (d == nullptr) return;
  std::vector<std::string> names;
  while (const struct dirent* e = ::readdir(d))
    if (isTemporaryName(e->d_name)) names.push_back(e->d_name);
  ::closedir(d);
  // Sorted so the report lists leftovers in the same order on every run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = dir + name;
    struct stat st;
    // lstat does not follow links; a name removed since readdir is skipped.
    if (::lstat(path.c_str(), &st) != 0) continue;
    const std::string_view rest = std::string_view(name).substr(kTemporaryPrefix.size());
    std::string machine = _("poste inconnu");
    if (isLockFileName(rest)) {
      std::string record;
      LockOwner owner;
      // The machine stays "unknown" when the lock record cannot be read or parsed.
      if (readLockRecord(path, record) == 0 && parseOwner(record, owner)) machine = owner.host;
    } else {
      long pid = 0;
      writerNamed(rest, machine, pid);  // left unknown when the name records no writer
    }
    // Age in seconds against the given now. For example, now 1000 and mtime 940 give "depuis 60
    // s".
    const long age = static_cast<long>(now.tv_sec - st.st_mtim.tv_sec);
    out.push_back(formatText(isLockFileName(rest) ? _("verrou « %s » du poste %s, depuis %ld s")
                                                  : _("fichier temporaire « %s » du poste %s, "
                                                      "depuis %ld s"),
                             name.c_str(), machine.c_str(), age));
  }
}

// In a folder shared by a group (2775), what the group's other accounts may not rewrite: the
// players' files, the settings and the archives' folders that lack the group's write bit
// (made under a umask of 022 before the program gave new files the folder's bits), as absolute
// paths. A teacher's account in the group then cannot manage those players.
std::vector<std::string> closedToGroup(const std::string& dossier) {
  // Paths are reported absolute so the chmod command works from any directory.
  const std::string abs = absoluteFolder(dossier);
  std::vector<std::string> names;
  for (const std::string& name : listDataDirectory(dossier).players) names.push_back(name);
  for (const char* more : {"Reglages", "Reglages/temps.ini", "Archives"}) names.push_back(more);
  if (DIR* d = ::opendir((dossier + "Archives").c_str())) {
    while (const struct dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.push_back(std::string("Archives/") + e->d_name);
    ::closedir(d);
  }
  std::vector<std::string> closed;
  for (const std::string& name : names) {
    struct stat st;
    if (::lstat((dossier + name).c_str(), &st) != 0) continue;
    // Plain files directly under Archives are left out. Its subfolders are still checked, as are
    // the players' files, Reglages and Archives itself.
    const bool archiveFile = name.starts_with("Archives/") && !S_ISDIR(st.st_mode);
    // Only regular files and directories count; links and other kinds are ignored even without the
    // bit.
    if ((S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && !archiveFile && !(st.st_mode & S_IWGRP))
      closed.push_back(abs + name);
  }
  std::sort(closed.begin(), closed.end());
  return closed;
}

// The command that gives the group its write bit on paths, quoted for a shell.
std::string groupWriteCommand(const std::vector<std::string>& paths) {
  // "--" ends chmod's options, so a path beginning with '-' is taken as a path. g_shell_quote
  // protects spaces and quotes in each name.
  std::string command = "chmod g+w --";
  for (const std::string& p : paths) {
    gchar* quoted = g_shell_quote(p.c_str());
    command += " " + std::string(quoted);
    g_free(quoted);
  }
  return command;
}

// Several findings of one item, on its line.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  // " ; " goes between findings only, never before the first.
  for (const std::string& p : parts) out += (out.empty() ? "" : " ; ") + p;
  return out;
}

// Whether the folder lies on a file system of this machine's own disks rather than a share.
bool onLocalDisk(const std::string& dossier) {
  struct statfs fs;
  // A folder whose file system cannot be queried counts as local. Only the listed types count as
  // shares.
  if (::statfs(dossier.c_str(), &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x65735546UL:  // FUSE: sshfs, smbnetfs
    case 0x6969UL:      // NFS
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x517BUL:      // SMB
    case 0x01021997UL:  // 9p
      return false;
    default:
      return true;
  }
}

}  // namespace

FolderCheckReport checkFolder(const std::string& dossierIn, const std::string& stateDir) {
  FolderCheckReport r;
  r.dossier = dossierIn;
  std::string dossier = dossierIn;
  // A trailing slash lets the probe names below be made by plain concatenation.
  if (!dossier.empty() && dossier.back() != '/') dossier += '/';
  Checker c(r);
  const LockOwner self = currentOwner();
  // Each probe name carries the temporary prefix, this copy's tag and the first 8 characters of
  // its token. The suffixes "un", "deux", "trois" and "quatre" then tell the probes apart.
  const std::string base = dossier + std::string(kTemporaryPrefix) + temporaryTag(self) + "verif-" +
                           self.token.substr(0, 8) + "-";
  const std::string one = base + "un", two = base + "deux", three = base + "trois",
                    four = base + "quatre";

  makeDataDirectory(dossier);
  int err = createFile(one, "premier contenu\n");
  c.add(N_("créer un fichier et l'écrire jusque sur le disque"), err,
        N_("les inscriptions et les enregistrements peuvent écrire leurs fichiers"),
        N_("le programme ne pourra ni inscrire ni enregistrer un résultat dans ce dossier"), true);
  // Without one written file no later probe can run, so the report holds only this item.
  if (err != 0) return r;

  // one exists now, so a second exclusive create of it must be refused with EEXIST.
  c.addRefusal(
      N_("création exclusive d'un nom déjà pris (refusée)"), createFile(one, "x"), EEXIST,
      N_("le serveur décide seul qui crée un nom : le verrou du programme tient entre les "
         "postes"),
      N_("deux postes peuvent croire créer le même fichier : le verrou du programme ne tient "
         "pas entre les postes"),
      true);

  err = createFile(two, "deuxième contenu\n");
  // Tries to publish two onto the taken name one. If two could not be created, its creation error
  // is reported instead.
  int renameNoReplace =
      err != 0 ? err
               : (::renameat2(AT_FDCWD, two.c_str(), AT_FDCWD, one.c_str(), RENAME_NOREPLACE) == 0
                      ? 0
                      : errno);
  c.addRefusal(N_("publier sans remplacer (renameat2 RENAME_NOREPLACE) sur un nom pris"),
               renameNoReplace, EEXIST, N_("une inscription ne peut jamais écraser un joueur"),
               N_("une inscription publie autrement (lien, ou sous le verrou du programme)"),
               false);
  // A rename that wrongly succeeded consumed two, which the link and rename probes below need.
  if (renameNoReplace == 0) (void)createFile(two, "deuxième contenu\n");

  // A link from two to three is tried, then three is removed; two stays for the next probe.
  const int linked = ::link(two.c_str(), three.c_str()) == 0 ? 0 : errno;
  c.add(N_("lien entre deux noms (link)"), linked,
        N_("le verrou du programme se prend par un lien, à la manière des dossiers NFS"),
        N_("le verrou du programme se prend par la création d'un dossier (c'est le cas de SMB) ; "
           "rien ne se perd"),
        false);
  ::unlink(three.c_str());

  // After this, one holds "deuxième contenu" and two is gone.
  err = ::rename(two.c_str(), one.c_str()) == 0 ? 0 : errno;
  c.add(
      N_("remplacer un fichier fermé (rename)"), err,
      N_("un enregistrement remplace le fichier du joueur d'un seul coup : jamais à moitié écrit"),
      N_("aucun résultat ne pourra être enregistré dans ce dossier"), true);

  (void)createFile(two, "troisième contenu\n");
  {
    const int held = ::open(one.c_str(), O_RDWR | O_CLOEXEC);
    // Replaces one while this process holds it open. If that is refused, the rename is done again
    // after close, so one holds "troisième contenu" either way, as the O_DIRECT read expects.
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
    // A one-byte lock at offset 2^30, far past the file's few bytes. F_OFD_SETLK does not wait,
    // and close releases it.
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
    // Takes the program's own per-file lock with a 5-second deadline. A lock gained but no longer
    // held counts as EIO.
    err = lock.acquire(dossier + lockNameFor(base),
                       std::chrono::steady_clock::now() + std::chrono::seconds(5));
    if (err == 0 && !lock.stillHeld()) err = EIO;
    // Which method the lock used is read before release, to choose the item's label.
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
    // Reads at most 1 MiB; anything other than the text last renamed onto one counts as EIO.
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
    // When the unlink was refused, the file is handed to unlinkWhenClosed so the probe still goes
    // away.
    if (err != 0) unlinkWhenClosed(four);
  }
  c.add(
      N_("effacer un fichier que ce poste tient ouvert"), err, N_("rien de particulier"),
      N_("le programme ferme ses fichiers temporaires avant de les effacer (c'est le cas de SMB)"),
      false);

  // one is removed last, after every probe that needed it.
  err = ::unlink(one.c_str()) == 0 ? 0 : errno;
  c.add(N_("effacer un fichier"), err,
        N_("les fichiers temporaires d'une écriture interrompue sont enlevés"),
        N_("des fichiers temporaires « .fractions-tmp-… » resteront dans le dossier"), true);
  ::unlink(two.c_str());

  // The folder's situation: the marker, its disk, what interrupted writes left, what waits.
  {
    // Looked at before markFolder, which may create the marker, so the item can tell a folder just
    // marked from one already known.
    const bool hadMarker = folderIdentity(dossier).has_value();
    err = 0;
    try {
      markFolder(dossier);
    } catch (const IoError& e) {
      // An IoError carrying error 0 is turned into EIO so the item still fails.
      err = e.error() != 0 ? e.error() : EIO;
    }
    c.add(N_("marque du dossier de la classe"), err,
          hadMarker ? N_("les postes reconnaissent ce dossier : un point de montage resté vide "
                         "(réseau coupé) ne sera jamais pris pour lui")
                    : N_("elle vient d'être faite : ce dossier n'en avait pas (jamais utilisé, "
                         "ou point de montage resté vide : vérifiez que c'est bien le dossier "
                         "partagé)"),
          N_("un poste dont le réseau est coupé pourrait écrire sur son propre disque"), false);
    if (err == 0 && !hadMarker) r.items.back().detail = _("dossier sans marque jusqu'ici");
  }
  {
    const bool local = onLocalDisk(dossier);
    FolderCheckItem item;
    item.what = _("dossier réseau");
    // Works only when the folder is on a share.
    item.works = !local;
    if (local) item.detail = _("ce dossier est sur le disque de ce poste");
    item.meaning = local ? _("les autres postes de l'école ne le voient pas, sauf s'il est partagé "
                             "depuis ce poste")
                         : _("les postes qui le montent partagent les mêmes joueurs");
    r.items.push_back(std::move(item));
  }
  {
    struct timespec now {};
    const std::string probe = base + "horloge";
    if (createFile(probe, "") == 0) {
      struct stat st;
      // The probe's mtime gives the server's time, so leftover ages are measured on the same clock
      // as the leftovers' own mtimes. If the probe cannot be created, this machine's clock is
      // used.
      if (::stat(probe.c_str(), &st) == 0) now = st.st_mtim;
      ::unlink(probe.c_str());
    } else {
      ::clock_gettime(CLOCK_REALTIME, &now);
    }
    std::vector<std::string> left;
    listLeftovers(dossier, now, left);
    listLeftovers(markerDirectory(dossier), now, left);
    FolderCheckItem item;
    item.what = _("restes d'écritures interrompues");
    // Works only when neither the folder nor its marker holds a leftover.
    item.works = left.empty();
    item.detail = joined(left);
    item.meaning = left.empty()
                       ? _("aucun verrou ni fichier temporaire laissé")
                       : formatText(_("un verrou bloque son joueur %ld s au plus ; le programme "
                                      "enlève ces restes au démarrage d'un poste"),
                                    static_cast<long>(kLockStaleAge.count()));
    r.items.push_back(std::move(item));
  }
  if (!stateDir.empty()) {
    // The journal keeps absolute folders, so both sides are compared in absolute form.
    const std::string key = absoluteFolder(dossier);
    std::vector<std::string> waiting;
    for (const PendingResult& p : readPendingResults(stateDir + "/en-attente"))
      if (absoluteFolder(p.dossier) == key) waiting.push_back(p.player + " : " + p.line);
    FolderCheckItem item;
    item.what = _("résultats en attente sur ce poste");
    item.works = waiting.empty();
    item.detail = joined(waiting);
    item.meaning = waiting.empty()
                       ? _("aucun : tous les résultats de ce poste sont dans le dossier")
                       : _("ils seront écrits dans le dossier au prochain démarrage du "
                           "programme sur ce poste, ou dès qu'il répondra");
    r.items.push_back(std::move(item));
  }

  // The group check is made only for folders in the shared-group mode.
  if (sharedFileMode(dossier)) {
    const std::vector<std::string> closed = closedToGroup(dossier);
    FolderCheckItem item;
    item.what = _("fichiers des élèves modifiables par le groupe du dossier");
    item.works = closed.empty();
    if (!closed.empty())
      item.detail =
          formatText(countForm("%lu fichier ou dossier sans droit d'écriture du groupe, à corriger "
                               "par : %s",
                               "%lu fichiers ou dossiers sans droit d'écriture du groupe, à "
                               "corriger par : %s",
                               closed.size()),
                     static_cast<unsigned long>(closed.size()), groupWriteCommand(closed).c_str());
    item.meaning =
        closed.empty()
            ? _("un compte de l'enseignant membre du groupe du dossier peut gérer les fichiers "
                "des élèves ; les fichiers nouveaux prennent les droits du dossier")
            : _("un compte de l'enseignant autre que celui de l'élève ne pourra ni changer le "
                "niveau, ni renommer, ni retirer ces joueurs (« droits insuffisants »)");
    r.items.push_back(std::move(item));
  }

  r.usable = true;
  // The folder is usable when every failing item is an unneeded one. For example, a refused link
  // alone keeps it usable, while a failed rename, which is needed, makes it unusable.
  for (const FolderCheckItem& item : r.items) r.usable = r.usable && (item.works || !item.needed);
  return r;
}

std::string formatFolderReport(const FolderCheckReport& r) {
  std::string text =
      formatText(_("Vérification du dossier des joueurs « %s »\n\n"), r.dossier.c_str());
  for (const FolderCheckItem& item : r.items) {
    // Each item prints as [oui] or [non], its name, its detail when there is one, then an arrow
    // line with its meaning.
    text += std::string(item.works ? _("  [oui] ") : _("  [non] ")) + item.what;
    if (!item.detail.empty()) text += " : " + item.detail;
    text += "\n        → " + item.meaning + ".\n";
  }
  text += "\n";
  // The conclusion follows usable alone, not the count of failing items.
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
