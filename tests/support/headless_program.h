#pragma once
// A fresh program on the display-less backend: its own data directory, a virtual clock, a
// fixed date and a seeded generator. Each test makes its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program.h"
#include "components/headless/headless_backend.h"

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

struct HeadlessProgram {
  explicit HeadlessProgram(std::uint64_t seed = 1, Date date = {5, 3, 2011})
      : today(date),
        program(backend, clock,
                Environment{dir.path() + "/Eleves/KOBA1/", &today, "the Fractions project",
                            "fractions@localhost"}),
        f(*program.form1) {
    program.start();
    program.app.seed(seed);
  }
  std::string dossier() const { return f.st.dossier; }

  TempDir dir;
  HeadlessBackend backend;
  VirtualClock clock;
  FixedDate today;
  Program program;
  TForm1& f;
};

}  // namespace frac::testing
