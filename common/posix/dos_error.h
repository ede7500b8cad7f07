// Translation of POSIX errno values into the DOS error numbers the file units report.
#pragma once

#include <string>

namespace kov::detail {

// The DOS error number for err raised by an operation on path: ENOENT becomes 2 (file not
// found) when the parent directory exists and 3 (path not found) when it does not.
int DosErrorFromErrno(int err, const std::string& path = std::string());

} // namespace kov::detail
