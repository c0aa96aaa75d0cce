// The teacher's window started as main() starts it, on the folder given; once its first frame
// has been drawn it prints the process's CPU time so far (all threads, user and system, in
// microseconds) and exits. `class_probe --make DIR N` first writes a class of N players of 20
// to 80 results lines each into DIR (seeded, the same every time), outside any measure.
// tools/class_startup.sh compares a school of 600 players with an empty folder.
#include <gtk/gtk.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "app/logo.h"
#include "classroom/class_window.h"
#include "components/gtk/gtk_backend.h"

namespace {

long long cpuMicroseconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<long long>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL +
         u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

int makeClass(const std::string& dir, int players) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> lines(20, 80), points(1, 16);
  for (int p = 0; p < players; ++p) {
    std::string history;
    int level = 1;
    const int n = lines(rng);
    for (int i = 0; i < n; ++i) {
      const int pts = points(rng);
      history +=
          frac::resultLine({1 + i % 28, 1 + (i / 28) % 12, 26}, level, level <= 5 ? 1 : 2, pts) +
          "\n";
      if (pts >= 10 && level <= 10) ++level;
    }
    std::ofstream f(dir + "/Élève " + std::to_string(1000 + p), std::ios::binary);
    f << "Ton niveau :\n" << level << "\nTes résultats :\n" << history;
    if (!f) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--make") return makeClass(argv[2], std::stoi(argv[3]));
  if (argc != 2) {
    std::fprintf(stderr, "usage: class_probe DIR | class_probe --make DIR N\n");
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) return 77;
  frac::GtkBackend backend;
  frac::GlibClock clock;
  backend.setIcon(frac::logoPng());
  backend.onFirstFrame = [] {
    std::printf("first_frame_cpu_us %lld\n", cpuMicroseconds());
    std::fflush(stdout);
    gtk_main_quit();
  };
  frac::Application app(backend, clock);
  frac::TClasse classe(app, std::string(argv[1]) + "/");
  app.Run(classe);
  return 0;
}
