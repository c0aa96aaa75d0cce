// Loading and recording into large player files, through the real handlers on the
// display-less backend: what choosing a damaged or very long file in the roster costs before
// the list is shown, and what one recorded result costs (lock, read again, write, flush).
//   100,000 results lines (about 6 MB), and one line of 10 MB.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "support/headless_program.h"

namespace frac {
namespace {

std::string manyLines() {
  std::string file = "Ton niveau :\n3\nTes résultats :\n";
  for (int i = 0; i < 100000; ++i)
    file += resultLine({1 + i % 28, 1 + i % 12, 2011}, 3, 1, i % 30) + "\n";
  return file;
}

std::string longLine() {
  return "Ton niveau :\n3\nTes résultats :\n" + std::string(10 << 20, 'x') + "\n";
}

struct Session : testing::HeadlessProgram {
  explicit Session(const std::string& file) {
    std::ofstream(dossier() + "Léa", std::ios::binary) << file;
  }
};

void load(benchmark::State& state, const std::string& file) {
  Session s(file);
  for (auto _ : state) {
    s.f.ComboBox1->userSetText("Qui joue ?");
    s.f.ComboBox1->userSetText("Léa");
    if (s.f.st.joueur != "Léa" || s.f.ListBox1->Items().size() > kShownLines)
      state.SkipWithError("not loaded");
  }
  state.counters["items"] = static_cast<double>(s.f.ListBox1->Items().size());
}

void BM_LoadManyLines(benchmark::State& state) {
  load(state, manyLines());
}
BENCHMARK(BM_LoadManyLines)->Unit(benchmark::kMillisecond);

void BM_LoadLongLine(benchmark::State& state) {
  load(state, longLine());
}
BENCHMARK(BM_LoadLongLine)->Unit(benchmark::kMillisecond);

// One results line recorded into a file of 100,000 lines: the file grows by a line each time.
void BM_RecordIntoManyLines(benchmark::State& state) {
  Session s(manyLines());
  s.f.ComboBox1->userSetText("Léa");
  for (auto _ : state) {
    s.f.st.points = 3;
    s.f.st.dejaEnregistre = 0;
    s.f.sauveResultat();
  }
  if (!s.backend.errors.empty()) state.SkipWithError(s.backend.errors[0].c_str());
}
BENCHMARK(BM_RecordIntoManyLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace frac

BENCHMARK_MAIN();
