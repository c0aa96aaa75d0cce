#include "players/class_folder.h"

#include <glib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <vector>

#include "players/glib_owned.h"
#include "players/lockedfile.h"
#include "players/lockfile.h"
#include "players/playerfile.h"
#include "players/system_errors.h"

namespace frac {

namespace {

constexpr char kIdentityFile[] = "identite";
constexpr std::string_view kIdentityMagic = "fractions-dossier\nid=";
constexpr char kKnownFile[] = "dossiers";

std::optional<std::string> identityIn(const std::string& text) {
  if (!std::string_view(text).starts_with(kIdentityMagic)) return std::nullopt;
  std::string id = text.substr(kIdentityMagic.size());
  if (id.empty() || id.back() != '\n') return std::nullopt;  // cut short while written
  id.pop_back();
  if (id.empty() || id.find('\n') != std::string::npos) return std::nullopt;
  return id;
}

}  // namespace

std::string markerDirectory(const std::string& dossier) {
  return dossier + std::string(kMarkerName) + "/";
}

std::optional<std::string> folderIdentity(const std::string& dossier) {
  std::string text;
  if (readFresh(markerDirectory(dossier) + kIdentityFile, text, 4096, false) != 0)
    return std::nullopt;
  return identityIn(text);
}

std::string markFolder(const std::string& dossier) {
  const std::string marker = markerDirectory(dossier);
  // Shared as the folder is: every account of the class's group writes its temporary files here.
  makeSharedFolder(marker);
  if (auto id = folderIdentity(dossier)) return *id;
  GOwned uuid(g_uuid_string_random());
  // Published without replacing: of two machines marking it at once, one identity stays.
  try {
    WriteOptions options;
    options.workDirectory = marker;
    createNewFile(marker + kIdentityFile, std::string(kIdentityMagic) + uuid.get() + "\n", options);
  } catch (const IoError& e) {
    if (e.error() != EEXIST) throw;
  }
  if (auto id = folderIdentity(dossier)) return *id;
  throw IoError(marker + kIdentityFile, frenchCause(EIO), EIO);
}

std::string absoluteFolder(const std::string& dossier) {
  GOwned path(g_canonicalize_filename(dossier.c_str(), nullptr));
  std::string s = path.get();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

namespace {

// The known folders file's lines, each "IDENTITY<tab>ESCAPED PATH", as (identity, path, line).
struct KnownLine {
  std::string identity, path, line;
};
std::vector<KnownLine> knownLines(const std::string& text) {
  std::vector<KnownLine> out;
  for (const std::string& line : splitLines(text)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    GOwned path(g_strcompress(line.substr(tab + 1).c_str()));
    out.push_back({line.substr(0, tab), path.get(), line});
  }
  return out;
}

}  // namespace

std::optional<std::string> KnownFolders::identityOf(const std::string& dossier) const {
  if (dir_.empty()) return std::nullopt;
  std::string text;
  if (readFresh(dir_ + "/" + kKnownFile, text, 1u << 20, false) != 0) return std::nullopt;
  const std::string key = absoluteFolder(dossier);
  std::optional<std::string> found;
  for (const KnownLine& k : knownLines(text))
    if (k.path == key) found = k.identity;
  return found;
}

void KnownFolders::remember(const std::string& dossier, const std::string& identity) const {
  if (dir_.empty()) return;
  if (g_mkdir_with_parents(dir_.c_str(), 0700) != 0) throw IoError(dir_, frenchCause(errno), errno);
  const std::string file = dir_ + "/" + kKnownFile;
  std::string text;
  if (int err = readFresh(file, text, 1u << 20, false); err != 0 && err != ENOENT)
    throw IoError(file, frenchCause(err), err);
  const std::string key = absoluteFolder(dossier);
  std::string kept;
  for (const KnownLine& k : knownLines(text))
    if (k.path != key) kept += k.line + "\n";
  GOwned escaped(g_strescape(key.c_str(), nullptr));
  if (!identity.empty()) kept += identity + "\t" + escaped.get() + "\n";
  writeFileAtomically(file, kept);
}

FolderState openClassFolder(const std::string& dossier, const std::string& stateDir) {
  const KnownFolders known(stateDir);
  FolderState state;
  if (const std::optional<std::string> knownId = known.identityOf(dossier)) {
    // Used here before: only that folder is ours. Nothing is made in its place.
    state.known = true;
    const std::optional<std::string> id = folderIdentity(dossier);
    if (id == knownId) {
      state.ours = true;
      state.identity = *id;
      state.readOnly = folderReadOnly(dossier);
    } else {
      state.why = _(kNotOurFolderCause);
    }
    return state;
  }
  // Said at once, at start-up: not at the first registration, with a wrong cause.
  if (std::string why = makeDataDirectory(dossier); !why.empty()) throw std::runtime_error(why);
  try {
    state.identity = markFolder(dossier);
    state.ours = true;
  } catch (const IoError& e) {
    // A folder the program may only read (read-only share): its players load; their results
    // are said not to be written when they are judged.
    state.why = e.cause();
    state.readOnly = folderReadOnly(dossier);
    return state;
  }
  state.readOnly = folderReadOnly(dossier);
  try {
    known.remember(dossier, state.identity);
  } catch (const IoError&) {
    // Without a state folder this machine only forgets the folder: it is marked all the same.
  }
  return state;
}

bool folderReadOnly(const std::string& dossier) {
  struct statvfs fs;
  if (::statvfs(dossier.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return true;
  return ::access(dossier.c_str(), W_OK) != 0 && errno == EROFS;
}

}  // namespace frac
