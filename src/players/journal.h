#pragma once
// The local journal of judged levels: a results line is made durable on this machine (written
// and flushed to the local disk, in the user's state folder) before the shared folder is
// involved, and leaves the journal only once it is in the player's file. What a network stall,
// a dropped mount or a closed program leaves pending is published later, in order, once.
//
// One journal file per running copy of the program, held with flock for the copy's life; a copy
// starting adopts the journals of copies that have ended (their lock is free), so that no
// pending result is published by two copies. Records are appended and flushed: a torn last
// record (a machine that lost power while writing it) is ignored.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace frac {

// Where the player file stood when a publication was tried: its results lines before ours and
// their digest. A publication whose outcome was not seen (the program ended, or the share
// failed after sending the rename) is found again by these: the file's results begin with
// the same lines, followed by ours.
struct Attempt {
  std::size_t before = 0;
  std::string digest;
};

struct PendingResult {
  std::string id;  // unique to the result
  std::string dossier;
  std::string player;
  std::int32_t niveauLu = 0;  // the level the program last read from the file
  std::int32_t niveau = 0;    // the level after the judgement
  bool passed = false;
  // How many results lines the file held when the program last read it, when known.
  std::optional<std::size_t> resultsLu;
  std::string line;  // the results line
  std::optional<Attempt> attempt;
};

class Journal {
 public:
  // Opens a journal of this copy in dir (made if missing), adopting the pending results of
  // copies that have ended. Throws IoError when the journal cannot be made.
  explicit Journal(std::string dir);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // The results not yet published, oldest first. The journal may be used from several threads.
  std::vector<PendingResult> pending() const;

  // Adds r (with a fresh id when it has none) and returns it once it is on the disk; throws
  // IoError.
  PendingResult add(PendingResult r);
  // Records an attempt to publish the result id (nothing: the last one failed for certain).
  void attempt(const std::string& id, const std::optional<Attempt>& a);
  // The result id is in its player's file: it leaves the journal.
  void done(const std::string& id);

  const std::string& path() const { return path_; }

 private:
  void append(const std::string& record);
  mutable std::mutex m_;
  std::string dir_;
  std::string path_;
  int fd_ = -1;
  std::vector<PendingResult> pending_;
};

// The results pending in every journal of dir, running copies' included, without taking any:
// what the technician's check reports.
std::vector<PendingResult> readPendingResults(const std::string& dir);

// The digest of results lines, as Attempt keeps it.
std::string digestOf(const std::vector<std::string>& lines, std::size_t from, std::size_t count);

}  // namespace frac
