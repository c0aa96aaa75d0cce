#pragma once
// Writing the class's CSV: to a file chosen in the window, or from the command line to a file
// or to standard output, without a display.
#include <cstdio>
#include <string>

namespace frac {

// Writes the export at path (replaced whole: a reader never sees half of it). Throws
// std::runtime_error with a French message on failure.
void saveExport(const std::string& path, const std::string& csv);

// `fractions --classe --csv FILE`: the class of dossier as CSV to FILE ("-": out). French
// messages go to err: one per player file that could not be read (left out of the export),
// and the reason of a failure. Returns the exit status: 0, or 1 when the export failed.
int exportClass(const std::string& dossier, const std::string& file, std::FILE* out,
                std::FILE* err);

}  // namespace frac
