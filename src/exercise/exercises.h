#pragma once
// Drawing exercises: table positions avoiding the recent ones, activity-2 numerators avoiding
// the two previous ones, and the instruction texts. Randomness is passed in.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace frac {

// Random(n): uniform over 0 .. n-1.
using RandomFn = std::function<int(int)>;

// The exercise variables shared by the proposers, the pacing timer and the answer check.
struct ExerciseState {
  std::array<std::int32_t, 11> historique{};  // ring of the last L positions (indexes 0..L-1)
  std::int32_t posHistorique = 0;
  std::int32_t compteur = 0;  // Timer1 ticks since start-up, never reset
  std::int32_t attente = 0;   // Timer3 ticks since it was last started
  std::int32_t tirage = 0;    // table position of the current exercise
  std::int32_t nbDemande = 0;
  std::int32_t numDemande = 0;
  std::int32_t denDemande = 0;
  std::int32_t numTire = 0;
  std::int32_t numDernier = 0;
  std::int32_t numAvantDernier = 0;
};

// Empty history for a new level: all eleven entries 0, write position 1.
void resetHistory(ExerciseState& st);

// True when one of historique[0] .. historique[dernier] equals x.
bool dejaFait(const ExerciseState& st, std::int32_t x, std::int32_t dernier);

// The position draw: sets tirage to a position in borneMin..borneMax (never 0) that is not
// among the recent ones, records it in the ring and advances posHistorique. Always ends,
// whatever range it is given.
std::int32_t drawPosition(ExerciseState& st, std::int32_t borneMin, std::int32_t borneMax,
                          const RandomFn& random);

// The activity-2 numerator for denominator den (>= 2): sets numTire, numAvantDernier,
// numDernier and numDemande; returns the numerator.
std::int32_t drawNumerator(ExerciseState& st, std::int32_t den, const RandomFn& random);

// " Coupe une bande unité en 25 morceaux identiques."
std::string instructionAc1(std::int32_t n);
// " Représente 3 / 5 de la bande unité."
std::string instructionAc2(std::int32_t a, std::int32_t b);

}  // namespace frac
