/*
 * Tests the player file layer: the bytes of a player file (level line, result lines, line
 * splitting, level parsing), the checks on names, the directory listing, and the rewrites and
 * registrations that must leave an old or a new file whole. Pure content functions are checked by
 * tables. File tests run in a fresh PlayerDir folder and then check it with `entries` to show that
 * no temporary or lock file is left behind. Failures that cannot be caused in place are forced in
 * forked children. The children hit a file size limit, receive SIGKILL at a WriteStep, pause at a
 * step while holding the lock, or run as another account. The parent then inspects what the child
 * left.
 */
#include "players/playerfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "components/strtoint.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing::readBytes;
using testing::writeBytes;

// The content written for a newly registered player. It is 32 bytes: "Ton niveau :\n" is 13, "1\n"
// is 2, and "Tes résultats :\n" is 17, because é takes two bytes in UTF-8.
const std::string kNewPlayer = "Ton niveau :\n1\nTes résultats :\n";

// Names of every entry of a directory, sorted, "." and ".." left out.
std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  // `directory_iterator` never yields "." or "..", and it throws if the folder is missing. A
  // `std::set` lets two listings be compared with == whatever the order the file system returns.
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A fresh data directory for each test, removed afterwards.
class PlayerDir : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(FRAC_TEST_OUTPUT);
    // mkdtemp replaces the six X's with a unique suffix, so tests run in parallel never share a
    // folder. `pattern.data()` is writable, so the name is written back into `pattern`.
    std::string pattern = std::string(FRAC_TEST_OUTPUT) + "/players-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Without the final slash, for `remove_all` and `entries`, which take the folder itself.
    dir_ = pattern;
    // The program builds paths by appending a player name directly, so this copy keeps the
    // trailing slash.
    dossier_ = dir_ + "/";
    // Leaves room for names long enough to reach the path limit.
    ASSERT_LT(dossier_.size(), 200u) << "build directory path too long for these tests";
  }
  // Only the folder's own tree is removed. Tests that make a sibling "-dehors" folder remove it
  // themselves.
  void TearDown() override { fs::remove_all(dir_); }

  std::string dir_;
  std::string dossier_;  // ends with "/", as the program's data directory does
};

