// A copy of the program's file layer recording results for one player in a loop, as a copy
// of the program on another machine of the classroom would. Started by playerfile_test.
//
//   player_writer DOSSIER NAME COPY COUNT START_FD [seul]
//   player_writer --inscrire DOSSIER PREFIX COUNT START_FD
//
// Waits until START_FD (a pipe) is closed, so that two copies start together, then records
// COUNT results: the i-th (from 1) has i points, activity COPY (1 or 2), and passes the level
// when i % 3 == 1; after every second one, it gives the other copy its turn (unless "seul":
// the other copy is being killed and restarted). Exits 0 when every write succeeded.
// With --inscrire it registers the players PREFIX1 to PREFIXCOUNT, printing "inscrit NAME" or
// "refuse NAME CAUSE" for each, and exits 0 when every refusal was for a name already taken.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/strtoint.h"
#include "players/lockfile.h"
#include "players/playerfile.h"

namespace {

void waitForStart(int start) {
  char c;
  while (::read(start, &c, 1) > 0) {
  }
  ::close(start);
}

// Past the client's caches: a shared folder's other mount writes the file.
std::string freshBytes(const std::string& path) {
  std::string bytes;
  if (int err = frac::readFresh(path, bytes, frac::kMaxPlayerFileBytes); err != 0)
    throw frac::IoError(path, frac::frenchCause(err), err);
  return bytes;
}

int registerAll(const std::string& dossier, const std::string& prefix, int count, int start) {
  waitForStart(start);
  int status = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string name = prefix + std::to_string(i);
    try {
      frac::createNewFile(dossier + name, frac::newPlayerContent("1"));
      std::printf("inscrit %s\n", name.c_str());
    } catch (const frac::IoError& e) {
      std::printf("refuse %s %s\n", name.c_str(), e.cause().c_str());
      if (e.error() != EEXIST) status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--inscrire")
    return registerAll(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: player_writer DOSSIER NAME COPY COUNT START_FD\n");
    return 2;
  }
  const std::string dossier = argv[1], name = argv[2];
  const int copy = std::atoi(argv[3]), count = std::atoi(argv[4]), start = std::atoi(argv[5]);
  const bool turns = argc == 6;
  waitForStart(start);
  try {
    std::int32_t known = frac::parseLevel(frac::splitLines(freshBytes(dossier + name))[1]);
    for (int i = 1; i <= count; ++i) {
      const bool passed = i % 3 == 1;
      const std::string line = frac::resultLine({1, 1, 2026}, known, copy, i);
      const std::string written =
          frac::updatePlayerFile(dossier, name, [&](const std::string* current) {
            return frac::recordedContent(current, known, passed ? known + 1 : known, passed, line);
          });
      known = frac::parseLevel(frac::splitLines(written)[1]);
      // Every second result, let the other copy have its turn: wait (briefly) until its line
      // follows ours or it has written all of its own. The two copies then take turns at the
      // file whatever the machine's load, and still race for the lock on the results between
      // turns. A copy that never comes costs half a second.
      const char* other = copy == 1 ? "Isoler" : "Fractionner";
      for (int wait = 0; turns && wait < 500 && i < count && i % 2 == 0; ++wait) {
        const std::vector<std::string> lines = frac::splitLines(freshBytes(dossier + name));
        int theirs = 0;
        for (std::size_t k = 3; k < lines.size(); ++k)
          theirs += lines[k].find(other) != std::string::npos;
        if (theirs >= count || lines.back().find(other) != std::string::npos) break;
        ::usleep(1000);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "player_writer %d: %s\n", copy, e.what());
    return 1;
  }
  return 0;
}
