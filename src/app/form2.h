#pragma once
// The backdrop window: borderless, the size of the screen, created hidden and disabled.
#include "components/components.h"

namespace frac {

class TForm1;

class TForm2 : public Form {
 public:
  TForm2(Application& app, TForm1& form1);
  Button* Button1 = nullptr;
  void FormCreate(Component* sender);
  void Button1Click(Component* sender);

 private:
  TForm1& form1_;
};

}  // namespace frac
