#pragma once
// The variables the main window's handlers share, grouped by the subsystem that owns them.
// One object per window: a test makes a fresh program state with a fresh window.
#include <cstdint>
#include <optional>
#include <string>

#include "components/types.h"
#include "exercise/exercises.h"
#include "exercise/fraction.h"

namespace frac {

struct ProgramState {
  // Shell: the level being played and its exercise range.
  std::int32_t niveau = 1;
  std::int32_t activite = 1;
  std::int32_t dejaEnregistre = 0;
  std::int32_t borneMin = 0;
  std::int32_t borneMax = 0;

  // Strip board.
  std::int32_t nbShapes = 0;
  std::int32_t nbUnites = 0;
  TColor couleurShapes = clYellow;
  Integer diviseurCoupe = 0;

  // Board summary.
  std::uint64_t nbMorceaux = 0;
  std::uint64_t nbSortes = 0;

  // Exercises.
  ExerciseState ex;

  // Answer check.
  std::int32_t dejaVerifie = 0;
  std::string raison;

  // Players and results. The player whose file the game reads and writes: none before a
  // player is chosen, in learning mode, and when the chosen file could not be loaded.
  std::optional<std::string> joueur;
  // The level the player file held when this copy last read or wrote it: a judgement builds
  // on the file's level instead when another copy of the program changed it meanwhile.
  std::int32_t niveauLu = 0;
  // The failure already shown for the run in progress: a later judgement of the same run
  // (another menu command, closing) tries the write again but does not show it twice.
  std::string echecSignale;
  std::int32_t points = 0;
  std::int32_t tempsEcoule = 0;
  TColor couleurGauge = 0xAA10AA;
};

}  // namespace frac
