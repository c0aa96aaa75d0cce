// Applying the level table, resetting the working screen, and preparing a level run.
#include <cmath>

#include "app/form1.h"
#include "exercise/levels.h"
#include "players/extra_time.h"

namespace frac {

void TForm1::leniveau() {
  effacerSelec();
  LBouts->setVisible(false);
  // Levels outside the table come only from an altered or passed-10 player file: they are
  // played as the nearest level of the table.
  st.niveau = playedLevel(st.niveau);
  if (auto row = levelRow(st.niveau)) {
    st.activite = row->activite;
    // A child entitled to extra time has the level clock slowed by its factor (read now, so
    // that the teacher's change holds from the next level on).
    const double factor = st.joueur ? extraTimeFactor(env_.dossier, *st.joueur) : 1.0;
    Timer2->setInterval(static_cast<int>(std::lround(row->interval * factor)));
    if (row->showLBouts) LBouts->setVisible(true);
    st.borneMin = row->borneMin;
    st.borneMax = row->borneMax;
  }
  reinitialiser();
}

void TForm1::reinitialiser() {
  resetHistory(st.ex);
  // Levels are played by a chosen player only.
  setCaption(levelTitle(st.joueur.value_or(""), st.niveau));
  st.points = 0;
  st.tempsEcoule = 0;
  gaugeProgress(0);
  lescore(0);
  if (st.activite == 2) afficherSelec();
}

void TForm1::jouer() {
  Timer2->setEnabled(false);
  leniveau();
  commence->setVisible(true);
  Entree->setVisible(false);
  BitBtn1->setEnabled(false);
  st.dejaEnregistre = 0;
  st.echecSignale.clear();
}

}  // namespace frac
