// The teacher and the pupils on separate system accounts sharing the class folder through a
// group, as a school sets it up: the folder 2775, owned by the group. A pupil's account
// registers and records through the child's program's file layer, the teacher's account manages
// the class through the teacher's view's (level, extra time, rename, removal, Rétablir), the
// pupil records again after the teacher's changes; every step succeeds, and every file and
// folder made on the way belongs to the group, which may write it.
//
// Made for real: two users and a group are added for the test (useradd, groupadd) and deleted
// afterwards, whatever happened. Needs root; exits 77 (skipped) without it or without useradd.
#include <glib.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "classroom/manage.h"
#include "players/class_folder.h"
#include "players/extra_time.h"
#include "players/folder_service.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;

const std::string kLine1 = "14-12-26 -> Niveau 1 - Fractionner une unité : 12 point(s).";
const std::string kLine2 = "15-12-26 -> Niveau 4 - Isoler une fraction : 3 point(s).";

// A command of the system's (no shell); its standard error on failure.
std::string run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  gchar* err = nullptr;
  gint status = 0;
  GError* e = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                    &err, &status, &e)) {
    std::string why = e->message;
    g_error_free(e);
    return why;
  }
  std::string why = g_spawn_check_wait_status(status, nullptr) ? "" : args[0] + ": " + err;
  g_free(err);
  return why;
}

// The users and the group of one run, removed when it ends, passed or failed.
class Accounts {
 public:
  Accounts() {
    const std::string pid = std::to_string(::getpid());
    group = "fracclasse" + pid;
    teacher = "fracprof" + pid;
    pupil = "fraceleve" + pid;
    pupil2 = "fraceleveb" + pid;
  }
  ~Accounts() {
    for (const std::string& user : made_) run({"userdel", user});
    if (groupMade_) run({"groupdel", group});
  }
  Accounts(const Accounts&) = delete;
  Accounts& operator=(const Accounts&) = delete;

  // Empty when made; else why not.
  std::string make() {
    if (std::string why = run({"groupadd", group}); !why.empty()) return why;
    groupMade_ = true;
    for (const std::string& user : {teacher, pupil, pupil2}) {
      // Each with a group of its own, as the system makes them, and in the class's group.
      if (std::string why = run({"useradd", "--no-create-home", "--shell", "/usr/sbin/nologin",
                                 "--user-group", "--groups", group, user});
          !why.empty())
        return why;
      made_.push_back(user);
    }
    const struct group* g = ::getgrnam(group.c_str());
    if (!g) return "no group " + group;
    gid = g->gr_gid;
    return {};
  }

  std::string group, teacher, pupil, pupil2;
  gid_t gid = 0;

 private:
  std::vector<std::string> made_;
  bool groupMade_ = false;
};

// body run in a child process as user (its groups, the usual umask 022); the exit status 0 when
// body returned an empty string, which is otherwise printed.
int as(const std::string& user, const std::function<std::string()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const struct passwd* pw = ::getpwnam(user.c_str());
    if (!pw || ::initgroups(user.c_str(), pw->pw_gid) != 0 || ::setgid(pw->pw_gid) != 0 ||
        ::setuid(pw->pw_uid) != 0) {
      std::fprintf(stderr, "%s: cannot become that user\n", user.c_str());
      ::_exit(3);
    }
    ::umask(022);
    std::string why;
    try {
      why = body();
    } catch (const std::exception& e) {
      why = e.what();
    }
    if (!why.empty()) std::fprintf(stderr, "as %s: %s\n", user.c_str(), why.c_str());
    std::fflush(stderr);
    ::_exit(why.empty() ? 0 : 1);
  }
  const int status = testing::waitChild(pid, std::chrono::seconds(60));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

PendingResult result(const std::string& dossier, const std::string& player, const std::string& line,
                     std::int32_t lu, std::int32_t niveau, bool passed) {
  PendingResult r;
  r.dossier = dossier;
  r.player = player;
  r.niveauLu = lu;
  r.niveau = niveau;
  r.passed = passed;
  r.line = line;
  return r;
}

// A result recorded as a copy of the child's program records it, once its folder is open;
// empty when written.
std::string record(FolderService& service, const PendingResult& r) {
  const PublishOutcome o = service.record(r).outcome.get();
  return o.kind == PublishOutcome::Kind::Written ? "" : "not written: " + o.message;
}

// A copy's service on dossier, the folder opened; empty when the folder is the class's.
std::string open(FolderService& service) {
  service.open().get();
  return service.state().ours ? "" : "the folder refused: " + service.state().why;
}

