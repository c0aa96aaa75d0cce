#include "app/form2.h"

#include "app/form1.h"
#include "components/i18n.h"

namespace frac {

TForm2::TForm2(Application& app, TForm1& form1) : Form(app, "Form2"), form1_(form1) {
  setBounds({432, 249, 400, 300});
  setCaption("Form2");
  setColor(0x8A0080);
  setVisible(false);
  borderless = true;
  centred = false;
  disabledWindow = true;
  Button1 = make<Button>("Button1", this);
  Button1->setBounds({120, 153, 121, 25});
  Button1->setCaption(_("Clic !"));
  Button1->setTabOrder(0);
  Button1->OnClick = [this](Component* s) { Button1Click(s); };
  OnCreate = [this](Component* s) { FormCreate(s); };
}

void TForm2::FormCreate(Component*) {
  Size screen = app().Screen();
  setWidth(screen.width);
  setHeight(screen.height);
  setTop(0);
  setLeft(0);
  Button1->setLeft(screen.width / 2 - 37);
  Button1->setTop(screen.height / 2 - 13);
  Button1->setEnabled(true);
}

void TForm2::Button1Click(Component*) {
  form1_.setTop(0);
  form1_.setLeft(0);
  form1_.ShowOnTop();
}

}  // namespace frac
