/*
 * Keeps each running copy's journal of pending results as a file of tab-separated records: R adds
 * a result, A sets or clears its publication attempt, D removes it. The constructor creates and
 * flock-locks a fresh journal, then adopts every other journal whose lock it can take, rewriting
 * their pending results into its own before removing them. add, attempt and done each append a
 * record and flush it, then change pending_ under m_. parseJournal replays records in order to
 * rebuild the same state, and readPendingResults reads all journals without locking any.
 */
#include "players/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "components/strtoint.h"
#include "players/glib_owned.h"
#include "players/lockfile.h"
#include "players/playerfile.h"
#include "players/system_errors.h"

namespace frac {

namespace {

constexpr std::string_view kJournalPrefix = "journal-";

// g_strescape turns tabs and newlines into backslash sequences, so a field never contains the
// separators that fields() and parseJournal split on; unescape undoes it with g_strcompress.
std::string escape(const std::string& s) {
  GOwned e(g_strescape(s.c_str(), nullptr));
  return e.get();
}

std::string unescape(const std::string& s) {
  GOwned u(g_strcompress(s.c_str()));
  return u.get();
}

// Splits at every tab and keeps empty fields: "A\tx" gives {"A","x"} and an empty line gives {""},
// so f[0] always exists.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// Nine fields: R, id, dossier, player, niveauLu, niveau, 1 or 0, line, then resultsLu or "-";
// parseJournal fails to read "-" as a number, so resultsLu stays empty.
std::string resultRecord(const PendingResult& r) {
  return "R\t" + escape(r.id) + "\t" + escape(r.dossier) + "\t" + escape(r.player) + "\t" +
         std::to_string(r.niveauLu) + "\t" + std::to_string(r.niveau) + "\t" +
         (r.passed ? "1" : "0") + "\t" + escape(r.line) + "\t" +
         (r.resultsLu ? std::to_string(*r.resultsLu) : std::string("-")) + "\n";
}

// Two fields clear the attempt; four fields carry before and the hex digest, which needs no
// escaping.
std::string attemptRecord(const std::string& id, const std::optional<Attempt>& a) {
  if (!a) return "A\t" + escape(id) + "\n";
  return "A\t" + escape(id) + "\t" + std::to_string(a->before) + "\t" + a->digest + "\n";
}

// The pending results a journal's text holds, in order; records cut short or not understood
// are passed over.
std::vector<PendingResult> parseJournal(const std::string& text) {
  std::vector<PendingResult> pending;
  std::size_t start = 0;
  // Only text ending in a newline counts as a record, so a torn last record with no newline is
  // never read.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::vector<std::string> f = fields(text.substr(start, end - start));
    auto find = [&](const std::string& id) {
      return std::find_if(pending.begin(), pending.end(),
                          [&](const PendingResult& r) { return r.id == id; });
    };
    // A ninth field, the results read, came later: records without it are still read.
    if (f[0] == "R" && (f.size() == 8 || f.size() == 9)) {
      const auto lu = tryStrToInt(f[4]), niv = tryStrToInt(f[5]);
      if (!lu || !niv || (f[6] != "0" && f[6] != "1")) continue;
      PendingResult r;
      r.id = unescape(f[1]);
      r.dossier = unescape(f[2]);
      r.player = unescape(f[3]);
      r.niveauLu = *lu;
      r.niveau = *niv;
      r.passed = f[6] == "1";
      r.line = unescape(f[7]);
      if (f.size() == 9)
        if (const auto n = tryStrToInt(f[8]); n && *n >= 0)
          r.resultsLu = static_cast<std::size_t>(*n);
      // A repeated id keeps its first record.
      if (find(r.id) == pending.end()) pending.push_back(std::move(r));
    } else if (f[0] == "A" && (f.size() == 2 || f.size() == 4)) {
      const auto it = find(unescape(f[1]));
      // An A or D for an id that is not pending, already done or never added, is ignored.
      if (it == pending.end()) continue;
      if (f.size() == 2) {
        it->attempt.reset();
      } else if (const auto before = tryStrToInt(f[2]); before && *before >= 0) {
        it->attempt = Attempt{static_cast<std::size_t>(*before), f[3]};
      }
    } else if (f[0] == "D" && f.size() == 2) {
      const auto it = find(unescape(f[1]));
      if (it != pending.end()) pending.erase(it);
    }
  }
  return pending;
}

// Loops over partial writes; a write that makes no progress is reported as ENOSPC.
int writeAllTo(int fd, std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = retryOnSignal([&] { return ::write(fd, s.data(), s.size()); });
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string newId() {
  GOwned uuid(g_uuid_string_random());
  return uuid.get();
}

}  // namespace

std::vector<PendingResult> readPendingResults(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const struct dirent* e = ::readdir(d))
      if (std::string_view(e->d_name).starts_with(kJournalPrefix)) names.push_back(e->d_name);
    ::closedir(d);
  }
  // Sorting the names puts older journals first, since each name starts with the time it was
  // opened.
  std::sort(names.begin(), names.end());
  std::vector<PendingResult> all;
  for (const std::string& n : names) {
    std::string text;
    // Journals over 64 MiB (64u << 20 bytes) or unreadable ones are skipped rather than failing
    // the whole listing.
    if (readFresh(dir + "/" + n, text, 64u << 20, false) != 0) continue;
    for (PendingResult& r : parseJournal(text)) all.push_back(std::move(r));
  }
  return all;
}

