#include "players/folder_service.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "components/i18n.h"
#include "players/lockfile.h"
#include "players/roster.h"
#include "players/system_errors.h"

namespace frac {

namespace {

// An earlier attempt is found in the file: nothing to write.
struct AlreadyPublished {
  std::string content;
};

}  // namespace

std::string recordingRefusal(const PendingResult& r, const IoError& e) {
  return formatText(
      _("Le résultat de %s n'a pas pu être enregistré :\n%s\nCause : %s.\nFichier : %s"),
      r.player.c_str(), r.line.c_str(), e.cause().c_str(), e.path().c_str());
}

bool onlyHasToWait(int err, const std::string& markerDir) {
  switch (err) {
    case EAGAIN:  // another machine holds the player's file
    case ENOLCK:  // our lock was broken while we wrote: nothing was published
    case EIO:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ESHUTDOWN:
    case ESTALE:
    case ENODEV:
    case ENXIO:
      return true;
    case ENOENT: {
      // The folder's marker is gone with the folder (a dropped mount): it has to come back.
      // A marker in place means a file of the folder is missing, which waiting does not mend.
      struct stat st;
      return !markerDir.empty() && ::stat(markerDir.c_str(), &st) != 0;
    }
    default:
      return false;
  }
}

PublishOutcome publishResult(Journal* journal, const PendingResult& r,
                             const WriteOptions& options) {
  PublishOutcome out;
  // A file read for this run and moved since by the teacher's view: the result follows it,
  // never making a new file under the old name.
  std::string dossier = r.dossier, player = r.player;
  if (r.resultsLu && !playerFileExists(r.dossier, r.player)) {
    if (auto moved = movedPlayerFile(r.dossier, r.player)) {
      dossier = moved->dossier;
      player = moved->name;
      out.movedTo = std::move(moved);
    }
  }
  try {
    out.content = updatePlayerFile(
        dossier, player,
        [&](const std::string* current) {
          const std::vector<std::string> lines =
              current ? splitLines(*current) : std::vector<std::string>{};
          const std::size_t results = resultsCount(lines);
          if (r.attempt && results > r.attempt->before &&
              lines[kHeadingLines + r.attempt->before] == r.line &&
              digestOf(lines, kHeadingLines, r.attempt->before) == r.attempt->digest) {
            throw AlreadyPublished{*current};
          }
          if (journal != nullptr)
            journal->attempt(r.id, Attempt{results, digestOf(lines, kHeadingLines, results)});
          return recordedContent(current, r.niveauLu, r.niveau, r.passed, r.line, r.resultsLu);
        },
        options);
    out.kind = PublishOutcome::Kind::Written;
  } catch (const AlreadyPublished& a) {
    out.kind = PublishOutcome::Kind::Written;
    out.content = a.content;
  } catch (const IoError& e) {
    if (journal != nullptr && (e.error() == ENOLCK || e.error() == EAGAIN)) {
      // Failed before anything was published, for certain: no later look for this attempt.
      try {
        journal->attempt(r.id, std::nullopt);
      } catch (const IoError&) {
      }
    }
    if (journal != nullptr && onlyHasToWait(e.error(), options.workDirectory)) {
      out.kind = PublishOutcome::Kind::Pending;
      out.message = e.cause();
      return out;
    }
    out.kind = PublishOutcome::Kind::Refused;
    out.message = recordingRefusal(r, e);
    // Kept in the journal: it leaves only once the refusal has been said (FolderService).
    return out;
  }
  if (journal != nullptr) {
    try {
      journal->done(r.id);
    } catch (const IoError&) {
      // Still in the journal: the next publication finds it in the file and ends it then.
    }
  }
  return out;
}

struct FolderService::Core {
  Settings settings;
  std::unique_ptr<Journal> journal;
  std::string journalError;
  // Held while a result is being put in the journal, so that the journal outlives it.
  std::mutex keeping;

