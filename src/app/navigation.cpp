// Moving between the entry panel, the working screen and the end-of-level panel, and the
// menu commands.
#include "app/form1.h"
#include "components/i18n.h"
#include "exercise/levels.h"
#include "players/playerfile.h"

namespace frac {

void TForm1::BitBtn1Click(Component*) {
  commence->setVisible(true);
  BitBtn5->setVisible(true);
  BitBtn6->setEnabled(false);
  Label1->setCaption(_("Consigne."));
  if (st.joueur && playerFileExists(env_.dossier, *st.joueur)) jouer();
  effacerSelec();
  if (!Entree->Visible()) arriveOn(Screen::Level);
}

void TForm1::commenceClick(Component*) {
  // "Jouer" for a player whose file has gone leaves "Commencer" up under the entry panel;
  // Return must not start a run there that the child cannot see.
  if (Entree->Visible()) return;
  commence->setVisible(false);
  st.dejaEnregistre = 0;
  st.echecSignale.clear();
  leniveau();
  BitBtn5->setEnabled(true);
  BitBtn6->setEnabled(true);
  Timer2->setEnabled(true);
  Timer3->setEnabled(false);
  proposer();
  arriveOn(Screen::Run);
}

void TForm1::BitBtn2Click(Component*) {
  Fini->setVisible(false);
  jouer();
  arriveOn(Screen::Level);
}

void TForm1::BitBtn3Click(Component*) {
  Fini->setVisible(false);
  Entree->setVisible(true);
  arriveOn(Screen::Entry);
}

// Quitting takes this copy's presence away as closing the window does: otherwise the teacher
// would see the child playing until the presence turns stale.
void TForm1::BitBtn4Click(Component*) {
  endPresence();
  app().Terminate();
}

void TForm1::BitBtn12Click(Component*) {
  Entree->setVisible(false);
  commence->setVisible(false);
  BitBtn5->setVisible(false);
  BitBtn6->setEnabled(true);
  Label1->setCaption(_("Mode apprentissage."));
  st.joueur.reset();
  arriveOn(Screen::Learning);
}

void TForm1::ComboBox1Change(Component*) {
  chargeinfos();
}

void TForm1::Edit2DblClick(Component*) {
  Edit2->setText("");
  Edit2->SetFocus();
}

void TForm1::MenuItem5Click(Component*) {
  if (Entree->Visible() || !st.joueur) return;
  if (st.niveau > 1) {
    detruireTout();
    effacerSelec();
    BitBtn5->setEnabled(false);
    sauveResultat();
    st.niveau = st.niveau - 1;
    jouer();
  }
  const bool levelChanged = commence->Visible();
  Fini->setVisible(false);
  if (levelChanged) arriveOn(Screen::Level);
}

void TForm1::MenuItem7Click(Component*) {
  if (Entree->Visible() || !st.joueur) return;
  if (st.niveau < kLevelCount) {
    detruireTout();
    effacerSelec();
    BitBtn5->setEnabled(false);
    sauveResultat();
    st.niveau = st.niveau + 1;
    jouer();
  }
  const bool levelChanged = commence->Visible();
  Fini->setVisible(false);
  if (levelChanged) arriveOn(Screen::Level);
}

void TForm1::MenuItem6Click(Component*) {
  if (Fini->Visible()) return;
  detruireTout();
  effacerSelec();
  Timer2->setEnabled(false);
  Timer3->setEnabled(false);
  BitBtn5->setEnabled(false);
  sauveResultat();
  Entree->setVisible(true);
  commence->setVisible(false);
  arriveOn(Screen::Entry);
}

void TForm1::MenuItem4Click(Component*) {
  sauveResultat();
  endPresence();
  app().Terminate();
}

void TForm1::MenuItem1Click(Component*) {}

void TForm1::MenuItem2Click(Component*) {
  app().ShowMessage(
      formatText(_("Ce logiciel vous est proposé par %s"), environment().author.c_str()) + "\r" +
      environment().contact);
}

}  // namespace frac
