// Start-up probe: the program's main window, started as main() starts it; once the first frame
// has been drawn it prints the process's CPU time so far (all threads, user and system, in
// microseconds), then after a second of idling its resident memory (kB), and exits.
// tools/startup.sh runs it in turn with bare_window, the same window with GTK alone.
#include <gtk/gtk.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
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

long long cpuMicroseconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<long long>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL +
         u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

void reportAndQuitLater() {
  std::printf("first_frame_cpu_us %lld\n", cpuMicroseconds());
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

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) return 77;
  char dir[] = "/tmp/frac-startup-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  {
    frac::GtkBackend backend;
    frac::GlibClock clock;
    backend.setIcon(frac::logoPng());
    backend.onFirstFrame = [] { reportAndQuitLater(); };
    frac::Environment env;
    env.dossier = std::string(dir) + "/Eleves/KOBA1/";
    frac::Program program(backend, clock, env);
    program.run();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
