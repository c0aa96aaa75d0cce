// Start-up probe: shows the program's main window (or, with "bare", an empty GTK+ 2 window of
// the same size), and once the first frame has been drawn prints the wall-clock time of that
// frame (ns since the epoch), then after a second of idling the resident memory (kB), and exits.
// tools/startup.sh runs it many times and takes medians.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/logo.h"
#include "app/program.h"
#include "components/gtk/gtk_backend.h"

namespace {

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

long long wallNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void reportAndQuitLater() {
  std::printf("first_frame_ns %lld\n", wallNs());
  std::fflush(stdout);
  g_timeout_add(
      1000,
      [](gpointer) -> gboolean {
        std::printf("rss_kb %ld\n", residentKb());
        std::fflush(stdout);
        gtk_main_quit();
        return FALSE;
      },
      nullptr);
}

gboolean onBareExpose(GtkWidget*, GdkEventExpose*, gpointer) {
  static bool once = false;
  if (!once) {
    once = true;
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer) -> gboolean {
          reportAndQuitLater();
          return FALSE;
        },
        nullptr, nullptr);
  }
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 77;
  const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
  if (bare) {
    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(w), FALSE);
    gtk_window_set_position(GTK_WINDOW(w), GTK_WIN_POS_CENTER);
    gtk_widget_set_size_request(w, 1167, 688);
    g_signal_connect(w, "expose-event", G_CALLBACK(onBareExpose), nullptr);
    gtk_widget_show_all(w);
    gtk_main();
    return 0;
  }
  char dir[] = "/tmp/frac-startup-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  frac::GtkBackend backend;
  frac::GlibClock clock;
  backend.setIcon(frac::logoPng());
  backend.onFirstFrame = [] { reportAndQuitLater(); };
  frac::Environment env;
  env.dossier = std::string(dir) + "/Eleves/KOBA1/";
  {
    frac::Program program(backend, clock, env);
    program.run();
  }
  // The data folder the program made for this one start.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
