// The player file on disk and in memory. Every system call is checked; the rewrite goes
// through a temporary file so that a child's history is never left half written.
#include "players/playerfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <system_error>
#include <utility>

#include "components/strtoint.h"

namespace frac {

namespace {

constexpr std::string_view kLevelHeading = "Ton niveau :";
constexpr std::string_view kResultsHeading = "Tes résultats :";
constexpr std::string_view kNamePrompt = "Inscrire nouveau joueur ici.";

// Longest single file name the file systems we run on accept.
constexpr std::size_t kMaxFileName = 255;

std::string reasonOf(int err) {
  return std::generic_category().message(err);
}

[[noreturn]] void fail(std::string_view what, const std::string& path, int err) {
  throw IoError(std::string(what) + " \"" + path + "\": " + reasonOf(err));
}

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto retryOnSignal(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// Writes every byte, whatever the kernel accepts per call; errno of the failure otherwise.
int writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = retryOnSignal([&] { return ::write(fd, content.data(), content.size()); });
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;  // no progress and no reason given: treat as a full disk
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int syncFile(int fd) {
  return retryOnSignal([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

// A close that reports EINTR has still released the descriptor on Linux and the data is
// already synced, so only other errors count.
int closeFile(int fd) {
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GOwned = std::unique_ptr<gchar, GFree>;

// Key under which names sort without regard to letter case in the locale's collation.
// Bytes that are not UTF-8 only affect the key, never the name itself.
std::string rosterKey(const std::string& name) {
  GOwned valid(g_utf8_make_valid(name.data(), static_cast<gssize>(name.size())));
  GOwned folded(g_utf8_casefold(valid.get(), -1));
  GOwned key(g_utf8_collate_key(folded.get(), -1));
  return key.get();
}

}  // namespace

bool designatesPlayerFile(std::string_view dossier, std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A NUL would cut the path short in every system call, naming another file.
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return false;
  return dossier.size() + name.size() <= kMaxPlayerPath;
}

bool playerFileExists(std::string_view dossier, std::string_view name) {
  if (!designatesPlayerFile(dossier, name)) return false;
  std::string path = std::string(dossier) + std::string(name);
  struct stat st;
  // lstat: a dangling symbolic link is still something at the path, so the name is taken.
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> splitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

std::string readFile(const std::string& path) {
  // O_NONBLOCK: a FIFO placed in the data directory must not hang the program on open.
  int fd = retryOnSignal(
      [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
  if (fd < 0) fail("Cannot open", path, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    fail("Cannot read", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    // A device or FIFO could never end; a directory has no lines.
    fail("Cannot read", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  std::string content;
  char buffer[8192];
  for (;;) {
    ssize_t n = retryOnSignal([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n < 0) {
      int err = errno;
      ::close(fd);
      fail("Cannot read", path, err);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);  // read-only: nothing can be lost here
  return content;
}

std::int32_t parseLevel(std::string_view line) {
  return StrToInt(line);
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

std::string newPlayerContent(std::string_view levelText) {
  return joinLines(
      {std::string(kLevelHeading), std::string(levelText), std::string(kResultsHeading)});
}

std::string rewrittenContent(std::int32_t niveau, const std::vector<std::string>& items,
                             std::string_view resultLine) {
  std::vector<std::string> lines{std::string(kLevelHeading), std::to_string(niveau)};
  if (items.size() > 2) lines.insert(lines.end(), items.begin() + 2, items.end());
  lines.emplace_back(resultLine);
  return joinLines(lines);
}

void writeFileAtomically(const std::string& path, std::string_view content) {
  std::size_t slash = path.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = path.substr(prefix.size());
  std::string directory = prefix.empty() ? "." : prefix;

  // Opened first, so that a directory we could not sync afterwards stops us before any change.
  int dirFd =
      retryOnSignal([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (dirFd < 0) fail("Cannot write", path, errno);

  // Hidden, beside the file, and short enough to be a valid name whatever the player's name.
  std::string temporary =
      prefix + "." + base.substr(0, kMaxFileName - sizeof(".XXXXXX")) + ".XXXXXX";
  // 0666 so the kernel applies the umask, as for any file the program creates.
  int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    ::close(dirFd);
    fail("Cannot write", path, err);
  }

  int err = writeAll(fd, content);
  if (err == 0) err = syncFile(fd);
  int closed = closeFile(fd);
  if (err == 0) err = closed;
  if (err == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    ::close(dirFd);
    fail("Cannot write", path, err);
  }

  // The rename is only lasting once the directory is on disk. A file system that cannot sync
  // directories says EINVAL; the rename has happened there all the same.
  err = syncFile(dirFd);
  ::close(dirFd);
  if (err != 0 && err != EINVAL) {
    throw IoError("Cannot write \"" + path + "\": " + reasonOf(err) +
                  " (the new content is in place but may not be on disk)");
  }
}

void createNewFile(const std::string& path, std::string_view content) {
  // O_EXCL: never empties a file that appeared since its existence was tested.
  int fd = retryOnSignal([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  });
  if (fd < 0) fail("Cannot create", path, errno);
  int err = writeAll(fd, content);
  if (err == 0) err = syncFile(fd);
  int closed = closeFile(fd);
  if (err == 0) err = closed;
  if (err != 0) {
    // A half-written file would later load as a broken player.
    ::unlink(path.c_str());
    fail("Cannot write", path, err);
  }
}

Date SystemDate::today() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

std::string resultLine(const Date& d, std::int32_t niveau, std::int32_t activite,
                       std::int32_t points) {
  int yy = (d.year % 100 + 100) % 100;
  std::string line = std::to_string(d.day) + "-" + std::to_string(d.month) + "-";
  line += static_cast<char>('0' + yy / 10);
  line += static_cast<char>('0' + yy % 10);
  line += " -> Niveau " + std::to_string(niveau);
  line += activite == 1 ? " - Fractionner une unité : "
                        : " - Isoler une fraction inférieure à l'unité : ";
  line += std::to_string(points) + " point(s).";
  return line;
}

void makeDataDirectory(const std::string& dossier) {
  // Failure shows later as an empty roster.
  (void)g_mkdir_with_parents(dossier.c_str(), 0777);
}

DirectoryListing listDataDirectory(const std::string& dossier) {
  DirectoryListing listing;
  DIR* dir = ::opendir(dossier.c_str());
  if (dir == nullptr) return listing;
  while (const struct dirent* entry = ::readdir(dir)) {
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // Follow links: a link to a directory cannot be loaded as a player. A dangling link is
      // not a directory, so it is listed (loading it then reports why it cannot be read).
      struct stat st;
      isDirectory = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    (isDirectory ? listing.directories : listing.players).emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return listing;
}

void sortRoster(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) keyed.emplace_back(rosterKey(name), std::move(name));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

bool acceptableNewName(std::string_view dossier, std::string_view name) {
  if (name.empty() || name == " " || name == kNamePrompt) return false;
  return designatesPlayerFile(dossier, name) && !playerFileExists(dossier, name);
}

}  // namespace frac
