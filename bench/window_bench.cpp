// The board's actions in the real window, on big boards: the action, then the window's repaint
// through GTK's double buffer and cairo onto the X server's drawable, until the server has drawn
// it (a round trip). Wall time, since the child waits for the server's part too. Needs an X
// server: `make bench` starts one. Boards as in board_bench.cpp.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/program.h"
#include "components/gtk/gtk_backend.h"
#include "support/cut_buttons.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

// Draws what is waiting to be drawn and waits until the server has done it.
void drawNow() {
  gdk_window_process_all_updates();
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// The program in its real window, in learning mode.
struct WindowSession {
  testing::TempDir dir;
  testing::FixedDate today{{5, 3, 2011}};
  GtkBackend backend;
  VirtualClock clock;
  Program program{backend, clock,
                  Environment{dir.path() + "/Eleves/KOBA1/", &today, "the Fractions project",
                              "fractions@localhost"}};
  TForm1& f = *program.form1;

  WindowSession() {
    bool drawn = false;
    backend.onFirstFrame = [&] { drawn = true; };
    program.start();
    for (int i = 0; i < 5000 && !drawn; ++i) g_main_context_iteration(nullptr, TRUE);
    backend.onFirstFrame = nullptr;
    if (!drawn) throw std::runtime_error("the window was never drawn");
    f.BitBtn12->click();  // "Mode apprentissage"
    drawNow();
  }

  Button* cutButton(int k) const { return &testing::requireCutButton(f, k); }

  // A new board of `strips` strips, then `rounds` times "Tout" and "Coupe en <cut>", drawn.
  void build(const benchmark::State& state) {
    testing::buildBoard(f, state.range(0), static_cast<int>(state.range(1)), state.range(2));
    drawNow();
  }

  std::uint64_t visible() const { return testing::visiblePieces(f); }
};

void boards(benchmark::internal::Benchmark* b) {
  b->ArgNames({"strips", "cut", "rounds"});
  b->Args({999, 11, 2})->Args({350, 7, 3})->Args({350, 2, 10})->Args({350, 7, 4});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A cut of every visible piece ("Tout" is pressed before, untimed) and the window's first
// repaint after it.
void BM_WindowCutThenRepaint(benchmark::State& state) {
  WindowSession s;
  for (auto _ : state) {
    state.PauseTiming();
    s.build(state);
    s.f.BitTout->click();
    drawNow();
    state.ResumeTiming();
    s.cutButton(static_cast<int>(state.range(1)))->click();
    drawNow();
  }
  state.counters["visible"] = static_cast<double>(s.visible());
}
BENCHMARK(BM_WindowCutThenRepaint)
    ->ArgNames({"strips", "cut", "rounds"})
    ->Args({350, 7, 2})  // 120,050 drawn after the cut
    ->Args({350, 2, 9})  // 358,400
    ->Args({350, 7, 3})  // 840,350, near the budget
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "Tout" then "Aucun", each with its repaint.
void BM_WindowSelectAllThenNone(benchmark::State& state) {
  WindowSession s;
  s.build(state);
  for (auto _ : state) {
    s.f.BitTout->click();
    drawNow();
    s.f.BitAucun->click();
    drawNow();
  }
  state.counters["visible"] = static_cast<double>(s.visible());
}
BENCHMARK(BM_WindowSelectAllThenNone)->Apply(boards);

// The whole board exposed again (another window uncovered it), every piece selected.
void BM_WindowExpose(benchmark::State& state) {
  WindowSession s;
  s.build(state);
  s.f.BitTout->click();
  drawNow();
  GtkWidget* board = s.backend.widgetOf(*s.f.Dpanel);
  if (!board) throw std::runtime_error("the board has no widget");
  for (auto _ : state) {
    gtk_widget_queue_draw(board);
    drawNow();
  }
  state.counters["visible"] = static_cast<double>(s.visible());
}
BENCHMARK(BM_WindowExpose)->Apply(boards);

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "window_bench: no display\n");
    return 77;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
