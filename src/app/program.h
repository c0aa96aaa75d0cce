#pragma once
// Start-up: the main window and the backdrop, their creation handlers, then the event loop.
#include <memory>

#include "app/form1.h"
#include "app/form2.h"
#include "components/application.h"

namespace frac {

class Program {
 public:
  Program(Backend& backend, Clock& clock, Environment env = {});
  Application app;
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;
  // Creates both windows and runs their creation handlers, then shows the main window;
  // returns without running the event loop.
  void start();
  // start(), then the event loop until the program ends.
  void run();
};

}  // namespace frac
