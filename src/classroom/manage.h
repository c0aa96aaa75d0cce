#pragma once
// Changes the teacher makes to the class, each through the players' one locked writer
// (updatePlayerFile), so that a child's program recording a result meanwhile keeps its line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "classroom/classroom.h"
#include "exercise/levels.h"
#include "players/extra_time.h"
#include "players/playerfile.h"

namespace frac {

// The lowest and highest level a teacher may set.

// The file's bytes with its level line set to niveau; the heading lines are made when the file
// is too short to hold them, and every results line is kept. null (the file is gone) throws:
// a player the teacher no longer sees is not made again.
std::string withLevel(const std::string* current, std::int32_t niveau);

// Sets the level of the player name of dossier (kFirstLevel to kLevelCount); throws
// std::runtime_error with a French message.
void setLevel(const std::string& dossier, const std::string& name, std::int32_t niveau);

// The level a teacher typed ("4", " 4 "), or nothing when it is not a level one may set.
std::optional<std::int32_t> typedLevel(const std::string& text);

// The extra-time factor a teacher typed ("1,33", "1.5", "1"), or nothing outside 1 to 3.
std::optional<double> typedFactor(const std::string& text);

// Nothing is ever deleted: a removed player and a finished school year go to folders inside
// the data folder that the roster never lists.
std::string archiveFolder(const std::string& dossier);  // dossier + "Archives/"
inline constexpr const char* kRemovedFolder = "Retirés";

// Sets name's extra time (the teacher's view); throws std::runtime_error with a French message
// that says what to change when the system refused for want of rights.
void changeExtraTime(const std::string& dossier, const std::string& name, double factor);

// The settings' problems as the teacher reads them: the file, then one line per problem with its
// number and text. Empty without problems.
std::string settingsProblemsText(const std::string& dossier,
                                 const std::vector<ExtraTimeProblem>& problems);

// Why the settings file could not be written, in the teacher's words: the system's are a player
// file's, so a folder in the settings file's place is named for what it is.
std::string settingsCause(const std::string& dossier, const IoError& e);

// Renames the player from to to (a name "Inscrire" would accept, renameRefusal's reason
// thrown otherwise); the extra time follows.
void renamePlayer(const std::string& dossier, const std::string& from, const std::string& to);
// Moves the player's file to Archives/Retirés/ (as "NAME (2)" and so on when the name is
// taken there); returns the path it now has.
std::string removePlayer(const std::string& dossier, const std::string& name);
// The children removed from the class: the files of Archives/Retirés/, by the names they have
// there, in the roster's order.
std::vector<std::string> removedPlayers(const std::string& dossier);
// The name a removed child comes back under: the name its file had when it was removed (the
// folder's moves say), else its archived name without the " (2)" a removal adds to a name
// already taken there.
std::string restoredName(const std::string& dossier, const std::string& archived);
// Why archived cannot come back under restoredName now, in the teacher's words (the name taken
// by another child since, or another of the names the folder refuses); empty when it can.
std::string restoreRefusal(const std::string& dossier, const std::string& archived);
// Brings the removed child archived back into the class under restoredName, its file and its
// extra time as they were; never replaces a file that took the name meanwhile. Throws
// std::runtime_error with a French message (restoreRefusal's first). Returns the name.
std::string restorePlayer(const std::string& dossier, const std::string& archived);
// The school year a day belongs to, "2026-2027" from 1 September 2026 to 31 August 2027: the
// summer goes with the year that ends, prepared for in August or not.
std::string schoolYear(const Date& day);
// The school year a new year run on today closes, named after the results it archives: the year
// most of the class's results lines belong to (a later one on a tie), lines dated after today
// (a wrong clock) left out; today's school year when there is none. So a new year run on the
// first days of September, or in June, names the year the children worked in.
std::string yearToArchive(const ClassRecord& c, const Date& today);
// A new school year: every player file, and the extra-time settings, moved to
// Archives/<year>/ (yearToArchive of the folder as it is); the roster is then empty. Returns how
// many players were moved.
int newSchoolYear(const std::string& dossier, const Date& today);
// The same into Archives/<year>/, the year the teacher was told.
int newSchoolYear(const std::string& dossier, const std::string& year);

}  // namespace frac
