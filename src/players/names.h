#pragma once
// The names children register under: which are refused and why, and when two names are the
// same player's. Pure: touches no file but to see whether a name is taken.
#include <cstdint>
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
// one of the folder's own entries or the roster's prompt, a name too long for the folder (or a
// folder whose path leaves no room for any name), a name already taken, or one that is written
// the same as a player's of the roster.
std::string newNameRefusal(std::string_view dossier, std::string_view name,
                           const std::vector<std::string>& roster);

// The entries the program itself keeps in the data folder, which no player may be named after
// (compared without regard to letter case: a school's shared folder often ignores it).
inline constexpr const char* kArchiveFolderName = "Archives";   // removed players, past years
inline constexpr const char* kSettingsFolderName = "Reglages";  // the extra-time settings
inline constexpr const char* kRosterPrompt = "Qui joue ?";  // the roster's text, as in the layout

// Each rule a new name can break, in the order they are tested.
enum class NameProblem : std::uint8_t {
  None,
  Empty,  // empty, only spaces, or the registration field's prompt
  NotUtf8,
  EdgeSpace,  // a space at either end
  Invisible,  // a character that does not show
  Slash,
  Dots,           // "." or ".."
  Temporary,      // a temporary file's prefix
  Null,           // "null", no player for earlier versions
  Reserved,       // one of the folder's own entries; detail says which
  FolderTooLong,  // the folder's path leaves no room for any name
  TooLong,
  Taken,        // something of that name is in the folder already
  WrittenSame,  // written the same as a player's of the roster; detail says whose
};
struct NameCheck {
  NameProblem problem = NameProblem::None;
  std::string detail;
};
// The first rule name breaks in dossier, whose players are roster.
NameCheck checkNewName(std::string_view dossier, std::string_view name,
                       const std::vector<std::string>& roster);

// Why the teacher cannot rename a player to name (newNameRefusal's rules, roster holding the
// other players), in the teacher's words; empty when the name may be given.
std::string renameRefusal(std::string_view dossier, std::string_view name,
                          const std::vector<std::string>& roster);

// Whether French elides "de" (and "le") before name: "d'Anaïs", "d'Éloïse", "d'Yves", but "de
// Bruno", "de Yanis" (a y before a vowel is said as a consonant) and "de Hugo": an h is mute in
// some names and not in others (Hugo, Hanna, Hamid), which the spelling does not tell, and an
// unelided "de" before a name reads as careful where a wrong "d'" reads as a mistake. A name
// that starts with no letter is not elided.
bool elidesDe(std::string_view name);
// The text one or elided as French says "de" before name; both are marked for translation
// (_("Historique de %s") and _("Historique d'%s")) so that each language says its own.
inline const char* ofName(std::string_view name, const char* one, const char* elided) {
  return elidesDe(name) ? elided : one;
}

}  // namespace frac
