#include "players/presence.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "players/class_folder.h"
#include "players/glib_owned.h"
#include "players/lockedfile.h"
#include "players/system_errors.h"

namespace frac {

namespace {

constexpr char kGroup[] = "Presence";
// Being written: a reader passes such names over.
constexpr char kWritingPrefix[] = ".ecrit-";

struct KeyFileFree {
  void operator()(GKeyFile* k) const { g_key_file_free(k); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

[[noreturn]] void fail(const std::string& path, int err) {
  throw IoError(path, frenchCause(err), err);
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string presenceFolder(const std::string& dossier) {
  return markerDirectory(dossier) + "presences/";
}

std::string presenceFileName(std::string_view machine, long pid, std::string_view token) {
  std::string name;
  for (char ch : machine)
    name += g_ascii_isalnum(ch) || ch == '.' || ch == '_' || ch == '-' ? ch : '_';
  if (name.empty() || name[0] == '.') name.insert(0, "_");
  return name + "-" + std::to_string(pid) + "-" + std::string(token);
}

bool presenceStale(std::int64_t beat, std::int64_t now) {
  return beat < now - kPresenceStaleSeconds || beat > now + kPresenceStaleSeconds;
}

void writePresence(const std::string& dossier, const std::string& file, const std::string& machine,
                   const std::string& player, std::int64_t since) {
  if (!isDirectory(markerDirectory(dossier))) return;
  const std::string folder = presenceFolder(dossier);
  makeSharedFolder(folder);
  KeyFile k(g_key_file_new());
  g_key_file_set_string(k.get(), kGroup, "machine", machine.c_str());
  g_key_file_set_string(k.get(), kGroup, "joueur", player.c_str());
  g_key_file_set_int64(k.get(), kGroup, "depuis", since);
  gsize length = 0;
  GOwned data(g_key_file_to_data(k.get(), &length, nullptr));
  // Written aside and renamed over the old file: a reader sees the old presence or the new one.
  const std::string temporary = folder + kWritingPrefix + file;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail(temporary, errno);
  const ssize_t wrote = ::write(fd, data.get(), length);
  const int writeErr = wrote < 0 ? errno : EIO;
  if (::close(fd) != 0 || wrote != static_cast<ssize_t>(length)) {
    ::unlink(temporary.c_str());
    fail(temporary, writeErr);
  }
  if (::rename(temporary.c_str(), (folder + file).c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    fail(folder + file, err);
  }
}

void removePresence(const std::string& dossier, const std::string& file) {
  ::unlink((presenceFolder(dossier) + file).c_str());
}

std::vector<Presence> readPresences(const std::string& dossier, std::int64_t now) {
  std::vector<Presence> out;
  const std::string folder = presenceFolder(dossier);
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return out;
  while (const gchar* entry = g_dir_read_name(dir)) {
    const std::string name = entry;
    if (name[0] == '.') continue;
    struct stat st {};
    if (::lstat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    KeyFile k(g_key_file_new());
    if (!g_key_file_load_from_file(k.get(), (folder + name).c_str(), G_KEY_FILE_NONE, nullptr))
      continue;
    GOwned machine(g_key_file_get_string(k.get(), kGroup, "machine", nullptr));
    GOwned player(g_key_file_get_string(k.get(), kGroup, "joueur", nullptr));
    GError* err = nullptr;
    const gint64 since = g_key_file_get_int64(k.get(), kGroup, "depuis", &err);
    if (!machine || !player || err) {
      g_clear_error(&err);
      continue;
    }
    Presence p;
    p.file = name;
    p.machine = machine.get();
    p.player = player.get();
    p.since = since;
    p.beat = st.st_mtim.tv_sec;
    p.stale = presenceStale(p.beat, now);
    out.push_back(std::move(p));
  }
  g_dir_close(dir);
  return out;
}

int removeForgottenPresences(const std::string& dossier, std::int64_t now) {
  int removed = 0;
  const std::string folder = presenceFolder(dossier);
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return 0;
  // Presences and half-written ones alike, by their last write.
  while (const gchar* entry = g_dir_read_name(dir)) {
    const std::string path = folder + entry;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_mtim.tv_sec < now - kPresenceForgottenSeconds && ::unlink(path.c_str()) == 0)
      ++removed;
  }
  g_dir_close(dir);
  return removed;
}

std::int64_t presenceClock(const std::string& dossier) {
  const std::int64_t here = g_get_real_time() / G_USEC_PER_SEC;
  const std::string folder = presenceFolder(dossier);
  if (!isDirectory(folder)) return here;
  std::string probe = folder + kWritingPrefix + "horloge-XXXXXX";
  const int fd = g_mkstemp(probe.data());
  if (fd < 0) return here;
  struct stat st {};
  const bool dated = ::fstat(fd, &st) == 0;
  ::close(fd);
  ::unlink(probe.c_str());
  return dated ? st.st_mtim.tv_sec : here;
}

}  // namespace frac
