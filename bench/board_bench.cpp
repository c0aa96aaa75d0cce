// Speed of the board's user actions on large boards, through the real handlers on the
// display-less backend.
//
// Boards (strips, cut, rounds): each round is "Tout" then "Coupe en <cut>".
//   999 strips, cut in 11: 10,989 visible pieces after one round, 120,879 after two. The
//       strips are 0 pixels high, so painting and hit-testing walk the pieces but draw and
//       hit none.
//   350 strips, cut in 7: 17,150 visible pieces after two rounds, 120,050 after three, each
//       1 pixel high and 2 or more wide: every one is drawn and can be hit. After four rounds,
//       840,350 visible pieces (980,400 stored, near the 1,000,000-piece budget), 0 or 1 pixel
//       wide.
//   350 strips, cut in 2 ten times: 358,400 visible pieces, 0 or 1 pixel wide.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "support/cut_buttons.h"
#include "support/headless_program.h"

namespace frac {
namespace {

// A fresh program in learning mode, driven through its buttons and its board panel.
struct Session : testing::HeadlessProgram {
  Session() { f.BitBtn12->click(); }  // "Mode apprentissage"

  Button* cutButton(int k) const { return &testing::requireCutButton(f, k); }

  // A new board of `strips` strips, then `rounds` times "Tout" and "Coupe en <cut>".
  void build(const benchmark::State& state) {
    backend.messages.clear();
    backend.errors.clear();
    testing::buildBoard(f, state.range(0), static_cast<int>(state.range(1)), state.range(2));
    if (!backend.errors.empty() || !backend.messages.empty())
      throw std::runtime_error("the board could not be built");
  }
  std::uint64_t visible() const { return testing::visiblePieces(f); }
};

void boards(benchmark::internal::Benchmark* b) {
  b->ArgNames({"strips", "cut", "rounds"});
  b->Args({999, 11, 1})->Args({999, 11, 2})->Args({350, 7, 2})->Args({350, 7, 3});
  b->Args({350, 2, 10})->Args({350, 7, 4});
  b->Unit(benchmark::kMillisecond);
}

void report(benchmark::State& state, const Session& s) {
  state.counters["visible"] = static_cast<double>(s.visible());
  state.counters["pieces"] = static_cast<double>(s.f.pieces.count());
}

// A field of /proc/self/status, in kB.
long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string_view(field).size()));
  return -1;
}

// Peak resident memory while a board is built and then repainted whole, per visible piece: the
// growth of the process's high-water mark over its resident size before the board, so that
// every transient (the store growing, the repaint) counts, not only what the store holds at
// the end. Also what stays resident once a new one-strip board replaces it. Runs first, before
// other benchmarks leave freed memory in the process.
void BM_PeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    Panel* panel = nullptr;
    s.f.Eunite->setText("1");
    s.f.BitBtn6->click();
    panel = s.f.Dpanel;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, panel->Width(), panel->Height());
    cairo_t* cr = cairo_create(surface);
    cairo_paint(cr);
    malloc_trim(0);
    {
      std::ofstream reset("/proc/self/clear_refs");
      reset << "5";  // the high-water mark starts again from the resident size
    }
    const long before = statusKb("VmRSS:");
    state.ResumeTiming();
    s.build(state);
    s.f.Dpanel->paint(cr, {0, 0, panel->Width(), panel->Height()});
    cairo_surface_flush(surface);
    state.PauseTiming();
    const long peak = statusKb("VmHWM:");
    const auto visible = static_cast<double>(s.visible());
    state.counters["peak_bytes_per_visible"] = static_cast<double>(peak - before) * 1024 / visible;
    state.counters["peak_bytes_per_stored"] =
        static_cast<double>(peak - before) * 1024 / static_cast<double>(s.f.pieces.count());
    report(state, s);
    s.f.Eunite->setText("1");
    s.f.BitBtn6->click();
    state.counters["kept_kb_after_new_board"] = static_cast<double>(statusKb("VmRSS:") - before);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PeakMemory)
    ->ArgNames({"strips", "cut", "rounds"})
    ->Args({350, 7, 3})
    ->Args({350, 2, 10})
    ->Args({350, 7, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A cut of every visible piece and the first repaint of the whole board after it, into a new
// image: the repaint meets the store just grown, as the window's first expose after a cut does.
void BM_CutThenRepaint(benchmark::State& state) {
  Session s;
  const int k = static_cast<int>(state.range(3));
  for (auto _ : state) {
    state.PauseTiming();
    s.build(state);
    s.f.BitTout->click();
    Panel& panel = *s.f.Dpanel;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, panel.Width(), panel.Height());
    cairo_t* cr = cairo_create(surface);
    state.ResumeTiming();
    s.cutButton(k)->click();
    panel.paint(cr, {0, 0, panel.Width(), panel.Height()});
    cairo_surface_flush(surface);
    state.PauseTiming();
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.ResumeTiming();
  }
  report(state, s);
  state.counters["refused"] = s.backend.messages.empty() ? 0 : 1;
}
BENCHMARK(BM_CutThenRepaint)
    ->ArgNames({"strips", "cut", "rounds", "cut_measured"})
    ->Args({350, 7, 2, 7})  // 120,050 drawn
    ->Args({350, 2, 9, 2})  // 358,400 drawn
    ->Args({350, 7, 3, 7})  // 840,350 drawn, near the budget
    ->Unit(benchmark::kMillisecond);

// "Tout" then a cut of every visible piece; the board is rebuilt, untimed, before each cut.
// The fourth argument is the cut measured.
void BM_CutAll(benchmark::State& state) {
  Session s;
  const int k = static_cast<int>(state.range(3));
  for (auto _ : state) {
    state.PauseTiming();
    s.build(state);
    s.f.BitTout->click();
    state.ResumeTiming();
    s.cutButton(k)->click();
  }
  report(state, s);
  state.counters["refused"] = s.backend.messages.empty() ? 0 : 1;
}
BENCHMARK(BM_CutAll)
    ->ArgNames({"strips", "cut", "rounds", "cut_measured"})
    ->Args({999, 11, 1, 11})
    ->Args({999, 11, 1, 2})
    ->Args({999, 11, 2, 2})
    ->Args({999, 11, 2, 11})  // would pass the budget: refused
    ->Args({350, 7, 2, 7})
    ->Args({350, 7, 3, 2})
    ->Args({350, 7, 3, 7})  // 840,350 visible, near the budget
    ->Unit(benchmark::kMillisecond);

void BM_Tout(benchmark::State& state) {
  Session s;
  s.build(state);
  for (auto _ : state) s.f.BitTout->click();
  report(state, s);
}
BENCHMARK(BM_Tout)->Apply(boards);

void BM_Aucun(benchmark::State& state) {
  Session s;
  s.build(state);
  for (auto _ : state) {
    state.PauseTiming();
    s.f.BitTout->click();
    state.ResumeTiming();
    s.f.BitAucun->click();
  }
  report(state, s);
}
BENCHMARK(BM_Aucun)->Apply(boards);

// "Tout" then "Effacer la sélection": every visible piece erased, then the summary.
void BM_EffacerSelection(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    state.PauseTiming();
    s.build(state);
    s.f.BitTout->click();
    state.ResumeTiming();
    s.f.BitEffacer->click();
  }
  report(state, s);
}
BENCHMARK(BM_EffacerSelection)->Apply(boards);

