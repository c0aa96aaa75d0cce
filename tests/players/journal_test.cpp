// The local journal of results, the class folder's marker, and the folder's worker: a result is
// on this machine's disk before the folder is involved, is published once the folder is back
// (and at the next start), exactly once, and nothing is ever written into a folder that lacks
// its marker.
#include "players/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "players/class_folder.h"
#include "players/folder_service.h"
#include "players/playerfile.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

const std::string kNewPlayer = "Ton niveau :\n1\nTes résultats :\n";
const std::string kLine = "14-12-26 -> Niveau 1 - Fractionner une unité : 12 point(s).";

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

PendingResult result(const std::string& dossier, const std::string& player, const std::string& line,
                     std::int32_t lu = 1, std::int32_t niveau = 2, bool passed = true) {
  PendingResult r;
  r.dossier = dossier;
  r.player = player;
  r.niveauLu = lu;
  r.niveau = niveau;
  r.passed = passed;
  r.line = line;
  return r;
}

class JournalDir : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  std::string state = tmp.path() + "/etat";
  std::string dossier = tmp.path() + "/classe/Eleves/KOBA1/";
};

// A copy that dies with results in its journal: the next copy adopts them, in order, with the
// attempt the dead copy recorded; a copy running beside it adopts nothing, and a name with a
// tab, a line end or accents comes back as it was.
TEST_F(JournalDir, ResultsOfACopyThatDiedAreAdoptedOnceInOrder) {
  const pid_t child = ::fork();
  if (child == 0) {
    Journal j(state);
    const PendingResult first = j.add(result(dossier, "Zoé\tB.\nbis", kLine));
    PendingResult second = result(dossier, "Léo", kLine + " (2)", 3, 3, false);
    second.resultsLu = 7;  // the lines the file held when read
    j.add(second);
    j.add(result(dossier, "Léo", kLine + " (3)"));
    j.attempt(first.id, Attempt{4, "abc"});
    j.done(j.pending()[2].id);
    ::_exit(0);  // no clean-up: as a copy that was killed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));

  Journal adopter(state);
  const std::vector<PendingResult> p = adopter.pending();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].player, "Zoé\tB.\nbis");
  EXPECT_EQ(p[0].line, kLine);
  EXPECT_EQ(p[0].dossier, dossier);
  ASSERT_TRUE(p[0].attempt);
  EXPECT_EQ(p[0].attempt->before, 4u);
  EXPECT_EQ(p[0].attempt->digest, "abc");
  EXPECT_EQ(p[1].player, "Léo");
  EXPECT_EQ(p[1].niveauLu, 3);
  EXPECT_FALSE(p[1].passed);
  EXPECT_FALSE(p[1].attempt);
  EXPECT_EQ(p[1].resultsLu, std::optional<std::size_t>(7));
  EXPECT_EQ(p[0].resultsLu, std::nullopt);

  Journal beside(state);
  EXPECT_TRUE(beside.pending().empty()) << "a running copy's journal is its own";
  adopter.done(p[0].id);
  EXPECT_EQ(adopter.pending().size(), 1u);
}

// A record cut short (power lost while it was written) is passed over; what came before stays.
TEST_F(JournalDir, TornLastRecordIsPassedOver) {
  fs::create_directories(state);
  // As a copy that lost its machine's power leaves it: a whole record, then one cut short.
  writeBytes(state + "/journal-1-1-x", "R\tid1\t" + dossier + "\tL\\303\\251a\t1\t2\t1\t" + kLine +
                                           "\nR\tid2\t" + dossier +
                                           "\tLou\t1\t2\t1\t14-12-26 -> Niv");
  Journal next(state);
  ASSERT_EQ(next.pending().size(), 1u);
  EXPECT_EQ(next.pending()[0].player, "Léa");
  EXPECT_EQ(next.pending()[0].line, kLine);
  EXPECT_FALSE(fs::exists(state + "/journal-1-1-x")) << "carried over, then removed";
}

