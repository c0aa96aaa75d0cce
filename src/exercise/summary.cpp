#include "exercise/summary.h"

#include <unordered_map>
#include <vector>

#include "components/i18n.h"

namespace frac {

namespace {

struct Distinct {
  const Integer* den;
  std::uint64_t count;
};

}  // namespace

Summary summarize(std::span<const PieceRun> runs) {
  Summary out;

  // One pass over the runs: counts, runs of equal denominators, and the pieces gathered per
  // distinct denominator so that the GMP work below is done once per denominator, not per
  // piece. Empty runs are skipped entirely: they neither start nor split a run.
  std::unordered_map<std::uint32_t, std::size_t> slot;
  std::vector<Distinct> distinct;
  bool any = false;
  std::uint32_t lastId = 0;
  std::size_t lastSlot = 0;
  for (const PieceRun& run : runs) {
    if (run.count == 0) continue;
    out.nbMorceaux += run.count;
    if (any && run.denId == lastId) {
      distinct[lastSlot].count += run.count;
      continue;
    }
    ++out.nbSortes;
    any = true;
    lastId = run.denId;
    const auto [it, inserted] = slot.try_emplace(run.denId, distinct.size());
    if (inserted) distinct.push_back({run.den, 0});
    lastSlot = it->second;
    distinct[lastSlot].count += run.count;
  }
  if (!any) return out;

  for (const Distinct& d : distinct) {
    out.total += static_cast<std::int64_t>(d.count) * roundedSize(*d.den);
    out.p = ppcm(out.p, *d.den);
  }
  Integer share;
  for (const Distinct& d : distinct) {
    mpz_divexact(share.get_mpz_t(), out.p.get_mpz_t(), d.den->get_mpz_t());
    out.s += share * toInteger(d.count);
  }
  out.g = pgcd(out.s, out.p);
  return out;
}

std::array<std::string, 9> summaryLines(const Summary& s, std::int32_t nbUnites) {
  std::array<std::string, 9> lines;
  lines[1] = _("Nombre de morceaux :") + std::to_string(s.nbMorceaux);
  if (s.nbMorceaux == 0) return lines;

  lines[2] = s.nbSortes <= 1 ? _("Tous identiques !") : _("Pas tous identiques !");
  // Each piece is rounded on its own, so the total can pass the strips laid out (seven
  // sevenths make 1.00002); the line then names the strip count instead.
  if (s.total > static_cast<std::int64_t>(nbUnites) * 100000) {
    lines[3] = _("Total : ") + std::to_string(nbUnites);
  } else {
    lines[3] = _("Total :") + writeTotal(s.total);
  }
  const std::string num = s.s.get_str();
  const std::string den = s.p.get_str();
  lines[4] = _("sommeDividents : ") + num;
  lines[5] = _("ppcm : ") + den;
  lines[6] = formatText(_("Fraction : %s sur %s"), num.c_str(), den.c_str());
  lines[7] = _("pgcd : ") + s.g.get_str();
  const Integer reducedNum = s.s / s.g;
  const Integer reducedDen = s.p / s.g;
  lines[8] = formatText(_("Fraction réduite : %s sur %s"), reducedNum.get_str().c_str(),
                        reducedDen.get_str().c_str());
  return lines;
}

std::string piecesCaption(std::uint64_t nbMorceaux) {
  return std::string(_("Nombre de morceaux")) + "\r" + std::to_string(nbMorceaux);
}

}  // namespace frac
