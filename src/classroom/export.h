#pragma once
// Writing the class's exports: to a file chosen in the window, or from the command line to a
// file or to standard output, without a display. An export never lands in the data folder.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "classroom/classroom.h"

namespace frac {

// Writes bytes at path, for a data folder dossier. Throws std::runtime_error with a French
// message, leaving everything as it was, when:
//  - path lies in dossier or in a folder inside it (compared by device and inode, so another
//    spelling, a link or a mount of the same folder is refused as well);
//  - the folder of path does not exist or cannot be written.
// What exists at path decides how it is written:
//  - nothing, or a regular file: a new file replaces it whole (a reader never sees half of it;
//    the old file's permission bits are kept);
//  - a symbolic link is followed: the file it leads to is written as above, the link stays;
//    a link leading nowhere is refused;
//  - anything else (a device such as /dev/null, a pipe, a terminal) is written into as it is
//    and never replaced; a pipe no one reads is refused rather than waited on;
//  - a folder is refused.
void saveExport(const std::string& dossier, const std::string& path, const std::string& bytes);

// What the command line exports.
struct ExportRequest {
  std::string file;  // "-": standard output
  CsvFormat format = kCsvStandard;
  bool perPlayer = false;  // one row per player instead of one per results line
};

// `fractions --classe --csv FILE`: the class of dossier to FILE. French messages go to err:
// one per player file that could not be read (left out of the results export), and the reason
// of a failure. Returns the exit status: 0, or 1 when the folder could not be read or the
// export not written.
int exportClass(const std::string& dossier, const ExportRequest& request, std::FILE* out,
                std::FILE* err);

}  // namespace frac
