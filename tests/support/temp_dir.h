#pragma once
// A temporary directory removed with everything in it, and a date source that says what the
// test tells it. No test framework needed: benchmarks use them too.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "players/playerfile.h"

namespace frac::testing {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "frac-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class FixedDate : public DateSource {
 public:
  explicit FixedDate(Date d) : d_(d) {}
  Date today() const override { return d_; }
  void set(Date d) { d_ = d; }

 private:
  Date d_;
};

}  // namespace frac::testing
