#pragma once
// French causes, in words a teacher understands, for the errors that a folder shared over the
// network gives where a local disk would not (a server that no longer answers, a share that
// refuses an operation). The general table of causes asks here first.
#include <string>

namespace frac {

// The cause of err for any operation on a shared folder; null when err means nothing
// particular to a network (the general table says it).
const char* networkCause(int err);

// The cause of err for an operation on the names of the folder (create, rename, link,
// remove), where EINVAL, EPERM and EBUSY mean that the share refuses what a local disk does;
// null otherwise.
const char* folderRefusalCause(int err);

// A cause for an error no table knows: never a bare number; the error's symbolic name in
// brackets, for the technician.
std::string unexpectedCause(int err);

}  // namespace frac
