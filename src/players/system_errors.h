#pragma once
// System errors as the program's users read them: one French wording of each errno, shared by
// the child's program and the teacher's view, and the error that carries it with the file's path.
#include <stdexcept>
#include <string>

#include "components/i18n.h"

namespace frac {

// A file that cannot be read or written. cause() says why in French words a teacher
// understands ("plus de place sur le disque"); what() is "Fichier « PATH » : CAUSE.".
class IoError : public std::runtime_error {
 public:
  IoError(std::string path, std::string cause, int err = 0);
  const std::string& path() const { return path_; }
  const std::string& cause() const { return cause_; }
  int error() const { return err_; }  // errno when the system gave one, else 0

 private:
  std::string path_, cause_;
  int err_;
};

// The French words for a system error number.
std::string frenchCause(int err);

// Why a player file is busy: another copy of the program holds its lock past the wait.
inline constexpr char kLockTimeoutCause[] =
    N_("le fichier est occupé par un autre poste de la classe depuis plusieurs secondes");

}  // namespace frac