// A child process runs body and exits with its result; the parent gets that result.
template <typename Body>
int inChild(Body body) {
  // The parent's memory is copied by fork, so `body` may use the caller's references in the child.
  pid_t pid = ::fork();
  // `_exit` leaves without running the parent's static destructors or gtest's exit handlers in the
  // child. Only the low 8 bits of body's result reach the parent.
  if (pid == 0) ::_exit(body());
  const int status = testing::waitChild(pid);
  // A child killed by a signal is reported as 100 plus the signal number. SIGKILL (9) gives 109,
  // which can never be confused with a normal exit code returned by `body`.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Runs the write in a child whose files may not grow past 64 KiB, so it fails halfway
// (EFBIG, with SIGXFSZ ignored). Exit 0: IoError thrown naming the path and the reason.
template <typename Write>
int writeWithSmallFileLimit(const std::string& path, Write write) {
  return inChild([&] {
    rlimit limit{};
    // Both the soft and the hard limit are set, so the child cannot raise its limit back. Any
    // write that would take a file past 65536 bytes then fails.
    limit.rlim_cur = limit.rlim_max = 65536;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
    // Exit codes: 1 if the write wrongly succeeded, 2 if it failed with a message that lacks the
    // path or the EFBIG wording, 0 as expected.
    try {
      write();
      return 1;
    } catch (const IoError& e) {
      std::string what = e.what();
      // The path must appear in `what()` and the cause must be the French text for EFBIG. This
      // shows that the error from the size limit travelled up as an IoError and not as another
      // exception.
      bool named =
          what.find(path) != std::string::npos &&
          e.cause() ==
              "fichier trop gros : le système ou le dossier partagé n'en permet pas de si gros";
      return named ? 0 : 2;
    }
  });
}

TEST(PlayerContent, NewPlayerIsExactly32Bytes) {
  // The level passed as text is written as the second line unchanged.
  EXPECT_EQ(newPlayerContent("1"), kNewPlayer);
  EXPECT_EQ(newPlayerContent("1").size(), 32u);
}

// Three judged levels from registration: 12 points at level 1 (pass), 7 at level 2 (stay),
// 10 at level 2 (pass).
TEST(PlayerContent, ExampleFileAfterThreeLevels) {
  struct Level {
    Date date;
    std::int32_t played, points, levelAfter;
  };
  const Level levels[] = {
      {{5, 3, 2011}, 1, 12, 2}, {{6, 3, 2011}, 2, 7, 2}, {{6, 3, 2011}, 2, 10, 3}};
  const std::string expected =
      "Ton niveau :\n3\nTes résultats :\n"
      "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s).\n"
      "6-3-11 -> Niveau 2 - Fractionner une unité : 7 point(s).\n"
      "6-3-11 -> Niveau 2 - Fractionner une unité : 10 point(s).\n";

  // Each pass replaces the level line with `levelAfter` and appends one result line. The file ends
  // at level 3 (the last levelAfter), while each result line shows the level played: 1, 2, 2.
  std::string content = newPlayerContent("1");
  for (const Level& l : levels) {
    // The date {5, 3, 2011} is written "5-3-11": day and month without padding, year in two
    // digits.
    content = rewrittenContent(l.levelAfter, splitLines(content),
                               resultLine(l.date, l.played, 1, l.points));
  }
  EXPECT_EQ(content, expected);
}

TEST(PlayerContent, RewriteOfTwoLineFileHasThreeLines) {
  std::string line = resultLine({5, 3, 2011}, 4, 1, 3);
  // A damaged file with no "Tes résultats :" header: the rewrite does not add one, and the new
  // line becomes the third line.
  std::string content = rewrittenContent(4, splitLines("Ton niveau :\n4\n"), line);
  EXPECT_EQ(splitLines(content), (Lines{"Ton niveau :", "4", line}));
  EXPECT_EQ(content, "Ton niveau :\n4\n" + line + "\n");
}

TEST(PlayerContent, RewriteCopiesLinesUnchangedAndWritesLfOnly) {
  // The bytes \xff\xfe\xc3 are not valid UTF-8. They are copied unchanged, so a rewrite never
  // alters old lines it cannot decode.
  const std::string lf = "Ton niveau :\n2\nTes résultats :\nun \xff\xfe\xc3 essai\n";
  const std::string crlf = "Ton niveau :\r\n2\r\nTes résultats :\r\nun \xff\xfe\xc3 essai\r\n";
  std::string fromLf = rewrittenContent(2, splitLines(lf), "nouvelle");
  std::string fromCrLf = rewrittenContent(2, splitLines(crlf), "nouvelle");
  EXPECT_EQ(fromLf, lf + "nouvelle\n");
  // Lines read from a CR LF file are written back with LF only, so both inputs give the same
  // bytes.
  EXPECT_EQ(fromCrLf, fromLf);
}

TEST(PlayerContent, RewriteWritesTheNewLevel) {
  // Only the level value changes: 10 becomes 11, and the header and the old lines stay byte for
  // byte.
  EXPECT_EQ(rewrittenContent(11, splitLines("Ton niveau :\n10\nTes résultats :\n"), "x"),
            "Ton niveau :\n11\nTes résultats :\nx\n");
}

TEST(SplitLines, Table) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  // Each CR, each LF and each CR LF ends a line. A last line without a newline is still a line.
  // Empty input gives no lines, and "\n" gives one empty line. LF followed by CR counts as two
  // ends, and so does CR followed by CR LF, which is why both produce an empty line between a and
  // b.
  const Case cases[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"no final newline", "a\nb", {"a", "b"}},
      {"empty", "", {}},
      {"one newline", "\n", {""}},
      {"empty lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"blanks kept", " a \t\n", {" a \t"}},
      {"invalid UTF-8 kept", "\xff\xfe\n\xc3(\x80\n", {"\xff\xfe", "\xc3(\x80"}},
      {"NUL kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitLines(c.bytes), c.lines) << c.what;
}

TEST(SplitLines, CrLfFileAndItsLfTwinGiveTheSameLines) {
  const std::string lf =
      "Ton niveau :\n3\nTes résultats :\n5-3-11 -> Niveau 1 - Fractionner une unité : 12 "
      "point(s).\n";
  std::string crlf;
  // Builds the CR LF twin of the LF text by replacing every LF. The ASSERT below proves that the
  // twin really differs.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_NE(crlf, lf);
  EXPECT_EQ(splitLines(crlf), splitLines(lf));
  EXPECT_EQ(splitLines(lf).size(), 4u);
  // `joinLines` writes LF after every line, the last one included. So joining the lines of a CR LF
  // file gives exactly the LF file.
  EXPECT_EQ(joinLines(splitLines(crlf)), lf);
}

TEST(ParseLevel, Table) {
  struct Accepted {
    const char* text;
    std::int32_t value;
  };
  // Accepted: spaces or tabs around the number, one sign, leading zeros, and the whole int32
  // range. For example, "007" gives 7 and "-2147483648" gives INT32_MIN.
  const Accepted accepted[] = {{"1", 1},
                               {"12", 12},
                               {" 3 ", 3},
                               {" 3", 3},
                               {"3 ", 3},
                               {"+3", 3},
                               {"+4", 4},
                               {"-3", -3},
                               {"007", 7},
                               {"\t5", 5},
                               {"5\t", 5},
                               {"2147483647", 2147483647},
                               {"-2147483648", -2147483648LL}};
  for (const Accepted& a : accepted) {
    EXPECT_EQ(parseLevel(a.text), a.value) << a.text;
    // `readLevel` is the form that does not throw. Every text that `parseLevel` accepts, it
    // accepts with the same value.
    EXPECT_EQ(readLevel(a.text), a.value) << a.text;
  }
  // Rejected: empty text, blanks only, inner spaces, a fraction, a lone or doubled sign, trailing
  // letters, values one past either int32 bound, a non-breaking space and a vertical tab. The
  // non-breaking space text is split into two literals because "\xa03" would read 3 as part of the
  // hex escape.
  const char* rejected[] = {"",
                            "abc",
                            "3.5",
                            "2147483648",
                            "-2147483649",
                            "99999999999",
                            "1 2",
                            "+",
                            "4a",
                            " ",
                            "+-3",
                            "\xc2\xa0"
                            "3",
                            "3\v"};
  for (const char* text : rejected) {
    // `readLevel` gives an empty (false) result instead of throwing.
    EXPECT_FALSE(readLevel(text)) << text;
    try {
      parseLevel(text);
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const InvalidInteger& e) {
      // The message quotes the text exactly as given, blanks included.
      EXPECT_EQ(std::string(e.what()), "\"" + std::string(text) + "\" is an invalid integer");
    }
  }
}

TEST(ResultLine, Table) {
  struct Case {
    Date date;
    std::int32_t niveau, activite, points;
    const char* line;
  };
  // The year is written in two digits with a zero (2000 gives "00", 2009 gives "09"), and day and
  // month are not padded. Activity 1 is "Fractionner une unité" and activity 2 is "Isoler une
  // fraction inférieure à l'unité". "point(s)" stays the same whatever the number.
  const Case cases[] = {
      {{5, 3, 2011}, 3, 1, 12, "5-3-11 -> Niveau 3 - Fractionner une unité : 12 point(s)."},
      {{5, 3, 2011}, 3, 1, 7, "5-3-11 -> Niveau 3 - Fractionner une unité : 7 point(s)."},
      {{13, 12, 2024},
       7,
       2,
       10,
       "13-12-24 -> Niveau 7 - Isoler une fraction inférieure à l'unité : 10 point(s)."},
      {{1, 1, 2000},
       10,
       2,
       1,
       "1-1-00 -> Niveau 10 - Isoler une fraction inférieure à l'unité : 1 point(s)."},
      {{5, 3, 2009}, 1, 1, 9, "5-3-09 -> Niveau 1 - Fractionner une unité : 9 point(s)."},
      {{31, 10, 2011}, 5, 1, 25, "31-10-11 -> Niveau 5 - Fractionner une unité : 25 point(s)."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resultLine(c.date, c.niveau, c.activite, c.points), c.line) << c.line;
  }
}

// Every silent refusal of a name, each leaving the data directory as it was.
TEST_F(PlayerDir, RefusedNamesLeaveTheDirectoryUntouched) {
  writeBytes(dossier_ + "Alice", kNewPlayer);
  fs::create_directory(dossier_ + "classe");
  const std::string tooLong(kMaxPlayerPath + 1 - dossier_.size(), 'n');

  struct Case {
    const char* what;
    std::string name;
    bool designates;
  };
  // `designates` is true where the name refers to something the listing could show: an existing
  // file or folder, a blank name, or the prompt text. Such names are still refused as new names.
  const Case cases[] = {
      {"empty", "", false},
      {"one space", " ", true},
      {"the prompt", "Inscrire nouveau joueur ici.", true},
      {"slash", "a/b", false},
      {"dot", ".", false},
      {"dot dot", "..", false},
      {"NUL", std::string("bob\0x", 5), false},
      {"existing file", "Alice", true},
      {"existing directory", "classe", true},
      {"path of 256 bytes", tooLong, false},
  };
  // Taken once before the cases. Each case must leave the same entries, so no check may create
  // even a temporary file.
  const auto before = entries(dir_);
  for (const Case& c : cases) {
    EXPECT_FALSE(acceptableNewName(dossier_, c.name)) << c.what;
    EXPECT_EQ(designatesPlayerFile(dossier_, c.name), c.designates) << c.what;
    EXPECT_EQ(entries(dir_), before) << c.what;
  }
  EXPECT_EQ(readBytes(dossier_ + "Alice"), kNewPlayer);
}

TEST_F(PlayerDir, AcceptedNamesCanBeRegisteredOnce) {
  writeBytes(dossier_ + "bob", kNewPlayer);
  // The longest name allowed: folder plus name make exactly 255 bytes, the limit.
  const std::string longest(kMaxPlayerPath - dossier_.size(), 'n');
  ASSERT_EQ((dossier_ + longest).size(), 255u);
  const std::string names[] = {"Bob", "bob martin", "nul", "Émile", longest, ".cache"};
  // Each name is registered and then checked again. Once its file exists, the same name is
  // refused, so a name can be registered only once.
  for (const std::string& name : names) {
    EXPECT_TRUE(acceptableNewName(dossier_, name)) << name;
    ASSERT_NO_THROW(createNewFile(dossier_ + name, newPlayerContent("1"))) << name;
    EXPECT_EQ(readBytes(dossier_ + name), kNewPlayer) << name;
    EXPECT_FALSE(acceptableNewName(dossier_, name)) << "registered twice: " << name;
  }
  // "bob" existed before "Bob" and "bob martin" were created, and it is untouched. Names that
  // differ only in letter case are separate files here.
  EXPECT_EQ(readBytes(dossier_ + "bob"), kNewPlayer);
}

TEST_F(PlayerDir, PlayerFileExists) {
  writeBytes(dossier_ + "Alice", kNewPlayer);
  fs::create_directory(dossier_ + "classe");
  // A dangling link: the target "nowhere" never exists.
  fs::create_symlink(dossier_ + "nowhere", dossier_ + "ghost");
  struct Case {
    std::string name;
    bool exists;
  };
  // "ghost" counts because the link exists even though its target does not. "alice" does not match
  // "Alice". Names with a slash, "." and ".." are refused even where they resolve to a real file.
  const Case cases[] = {
      {"Alice", true},  {"classe", true}, {"ghost", true},
      {"alice", false}, {"Bob", false},   {"", false},
      {".", false},     {"..", false},    {"classe/../Alice", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(playerFileExists(dossier_, c.name), c.exists) << c.name;
  }
}

TEST_F(PlayerDir, CreateNewFileNeverEmptiesAnExistingFile) {
  const std::string path = dossier_ + "Alice";
  const std::string history = kNewPlayer +
                              "5-3-11 -> Niveau 1 - Fractionner une unité : 3 "
                              "point(s).\n";
  writeBytes(path, history);
  try {
    // A file with history already stands at the path. Creating it anew must fail instead of
    // truncating it.
    createNewFile(path, kNewPlayer);
    ADD_FAILURE() << "an existing file was created anew";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    // The cause for an existing file, the EEXIST case that player_writer counts as the only
    // acceptable refusal.
    EXPECT_EQ(e.cause(), "un fichier de ce nom existe déjà") << e.what();
  }
  EXPECT_EQ(readBytes(path), history);
  // The parent folder is missing, so creation fails with an error instead of making the folder.
  EXPECT_THROW(createNewFile(dossier_ + "absent/Bob", kNewPlayer), IoError);
}

TEST_F(PlayerDir, CreateNewFileFailingHalfwayLeavesNoFile) {
  const std::string path = dossier_ + "Bob";
  // 1 MiB, far past the child's 64 KiB limit, so the write stops partway through.
  const std::string big(1 << 20, 'x');
  EXPECT_EQ(writeWithSmallFileLimit(path, [&] { createNewFile(path, big); }), 0);
  // Not even a temporary file remains after the failed registration.
  EXPECT_TRUE(entries(dir_).empty());
}

TEST_F(PlayerDir, ReadFile) {
  // The bytes come back raw: CR LF and the invalid byte are kept, and line handling is left to
  // splitLines.
  const std::string bytes = "Ton niveau :\r\n12\r\n\xff\n";
  writeBytes(dossier_ + "Léa", bytes);
  EXPECT_EQ(readFile(dossier_ + "Léa"), bytes);
  fs::create_directory(dossier_ + "classe");
  struct Case {
    std::string name, reason;
  };
  const Case failures[] = {{"absent", "le fichier ou son dossier n'existe plus"},
                           {"classe", "c'est un dossier, pas un fichier de joueur"}};
  for (const Case& c : failures) {
    try {
      readFile(dossier_ + c.name);
      ADD_FAILURE() << c.name;
    } catch (const IoError& e) {
      std::string what = e.what();
      // The full path appears in the message, so the teacher can see which file failed.
      EXPECT_NE(what.find(dossier_ + c.name), std::string::npos) << what;
      EXPECT_EQ(e.cause(), c.reason) << what;
    }
  }
}

// What loading reads: a symbolic link only when it leads inside the data folder.
TEST_F(PlayerDir, ReadPlayerFileFollowsLinksOnlyInsideTheFolder) {
  // A sibling of the data folder, therefore outside it.
  const std::string outside = dir_ + "-dehors";
  fs::create_directory(outside);
  writeBytes(outside + "/lea", kNewPlayer);
  fs::create_directory(dossier_ + "classe");
  writeBytes(dossier_ + "classe/lea", kNewPlayer);
  writeBytes(dossier_ + "Léa", kNewPlayer);
  struct Case {
    const char* what;
    std::string target;  // of the link "lien"; empty: read "Léa" itself
    int error;           // 0 when read
  } cases[] = {
      {"a plain file", "", 0},
      {"a link inside, relative", "classe/lea", 0},
      {"a link inside, absolute", dossier_ + "classe/lea", 0},
      {"a link to a link inside", "Léa", 0},
      {"a link out, absolute", outside + "/lea", EXDEV},
      {"a link out, relative", "../" + fs::path(outside).filename().string() + "/lea", EXDEV},
      {"a link out through a link inside", "dehors/lea", EXDEV},
      {"a link to nowhere", "personne", ENOENT},
  };
  // Made after the table and before the loop. It gives the case "dehors/lea" a link inside the
  // folder that leads outside.
  fs::create_directory_symlink(outside, dossier_ + "dehors");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The link from the previous case is removed. `fs::remove` on a missing path returns false
    // without throwing, which covers the first case.
    fs::remove(dossier_ + "lien");
    std::string name = "Léa";
    if (!c.target.empty()) {
      // A relative target is resolved from the link's folder, which is the data folder. So
      // "classe/lea" points inside, while "../<sibling>/lea" points out.
      fs::create_symlink(c.target, dossier_ + "lien");
      name = "lien";
    }
    try {
      EXPECT_EQ(readPlayerFile(dossier_, name), kNewPlayer);
      EXPECT_EQ(c.error, 0);
    } catch (const IoError& e) {
      // Each refusal carries its errno: EXDEV for a target outside the folder, ENOENT for a target
      // that does not exist.
      EXPECT_EQ(e.error(), c.error) << e.what();
      if (c.error == EXDEV) {
        EXPECT_EQ(e.cause(), "lien symbolique vers un fichier hors du dossier des joueurs");
      }
    }
  }
  // Removed by the test itself, since TearDown only removes `dir_`.
  fs::remove_all(outside);
}

TEST_F(PlayerDir, ReadFileRefusesAFifoWithoutHanging) {
  const std::string path = dossier_ + "tube";
  // Opening a FIFO for reading blocks until a writer comes, so a plain read would hang the test.
  // The expected result is an IoError instead.
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  EXPECT_THROW(readFile(path), IoError);
}

TEST_F(PlayerDir, WriteFileAtomicallyReplacesTheContentAndLeavesNothingElse) {
  const std::string path = dossier_ + "Alice";
  writeBytes(path, kNewPlayer);
  // Level 2 and one new line "ligne", appended after the 32 bytes of a new player.
  const std::string next = rewrittenContent(2, splitLines(kNewPlayer), "ligne");
  writeFileAtomically(path, next);
  EXPECT_EQ(readBytes(path), next);
  // The replacement leaves only the player file in the folder, with no temporary file beside it.
  EXPECT_EQ(entries(dir_), std::set<std::string>{"Alice"});

  // Also writes a file that did not exist, and a file whose name is as long as allowed.
  const std::string longest = dossier_ + std::string(kMaxPlayerPath - dossier_.size(), 'n');
  // The name is 255 minus the folder's length in bytes (over 55, since the folder path is under
  // 200). The write must still succeed at this longest allowed name.
  writeFileAtomically(longest, next);
  EXPECT_EQ(readBytes(longest), next);
  EXPECT_EQ(entries(dir_).size(), 2u);
}

// The old file stays byte for byte and no temporary file is left, whatever step fails.
TEST_F(PlayerDir, WriteFileAtomicallyFailureKeepsTheOldFile) {
  const std::string old = kNewPlayer +
                          "5-3-11 -> Niveau 1 - Fractionner une unité : 3 "
                          "point(s).\n";
  // 1 MiB of 'y', so the write under the 64 KiB limit fails partway through.
  const std::string next(1 << 20, 'y');  // larger than the child's file size limit

  // The directory is missing: nothing can be created.
  EXPECT_THROW(writeFileAtomically(dossier_ + "absent/Alice", next), IoError);
  // Creation in a missing folder fails before anything is made, so the data folder stays empty.
  EXPECT_TRUE(entries(dir_).empty());

  // The rename fails: a directory with content stands at the path.
  fs::create_directory(dossier_ + "classe");
  writeBytes(dossier_ + "classe/Bob", old);
  try {
    // A non-empty folder at the target path: the final rename cannot replace it, and the error
    // must name the path.
    writeFileAtomically(dossier_ + "classe", "x\n");
    ADD_FAILURE() << "replaced a directory";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(dossier_ + "classe"), std::string::npos) << e.what();
  }
  // The temporary file made for the failed rename was removed. Only the folder remains.
  EXPECT_EQ(entries(dir_), std::set<std::string>{"classe"});
  // The folder's content is kept byte for byte.
  EXPECT_EQ(readBytes(dossier_ + "classe/Bob"), old);

  // The write stops halfway (file size limit).
  const std::string path = dossier_ + "Alice";
  writeBytes(path, old);
  // The child fails with EFBIG partway through the temporary file. The old file must be unchanged
  // and the folder must hold nothing new.
  EXPECT_EQ(writeWithSmallFileLimit(path, [&] { writeFileAtomically(path, next); }), 0);
  EXPECT_EQ(readBytes(path), old);
  EXPECT_EQ(entries(dir_), (std::set<std::string>{"Alice", "classe"}));
}

// A writer killed at many moments leaves the file whole: old or new, never a mix or a part.
TEST_F(PlayerDir, KilledWriterLeavesTheOldOrTheNewFile) {
  const std::string path = dossier_ + "Alice";
  std::string old = kNewPlayer;
  for (int i = 0; i < 20000; ++i) {
    // About 20000 lines, which is over 1 MB, so a rewrite takes long enough to be killed partway
    // through. The day stays between 1 and 28, so every date is valid.
    old += resultLine({1 + i % 28, 1 + i % 12, 2011}, 1 + i % 10, 1 + i % 2, i % 30) + "\n";
  }
  // The new content differs from the old by its level (4) and one extra line, so a mix of the two
  // can be detected.
  const std::string next = rewrittenContent(4, splitLines(old), resultLine({6, 3, 2011}, 3, 1, 12));
  ASSERT_GT(old.size(), 1000000u);

  auto rewriteInChild = [&] {
    pid_t pid = ::fork();
    if (pid == 0) {
      try {
        // Any exception makes the child exit with 1, so the undisturbed run below can tell a
        // failure from a success.
        writeFileAtomically(path, next);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    return pid;
  };

  // One undisturbed run sets the scale of the kill moments; the outcome does not depend on it.
  writeBytes(path, old);
  // The time of one full undisturbed rewrite sets the spacing of the kill moments below.
  auto start = std::chrono::steady_clock::now();
  pid_t pid = rewriteInChild();
  int status = testing::waitChild(pid);
  auto duration = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(readBytes(path), next);

  const std::string temporaryPrefix(kTemporaryPrefix);
  int sawOld = 0, sawNew = 0, leftTemporary = 0;
  const int kills = 50;
  for (int i = 0; i < kills; ++i) {
    writeBytes(path, old);
    pid = rewriteInChild();
    // Kill i waits i/40 of that duration. For example, i = 20 kills at half the run's length, and
    // i = 40 to 49 come after it has finished, so these runs should give the new file.
    std::this_thread::sleep_for(duration * i / 40);  // the last ones come after the end
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);

    std::string now = readBytes(path);
    // The file must be exactly the old or the new content. Any other length or byte mix fails the
    // test.
    bool whole = now == old || now == next;
    EXPECT_TRUE(whole) << "kill " << i << ": " << now.size() << " bytes";
    (now == old ? sawOld : sawNew) += whole ? 1 : 0;
    // A killed writer's temporary file is never listed as a player.
    EXPECT_EQ(listDataDirectory(dossier_).players, Lines{"Alice"}) << "kill " << i;
    int temporaries = 0;
    for (const std::string& name : entries(dir_)) {
      if (name == "Alice") continue;
      ASSERT_EQ(name.rfind(temporaryPrefix, 0), 0u) << "stray entry " << name;
      // Named after its writer, the killed child.
      ASSERT_EQ(name.find(std::to_string(pid) + "@"), temporaryPrefix.size()) << name;
      ++temporaries;
    }
    // The killed writer holds no lock any more: its temporary file is stale.
    EXPECT_EQ(removeStaleTemporaries(dossier_), temporaries) << "kill " << i;
    EXPECT_EQ(entries(dir_), std::set<std::string>{"Alice"}) << "kill " << i;
    leftTemporary += temporaries;
  }
  std::cout << "killed writer: " << sawOld << " old, " << sawNew << " new file(s), "
            << leftTemporary << " killed while writing\n";
}

TEST_F(PlayerDir, ListDataDirectory) {
  writeBytes(dossier_ + "Alice", kNewPlayer);
  // A dot file is listed as a player like any other file.
  writeBytes(dossier_ + ".cache", "x");
  writeBytes(dossier_ + "notes.txt", "");
  fs::create_directory(dossier_ + "classe");
  fs::create_directory_symlink(dossier_ + "classe", dossier_ + "lien");
  fs::create_symlink(dossier_ + "nowhere", dossier_ + "ghost");

  DirectoryListing listing = listDataDirectory(dossier_);
  // Files, dot files and dangling links go to `players`. Folders go to `directories`, including
  // "." and "..", and a link to a folder goes there as well.
  EXPECT_EQ(std::multiset<std::string>(listing.players.begin(), listing.players.end()),
            (std::multiset<std::string>{"Alice", ".cache", "notes.txt", "ghost"}));
  EXPECT_EQ(std::multiset<std::string>(listing.directories.begin(), listing.directories.end()),
            (std::multiset<std::string>{".", "..", "classe", "lien"}));

  // A missing folder gives an empty listing instead of an error.
  DirectoryListing missing = listDataDirectory(dossier_ + "absent/");
  EXPECT_TRUE(missing.players.empty());
  EXPECT_TRUE(missing.directories.empty());
  // A path that names a file also gives an empty listing.
  DirectoryListing ofAFile = listDataDirectory(dossier_ + "Alice");
  EXPECT_TRUE(ofAFile.players.empty());
  EXPECT_TRUE(ofAFile.directories.empty());
}

TEST_F(PlayerDir, MakeDataDirectoryWithParents) {
  const std::string data = dossier_ + "Eleves/KOBA1/";
  makeDataDirectory(data);
  EXPECT_TRUE(fs::is_directory(data));
  writeBytes(data + "Alice", kNewPlayer);
  // A second call on an existing folder leaves its files alone.
  makeDataDirectory(data);  // already there: nothing happens
  EXPECT_EQ(readBytes(data + "Alice"), kNewPlayer);

  // A file in the way: the failure is ignored and the listing finds nothing.
  writeBytes(dossier_ + "bloque", "x");
  // A file stands where a parent folder should be. The call neither throws nor creates anything,
  // and the listing that follows is simply empty.
  EXPECT_NO_THROW(makeDataDirectory(dossier_ + "bloque/KOBA1/"));
  EXPECT_TRUE(listDataDirectory(dossier_ + "bloque/KOBA1/").players.empty());
}

TEST(SortRoster, WithoutRegardToCase) {
  // Includes invalid UTF-8 and accented names. The sort must keep every element, which the
  // permutation check below shows.
  const Lines names = {"bob", "Alice", "charlie", "Émile", "B", "a", "\xff\xfe", "Zoé"};
  Lines sorted = names;
  sortRoster(sorted);
  ASSERT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), names.begin(), names.end()));
  auto at = [&](const std::string& n) { return std::find(sorted.begin(), sorted.end(), n); };
  // Letter case is ignored: "a" comes before "Alice", which comes before "B", "bob" and the rest,
  // whereas a plain byte order would put every capital first.
  EXPECT_LT(at("a"), at("Alice"));
  EXPECT_LT(at("Alice"), at("B"));
  EXPECT_LT(at("B"), at("bob"));
  EXPECT_LT(at("bob"), at("charlie"));
  EXPECT_LT(at("charlie"), at("Zoé"));
}

