#include "exercise/exercises.h"

#include <algorithm>
#include <climits>
#include <span>
#include <vector>

#include "components/i18n.h"

namespace frac {

namespace {

constexpr std::int32_t kFirstPosition = 1;
constexpr std::int32_t kLastPosition = 57;
constexpr std::int64_t kHistorySize = 11;
constexpr std::int32_t kLastHistoryIndex = 10;

// With a sound generator a draw that keeps failing this long has no real chance left; only a
// misbehaving generator gets here, and the draw then picks directly instead of looping.
constexpr int kMaxDraws = 1000;

// Residue of a modulo m (m >= 1), never negative. compteur is summed in 64 bits so that a
// counter near its limit cannot overflow, and a counter that has wrapped below 0 still gives
// a valid residue.
std::int64_t residue(std::int64_t a, std::int64_t m) {
  const std::int64_t r = a % m;
  return r < 0 ? r + m : r;
}

int randomBound(std::int64_t n) {
  return static_cast<int>(std::min<std::int64_t>(n, INT_MAX));
}

bool hasFreePosition(const ExerciseState& st, std::int32_t lo, std::int32_t hi) {
  for (std::int32_t p = lo; p <= hi; ++p) {
    if (!dejaFait(st, p, kLastHistoryIndex)) return true;
  }
  return false;
}

// Pick for a range the level table never gives (empty, too short, past the table, or with
// every position still remembered): a position of the range clamped to the table, avoiding the
// remembered ones when it can, or of the whole table when nothing of the range is left.
std::int32_t fallbackPosition(const ExerciseState& st, std::int32_t lo, std::int32_t hi,
                              const RandomFn& random) {
  if (lo > hi) {
    lo = kFirstPosition;
    hi = kLastPosition;
  }
  std::vector<std::int32_t> candidates;
  for (std::int32_t p = lo; p <= hi; ++p) {
    if (!dejaFait(st, p, kLastHistoryIndex)) candidates.push_back(p);
  }
  if (candidates.empty()) {
    for (std::int32_t p = lo; p <= hi; ++p) candidates.push_back(p);
  }
  const auto n = static_cast<std::int64_t>(candidates.size());
  return candidates[static_cast<std::size_t>(residue(random(randomBound(n)), n))];
}

// Next write index of the ring: its length is borneMax - 2, at most 11. A range too short for a
// ring keeps one entry, at index 0.
std::int32_t nextRingIndex(std::int64_t index, std::int32_t borneMax) {
  const std::int64_t length = std::int64_t{borneMax} - 2;
  if (length < 1) return 0;
  return static_cast<std::int32_t>(((index + 1) % length) % kHistorySize);
}

}  // namespace

void resetHistory(ExerciseState& st) {
  st.historique.fill(0);
  st.posHistorique = 1;
}

bool dejaFait(const ExerciseState& st, std::int32_t x, std::int32_t dernier) {
  if (dernier < 0) return false;
  const auto looked = std::span(st.historique)
                          .first(std::min<std::size_t>(static_cast<std::size_t>(dernier) + 1,
                                                       st.historique.size()));
  return std::ranges::find(looked, x) != looked.end();
}

std::int32_t drawPosition(ExerciseState& st, std::int32_t borneMin, std::int32_t borneMax,
                          const RandomFn& random) {
  const std::int32_t lo = std::max(borneMin, kFirstPosition);
  const std::int32_t hi = std::min(borneMax, kLastPosition);

  // The ranges of the level table: each draw yields 0 .. borneMax, and the position
  // compteur mod (borneMax + 1) comes out twice as often as the others.
  const bool levelRange = borneMin >= kFirstPosition && borneMax >= 4 &&
                          borneMax <= kLastPosition && hasFreePosition(st, lo, hi);
  std::int32_t tirage = 0;
  if (levelRange) {
    int draws = 0;
    while (dejaFait(st, tirage, kLastHistoryIndex) || tirage < borneMin) {
      if (++draws > kMaxDraws) {
        tirage = 0;
        break;
      }
      const std::int64_t sum = std::int64_t{random(borneMax + 2)} + st.compteur;
      tirage = static_cast<std::int32_t>(residue(sum, std::int64_t{borneMax} + 1));
    }
  }
  if (tirage == 0) tirage = fallbackPosition(st, lo, hi, random);

  st.tirage = tirage;
  const std::int64_t index = residue(st.posHistorique, kHistorySize);
  st.historique[static_cast<std::size_t>(index)] = tirage;
  st.posHistorique = nextRingIndex(index, borneMax);
  return tirage;
}

std::int32_t drawNumerator(ExerciseState& st, std::int32_t den, const RandomFn& random) {
  st.denDemande = den;
  std::int32_t numTire = st.numTire;
  if (den > 3) {
    // Starts from the last numerator, which is always avoided, so at least one draw is made.
    // Out of 1 .. den - 1 at most two values are avoided, so one is always left.
    const auto avoided = [&](std::int32_t n) {
      return n == st.numAvantDernier || n == st.numDernier || n < 1 || n >= den;
    };
    int draws = 0;
    while (avoided(numTire)) {
      if (++draws > kMaxDraws) {
        numTire = 1;
        while (avoided(numTire)) ++numTire;
        break;
      }
      const std::int64_t sum =
          std::int64_t{random(randomBound(std::int64_t{den} + 1))} + st.compteur;
      numTire = static_cast<std::int32_t>(residue(sum, den));
    }
  } else if (den >= 1) {
    // Halves and thirds: too few numerators to avoid the previous ones.
    numTire = static_cast<std::int32_t>(residue(st.compteur, den));
  } else {
    numTire = 1;  // not a denominator of the table; nothing to divide by
  }
  if (numTire == 0) numTire = 1;

  st.numTire = numTire;
  st.numAvantDernier = st.numDernier;
  st.numDernier = numTire;
  st.numDemande = numTire;
  return numTire;
}

std::string instructionAc1(std::int32_t n) {
  return formatText(_(" Coupe une bande unité en %d morceaux identiques."), n);
}

std::string instructionAc2(std::int32_t a, std::int32_t b) {
  return formatText(_(" Représente %d / %d de la bande unité."), a, b);
}

}  // namespace frac
