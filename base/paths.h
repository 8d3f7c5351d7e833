// Where the program is in the file system, and whether a name exists, for walking up from the
// current directory without running anything.
#ifndef CCOMMIT_BASE_PATHS_H_
#define CCOMMIT_BASE_PATHS_H_

#include <string>

#include "base/error.h"

// The absolute path of the current directory. The failure reads "getcwd: <error>".
Expected<std::string> CurrentDirectory();

// Whether anything (a file, a directory, a symbolic link, even a dangling one) has the name
// path. A name that cannot be looked at (no permission on a directory above) counts as absent.
bool NameExists(const std::string& path);

#endif  // CCOMMIT_BASE_PATHS_H_