TEST(SeparateAccounts, PupilRecordsTeacherManagesTheGroupMayWriteEverything) {
  Accounts accounts;
  ASSERT_EQ(accounts.make(), "");
  testing::TempDir tmp;
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);  // every account may pass
  const std::string dossier = tmp.path() + "/classe/";
  const std::string state = tmp.path() + "/etat-eleve";
  ASSERT_TRUE(fs::create_directory(dossier));
  ASSERT_EQ(::chown(dossier.c_str(), ::getpwnam(accounts.teacher.c_str())->pw_uid, accounts.gid),
            0);
  ASSERT_EQ(::chmod(dossier.c_str(), 02775), 0);
  ASSERT_TRUE(fs::create_directory(state));
  ASSERT_EQ(::chown(state.c_str(), ::getpwnam(accounts.pupil.c_str())->pw_uid, 0), 0);
  const std::string state2 = tmp.path() + "/etat-eleve-b";
  ASSERT_TRUE(fs::create_directory(state2));
  ASSERT_EQ(::chown(state2.c_str(), ::getpwnam(accounts.pupil2.c_str())->pw_uid, 0), 0);

  // The pupil: the folder marked on first use, Anaïs registered, a level passed.
  EXPECT_EQ(as(accounts.pupil,
               [&]() -> std::string {
                 FolderService service({dossier, state, std::chrono::milliseconds(20)});
                 if (std::string why = open(service); !why.empty()) return why;
                 service.registerPlayer("Anaïs", "1").get();
                 return record(service, result(dossier, "Anaïs", kLine1, 1, 2, true));
               }),
            0);
  EXPECT_EQ(readBytes(dossier + "Anaïs"), "Ton niveau :\n2\nTes résultats :\n" + kLine1 + "\n");
  // Another pupil's account, in the folder the first one marked.
  EXPECT_EQ(as(accounts.pupil2,
               [&]() -> std::string {
                 FolderService service({dossier, state2, std::chrono::milliseconds(20)});
                 if (std::string why = open(service); !why.empty()) return why;
                 service.registerPlayer("Zélie", "1").get();
                 return record(service, result(dossier, "Zélie", kLine1, 1, 2, true));
               }),
            0);
  EXPECT_EQ(readBytes(dossier + "Zélie"), "Ton niveau :\n2\nTes résultats :\n" + kLine1 + "\n");

  // The teacher, through the view's functions: each refusal would throw its French message.
  EXPECT_EQ(as(accounts.teacher,
               [&]() -> std::string {
                 setLevel(dossier, "Anaïs", 4);
                 changeExtraTime(dossier, "Anaïs", 1.5);
                 renamePlayer(dossier, "Anaïs", "Anaïs B.");
                 removePlayer(dossier, "Anaïs B.");
                 if (removedPlayers(dossier) != std::vector<std::string>{"Anaïs B."})
                   return "not among the removed children";
                 const std::string back = restorePlayer(dossier, "Anaïs B.");
                 return back == "Anaïs B." ? "" : "brought back as " + back;
               }),
            0);
  EXPECT_EQ(readBytes(dossier + "Anaïs B."), "Ton niveau :\n4\nTes résultats :\n" + kLine1 + "\n");
  EXPECT_EQ(extraTimeFactor(dossier, "Anaïs B."), 1.5);
  EXPECT_FALSE(fs::exists(dossier + "Anaïs"));

  // The pupil again, on the file the teacher's account moved about and rewrote.
  EXPECT_EQ(as(accounts.pupil,
               [&]() -> std::string {
                 FolderService service({dossier, state, std::chrono::milliseconds(20)});
                 if (std::string why = open(service); !why.empty()) return why;
                 return record(service, result(dossier, "Anaïs B.", kLine2, 4, 4, false));
               }),
            0);
  EXPECT_EQ(readBytes(dossier + "Anaïs B."),
            "Ton niveau :\n4\nTes résultats :\n" + kLine1 + "\n" + kLine2 + "\n");

  // Everything in the folder is the group's and group-writable; folders keep the group for what
  // is made in them.
  int files = 0, folders = 0;
  for (const auto& e : fs::recursive_directory_iterator(dossier)) {
    const std::string path = e.path().string();
    SCOPED_TRACE(path);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, accounts.gid);
    if (S_ISDIR(st.st_mode)) {
      ++folders;
      EXPECT_EQ(st.st_mode & 07777, 02775u) << std::oct << (st.st_mode & 07777);
    } else {
      ++files;
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0060, 0060u) << std::oct << (st.st_mode & 07777);
    }
  }
  // The marker, the settings and the archives; the player, the extra time, the moves noted.
  EXPECT_GE(folders, 4);
  EXPECT_GE(files, 3);
  for (const std::string& made : {dossier + "Anaïs B.", settingsFolder(dossier) + kExtraTimeFile,
                                  archiveFolder(dossier) + kRemovedFolder})
    EXPECT_TRUE(fs::exists(made)) << made;
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  if (::geteuid() != 0) {
    std::fprintf(stderr, "separate accounts: needs root to add users; skipped\n");
    return 77;
  }
  gchar* useradd = g_find_program_in_path("useradd");
  gchar* groupadd = g_find_program_in_path("groupadd");
  const bool tools = useradd && groupadd;
  g_free(useradd);
  g_free(groupadd);
  if (!tools) {
    std::fprintf(stderr, "separate accounts: no useradd or groupadd here; skipped\n");
    return 77;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
