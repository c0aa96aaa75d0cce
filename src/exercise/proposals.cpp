// Proposing exercises in the instruction line, the tick counter and the pacing timer.
#include <cstdint>

#include "app/form1.h"
#include "exercise/exercises.h"
#include "exercise/levels.h"

namespace frac {

void TForm1::proposer() {
  if (st.activite == 1) proposerAc1();
  if (st.activite == 2) proposerAc2();
  Label1->setColor(0xB2F8C5);
  announce(Label1->Caption(), true);
}

void TForm1::proposerAc1() {
  drawPosition(st.ex, st.borneMin, st.borneMax, [this](int n) { return app().Random(n); });
  st.ex.nbDemande = tableFractions[static_cast<std::size_t>(st.ex.tirage)].denominateur;
  Label1->setCaption(instructionAc1(st.ex.nbDemande));
  st.dejaVerifie = 0;
}

void TForm1::proposerAc2() {
  drawPosition(st.ex, st.borneMin, st.borneMax, [this](int n) { return app().Random(n); });
  st.ex.denDemande = tableFractions[static_cast<std::size_t>(st.ex.tirage)].denominateur;
  drawNumerator(st.ex, st.ex.denDemande, [this](int n) { return app().Random(n); });
  Label1->setCaption(instructionAc2(st.ex.numDemande, st.ex.denDemande));
  st.dejaVerifie = 0;
}

void TForm1::Timer1Timer(Component*) {
  // Counts for the whole run; after about 31 years it wraps round instead of overflowing.
  st.ex.compteur = static_cast<std::int32_t>(static_cast<std::uint32_t>(st.ex.compteur) + 1u);
}

void TForm1::Timer3Timer(Component*) {
  st.ex.attente = st.ex.attente + 1;
  if (st.ex.attente == 5) {
    Timer3->setEnabled(false);
    proposer();
  }
}

}  // namespace frac
