// Where the program is in the file system, for walking up from the current directory without
// running anything.
#ifndef CCOMMIT_BASE_PATHS_H_
#define CCOMMIT_BASE_PATHS_H_

#include <string>

#include "base/error.h"

// The absolute path of the current directory. The failure reads "getcwd: <error>".
Expected<std::string> CurrentDirectory();

#endif  // CCOMMIT_BASE_PATHS_H_
