#pragma once
// Which folder is the class's: the players' folder carries a marker (a folder of its own with
// the class folder's identity in it) made when the folder is first used, and every machine
// remembers, in the user's state folder, the identity of each players' folder it has used.
// A folder that lacks the marker it is known by (a mount point left empty by a dropped mount,
// where the path is a directory of the local disk) is never written: its writes would be
// hidden once the mount comes back. The locked writes make their temporary files inside the
// marker, so that a write into such a folder fails before it makes anything.
#include <optional>
#include <string>
#include <string_view>

#include "components/i18n.h"

namespace frac {

// The marker: a directory, so that the roster never lists it as a player (older copies of the
// program included).
inline constexpr std::string_view kMarkerName = ".fractions-dossier";

// dossier + the marker + "/": where locked writes make their temporary files.
std::string markerDirectory(const std::string& dossier);

// The identity the marker of dossier holds, or nothing when there is no marker (or it cannot
// be read).
std::optional<std::string> folderIdentity(const std::string& dossier);

// Makes the marker of dossier with a new identity where there is none; returns the identity
// the folder has afterwards. Throws IoError (with its French cause) when it cannot be made.
std::string markFolder(const std::string& dossier);

// The identities of the players' folders this machine has used, kept in a file of stateDir
// (the user's state folder for the program), by the folder's absolute path.
class KnownFolders {
 public:
  explicit KnownFolders(std::string stateDir) : dir_(std::move(stateDir)) {}
  std::optional<std::string> identityOf(const std::string& dossier) const;
  // Remembers (or forgets, with an empty identity) dossier's identity; throws IoError.
  void remember(const std::string& dossier, const std::string& identity) const;

 private:
  std::string dir_;
};

// dossier as an absolute, normalised path ending with "/".
std::string absoluteFolder(const std::string& dossier);

// The players' folder as this machine finds it.
struct FolderState {
  // True when the folder may be written: it carries the marker this machine knows it by, or
  // it was used here for the first time and has been marked.
  bool ours = false;
  // The identity of the folder when ours.
  std::string identity;
  // This machine had used the folder before: its writes go through the marker whether or not
  // it is there now.
  bool known = false;
  // The folder is there but may not be written (a read-only mount or share).
  bool readOnly = false;
  // Why it may not be written, in French; empty when ours.
  std::string why;
};

// Opens the players' folder at start-up. A folder this machine has used before must carry the
// marker it knew: nothing is made otherwise, not even the folder. A folder new to this
// machine is made where missing and marked where it has no marker yet; its identity is then
// remembered (not when stateDir is empty). Throws std::runtime_error with a French message
// when the folder is a file or cannot be made.
FolderState openClassFolder(const std::string& dossier, const std::string& stateDir);

// Whether the folder at dossier refuses every write: a read-only mount, or a share that says so.
bool folderReadOnly(const std::string& dossier);

// Why a write is not made: the folder lacks its marker.
inline constexpr char kNotOurFolderCause[] =
    N_("le dossier de la classe n'est pas là (dossier réseau absent ou coupé)");

}  // namespace frac
