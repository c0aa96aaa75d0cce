#pragma once
// The graded levels (kFirstLevel to kLevelCount) and the exercise table. Pure data and lookups.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace frac {

// The levels a player goes through, from the first to the last.
inline constexpr int kFirstLevel = 1;
inline constexpr int kLevelCount = 10;

struct LevelRow {
  int activite;  // 1 or 2
  int interval;  // level clock interval, ms
  int borneMin;  // exercise-table positions, inclusive
  int borneMax;
  bool showLBouts;  // piece-count label shown (levels 3 to 10)
  bool eraseTools;  // erase tools shown (activity 2)
};

// Row of a level kFirstLevel to kLevelCount, nothing otherwise.
std::optional<LevelRow> levelRow(int niveau);

// The level actually played for a stored level: past the last plays as the last, below the
// first as the first.
int playedLevel(int niveau);

// Window title for a player at a level: " Activités sur les fractions. Tu es Léa et tu joues
// au niveau 3."
std::string levelTitle(const std::string& joueur, int niveau);

struct FractionEntry {
  std::int32_t numerateur;  // always 1, never read
  std::int32_t denominateur;
};

// Positions 1 to 57; position 0 is a placeholder that no exercise uses.
extern const std::array<FractionEntry, 58> tableFractions;

}  // namespace frac
