// Speed of the board by keyboard and of reading it aloud on large boards, display-less: one key
// that moves the mark, and the list of pieces a screen reader is given after each change.
// Boards as in board_bench: 999 strips cut in 11 once or twice (10,989 and 120,879 pieces).
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "support/cut_buttons.h"
#include "support/headless_program.h"

namespace frac {
namespace {

struct Session : testing::HeadlessProgram {
  Session() { f.BitBtn12->click(); }  // "Mode apprentissage"
  void build(const benchmark::State& state) {
    f.Eunite->setText(std::to_string(state.range(0)));
    f.BitBtn6->click();
    for (int r = 0; r < state.range(2); ++r) {
      f.BitTout->click();
      testing::cutButton(f, static_cast<int>(state.range(1)))->click();
    }
    if (!backend.errors.empty() || !backend.messages.empty())
      throw std::runtime_error("the board could not be built");
    f.BitAucun->click();
    f.Dpanel->SetFocus();
  }
};

void boards(benchmark::internal::Benchmark* b) {
  b->ArgNames({"strips", "cut", "rounds"});
  b->Args({999, 11, 1})->Args({999, 11, 2});
  b->Unit(benchmark::kMillisecond);
}

// Right, Down, Left, Up in turn: each walks the pieces once.
void BM_KeyMove(benchmark::State& state) {
  Session s;
  s.build(state);
  const Key keys[] = {Key::Right, Key::Down, Key::Left, Key::Up};
  std::size_t k = 0;
  for (auto _ : state) s.f.Dpanel->keyDown(keys[k++ % 4]);
  state.counters["pieces"] = static_cast<double>(s.f.pieces.count());
}
BENCHMARK(BM_KeyMove)->Apply(boards);

// Space on the marked piece, as a press.
void BM_KeySpace(benchmark::State& state) {
  Session s;
  s.build(state);
  for (auto _ : state) s.f.Dpanel->keyDown(Key::Space);
}
BENCHMARK(BM_KeySpace)->Apply(boards);

// Every visible piece with its French name, place and state, in reading order.
void BM_ReadBoard(benchmark::State& state) {
  Session s;
  s.build(state);
  for (auto _ : state) benchmark::DoNotOptimize(s.f.Dpanel->Items()->items());
}
BENCHMARK(BM_ReadBoard)->Apply(boards);

}  // namespace
}  // namespace frac

BENCHMARK_MAIN();
