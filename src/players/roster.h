#pragma once
// Registering and loading a player: what the window's player operations do on disk, with their
// failures worded in French for the error box (recording a judged level is folder_service.h's).
// The folder and the player are passed in; nothing here shows anything.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "players/playerfile.h"

namespace frac {

// Registers nom in dir (ending with "/") with the level text niv. Throws std::runtime_error
// "NOM n'a pas pu être inscrit : CAUSE.\nFichier : PATH" when the file cannot be made.
void registerPlayer(const std::string& dir, const std::string& nom, std::string_view niv,
                    const WriteOptions& options = {});

// What the window shows of a player file: its level and the lines of its list.
struct PlayerView {
  std::int32_t niveau = 0;
  std::vector<std::string> shown;
};
// From the file's bytes; throws InvalidInteger when the level line is not a number.
PlayerView playerView(std::string_view bytes);

// The bytes of nom's file, or nothing when no file has that name. Throws std::runtime_error
// "Le fichier de NOM n'a pas pu être lu : CAUSE.\nFichier : PATH" when it cannot be read.
std::optional<std::string> readPlayer(const std::string& dossier, const std::string& nom);

}  // namespace frac
