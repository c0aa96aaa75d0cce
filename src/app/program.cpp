#include "app/program.h"

#include <signal.h>

namespace frac {

Program::Program(Backend& backend, Clock& clock, Environment env) : app(backend, clock) {
  // A file-size limit (ulimit -f) smaller than a player's file would kill the program in the
  // middle of a rewrite; ignored, the write fails with EFBIG, which is reported.
  ::signal(SIGXFSZ, SIG_IGN);
  form1 = std::make_unique<TForm1>(app, std::move(env));
  form2 = std::make_unique<TForm2>(app, *form1);
  form1->Form2 = form2.get();
}

void Program::start() {
  app.dispatch([&] { form1->OnCreate(form1.get()); });
  app.dispatch([&] { form2->OnCreate(form2.get()); });
  if (!app.Terminated()) form1->Show();
}

void Program::run() {
  start();
  if (!app.Terminated()) app.backend().run();
}

}  // namespace frac
