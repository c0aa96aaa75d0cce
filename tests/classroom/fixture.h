#pragma once
// The fixture class folder (tests/classroom/fixture) copied into a fresh temporary folder, so
// that a test may add, change or remove players, and the bytes of every file in a folder, to
// show that the teacher's view leaves them as they were.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace frac::testing {

// A copy of the fixture folder; dossier() ends with "/".
class ClassFixture {
 public:
  ClassFixture() {
    std::filesystem::copy(
        FRAC_CLASS_FIXTURE, dir.path() + "/classe",
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
  }
  std::string dossier() const { return dir.path() + "/classe/"; }
  TempDir dir;
};

// What a folder holds: each entry's kind, bytes (or link target) and modification time.
inline std::map<std::string, std::string> folderState(const std::string& dossier) {
  std::map<std::string, std::string> state;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dossier)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string v = std::to_string(st.st_mode) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec) + ":";
    if (e.is_symlink())
      v += std::filesystem::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      v += readBytes(e.path().string());
    state[e.path().string()] = v;
  }
  return state;
}

// What a shell command prints on its standard output (pdftotext, pdfinfo).
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

inline const std::string kExpectedCsv = readBytes(FRAC_CLASS_EXPECTED_CSV);

}  // namespace frac::testing
