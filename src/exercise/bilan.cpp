// The board summary on the main window: the lines of LiBilan, the piece count and the
// stacked fraction.
#include <vector>

#include "app/form1.h"
#include "exercise/judge.h"
#include "exercise/summary.h"

namespace frac {

namespace {
// The visible pieces in index order, as runs of one denominator.
std::vector<PieceRun> visibleRuns(const PieceStore& pieces, std::int32_t nbShapes) {
  std::vector<PieceRun> runs;
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(nbShapes); ++i) {
    const Piece& p = pieces[i];
    if (!p.visible) continue;
    if (!runs.empty() && runs.back().denId == p.den)
      ++runs.back().count;
    else
      runs.push_back({p.den, &pieces.denominators().value(p.den), 1});
  }
  return runs;
}
}  // namespace

void TForm1::Bilan() {
  std::vector<PieceRun> runs = visibleRuns(pieces, st.nbShapes);
  Summary s = summarize(runs);
  std::array<std::string, 9> lines = summaryLines(s, st.nbUnites);
  st.nbMorceaux = s.nbMorceaux;
  LiBilan->setLine(1, lines[1]);
  LBouts->setCaption(piecesCaption(s.nbMorceaux));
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
  std::vector<PieceRun> runs = visibleRuns(pieces, st.nbShapes);
  st.nbMorceaux = 0;
  for (const PieceRun& r : runs) st.nbMorceaux += r.count;
  st.nbSortes = runs.size();
  Verdict v = judgeAc1(st.nbMorceaux, st.nbSortes, st.ex.nbDemande, st.nbUnites);
  st.raison = v.raison;
  return v.correct;
}

}  // namespace frac
