#pragma once
// Judging a board against the current exercise. Pure: the caller counts the pieces and reads
// the displayed fraction.
#include <cstdint>
#include <string>

#include "exercise/fraction.h"

namespace frac {

struct Verdict {
  bool correct;
  std::string raison;  // reasons joined by "\r", as they follow "Non !\r"
};

// Activity 1: nbMorceaux identical pieces (nbSortes runs) cut from a board of nbUnites strips,
// nbDemande asked.
Verdict judgeAc1(std::uint64_t nbMorceaux, std::uint64_t nbSortes, std::int32_t nbDemande,
                 std::int32_t nbUnites);

// Activity 2: the displayed fraction x over y against numDemande / denDemande, by value.
Verdict judgeAc2(const Integer& x, const Integer& y, std::int32_t numDemande,
                 std::int32_t denDemande);

}  // namespace frac
