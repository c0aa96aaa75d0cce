// Judging the board when "Vérifier" is pressed, and the level clock.
#include "app/form1.h"
#include "exercise/judge.h"
#include "exercise/spoken.h"

namespace frac {

void TForm1::BitBtn5Click(Component*) {
  if (st.nbShapes != 0)
    verifier();
  else
    app().ShowMessage("Tu n'as rien fait !");
}

void TForm1::verifier() {
  if (st.dejaVerifie != 0) return;
  st.dejaVerifie = 1;
  Label1->setColor(0xFFAEF9);
  bool correct = BilanAc1();
  if (!correct) correct = BilanAc2();
  if (correct) {
    st.points = st.points + 1;
    lescore(st.points);
    app().ShowMessage("C'est bien !");
    announce(pointsWords(st.points) + ".");
    st.ex.attente = 0;
    Timer3->setInterval(100);
    Timer3->setEnabled(true);
  } else {
    app().ShowMessage("Non !\r" + st.raison);
    Timer2->setInterval(Timer2->Interval() + 250);
    st.dejaVerifie = 0;
  }
}

bool TForm1::BilanAc2() {
  if (st.activite != 2) return false;
  st.raison.clear();
  // The summary only ever writes whole numbers here, however large.
  Integer x(Ldivid->Caption()), y(Ldiviz->Caption());
  Verdict v = judgeAc2(x, y, st.ex.numDemande, st.ex.denDemande);
  st.raison = v.raison;
  return v.correct;
}

void TForm1::Timer2Timer(Component*) {
  st.tempsEcoule = st.tempsEcoule + 1;
  gaugeProgress(st.tempsEcoule);
  lescore(st.points);
  timeStep();
  if (st.tempsEcoule == 100) {
    Timer2->setEnabled(false);
    Timer3->setEnabled(false);
    BitBtn5->setEnabled(false);
    app().ShowMessage("C'est fini pour cette fois.");
    Fini->setVisible(true);
    detruireTout();
    effacerSelec();
    sauveResultat();
    arriveOn(Screen::End);
  }
}

}  // namespace frac
