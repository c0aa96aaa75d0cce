#include "exercise/levels.h"

#include <algorithm>

#include "components/i18n.h"

namespace frac {

namespace {

// Levels 1 to 10. Both activities walk the same five ranges; at each range the activity-2
// level gets the longer clock.
constexpr std::array<LevelRow, kLevelCount> kLevels{{
    {1, 2000, 1, 5, false, false},
    {1, 2500, 1, 20, false, false},
    {1, 3000, 1, 37, true, false},
    {1, 3000, 1, 57, true, false},
    {1, 3500, 21, 57, true, false},
    {2, 3000, 1, 5, true, true},
    {2, 3500, 1, 20, true, true},
    {2, 4000, 1, 37, true, true},
    {2, 4500, 1, 57, true, true},
    {2, 5000, 21, 57, true, true},
}};

}  // namespace

std::optional<LevelRow> levelRow(int niveau) {
  if (niveau < kFirstLevel || niveau > kLevelCount) return std::nullopt;
  return kLevels[static_cast<std::size_t>(niveau - kFirstLevel)];
}

int playedLevel(int niveau) {
  // Passing the last level stores the one after it; a level below the first only comes from an
  // edited player file and has no row of its own, so it is played as the first level.
  return std::clamp(niveau, kFirstLevel, kLevelCount);
}

std::string levelTitle(const std::string& joueur, int niveau) {
  return formatText(_(" Activités sur les fractions. Tu es %s et tu joues au niveau %d."),
                    joueur.c_str(), niveau);
}

// Every denominator is a product of 2, 3, 5, 7 and 11, the cuts on offer, so each can be
// reached by cutting in stages.
const std::array<FractionEntry, 58> tableFractions{{
    {0, 0},  // no exercise uses position 0
    {1, 2},   {1, 3},   {1, 5},  {1, 7},  {1, 11}, {1, 4},  {1, 6},  {1, 8},  {1, 9},  {1, 10},
    {1, 14},  {1, 22},  {1, 15}, {1, 21}, {1, 33}, {1, 25}, {1, 35}, {1, 55}, {1, 49}, {1, 77},
    {1, 12},  {1, 20},  {1, 28}, {1, 44}, {1, 18}, {1, 30}, {1, 42}, {1, 66}, {1, 50}, {1, 70},
    {1, 110}, {1, 27},  {1, 45}, {1, 63}, {1, 99}, {1, 75}, {1, 98}, {1, 36}, {1, 60}, {1, 4},
    {1, 8},   {1, 16},  {1, 32}, {1, 64}, {1, 3},  {1, 9},  {1, 27}, {1, 81}, {1, 5},  {1, 25},
    {1, 75},  {1, 100}, {1, 90}, {1, 24}, {1, 54}, {1, 56}, {1, 4},
}};

}  // namespace frac
