// The main window's exercises: the board summary (the lines of LiBilan, the piece count and
// the stacked fraction), proposing exercises, judging the board when "Vérifier" is pressed, and
// the level clock. The rules are exercise/'s.
#include <cstdint>
#include <vector>

#include "app/form1.h"
#include "board/strips.h"
#include "components/i18n.h"
#include "exercise/exercises.h"
#include "exercise/judge.h"
#include "exercise/levels.h"
#include "exercise/spoken.h"
#include "exercise/summary.h"

namespace frac {

void TForm1::Bilan() {
  std::vector<PieceRun> runs = visibleRuns(pieces, static_cast<std::uint32_t>(st.nbShapes));
  Summary s = summarize(runs);
  std::array<std::string, 9> lines = summaryLines(s, st.nbUnites);
  st.nbMorceaux = s.nbMorceaux;
  LiBilan->setLine(1, lines[1]);
  LBouts->setCaption(piecesCaption(s.nbMorceaux));
  // The summary's lines are the memo's own words; a screen reader also gets them said plainly.
  LiBilan->setAccessibleDescription(boardWordsOf(s));
  if (s.nbMorceaux == 0) {
    Ldivid->setCaption("0");
    return;
  }
  st.nbSortes = s.nbSortes;
  for (std::size_t k : {2, 3, 5, 4, 6, 7, 8}) LiBilan->setLine(k, lines[k]);
  affichageFractionnaire(Integer(s.s / s.g).get_str(), Integer(s.p / s.g).get_str());
}

void TForm1::affichageFractionnaire(const std::string& numerateur,
                                    const std::string& denominateur) {
  Ldivid->setCaption(numerateur);
  Ldiviz->setCaption(denominateur);
  Ldivid->setLeft(Lbarre->Left() + (Lbarre->Width() - Ldivid->Width()) / 2);
  Ldiviz->setLeft(Lbarre->Left() + (Lbarre->Width() - Ldiviz->Width()) / 2);
}

// Counting for the activity-1 check: the same walk as the summary's first steps, without its
// arithmetic. The runs are already merged, so each one is a run of equal denominators.
bool TForm1::BilanAc1() {
  if (st.activite != 1) return false;
  std::vector<PieceRun> runs = visibleRuns(pieces, static_cast<std::uint32_t>(st.nbShapes));
  st.nbMorceaux = 0;
  for (const PieceRun& r : runs) st.nbMorceaux += r.count;
  st.nbSortes = runs.size();
  Verdict v = judgeAc1(st.nbMorceaux, st.nbSortes, st.ex.nbDemande, st.nbUnites);
  st.raison = v.raison;
  return v.correct;
}

// ---- Proposing exercises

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

// ---- Judging and the level clock

void TForm1::BitBtn5Click(Component*) {
  if (st.nbShapes != 0)
    verifier();
  else
    app().ShowMessage(_("Tu n'as rien fait !"));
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
    app().ShowMessage(_("C'est bien !"));
    announce(pointsWords(st.points) + ".", true);
    st.ex.attente = 0;
    Timer3->setInterval(100);
    Timer3->setEnabled(true);
  } else {
    app().ShowMessage(std::string(_("Non !")) + "\r" + st.raison);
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
    app().ShowMessage(_("C'est fini pour cette fois."));

    Fini->setVisible(true);
    detruireTout();
    effacerSelec();
    sauveResultat();
    arriveOn(Screen::End);
  }
}

}  // namespace frac
