#pragma once
// The technician's check of a players' folder: tries there every operation the program relies
// on and says, in French, what works, what does not and what it means for a class.
#include <string>
#include <vector>

namespace frac {

struct FolderCheckItem {
  std::string what;  // the operation, as a technician names it
  bool works = false;
  std::string detail;   // the cause when it does not work; empty otherwise
  std::string meaning;  // what it means for a class using the folder
  bool needed = false;  // the program cannot keep the players' files without it
};

struct FolderCheckReport {
  std::string dossier;
  std::vector<FolderCheckItem> items;
  bool usable = false;  // every needed operation works
};

// Runs the checks in dossier (made when missing), with files of temporary names that are
// removed again, and marks it as a class folder where it has no marker yet. Touches no player
// file. Then says what is left in the folder by interrupted writes (locks and temporary files,
// with their machine and age), whether the folder was marked, whether it is on this machine's
// own disk, and the results still waiting on this machine (in the journals of stateDir, the
// program's state folder; none looked at when empty).
FolderCheckReport checkFolder(const std::string& dossier, const std::string& stateDir = {});

// The report as printed: one block per operation, then the conclusion.
std::string formatFolderReport(const FolderCheckReport& report);

}  // namespace frac