// An attempt whose outcome was not seen (the program ended, or the share failed after the
// rename was sent) is found again in the file rather than written twice; one that never reached
// the file is written.
TEST_F(JournalDir, AttemptWhoseOutcomeWasNotSeenIsNotWrittenTwice) {
  ASSERT_EQ(makeDataDirectory(dossier), "");
  const std::string other = "14-12-26 -> Niveau 1 - Fractionner une unité : 3 point(s).";
  struct Case {
    const char* what;
    std::string fileBefore;  // the file when the attempt was made
    std::string fileNow;     // the file when it is published again
    std::string expected;
  } cases[] = {
      {"published, nothing since", kNewPlayer, "Ton niveau :\n2\nTes résultats :\n" + kLine + "\n",
       "Ton niveau :\n2\nTes résultats :\n" + kLine + "\n"},
      {"published, another machine's line after it", kNewPlayer + other + "\n",
       "Ton niveau :\n2\nTes résultats :\n" + other + "\n" + kLine + "\n" + other + "\n",
       "Ton niveau :\n2\nTes résultats :\n" + other + "\n" + kLine + "\n" + other + "\n"},
      {"never reached the file", kNewPlayer, kNewPlayer,
       "Ton niveau :\n2\nTes résultats :\n" + kLine + "\n"},
      {"another machine wrote the same words after a different history", kNewPlayer + other + "\n",
       kNewPlayer + kLine + "\n",
       "Ton niveau :\n2\nTes résultats :\n" + kLine + "\n" + kLine + "\n"},
  };
  Journal j(state);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PendingResult r = j.add(result(dossier, "Léa", kLine));
    const std::vector<std::string> before = splitLines(c.fileBefore);
    r.attempt = Attempt{before.size() - 3, digestOf(before, 3, before.size() - 3)};
    writeBytes(dossier + "Léa", c.fileNow);
    const PublishOutcome o = publishResult(&j, r, {});
    EXPECT_EQ(o.kind, PublishOutcome::Kind::Written);
    EXPECT_EQ(readBytes(dossier + "Léa"), c.expected);
    EXPECT_EQ(o.content, c.expected);
    EXPECT_TRUE(j.pending().empty());
  }
}

// Which failures keep a result for later, and which are said at once.
TEST_F(JournalDir, OnlyAMissingFolderOrABusyFileWaits) {
  ASSERT_EQ(makeDataDirectory(dossier), "");
  markFolder(dossier);
  const std::string marker = markerDirectory(dossier);
  EXPECT_TRUE(onlyHasToWait(EAGAIN, marker));
  EXPECT_TRUE(onlyHasToWait(ENOLCK, marker));
  EXPECT_TRUE(onlyHasToWait(ENOTCONN, marker));
  EXPECT_TRUE(onlyHasToWait(EIO, marker));
  EXPECT_FALSE(onlyHasToWait(ENOENT, marker)) << "the folder is there: a file of it is missing";
  EXPECT_TRUE(onlyHasToWait(ENOENT, tmp.path() + "/ailleurs/.fractions-dossier/"));
  EXPECT_FALSE(onlyHasToWait(ENOENT, ""));
  for (int err : {EACCES, EROFS, EFBIG, EXDEV, EINVAL, ENOSPC})
    EXPECT_FALSE(onlyHasToWait(err, marker)) << err;
}

// The class folder's marker: made on first use of a folder new to this machine, remembered;
// a folder this machine knows that has lost its marker (a mount point left empty) is neither
// made again nor marked.
TEST_F(JournalDir, KnownFolderThatLostItsMarkerIsNeverRemade) {
  const FolderState first = openClassFolder(dossier, state);
  EXPECT_TRUE(first.ours);
  EXPECT_FALSE(first.known);
  EXPECT_TRUE(fs::is_directory(dossier + ".fractions-dossier"));
  EXPECT_EQ(folderIdentity(dossier), first.identity);
  EXPECT_EQ(listDataDirectory(dossier).players, std::vector<std::string>{})
      << "the marker is no player";

  const FolderState again = openClassFolder(dossier, state);
  EXPECT_TRUE(again.ours && again.known);
  EXPECT_EQ(again.identity, first.identity);

  // The mount drops: its point is an empty directory of the local disk.
  fs::remove_all(tmp.path() + "/classe");
  fs::create_directory(tmp.path() + "/classe");
  const FolderState dropped = openClassFolder(dossier, state);
  EXPECT_FALSE(dropped.ours);
  EXPECT_TRUE(dropped.known);
  EXPECT_EQ(dropped.why, "le dossier de la classe n'est pas là (dossier réseau absent ou coupé)");
  EXPECT_TRUE(fs::is_empty(tmp.path() + "/classe")) << "nothing made under the mount point";

  // Another machine (no memory of it) uses the empty point as a new folder: ours is not that.
  const FolderState elsewhere = openClassFolder(dossier, tmp.path() + "/autre-etat");
  EXPECT_TRUE(elsewhere.ours);
  const FolderState stranger = openClassFolder(dossier, state);
  EXPECT_FALSE(stranger.ours) << "another folder's marker is not the one this machine knows";
}