  mutable std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> jobs;
  bool stop = false;
  bool exited = false;
  bool retryWanted = false;
  std::chrono::steady_clock::time_point nextRetry;
  std::map<std::string, std::promise<PublishOutcome>> waiting;
  FolderState state;
  bool throughMarker = false;

  WriteOptions writeOptions() const {
    const std::lock_guard<std::mutex> hold(m);
    WriteOptions o;
    if (throughMarker) o.workDirectory = markerDirectory(settings.dossier);
    return o;
  }

  bool awaited(const std::string& id) const {
    const std::lock_guard<std::mutex> hold(m);
    return waiting.count(id) != 0;
  }

  // Ends the wait for the result id, if a command waits for it.
  void tell(const std::string& id, const PublishOutcome& outcome) {
    std::promise<PublishOutcome> p;
    {
      const std::lock_guard<std::mutex> hold(m);
      auto it = waiting.find(id);
      if (it == waiting.end()) return;
      p = std::move(it->second);
      waiting.erase(it);
    }
    p.set_value(outcome);
  }

  // Runs job on the worker after the jobs before it.
  std::future<void> post(std::function<void()> job) {
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(job));
    std::future<void> out = task->get_future();
    {
      const std::lock_guard<std::mutex> hold(m);
      jobs.push_back([task] { (*task)(); });
    }
    cv.notify_all();
    return out;
  }

  // Results refused while no one was told, left in the journal (the technician's check lists
  // them) rather than dropped unsaid; not tried again until the program starts again.
  std::set<std::string> refusedUnsaid;

  // Publishes every pending result in order; a player's later results wait behind an earlier
  // one that could not be published.
  void publishAll() {
    if (!journal) return;
    const WriteOptions ours = writeOptions();
    const std::string ourFolder = absoluteFolder(settings.dossier);
    std::set<std::pair<std::string, std::string>> held;
    bool left = false;
    for (const PendingResult& r : journal->pending()) {
      if (refusedUnsaid.count(r.id) != 0) continue;
      const auto who = std::make_pair(r.dossier, r.player);
      if (held.count(who) != 0) {
        left = true;
        tell(r.id, {PublishOutcome::Kind::Pending, {}, {}, {}});
        continue;
      }
      // A result left by a run on another players' folder goes there, through that folder's
      // own marker.
      WriteOptions options = ours;
      if (absoluteFolder(r.dossier) != ourFolder)
        options.workDirectory = markerDirectory(r.dossier);
      const PublishOutcome outcome = publishResult(journal.get(), r, options);
      if (outcome.kind == PublishOutcome::Kind::Pending) {
        held.insert(who);
        left = true;
      }
      if (outcome.kind == PublishOutcome::Kind::Refused) {
        // A command waiting for it says the refusal; its waiter, if any, was there before the
        // result entered the journal.
        if (!awaited(r.id)) {
          refusedUnsaid.insert(r.id);
          continue;
        }
        try {
          journal->done(r.id);
        } catch (const IoError&) {
        }
      }
      tell(r.id, outcome);
    }
    const std::lock_guard<std::mutex> hold(m);
    retryWanted = left;
    nextRetry = std::chrono::steady_clock::now() + settings.retry;
  }

  void run() {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      auto due = [&] {
        return stop || !jobs.empty() ||
               (retryWanted && std::chrono::steady_clock::now() >= nextRetry);
      };
      if (retryWanted)
        cv.wait_until(lock, nextRetry, due);
      else
        cv.wait(lock, due);
      if (stop) {
        exited = true;
        cv.notify_all();
        return;
      }
      if (!jobs.empty()) {
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
      } else if (retryWanted && std::chrono::steady_clock::now() >= nextRetry) {
        retryWanted = false;
        lock.unlock();
        publishAll();
        lock.lock();
      }
    }
  }
};

