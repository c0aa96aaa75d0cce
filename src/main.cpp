// Entry point: the program on GTK+ 2, in the current directory.
#include <gtk/gtk.h>

#include <cstdio>

#include "app/logo.h"
#include "app/program.h"
#include "components/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "fractions: no display (set DISPLAY to an X server)\n");
    return 1;
  }
  frac::GtkBackend backend;
  frac::GlibClock clock;
  backend.setIcon(frac::logoPng());
  frac::Environment env;
  env.author = FRAC_AUTHOR;
  env.contact = FRAC_CONTACT;
  frac::Program program(backend, clock, env);
  program.run();
  return 0;
}
