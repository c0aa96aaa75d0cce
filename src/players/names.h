#pragma once
// The names children register under: which are refused and why, and when two names are the
// same player's. Pure: touches no file but to see whether a name is taken.
#include <string>
#include <string_view>
#include <vector>

namespace frac {

// The form under which names are compared: Unicode's composed normal form (NFC), so that a
// name typed with a separate accent (NFD) is the same name. Bytes that are not UTF-8 are kept.
std::string nameKey(std::string_view name);

// Why "Inscrire" refuses name in the data folder dossier, whose players are roster; empty
// when it may be registered. In French, for the child at the keyboard: an empty name or the
// prompt, spaces at either end, characters that do not show (zero-width, direction marks,
// controls), bytes that are not UTF-8, "/", "." and "..", a temporary file's name, "null",
// a name too long for the folder (or a folder whose path leaves no room for any name), a name
// already taken, or one that is written the same as a player's of the roster.
std::string newNameRefusal(std::string_view dossier, std::string_view name,
                           const std::vector<std::string>& roster);

}  // namespace frac