TEST(SortRoster, NamesEqualButForCaseKeepTheirOrder) {
  Lines names = {"zed", "BOB", "alice", "bob", "Bob", "ALICE"};
  sortRoster(names);
  // The sort is stable: names equal but for case keep their input order. So "BOB", "bob" and "Bob"
  // stay as given, and "alice" stays before "ALICE".
  EXPECT_EQ(names, (Lines{"alice", "ALICE", "BOB", "bob", "Bob", "zed"}));
  Lines empty;
  // An empty roster is accepted and stays empty.
  sortRoster(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(RecordedContent, LevelFromTheFileWhenAnotherCopyChangedIt) {
  const std::string line = "r";
  struct Case {
    const char* what;
    std::string file;
    // `niveauLu` is the level read from the file when the run began. `niveau` is this copy's level
    // after the run.
    std::int32_t niveauLu, niveau;
    bool passed;
    std::string expected;
    // How many result lines this copy saw in the file. When it is set, a changed level with no new
    // line since is taken as set by hand.
    std::optional<std::size_t> resultsLu = std::nullopt;
  };
  const std::string history = "Tes résultats :\nA\n";
  // When the file still shows `niveauLu`, `niveau` is written as it is, even downward. When the
  // level changed, a pass adds one to the file's level and a stay keeps it. The highest-level case
  // shows that 2147483647 stays at its value instead of overflowing. With `resultsLu` equal to the
  // file's count of lines, the hand-set level is kept whatever this run did. With one line more, a
  // pass builds on it.
  const Case cases[] = {
      {"unchanged file, pass", "Ton niveau :\n3\n" + history, 3, 4, true,
       "Ton niveau :\n4\n" + history + "r\n"},
      {"unchanged file, stay", "Ton niveau :\n3\n" + history, 3, 3, false,
       "Ton niveau :\n3\n" + history + "r\n"},
      // The menu moved this copy on a level, or level 12 is played as 10: its level counts.
      {"unchanged file, level moved in memory", "Ton niveau :\n12\n" + history, 12, 10, false,
       "Ton niveau :\n10\n" + history + "r\n"},
      {"another copy passed, this one passes", "Ton niveau :\n4\n" + history + "B\n", 3, 4, true,
       "Ton niveau :\n5\n" + history + "B\nr\n"},
      {"another copy passed, this one stays", "Ton niveau :\n4\n" + history + "B\n", 3, 3, false,
       "Ton niveau :\n4\n" + history + "B\nr\n"},
      {"CR LF file", "Ton niveau :\r\n3\r\nTes résultats :\r\nA\r\n", 3, 3, false,
       "Ton niveau :\n3\n" + history + "r\n"},
      {"two lines", "Ton niveau :\n3\n", 3, 4, true, "Ton niveau :\n4\nr\n"},
      {"highest level", "Ton niveau :\n2147483647\n", 1, 2, true, "Ton niveau :\n2147483647\nr\n"},
      // The teacher set 7 during a level-5 run: no line came meanwhile, 7 is played next.
      {"level set by hand, this one passes", "Ton niveau :\n7\n" + history, 5, 6, true,
       "Ton niveau :\n7\n" + history + "r\n", 1},
      {"level set by hand, this one stays", "Ton niveau :\n7\n" + history, 5, 5, false,
       "Ton niveau :\n7\n" + history + "r\n", 1},
      {"level set by hand lower", "Ton niveau :\n2\n" + history, 5, 6, true,
       "Ton niveau :\n2\n" + history + "r\n", 1},
      // A line came with the new level: another copy's pass, built on.
      {"another copy passed, lines known", "Ton niveau :\n4\n" + history + "B\n", 3, 4, true,
       "Ton niveau :\n5\n" + history + "B\nr\n", 1},
      {"unchanged file, lines known", "Ton niveau :\n3\n" + history, 3, 4, true,
       "Ton niveau :\n4\n" + history + "r\n", 1},
  };
  for (const Case& c : cases) {
    // The result line is always appended as "r", whatever happens to the level.
    EXPECT_EQ(recordedContent(&c.file, c.niveauLu, c.niveau, c.passed, line, c.resultsLu),
              c.expected)
        << c.what;
  }
  // No file yet: a new file is built with the header and the level this copy reached.
  EXPECT_EQ(recordedContent(nullptr, 3, 4, true, line), "Ton niveau :\n4\nTes résultats :\nr\n");

  // A level line that cannot be read is never replaced.
  for (const std::string bad : {"", "Ton niveau :\n", "Ton niveau :\nabc\nTes résultats :\n"}) {
    try {
      // An unreadable level line causes an IoError instead of a guess. The damaged file is
      // therefore never overwritten.
      recordedContent(&bad, 3, 3, false, line);
      ADD_FAILURE() << "rewrote \"" << bad << "\"";
    } catch (const IoError& e) {
      EXPECT_NE(e.cause().find("abîmé"), std::string::npos) << e.what();
    }
  }
}

TEST(ShownLines, FewHundredLinesOfFewHundredCharacters) {
  Lines small = {"Ton niveau :", "2", "Tes résultats :", "x"};
  // A file within both limits is shown unchanged.
  EXPECT_EQ(shownLines(small), small);

  Lines many = {"Ton niveau :", "2", "Tes résultats :"};
  for (int i = 0; i < 100000; ++i) many.push_back(std::to_string(i));
  Lines shown = shownLines(many);
  // The three header lines are kept, followed by the last kShownLines - 3 results. The oldest
  // results are dropped.
  ASSERT_EQ(shown.size(), kShownLines);
  EXPECT_EQ(Lines(shown.begin(), shown.begin() + 3), Lines(many.begin(), many.begin() + 3));
  // The first result kept is the one that leaves exactly kShownLines - 3 results to the end, so
  // the last one shown is "99999".
  EXPECT_EQ(shown[3], std::to_string(100000 - (kShownLines - 3)));
  EXPECT_EQ(shown.back(), "99999");

  // Cut after kShownChars characters, never inside a UTF-8 sequence.
  struct Case {
    const char* what;
    std::string line, shown;
  };
  const std::string e300(300, 'e');
  // Lines are counted in characters, not bytes. 299 e's plus two é's make 301 characters, so one é
  // is cut and "…" is added. Each invalid \xff counts as one character. A run made only of
  // continuation bytes is cut at 1200 bytes, four times the 300 characters.
  const Case cases[] = {
      {"exactly the limit", e300, e300},
      {"one more", e300 + "f", e300 + "…"},
      {"accented", std::string(299, 'e') + "éé", std::string(299, 'e') + "é…"},
      {"ten megabytes", std::string(10 << 20, 'z'), std::string(300, 'z') + "…"},
      {"invalid UTF-8 kept bytewise", std::string(301, '\xff'), std::string(300, '\xff') + "…"},
      {"continuation bytes only", std::string(5000, '\x80'), std::string(1200, '\x80') + "…"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownLines({c.line}), Lines{c.shown}) << c.what;
}

// Runs change under updatePlayerFile with a short lock wait; the cause of a refusal, or "".
std::string tryUpdate(const std::string& dossier, const std::string& name,
                      const std::string& content) {
  try {
    // The 200 ms lock wait lets a test with a busy lock fail quickly. The empty hook and the
    // defaulted last option leave the write steps unobserved.
    updatePlayerFile(
        dossier, name, [&](const std::string*) { return content; },
        WriteOptions{std::chrono::milliseconds(200), nullptr, {}});
    // An empty string means the rewrite succeeded. Any refusal returns its French cause, which
    // each case compares exactly.
    return "";
  } catch (const IoError& e) {
    return e.cause();
  }
}

// What a rewrite does to files found in every state a shared folder leaves them in.
TEST_F(PlayerDir, RewriteTable) {
  // One result line after a new player's header. `next` appends one more line, so a successful
  // rewrite is visible.
  const std::string old = kNewPlayer + "5-3-11 -> Niveau 1 - Fractionner une unité : 3 point(s).\n";
  const std::string next = old + "nouvelle\n";
  const std::string outside = dir_ + "-dehors";
  fs::create_directory(outside);
  struct Case {
    const char* what;
    std::function<void()> make;  // puts "Léa" in place
    std::string cause;           // "" when the rewrite succeeds
    std::function<void()> check;
  };
  // Permission bits only, without the file type, to compare them with the mode set in `make`.
  auto mode = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::mask; };
  const Case cases[] = {
      {"plain file keeps its permission bits",
       [&] {
         writeBytes(dossier_ + "Léa", old);
         ::chmod((dossier_ + "Léa").c_str(), 0640);
       },
       "",
       [&] {
         EXPECT_EQ(readBytes(dossier_ + "Léa"), next);
         EXPECT_EQ(mode(dossier_ + "Léa"), fs::perms(0640));
       }},
      {"owner and group kept",
       [&] {
         writeBytes(dossier_ + "Léa", old);
         // Changing the owner to another account needs root. The message explains the failure when
         // the test is not run as root.
         ASSERT_EQ(::chown((dossier_ + "Léa").c_str(), 4321, 4322), 0) << "runs as root";
       },
       "",
       [&] {
         struct stat st;
         ASSERT_EQ(::stat((dossier_ + "Léa").c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, 4321u);
         EXPECT_EQ(st.st_gid, 4322u);
         // The rewrite keeps the owner and group of the file it replaces, not those of the writing
         // process.
         EXPECT_EQ(readBytes(dossier_ + "Léa"), next);
       }},
      {"read-only file",
       [&] {
         writeBytes(dossier_ + "Léa", old);
         ::chmod((dossier_ + "Léa").c_str(), 0444);
       },
       "droits insuffisants",
       [&] {
         EXPECT_EQ(readBytes(dossier_ + "Léa"), old);
         // The refusal leaves both the content and the read-only bits as they were.
         EXPECT_EQ(mode(dossier_ + "Léa"), fs::perms(0444));
       }},
      {"link to a file inside the data folder",
       [&] {
         fs::create_directory(dossier_ + "classe");
         writeBytes(dossier_ + "classe/lea.txt", old);
         // A relative link inside the folder: the rewrite goes to the link's target, and the link
         // itself stays a link.
         fs::create_symlink("classe/lea.txt", dossier_ + "Léa");
       },
       "",
       [&] {
         EXPECT_TRUE(fs::is_symlink(dossier_ + "Léa"));
         EXPECT_EQ(readBytes(dossier_ + "classe/lea.txt"), next);
         // The target's folder holds only the target afterwards, with no temporary file beside it.
         EXPECT_EQ(entries(dossier_ + "classe"), std::set<std::string>{"lea.txt"});
       }},
      {"link to a file outside the data folder",
       [&] {
         writeBytes(outside + "/lea.txt", old);
         fs::create_symlink(outside + "/lea.txt", dossier_ + "Léa");
       },
       "lien symbolique vers un fichier hors du dossier des joueurs",
       [&] {
         EXPECT_TRUE(fs::is_symlink(dossier_ + "Léa"));
         EXPECT_EQ(readBytes(outside + "/lea.txt"), old);
         // Nothing is written outside the data folder, not even a temporary file.
         EXPECT_EQ(entries(outside), std::set<std::string>{"lea.txt"});
       }},
      {"link to nowhere", [&] { fs::create_symlink(dossier_ + "personne", dossier_ + "Léa"); },
       "lien symbolique vers un fichier qui n'existe pas",
       [&] { EXPECT_FALSE(fs::exists(dossier_ + "personne")); }},
      {"removed file is made anew", [] {}, "",
       [&] { EXPECT_EQ(readBytes(dossier_ + "Léa"), next); }},
      {"a directory in the way",
       [&] {
         fs::create_directory(dossier_ + "Léa");
         writeBytes(dossier_ + "Léa/x", old);
       },
       "c'est un dossier, pas un fichier de joueur",
       [&] { EXPECT_EQ(readBytes(dossier_ + "Léa/x"), old); }},
      {"larger than 16 MB",
       [&] {
         writeBytes(dossier_ + "Léa", old);
         // The padding beyond the old content is zeros, which gives a file one byte past the
         // limit.
         fs::resize_file(dossier_ + "Léa", kMaxPlayerFileBytes + 1);
       },
       "fichier trop gros (plus de 16 Mo), sans doute abîmé ; il est laissé tel quel",
       [&] {
         EXPECT_EQ(fs::file_size(dossier_ + "Léa"), kMaxPlayerFileBytes + 1);
         // The refused file keeps its first bytes, so nothing was rewritten.
         EXPECT_EQ(readBytes(dossier_ + "Léa").substr(0, old.size()), old);
       }},
      {"exactly 16 MB is still rewritten",
       [&] {
         writeBytes(dossier_ + "Léa", old);
         // The limit is inclusive: a file of exactly kMaxPlayerFileBytes is read and replaced by
         // the small `next`.
         fs::resize_file(dossier_ + "Léa", kMaxPlayerFileBytes);
       },
       "", [&] { EXPECT_EQ(readBytes(dossier_ + "Léa"), next); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty folder, so one case's leftovers cannot affect the next.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    c.make();
    EXPECT_EQ(tryUpdate(dossier_, "Léa", next), c.cause);
    c.check();
    // After success or refusal alike, no temporary name may remain in the folder.
    for (const std::string& name : entries(dir_)) {
      EXPECT_FALSE(isTemporaryName(name)) << "temporary file left: " << name;
    }
  }
  fs::remove_all(outside);
}

// A results line that would take the file past the limit is refused: the file stays whole and
// loadable, where once written it would have been refused as damaged with all its results.
TEST_F(PlayerDir, RecordingThatWouldCrossTheLimitIsRefused) {
  const std::string line = resultLine({1, 1, 2026}, 3, 1, 12);
  // The new content is the current content plus one line and its LF, so it grows by `line.size() +
  // 1` bytes.
  auto append = [&](const std::string* current) { return *current + line + "\n"; };
  struct Case {
    const char* what;
    std::size_t room;  // bytes left under the limit before the recording
    bool recorded;
  } cases[] = {
      {"room for the line exactly", line.size() + 1, true},
      {"one byte short", line.size(), false},
      {"three bytes under the limit", 3, false},
      {"at the limit", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(dossier_ + "Léa", kNewPlayer);
    // Sets the file so it is `room` bytes under the limit before recording. The padding after the
    // header is zeros.
    fs::resize_file(dossier_ + "Léa", kMaxPlayerFileBytes - c.room);
    std::string cause;
    try {
      updatePlayerFile(dossier_, "Léa", append);
    } catch (const IoError& e) {
      cause = e.cause();
    }
    if (c.recorded) {
      EXPECT_EQ(cause, "");
      EXPECT_EQ(fs::file_size(dossier_ + "Léa"), kMaxPlayerFileBytes);
    } else {
      EXPECT_EQ(cause,
                "le fichier a atteint la taille permise (16 Mo) : rien n'y est ajouté et il reste "
                "tel quel");
      // A refusal leaves the size unchanged, so nothing was appended.
      EXPECT_EQ(fs::file_size(dossier_ + "Léa"), kMaxPlayerFileBytes - c.room);
    }
    // Whether recorded or refused, the file is still within the limit and can be loaded.
    EXPECT_NO_THROW(readPlayerFile(dossier_, "Léa")) << "still loadable";
    EXPECT_EQ(entries(dir_), std::set<std::string>{"Léa"});
  }
}

// A full disk (a small file size limit) halfway through a rewrite: the old file stays.
TEST_F(PlayerDir, RewriteOnAFullDiskKeepsTheOldFile) {
  const std::string path = dossier_ + "Léa";
  writeBytes(path, kNewPlayer);
  const std::string big(1 << 20, 'y');
  // The child's 64 KiB limit stops the rewrite of 1 MiB partway through, and the error must name
  // the path with the EFBIG cause.
  EXPECT_EQ(
      writeWithSmallFileLimit(
          path,
          [&] { updatePlayerFile(dossier_, "Léa", [&](const std::string*) { return big; }); }),
      0);
  EXPECT_EQ(readBytes(path), kNewPlayer);
  EXPECT_EQ(entries(dir_), std::set<std::string>{"Léa"});
}

// Pauses a child at a step of its write, holding its locks, until the parent says go on.
struct PausedWriter {
  pid_t pid = -1;
  // `toParent` carries the child's "reached the step" byte. `toChild` carries the parent's "go on"
  // byte.
  int toParent[2], toChild[2];
  template <typename Write>
  PausedWriter(WriteStep at, Write write) {
    EXPECT_EQ(::pipe(toParent), 0);
    EXPECT_EQ(::pipe(toChild), 0);
    pid = ::fork();
    if (pid == 0) {
      // A 5 s lock wait lets the paused writer take its lock even if another holder is slow. The
      // hook acts only at the chosen step: it writes one byte to the parent, then blocks reading
      // until the parent answers.
      WriteOptions options{std::chrono::milliseconds(5000),
                           [&](WriteStep s) {
                             if (s != at) return;
                             char c = 'p';
                             (void)!::write(toParent[1], &c, 1);
                             (void)!::read(toChild[0], &c, 1);
                           },
                           {}};
      try {
        // The write runs in the child, so the lock and the temporary file it holds belong to
        // another live process, as a copy on another machine would.
        write(options);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    // The constructor returns only once the child is paused at its step, so the test that follows
    // meets the lock held.
    EXPECT_TRUE(testing::readByteBefore(toParent[0])) << "the writer reached its step";
  }
  int finish() {
    // The "go on" byte unblocks the child's read, so its write can finish.
    char c = 'g';
    (void)!::write(toChild[1], &c, 1);
    const int status = testing::waitChild(pid);
    // Both ends of both pipes are still open in the parent, so all four are closed here.
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Another copy holding the player file: a rewrite waits for it, then fails after the wait
// with the file as that copy left it; once it lets go, the rewrite goes through.
TEST_F(PlayerDir, LockHeldByAnotherCopy) {
  writeBytes(dossier_ + "Léa", kNewPlayer);
  // The other copy pauses once its temporary file is written, holding the lock with the new
  // content not yet published.
  PausedWriter other(WriteStep::TemporaryWritten, [&](const WriteOptions& o) {
    updatePlayerFile(
        dossier_, "Léa", [](const std::string* current) { return *current + "autre\n"; }, o);
  });
  // The 200 ms wait runs out while the other copy holds the lock. The cause names that situation,
  // and the file keeps its old content.
  EXPECT_EQ(tryUpdate(dossier_, "Léa", "perdu\n"),
            "le fichier est occupé par un autre poste de la classe depuis plusieurs secondes");
  EXPECT_EQ(readBytes(dossier_ + "Léa"), kNewPlayer);
  // A live writer's temporary file is not stale.
  EXPECT_EQ(removeStaleTemporaries(dossier_), 0);
  // The paused writer's temporary file and lock are not listed as players.
  EXPECT_EQ(listDataDirectory(dossier_).players, Lines{"Léa"});
  EXPECT_EQ(other.finish(), 0);
  // The paused copy finishes its own rewrite, reading the file as it was when it took the lock.
  EXPECT_EQ(readBytes(dossier_ + "Léa"), kNewPlayer + "autre\n");
  // The next rewrite builds on the other copy's line, so both lines are kept in the order they
  // were written.
  EXPECT_EQ(updatePlayerFile(dossier_, "Léa",
                             [](const std::string* current) { return *current + "moi\n"; }),
            kNewPlayer + "autre\nmoi\n");
  EXPECT_EQ(entries(dir_), std::set<std::string>{"Léa"});
}

// A writer killed at every step of a rewrite and of a registration: the old or the new file,
// never an empty or partial one; its temporary file is never listed and is removed as stale.
TEST_F(PlayerDir, WriterKilledAtEveryStep) {
  const WriteStep steps[] = {WriteStep::TemporaryCreated, WriteStep::TemporaryWritten,
                             WriteStep::TemporarySynced, WriteStep::Published};
  const std::string next = kNewPlayer + "nouvelle\n";
  for (WriteStep at : steps) {
    // For the trace only: the step's number shows which kill moment failed.
    const int k = static_cast<int>(at);
    for (bool registering : {false, true}) {
      SCOPED_TRACE(std::string(registering ? "registration" : "rewrite") + ", step " +
                   std::to_string(k));
      fs::remove_all(dir_);
      fs::create_directory(dir_);
      if (!registering) writeBytes(dossier_ + "Léa", kNewPlayer);
      int killed = inChild([&] {
        // The hook kills the child at the chosen step, so the write stops there with its lock and
        // temporary file in place.
        WriteOptions options{std::chrono::milliseconds(5000),
                             [at](WriteStep s) {
                               if (s == at) ::raise(SIGKILL);
                             },
                             {}};
        if (registering)
          createNewFile(dossier_ + "Léa", kNewPlayer, options);
        else
          updatePlayerFile(
              dossier_, "Léa", [&](const std::string*) { return next; }, options);
        return 0;
      });
      // 109, which is 100 plus SIGKILL. It shows that the child died at the step instead of
      // returning 0 or failing with an exception.
      EXPECT_EQ(killed, 100 + SIGKILL) << "the kill landed during the write";

      const bool published = at == WriteStep::Published;
      const std::set<std::string> names = entries(dir_);
      if (registering && !published) {
        EXPECT_FALSE(names.contains("Léa")) << "no player before the file is whole";
      } else {
        // A rewrite killed before publishing leaves the old file, and after publishing leaves the
        // new one. A registration leaves the whole 32-byte file once published.
        EXPECT_EQ(readBytes(dossier_ + "Léa"),
                  registering ? kNewPlayer : (published ? next : kNewPlayer));
      }
      const std::vector<std::string> players = listDataDirectory(dossier_).players;
      // Only the player file is listed. The temporary file and the lock are not.
      EXPECT_EQ(players.size(), names.contains("Léa") ? 1u : 0u) << "only players are listed";
      const int temporaries = static_cast<int>(std::count_if(
          names.begin(), names.end(), [](const std::string& n) { return isTemporaryName(n); }));
      // Its lock file too, which the clean-up breaks: its holder is gone.
      EXPECT_EQ(temporaries, published ? 1 : 2)
          << "a killed writer leaves its temporary file and its lock until the clean-up";
      // Every leftover is removed as stale because its owner is dead, and only "Léa" remains, if
      // it was made.
      EXPECT_EQ(removeStaleTemporaries(dossier_), temporaries);
      for (const std::string& name : entries(dir_)) EXPECT_EQ(name, "Léa");
    }
  }
}

// Two processes of the file layer record results for one player at once: every line is there
// once, each copy's lines in the order it recorded them, and the level counts every pass.
TEST_F(PlayerDir, TwoCopiesRecordingForOnePlayer) {
  writeBytes(dossier_ + "eve", kNewPlayer);
  // Each copy records 60 results. The final file must hold 120 result lines.
  const int count = 60;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t copies[2];
  for (int copy = 1; copy <= 2; ++copy) {
    copies[copy - 1] = ::fork();
    if (copies[copy - 1] == 0) {
      ::close(start[1]);
      const std::string fd = std::to_string(start[0]);
      ::execl(FRAC_PLAYER_WRITER, "player_writer", dossier_.c_str(), "eve",
              std::to_string(copy).c_str(), std::to_string(count).c_str(), fd.c_str(), nullptr);
      ::_exit(127);
    }
  }
  ::close(start[0]);
  ::close(start[1]);  // both copies start now
  for (pid_t pid : copies) {
    const int status = testing::waitChild(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  const Lines lines = splitLines(readBytes(dossier_ + "eve"));
  ASSERT_GE(lines.size(), 3u);
  // Each copy passes on results 1, 4, …, 58: (60 + 2) / 3 = 20 passes. Both copies together make
  // 40, so the level must be 41.
  const int passes = 2 * ((count + 2) / 3);
  EXPECT_EQ(lines[1], std::to_string(1 + passes));
  std::vector<int> recorded[3];
  int switches = 0, previous = 0;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    // Copy 1 records activity 1, "Fractionner", and copy 2 records activity 2, so the activity
    // tells which copy wrote the line.
    const int copy = lines[i].find("Fractionner") != std::string::npos ? 1 : 2;
    const std::size_t colon = lines[i].rfind(" : ");
    // The points, which the writer sets to i, follow the last " : ". `stoi` stops before "
    // point(s).".
    recorded[copy].push_back(std::stoi(lines[i].substr(colon + 3)));
    // Counts changes of writer between consecutive lines. More than 2 shows that the copies
    // alternated at the file and did not each write a single block.
    switches += previous != 0 && previous != copy;
    previous = copy;
  }
  std::vector<int> expected(count);
  for (int i = 0; i < count; ++i) expected[i] = i + 1;
  EXPECT_EQ(recorded[1], expected);
  EXPECT_EQ(recorded[2], expected);
  EXPECT_EQ(lines.size(), 3u + 2 * count);
  EXPECT_GT(switches, 2) << "the two copies' writes interleaved";
  // Lines lost is 2 × count minus the result lines found. The EXPECTs above require that to be
  // zero, so this line only reports.
  std::cout << "two copies: " << 2 * count << " results recorded, "
            << 2 * count - static_cast<int>(lines.size() - 3) << " lost, " << switches
            << " switches between copies\n";
  EXPECT_EQ(entries(dir_), std::set<std::string>{"eve"});
}

// A shared folder written by two accounts: a copy running as another user rewrites a file of
// root's group-writable file; the permission bits and the group stay, so root's copy can go
// on. A file that account may not write is refused and left as it was. Runs where the test
// may change user (as root); elsewhere there is only one account to try.
TEST(SharedFolder, WriterRunningAsAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a writer as another user";
  testing::TempDir tmp;  // under /tmp, which every account may enter
  const std::string dossier = tmp.path() + "/";
  // Lets the other account create the temporary file in the folder.
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);
  // These ids are used only to differ from root: uid and gid 0.
  const uid_t other = 65534;
  const gid_t group = 65534;
  struct Case {
    const char* what;
    mode_t mode;
    std::string cause;
  };
  const Case cases[] = {
      {"group may write", 0664, ""},
      {"only the owner may write", 0644, "droits insuffisants"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dossier + "Léa";
    writeBytes(path, kNewPlayer);
    // Owned by root with the group the writer will run as, so only the group bits decide whether
    // it may write.
    ASSERT_EQ(::chown(path.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const int result = inChild([&] {
      // The group is changed first: once the uid is no longer root, the process could not change
      // its group. Exit code 3 tells that failure apart from a wrong cause.
      if (::setgid(group) != 0 || ::setuid(other) != 0) return 3;
      return tryUpdate(dossier, "Léa", kNewPlayer + "autre\n") == c.cause ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The permission bits are kept after either outcome.
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(readBytes(path), c.cause.empty() ? kNewPlayer + "autre\n" : kNewPlayer);
    // A rewrite by the other account leaves the file owned by that account, because it could not
    // give ownership back to root.
    EXPECT_EQ(st.st_uid, c.cause.empty() ? other : 0u) << "only root may give a file away";
    // Root's copy goes on after the other account.
    EXPECT_NO_THROW(
        updatePlayerFile(dossier, "Léa", [](const std::string* cur) { return *cur + "moi\n"; }));
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    // Root's rewrite keeps the owner it finds, so the file stays with the other account.
    EXPECT_EQ(st.st_uid, c.cause.empty() ? other : 0u);
    // Neither account's rewrite leaves a temporary file in the shared folder.
    EXPECT_EQ(entries(tmp.path()), std::set<std::string>{"Léa"});
  }
}

// The one French wording of system errors, the child's program and the teacher's view alike.
TEST(FrenchCause, Table) {
  // Several errors share one wording: EACCES and EPERM, ENOSPC and EDQUOT. EAGAIN, a lock wait
  // that ran out, maps to kLockTimeoutCause.
  const std::pair<int, const char*> cases[] = {
      {EACCES, "droits insuffisants"},
      {EPERM, "droits insuffisants"},
      {ENOSPC, "plus de place sur le disque"},
      {EDQUOT, "plus de place sur le disque"},
      {ENOENT, "le fichier ou son dossier n'existe plus"},
      {EISDIR, "c'est un dossier, pas un fichier de joueur"},
      {EINVAL, "ce n'est pas un fichier ordinaire"},
      {ENAMETOOLONG, "nom de fichier trop long"},
      {EROFS, "le disque est en lecture seule"},
      {ESTALE,
       "le fichier a été remplacé ou effacé sur le serveur pendant qu'on s'en servait (dossier "
       "partagé)"},
      {ETIMEDOUT, "le serveur du dossier partagé ne répond plus à temps (réseau)"},
      {ENOTCONN, "le dossier partagé ne répond plus (réseau)"},
      {EBUSY,
       "le dossier partagé refuse de remplacer ou d'effacer un fichier qu'un poste a encore "
       "ouvert"},
      {ENOLCK, "le dossier partagé ne sait pas verrouiller ses fichiers"},
      {EIO, "erreur de lecture ou d'écriture du disque ou du dossier partagé (réseau)"},
      {EFBIG, "fichier trop gros : le système ou le dossier partagé n'en permet pas de si gros"},
      {ENOTDIR, "le chemin du dossier des joueurs passe par un fichier qui n'est pas un dossier"},
      {EAGAIN, kLockTimeoutCause},
      // Never a bare number: the error's name, for the technician.
      {EDOM, "erreur inattendue du système de fichiers (EDOM)"},
  };
  for (const auto& [err, words] : cases) EXPECT_EQ(frenchCause(err), words) << err;
  const IoError e("/d/Léa", frenchCause(EACCES), EACCES);
  // The message is made from the path in « » followed by the cause, ending with a period.
  EXPECT_EQ(std::string(e.what()), "Fichier « /d/Léa » : droits insuffisants.");
}

// Where a moved player's file went, from the moves noted in the folder's marker: the latest
// move of a name counts, moves are followed one after another, and a note leading out of the
// folder is passed over.
TEST(MovedPlayerFile, FollowsTheNotedMovesInsideTheFolder) {
  testing::TempDir tmp;
  const std::string dossier = tmp.path() + "/";
  fs::create_directories(dossier + ".fractions-dossier");
  // Before the marker holds any notes, no name has moved.
  EXPECT_EQ(movedPlayerFile(dossier, "Lou"), std::nullopt) << "no note yet";
  // Each note is "old name", a tab, then the new path relative to the folder. Non-ASCII bytes are
  // written as backslash escapes, which the Zoé case below reads back. A line without a tab is
  // skipped.
  testing::writeBytes(dossier + ".fractions-dossier/deplacements",
                      "Lou\tLouise\n"
                      "Louise\tArchives/Retir\\303\\251s/Louise\n"
                      "Zo\\303\\251\tZo\\303\\251 B.\n"
                      "Zo\\303\\251 B.\tZo\\303\\251\n"
                      "Zo\\303\\251\tZo\\303\\251 C.\n"
                      "Max\t/etc/Max\n"
                      "Tom\t../Tom\n"
                      "Ana\tArchives/../../Ana\n"
                      "bad line\n");
  struct Case {
    const char* name;
    std::optional<std::pair<std::string, std::string>> to;  // folder under dossier, name
  };
  // Lou becomes Louise, then Louise is archived: following the notes gives
  // Archives/Retirés/Louise. Zoé moves to "Zoé B.", back, then to "Zoé C.", and the latest note
  // wins. An absolute path, "..", or a path climbing out through Archives is passed over. A name
  // with no note gives no result.
  const Case cases[] = {
      {"Lou", std::pair<std::string, std::string>{"Archives/Retirés/", "Louise"}},
      {"Louise", std::pair<std::string, std::string>{"Archives/Retirés/", "Louise"}},
      {"Zoé", std::pair<std::string, std::string>{"", "Zoé C."}},
      {"Max", std::nullopt},
      {"Tom", std::nullopt},
      {"Ana", std::nullopt},
      {"Eve", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<MovedFile> m = movedPlayerFile(dossier, c.name);
    ASSERT_EQ(m.has_value(), c.to.has_value());
    if (!m) continue;
    // The folder is given as a full path ending with "/", ready to have the name appended.
    EXPECT_EQ(m->dossier, dossier + c.to->first);
    EXPECT_EQ(m->name, c.to->second);
  }
}

}  // namespace
}  // namespace frac