FolderService::FolderService(Settings settings) : core_(std::make_shared<Core>()) {
  core_->settings = std::move(settings);
  if (!core_->settings.stateDir.empty()) {
    try {
      core_->journal = std::make_unique<Journal>(core_->settings.stateDir + "/en-attente");
    } catch (const IoError& e) {
      core_->journalError = e.what();
    }
  }
  worker_ = std::thread([core = core_] { core->run(); });
}

FolderService::~FolderService() {
  std::unique_lock<std::mutex> lock(core_->m);
  core_->stop = true;
  core_->cv.notify_all();
  // A worker between jobs ends at once, and the journal is closed here (another copy may then
  // adopt it); one held by a folder that does not answer is left to end with the process.
  const bool ended =
      core_->cv.wait_for(lock, std::chrono::seconds(2), [this] { return core_->exited; });
  lock.unlock();
  if (ended) {
    worker_.join();
    const std::lock_guard<std::mutex> keep(core_->keeping);
    core_->journal.reset();
  } else {
    worker_.detach();
  }
}

const std::string& FolderService::dossier() const {
  return core_->settings.dossier;
}

bool FolderService::journaled() const {
  return core_->journal != nullptr;
}

const std::string& FolderService::journalError() const {
  return core_->journalError;
}

std::future<void> FolderService::post(std::function<void()> job) {
  return core_->post(std::move(job));
}

std::future<DirectoryListing> FolderService::open() {
  return submit([core = core_] {
    const std::string& dossier = core->settings.dossier;
    FolderState st = openClassFolder(dossier, core->settings.stateDir);
    {
      const std::lock_guard<std::mutex> hold(core->m);
      core->state = st;
      core->throughMarker = st.ours || st.known;
    }
    // Left by copies of the program that were killed while writing; never listed anyway.
    removeStaleTemporaries(dossier);
    if (st.ours) removeStaleTemporaries(markerDirectory(dossier));
    // Read here once, not at each recording.
    readProcessFacts();
    DirectoryListing listing = listDataDirectory(dossier);
    core->publishAll();
    return listing;
  });
}

FolderState FolderService::state() const {
  const std::lock_guard<std::mutex> hold(core_->m);
  return core_->state;
}

FolderService::Recording FolderService::record(PendingResult r) {
  Recording out;
  if (!core_->journal) {
    std::promise<void> none;
    none.set_value();
    out.kept = none.get_future();
    out.outcome =
        submit([core = core_, r] { return publishResult(nullptr, r, core->writeOptions()); });
    return out;
  }
  // Kept by its absolute path: the program may start next from another folder.
  r.dossier = absoluteFolder(r.dossier);
  // Awaited before it is in the journal: a retry already running may publish it at once.
  if (r.id.empty()) {
    gchar* id = g_uuid_string_random();
    r.id = id;
    g_free(id);
  }
  {
    const std::lock_guard<std::mutex> hold(core_->m);
    out.outcome = core_->waiting[r.id].get_future();
  }
  // Flushed to the local disk on a thread of its own: a busy disk (a whole class recording in
  // the same second) never holds the window, and the folder's worker, which a stalled share may
  // hold, never holds the journal.
  out.kept = std::async(std::launch::async, [core = core_, r] {
    try {
      const std::lock_guard<std::mutex> keep(core->keeping);
      core->journal->add(r);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(core->m);
      core->waiting.erase(r.id);
      throw;
    }
    core->post([core] { core->publishAll(); });
  });
  return out;
}

std::future<void> FolderService::registerPlayer(const std::string& nom, const std::string& niv) {
  return submit([core = core_, nom, niv] {
    frac::registerPlayer(core->settings.dossier, nom, niv, core->writeOptions());
  });
}

std::vector<PendingResult> FolderService::pending() const {
  if (!core_->journal) return {};
  return core_->journal->pending();
}

WriteOptions FolderService::writeOptions() const {
  return core_->writeOptions();
}

}  // namespace frac
