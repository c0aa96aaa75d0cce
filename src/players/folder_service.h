#pragma once
// The players' folder's work, off the window's thread: one worker thread runs the folder's
// jobs (listing, loading, registering, publishing results) in order, so that a folder that
// stalls never holds the window. A judged level's results line is put in the local journal
// first, on a thread of its own, and then published by the worker; what cannot be published
// yet (the folder does not answer, is missing, or the player's file is held by another machine)
// stays in the journal and is published again every few seconds, in order, until it is in.
// The caller waits on the futures it gets back (the window through its nested loop).
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "players/class_folder.h"
#include "players/journal.h"
#include "players/lockedfile.h"
#include "players/playerfile.h"

namespace frac {

// What became of one results line.
struct PublishOutcome {
  enum class Kind {
    Written,  // in the player's file now (content is the file as written)
    Pending,  // kept in the journal, to be published when the folder lets it (message: why)
    Refused,  // can never be written as it stands: message is the French error for the box
  };
  Kind kind = Kind::Pending;
  std::string content;
  std::string message;
  // Where the result went when the player's file had been moved by the teacher's view since it
  // was read (its new folder and name); nothing when it went to the file it was meant for.
  std::optional<MovedFile> movedTo;
};

// Publishes r into its player's file: the one locked read-modify-write (recordedContent),
// unless an earlier attempt whose outcome was not seen already put it there. The journal, when
// there is one, records the attempt and then, once written, the result's end (a refused result
// stays in it for the caller to end once the refusal is said); without one, a failure that
// would only have to wait is refused as well.
PublishOutcome publishResult(Journal* journal, const PendingResult& r, const WriteOptions& options);

// The error box's words for r that could not be recorded, for the cause e.
std::string recordingRefusal(const PendingResult& r, const IoError& e);

// Whether a failure of a write to the players' folder only has to wait: the folder does not
// answer or is missing, or another machine holds the player's file. markerDir: the folder's
// marker (its absence tells a missing folder from a missing file).
bool onlyHasToWait(int err, const std::string& markerDir);

class FolderService {
 public:
  struct Settings {
    std::string dossier;
    // The user's state folder for the program (journal, known folders); empty: no journal,
    // and nothing remembered (results that cannot be written at once are refused).
    std::string stateDir;
    // How long after a result could not be published it is tried again.
    std::chrono::milliseconds retry{3000};
  };
  explicit FolderService(Settings settings);
  // The worker is stopped; a job still running on a folder that does not answer after 2 s is
  // left to end with the process (what it publishes is in the journal).
  ~FolderService();
  FolderService(const FolderService&) = delete;
  FolderService& operator=(const FolderService&) = delete;

  const std::string& dossier() const;
  // Whether results survive the program (a journal could be opened), and why not.
  bool journaled() const;
  const std::string& journalError() const;

  // Runs job on the worker after the jobs before it.
  std::future<void> post(std::function<void()> job);
  template <typename F>
  auto submit(F job) -> std::future<decltype(job())> {
    using R = decltype(job());
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(job));
    std::future<R> out = task->get_future();
    post([task] { (*task)(); });
    return out;
  }

  // Opens the folder (openClassFolder) on the worker, removes what killed writers left there
  // and lists it; every later write then goes through the folder's marker. Publishes what the
  // journal holds.
  std::future<DirectoryListing> open();
  // The folder as open() found it; ours once a later publication found the folder again.
  FolderState state() const;

  // A result on its way: kept is ready once it is on the local disk (its get() throws the
  // journal's IoError when it could not be kept: nothing is published then), outcome once the
  // folder took it, or it was left pending or refused.
  struct Recording {
    std::future<void> kept;
    std::future<PublishOutcome> outcome;
  };
  // Puts r in the journal on a thread of its own and then publishes it on the worker, after
  // the results still pending.
  Recording record(PendingResult r);
  // Registers nom (createNewFile through the marker) on the worker; see registerPlayer.
  std::future<void> registerPlayer(const std::string& nom, const std::string& niv);
  // The results not yet in their players' files, oldest first.
  std::vector<PendingResult> pending() const;
  // The write options of the folder's locked writes (its marker as work directory).
  WriteOptions writeOptions() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  std::thread worker_;
};

}  // namespace frac