// "Effacer : " with half the visible pieces, then the summary of the other half.
void BM_EffacerHalf(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    state.PauseTiming();
    s.build(state);
    s.f.EdEfface1->setText(std::to_string(s.visible() / 2));
    state.ResumeTiming();
    s.f.BitEffacer2->click();
  }
  report(state, s);
}
BENCHMARK(BM_EffacerHalf)->Apply(boards);

// The summary alone, as every cut and erasure runs it.
void BM_Bilan(benchmark::State& state) {
  Session s;
  s.build(state);
  for (auto _ : state) s.f.Bilan();
  report(state, s);
}
BENCHMARK(BM_Bilan)->Apply(boards);

// A full repaint of the board panel into an image of its size, every visible piece selected
// (fills and outlines of two colours) or none.
void BM_Paint(benchmark::State& state) {
  Session s;
  s.build(state);
  if (state.range(3)) s.f.BitTout->click();
  Panel& panel = *s.f.Dpanel;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, panel.Width(), panel.Height());
  cairo_t* cr = cairo_create(surface);
  const Rect all{0, 0, panel.Width(), panel.Height()};
  for (auto _ : state) {
    panel.paint(cr, all);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  report(state, s);
}
BENCHMARK(BM_Paint)
    ->ArgNames({"strips", "cut", "rounds", "selected"})
    ->Args({999, 11, 1, 0})
    ->Args({999, 11, 2, 0})
    ->Args({350, 7, 2, 0})
    ->Args({350, 7, 2, 1})
    ->Args({350, 7, 3, 0})
    ->Args({350, 7, 3, 1})
    ->Args({350, 2, 10, 1})
    ->Args({350, 7, 4, 0})
    ->Args({350, 7, 4, 1})
    ->Unit(benchmark::kMillisecond);

// One press on the board: on the first strip's leftmost piece (on the 999-strip boards the
// pieces are 0 high, so the press hits nothing after walking them all).
void BM_Press(benchmark::State& state) {
  Session s;
  s.build(state);
  Panel& panel = *s.f.Dpanel;
  const Piece& first = s.f.pieces[1];
  for (auto _ : state) panel.mouseDown(MouseButton::Left, first.left, first.top);
  report(state, s);
}
BENCHMARK(BM_Press)->Apply(boards);

// Heap bytes the board holds per piece (hidden ones included: they stay until the board is
// cleared), measured around building it.
void BM_BytesPerPiece(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    s.build(state);
    state.PauseTiming();
    const std::size_t after = mallinfo2().uordblks;
    state.counters["bytes_per_piece"] =
        static_cast<double>(after - before) / static_cast<double>(s.f.pieces.count());
    state.counters["record_bytes"] = static_cast<double>(s.f.pieces.bytesPerPiece());
    report(state, s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BytesPerPiece)->Apply(boards)->Iterations(1);

}  // namespace
}  // namespace frac

BENCHMARK_MAIN();
