#pragma once
// Extra time for the children entitled to it: a factor on the level clock's interval, per
// player, kept in one small settings file inside the data folder, a GLib key file that the
// roster never lists (it lies in a sub-folder):
//
//   DOSSIER/Reglages/temps.ini
//   [Temps supplémentaire]
//   Joueurs=Léo;Zoé;
//   Facteurs=1.33;1.5;
//
// Read by the child's program each time a level starts, written by the teacher's view. Without
// the file, or without the player in it, the factor is 1: everything as without extra time.
#include <map>
#include <string>

namespace frac {

inline constexpr double kMinExtraTime = 1.0, kMaxExtraTime = 3.0;

// The settings file's folder and name inside the data folder dossier.
std::string settingsFolder(const std::string& dossier);
inline constexpr const char* kExtraTimeFile = "temps.ini";

// Every player's factor from the file's bytes; entries that do not read, or whose factor is
// outside [kMinExtraTime, kMaxExtraTime], are left out.
std::map<std::string, double> extraTimesFromBytes(const std::string& bytes);
// The file's bytes with name's factor set (a factor of 1 removes the player).
std::string withExtraTime(const std::string* current, const std::string& name, double factor);

// The factor of name (1 without the file, the player or a valid factor). Never throws.
double extraTimeFactor(const std::string& dossier, const std::string& name);
// Every player's factor.
std::map<std::string, double> extraTimes(const std::string& dossier);
// Sets name's factor through the locked writer of the players' files; throws IoError.
void setExtraTime(const std::string& dossier, const std::string& name, double factor);

}  // namespace frac