// A folder mounted read-only is said so when it is opened, before any result is judged; marked
// or not. The read-only mount is made in a mount namespace of a child of its own.
TEST_F(JournalDir, ReadOnlyFolderIsSaidAtOpening) {
  ASSERT_TRUE(openClassFolder(dossier, state).ours);
  EXPECT_FALSE(openClassFolder(dossier, state).readOnly);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(dossier.c_str(), dossier.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, dossier.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      ::_exit(77);
    const FolderState known = openClassFolder(dossier, state);
    const FolderState fresh = openClassFolder(dossier, tmp.path() + "/autre-etat");
    ::_exit(known.ours && known.readOnly && fresh.readOnly ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here (unshare, mount)";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The worker: a result judged while the folder is away waits in the journal, nothing is made in
// the folder's empty place, and it is published once, in order, when the folder is back; what
// a closed program left is published at its next start.
TEST_F(JournalDir, ResultsWaitForTheFolderAndArePublishedOnce) {
  auto waitUntil = [](auto done) {
    for (int i = 0; i < 1000 && !done(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  const std::string away = tmp.path() + "/classe-partie";
  {
    FolderService service({dossier, state, std::chrono::milliseconds(20)});
    service.open().get();
    writeBytes(dossier + "Léa", kNewPlayer);

    fs::rename(tmp.path() + "/classe", away);
    fs::create_directory(tmp.path() + "/classe");
    const PublishOutcome o = service.record(result(dossier, "Léa", kLine)).outcome.get();
    EXPECT_EQ(o.kind, PublishOutcome::Kind::Pending);
    const PublishOutcome o2 =
        service.record(result(dossier, "Léa", kLine + " (2)", 2, 2)).outcome.get();
    EXPECT_EQ(o2.kind, PublishOutcome::Kind::Pending);
    EXPECT_TRUE(fs::is_empty(tmp.path() + "/classe")) << "nothing written on the local disk";

    fs::remove(tmp.path() + "/classe");
    fs::rename(away, tmp.path() + "/classe");
    EXPECT_TRUE(waitUntil([&] { return service.pending().empty(); }));
    EXPECT_EQ(readBytes(dossier + "Léa"),
              "Ton niveau :\n2\nTes résultats :\n" + kLine + "\n" + kLine + " (2)\n");

    // Away again, and the program closes before it comes back.
    fs::rename(tmp.path() + "/classe", away);
    EXPECT_EQ(service.record(result(dossier, "Léa", kLine + " (3)", 2, 3)).outcome.get().kind,
              PublishOutcome::Kind::Pending);
  }
  fs::rename(away, tmp.path() + "/classe");
  FolderService next({dossier, state, std::chrono::milliseconds(20)});
  next.open().get();
  EXPECT_TRUE(next.pending().empty());
  EXPECT_EQ(readBytes(dossier + "Léa"), "Ton niveau :\n3\nTes résultats :\n" + kLine + "\n" +
                                            kLine + " (2)\n" + kLine + " (3)\n");
  EXPECT_EQ(entries(dossier), (std::set<std::string>{".fractions-dossier", "Léa"}))
      << "nothing left behind";
  EXPECT_EQ(entries(markerDirectory(dossier)), std::set<std::string>{"identite"});
}

// A result that can never be written (the teacher made the file read-only meanwhile), refused
// when no one waits for it any more: it stays in the journal, unsaid results are never
// dropped, and it is not tried again in this run.
TEST_F(JournalDir, RefusedWhileNoOneWaitsStaysInTheJournal) {
  FolderService service({dossier, state, std::chrono::milliseconds(20)});
  service.open().get();
  writeBytes(dossier + "Léa", kNewPlayer);
  writeBytes(dossier + "Zoé", "Ton niveau :\ndix\nTes résultats :\n");
  const std::string away = tmp.path() + "/classe-partie";
  fs::rename(tmp.path() + "/classe", away);
  EXPECT_EQ(service.record(result(dossier, "Léa", kLine)).outcome.get().kind,
            PublishOutcome::Kind::Pending);
  fs::permissions(away + "/Eleves/KOBA1/Léa", fs::perms::owner_read | fs::perms::group_read);
  fs::rename(away, tmp.path() + "/classe");
  // Published after Léa's, in the same pass: said to the command that waits, it leaves.
  EXPECT_EQ(service.record(result(dossier, "Zoé", kLine)).outcome.get().kind,
            PublishOutcome::Kind::Refused);
  ASSERT_EQ(service.pending().size(), 1u);
  EXPECT_EQ(service.pending()[0].player, "Léa");
  EXPECT_EQ(readBytes(dossier + "Léa"), kNewPlayer);

  // Not tried again in this run, even once it could be written.
  fs::permissions(dossier + "Léa", fs::perms::owner_all);
  EXPECT_EQ(service.record(result(dossier, "Zoé", kLine)).outcome.get().kind,
            PublishOutcome::Kind::Refused);
  ASSERT_EQ(service.pending().size(), 1u);
  EXPECT_EQ(readBytes(dossier + "Léa"), kNewPlayer);
}

// A result left waiting for one players' folder is published there, not into the folder the
// program opens next.
TEST_F(JournalDir, ResultOfAnotherFolderGoesToItsOwnFolder) {
  // On another file system where there is one: nothing of a write may cross between the two.
  std::string shm = "/dev/shm/frac-autre-XXXXXX";
  const bool apart = ::mkdtemp(shm.data()) != nullptr;
  const std::string other = (apart ? shm : tmp.path() + "/autre") + "/Eleves/KOBA1/";
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  } cleanup{apart ? shm : ""};
  const std::string away = tmp.path() + "/classe-partie";
  {
    FolderService service({dossier, state, std::chrono::milliseconds(20)});
    service.open().get();
    writeBytes(dossier + "Léa", kNewPlayer);
    fs::rename(tmp.path() + "/classe", away);
    EXPECT_EQ(service.record(result(dossier, "Léa", kLine)).outcome.get().kind,
              PublishOutcome::Kind::Pending);
  }
  fs::rename(away, tmp.path() + "/classe");
  FolderService next({other, state, std::chrono::milliseconds(20)});
  next.open().get();
  EXPECT_TRUE(next.pending().empty());
  EXPECT_EQ(readBytes(dossier + "Léa"), "Ton niveau :\n2\nTes résultats :\n" + kLine + "\n");
  EXPECT_EQ(entries(other), std::set<std::string>{".fractions-dossier"});
  EXPECT_EQ(entries(markerDirectory(dossier)), std::set<std::string>{"identite"});
}

// Without a journal (no state folder) a result that cannot be written is said at once, as a
// failed recording, and nothing waits.
TEST_F(JournalDir, WithoutAJournalAFailureIsSaidAtOnce) {
  FolderService service({dossier, "", std::chrono::milliseconds(20)});
  service.open().get();
  writeBytes(dossier + "Léa", "Ton niveau :\ndix\nTes résultats :\n");
  const PublishOutcome o = service.record(result(dossier, "Léa", kLine)).outcome.get();
  EXPECT_EQ(o.kind, PublishOutcome::Kind::Refused);
  EXPECT_NE(o.message.find("Le résultat de Léa n'a pas pu être enregistré"), std::string::npos)
      << o.message;
  EXPECT_TRUE(service.pending().empty());
}

// A journal the local disk refuses (here: a file-size limit, as a full disk would) is said
// through the recording's kept part, and nothing reaches the folder; once the disk takes it
// again, the next result is kept and published as usual.
TEST_F(JournalDir, ResultTheDiskRefusesIsNeverPublished) {
  FolderService service({dossier, state, std::chrono::milliseconds(20)});
  service.open().get();
  writeBytes(dossier + "Léa", kNewPlayer);
  struct rlimit was;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit none = was;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  FolderService::Recording rec = service.record(result(dossier, "Léa", kLine));
  EXPECT_THROW(rec.kept.get(), IoError);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);
  std::signal(SIGXFSZ, ignored);
  EXPECT_THROW(rec.outcome.get(), std::future_error) << "no outcome for a result never kept";
  EXPECT_TRUE(service.pending().empty());
  EXPECT_EQ(readBytes(dossier + "Léa"), kNewPlayer);

  FolderService::Recording next = service.record(result(dossier, "Léa", kLine));
  EXPECT_NO_THROW(next.kept.get());
  EXPECT_EQ(next.outcome.get().kind, PublishOutcome::Kind::Written);
  EXPECT_EQ(readBytes(dossier + "Léa"), "Ton niveau :\n2\nTes résultats :\n" + kLine + "\n");
}

}  // namespace
}  // namespace frac