std::string digestOf(const std::vector<std::string>& lines, std::size_t from, std::size_t count) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA1);
  for (std::size_t i = from; i < from + count && i < lines.size(); ++i) {
    g_checksum_update(sum, reinterpret_cast<const guchar*>(lines[i].data()),
                      static_cast<gssize>(lines[i].size()));
    g_checksum_update(sum, reinterpret_cast<const guchar*>("\n"), 1);
  }
  std::string hex = g_checksum_get_string(sum);
  g_checksum_free(sum);
  return hex;
}

Journal::Journal(std::string dir) : dir_(std::move(dir)) {
  // Mode 0700 keeps the journals to this account.
  if (g_mkdir_with_parents(dir_.c_str(), 0700) != 0) throw IoError(dir_, frenchCause(errno), errno);
  // Named by the time it was opened: adopted journals keep their order.
  const std::string name = std::string(kJournalPrefix) + std::to_string(g_get_real_time()) + "-" +
                           std::to_string(::getpid()) + "-" + newId();
  path_ = dir_ + "/" + name;
  // O_EXCL with a random id guarantees a new file; O_APPEND puts every record at the end.
  fd_ = retryOnSignal([&] {
    return ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
  });
  if (fd_ < 0) throw IoError(path_, frenchCause(errno), errno);
  // The lock is held through fd_ for the object's life; if it cannot be taken, the new file is
  // closed and removed before throwing.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd_);
    ::unlink(path_.c_str());
    throw IoError(path_, frenchCause(err), err);
  }

  // The journals of copies that have ended: their lock is free.
  std::vector<std::string> others;
  if (DIR* d = ::opendir(dir_.c_str())) {
    while (const struct dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n.starts_with(kJournalPrefix) && n != name) others.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(others.begin(), others.end());
  std::vector<std::pair<std::string, int>> adopted;
  std::string carried;
  for (const std::string& n : others) {
    const std::string p = dir_ + "/" + n;
    const int fd =
        retryOnSignal([&] { return ::open(p.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW); });
    if (fd < 0) continue;
    // A lock that is refused belongs to a running copy, whose journal is left alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);  // a running copy's
      continue;
    }
    std::string text;
    if (readFreshFd(fd, text, 64u << 20) != 0) {
      ::close(fd);
      continue;
    }
    // Each adopted result is written again as R, plus A when it has an attempt, so its attempt
    // survives the move.
    for (PendingResult& r : parseJournal(text)) {
      carried += resultRecord(r);
      if (r.attempt) carried += attemptRecord(r.id, r.attempt);
      pending_.push_back(std::move(r));
    }
    adopted.emplace_back(p, fd);
  }
  // Written before any old journal is unlinked: if this append throws, the old journals stay on
  // disk to be adopted later.
  if (!carried.empty()) append(carried);
  // Carried over and on the disk: the old journals go (still locked, so no other copy
  // adopts them meanwhile).
  for (auto& [p, fd] : adopted) {
    ::unlink(p.c_str());
    ::close(fd);
  }
}

Journal::~Journal() {
  if (fd_ < 0) return;
  // A journal with results still pending is left on disk for a later copy to adopt.
  if (pending_.empty()) ::unlink(path_.c_str());
  ::close(fd_);
}

void Journal::append(const std::string& record) {
  struct stat st;
  // The size before the write is what a failed append truncates back to.
  const off_t before = ::fstat(fd_, &st) == 0 ? st.st_size : -1;
  int err = writeAllTo(fd_, record);
  if (err == 0 && retryOnSignal([&] { return ::fdatasync(fd_); }) != 0) err = errno;
  if (err != 0) {
    // A record cut short would join the next one: the journal is put back as it was.
    if (before >= 0 && ::ftruncate(fd_, before) != 0) {
    }
    throw IoError(path_, frenchCause(err), err);
  }
}

std::vector<PendingResult> Journal::pending() const {
  const std::lock_guard<std::mutex> hold(m_);
  return pending_;
}

PendingResult Journal::add(PendingResult r) {
  const std::lock_guard<std::mutex> hold(m_);
  if (r.id.empty()) r.id = newId();
  // Written to disk before it joins pending_, so pending_ never holds a result the disk lacks.
  append(resultRecord(r));
  pending_.push_back(r);
  return r;
}

void Journal::attempt(const std::string& id, const std::optional<Attempt>& a) {
  const std::lock_guard<std::mutex> hold(m_);
  const auto it = std::find_if(pending_.begin(), pending_.end(),
                               [&](const PendingResult& r) { return r.id == id; });
  if (it == pending_.end()) return;
  // The record goes to disk before the in-memory attempt changes; an unknown id records nothing.
  append(attemptRecord(id, a));
  it->attempt = a;
}

void Journal::done(const std::string& id) {
  const std::lock_guard<std::mutex> hold(m_);
  const auto it = std::find_if(pending_.begin(), pending_.end(),
                               [&](const PendingResult& r) { return r.id == id; });
  if (it == pending_.end()) return;
  // If truncating fails below, the kept records still replay to nothing pending, since every R has
  // its D.
  append("D\t" + escape(id) + "\n");
  pending_.erase(it);
  // Nothing left to publish: the journal starts again empty rather than grow for good.
  if (pending_.empty() && ::ftruncate(fd_, 0) != 0) {
  }
}

}  // namespace frac
