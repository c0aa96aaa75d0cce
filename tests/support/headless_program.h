#pragma once
// A fresh program on the display-less backend: its own data directory, a virtual clock, a
// fixed date and a seeded generator. Each test makes its own.
#include <string>

#include "app/program.h"
#include "components/headless/headless_backend.h"
#include "support/temp_dir.h"

namespace frac::testing {

struct HeadlessProgram {
  // dossier: the players' folder; empty for a folder of the program's own.
  explicit HeadlessProgram(std::uint64_t seed = 1, Date date = {5, 3, 2011},
                           std::string dossier = {})
      : today(date),
        program(backend, clock,
                Environment{dossier.empty() ? dir.path() + "/Eleves/KOBA1/" : dossier, &today,
                            "the Fractions project", "fractions@localhost"}),
        f(*program.form1) {
    program.start();
    program.app.seed(seed);
  }
  std::string dossier() const { return f.environment().dossier; }

  TempDir dir;
  HeadlessBackend backend;
  VirtualClock clock;
  FixedDate today;
  Program program;
  TForm1& f;
};

}  // namespace frac::testing
