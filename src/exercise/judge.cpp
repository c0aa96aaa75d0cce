#include "exercise/judge.h"

#include <utility>

#include "components/i18n.h"

namespace frac {

Verdict judgeAc1(std::uint64_t nbMorceaux, std::uint64_t nbSortes, std::int32_t nbDemande,
                 std::int32_t nbUnites) {
  const bool rightCount = std::cmp_equal(nbMorceaux, nbDemande);
  Verdict v{nbSortes < 2 && rightCount && nbUnites == 1, ""};
  if (!rightCount) v.raison = _("Pas le bon nombre de morceaux !");
  // The separator goes in even when no reason precedes it: the message then shows an empty
  // line under "Non !".
  if (nbSortes > 1) v.raison += std::string("\r") + _("Pas tous identiques !");
  if (nbUnites != 1) v.raison += std::string("\r") + _("Il ne faut prendre qu'une unité.");
  return v;
}

Verdict judgeAc2(const Integer& x, const Integer& y, std::int32_t numDemande,
                 std::int32_t denDemande) {
  const Integer num = numDemande;
  const Integer den = denDemande;
  // By value: a board showing 1 over 2 answers 2/4.
  Verdict v{x * den == num * y, ""};
  if (y != den) v.raison = _("Pas les bons morceaux !");
  if (x != num) v.raison = _("Pas le bon nombre de morceaux !");
  return v;
}

}  // namespace frac
