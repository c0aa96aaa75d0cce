#pragma once
// A fresh program on the display-less backend: its own data directory, a virtual clock, a
// fixed date and a seeded generator. Each test makes its own.
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "components/headless/headless_backend.h"
#include "support/temp_dir.h"

namespace frac::testing {

// Read-aloud mode's speech, heard by the test.
struct RecordingSpeaker : Speaker {
  void say(const std::string& text) override { said.push_back(text); }
  void stop() override { ++stops; }
  std::optional<std::string> problem() const override { return failure; }
  std::vector<std::string> said;
  int stops = 0;
  // What the service answers when it cannot speak; nothing while it works.
  std::optional<std::string> failure;
};

struct HeadlessProgram {
  // dossier: the players' folder; empty for a folder of the program's own.
  // stateDir: the program's state folder (its journal of results); empty for none.
  explicit HeadlessProgram(std::uint64_t seed = 1, Date date = {5, 3, 2011},
                           std::string dossier = {}, std::string stateDir = {})
      : today(date),
        program(backend, clock,
                environment(dossier.empty() ? dir.path() + "/Eleves/KOBA1/" : dossier,
                            std::move(stateDir))),
        f(*program.form1) {
    program.start();
    program.app.seed(seed);
  }
  Environment environment(std::string dossier, std::string stateDir) {
    Environment e{std::move(dossier), &today, "the Fractions project", "fractions@localhost",
                  &speaker};
    e.stateDir = std::move(stateDir);
    // Results kept for later are tried again at once: tests wait for them in real time.
    e.folderRetryMs = 20;
    return e;
  }
  std::string dossier() const { return f.environment().dossier; }

  TempDir dir;
  HeadlessBackend backend;
  VirtualClock clock;
  FixedDate today;
  RecordingSpeaker speaker;
  Program program;
  TForm1& f;
};

}  // namespace frac::testing
