#pragma once
// Command-line options of the program, read once at start-up. Parsing is pure: the
// environment variable's value is passed in, and nothing is printed here.
#include <optional>
#include <string>
#include <vector>

#include "players/playerfile.h"

namespace frac {

struct Options {
  // Data folder of the players' files, always ending with "/".
  std::string dossier = kDefaultDossier;
  bool help = false;
  // The teacher's view of the class instead of the child's window.
  bool classe = false;
  // Read-aloud mode on from the start (the instruction and the results spoken).
  bool voixHaute = false;
  // With classe: write the class's results as CSV to this file ("-": standard output).
  std::optional<std::string> csv;
  // With csv: the French spreadsheet's kind (";", byte-order mark) instead of RFC 4180.
  bool tableur = false;
  // With csv: one row per player instead of one per results line.
  bool parJoueur = false;
  // The technician's check of the data folder (--verifier-dossier [DIR]) instead of a window.
  bool verifierDossier = false;
};

struct OptionsResult {
  Options options;
  std::string error;  // French, empty when the command line is valid
};

// args[0] is the program's name. envDossier is FRACTIONS_DOSSIER's value (null when unset);
// --dossier overrides it.
OptionsResult parseOptions(const std::vector<std::string>& args, const char* envDossier);

// The French text printed by --help.
std::string optionsHelp();

}  // namespace frac
