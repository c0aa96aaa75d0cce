// Opening the teacher's view of a class of 40 players with 200 results lines each: reading and
// parsing the folder, building the rows, drawing every row's chart, the CSV export; and, where
// a display is found, the real window from its creation to its first frame drawn.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <fstream>
#include <random>
#include <string>

#include "classroom/class_window.h"
#include "classroom/classroom.h"
#include "components/application.h"
#include "components/gtk/gtk_backend.h"
#include "components/headless/headless_backend.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

constexpr int kPlayers = 40, kLines = 200;

// A class as children make it: levels rising after a pass, dates over a school year.
class BenchClass {
 public:
  BenchClass() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> points(1, 16);
    for (int p = 0; p < kPlayers; ++p) {
      std::string history;
      int level = 1;
      for (int i = 0; i < kLines; ++i) {
        const int pts = points(rng);
        const Date d{1 + i % 28, 1 + (i / 28) % 12, 2026};
        history += resultLine(d, level, level <= 5 ? 1 : 2, pts) + "\n";
        if (pts >= 10) ++level;
      }
      std::ofstream(dossier() + "Élève " + std::to_string(p), std::ios::binary)
          << "Ton niveau :\n"
          << level << "\nTes résultats :\n"
          << history;
    }
  }
  std::string dossier() const { return dir.path() + "/"; }
  testing::TempDir dir;
};

BenchClass& benchClass() {
  static BenchClass c;
  return c;
}

void BM_ReadAndParseClass(benchmark::State& state) {
  const std::string dossier = benchClass().dossier();
  for (auto _ : state) benchmark::DoNotOptimize(loadClass(dossier));
  state.SetItemsProcessed(state.iterations() * kPlayers * kLines);
}
BENCHMARK(BM_ReadAndParseClass)->Unit(benchmark::kMillisecond);

// The window's whole opening without a display: folder read, rows made, and every chart cell
// drawn as the table's widget asks for it.
void BM_OpenClassWindowDisplayless(benchmark::State& state) {
  const std::string dossier = benchClass().dossier();
  HeadlessBackend backend;
  VirtualClock clock;
  Application app(backend, clock);
  for (auto _ : state) {
    TClasse w(app, dossier);
    for (std::size_t r = 0; r < w.Joueurs->Rows().size(); ++r)
      cairo_surface_destroy(w.Joueurs->cellPicture(r, TClasse::ColCourbe));
    benchmark::DoNotOptimize(w.Joueurs->Rows().data());
  }
}
BENCHMARK(BM_OpenClassWindowDisplayless)->Unit(benchmark::kMillisecond);

void BM_SelectPlayerHistory(benchmark::State& state) {
  HeadlessBackend backend;
  VirtualClock clock;
  Application app(backend, clock);
  TClasse w(app, benchClass().dossier());
  std::size_t i = 0;
  for (auto _ : state) {
    w.Joueurs->selectFromUser(i++ % kPlayers);
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, w.Graphique->Width(), w.Graphique->Height());
    cairo_t* cr = cairo_create(s);
    w.Graphique->paint(cr, {0, 0, w.Graphique->Width(), w.Graphique->Height()});
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
}
BENCHMARK(BM_SelectPlayerHistory)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
  const ClassRecord c = loadClass(benchClass().dossier());
  for (auto _ : state) benchmark::DoNotOptimize(classCsv(c));
  state.SetItemsProcessed(state.iterations() * kPlayers * kLines);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// The real window, from its creation to the first frame drawn: only where a display is found
// (run `make bench` under tools/with-xvfb.sh to include it).
void BM_OpenClassWindowOnScreen(benchmark::State& state) {
  const std::string dossier = benchClass().dossier();
  for (auto _ : state) {
    GtkBackend backend;
    GlibClock clock;
    Application app(backend, clock);
    bool drawn = false;
    backend.onFirstFrame = [&] { drawn = true; };
    {
      TClasse w(app, dossier);
      w.Show();
      while (!drawn) gtk_main_iteration_do(TRUE);
    }
    state.PauseTiming();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    state.ResumeTiming();
  }
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  if (gtk_init_check(&argc, &argv))
    benchmark::RegisterBenchmark("BM_OpenClassWindowOnScreen", frac::BM_OpenClassWindowOnScreen)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
