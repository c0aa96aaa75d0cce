#pragma once
// Changes the teacher makes to the class, each through the players' one locked writer
// (updatePlayerFile), so that a child's program recording a result meanwhile keeps its line.
#include <cstdint>
#include <optional>
#include <string>

namespace frac {

// The lowest and highest level a teacher may set.
inline constexpr std::int32_t kFirstLevel = 1;

// The file's bytes with its level line set to niveau; the heading lines are made when the file
// is too short to hold them, and every results line is kept. null (the file is gone) throws:
// a player the teacher no longer sees is not made again.
std::string withLevel(const std::string* current, std::int32_t niveau);

// Sets the level of the player name of dossier (kFirstLevel to kLevelCount); throws
// std::runtime_error with a French message.
void setLevel(const std::string& dossier, const std::string& name, std::int32_t niveau);

// The level a teacher typed ("4", " 4 "), or nothing when it is not a level one may set.
std::optional<std::int32_t> typedLevel(const std::string& text);

}  // namespace frac
