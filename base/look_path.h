// Finding a program through PATH, the way a shell would, but refusing a match that is only
// relative to the current directory; and whether a file is there at all.
#ifndef CCOMMIT_BASE_LOOK_PATH_H_
#define CCOMMIT_BASE_LOOK_PATH_H_

#include <string>
#include <string_view>

#include "base/error.h"

// Lexical clean-up of a slash-separated path: repeated separators, "." elements and ".."
// elements that can be resolved are removed; "" becomes ".".
std::string CleanPath(std::string_view path);

// Searches the entries of path_value (a PATH value; nullptr when PATH is unset) for an
// executable regular file called name. Gives the absolute path to run, or the failure
// 'exec: "name": ...'.
Expected<std::string> LookPath(std::string_view name, const char* path_value);

// Whether something is at path (following symbolic links).
bool PathExists(const std::string& path);

#endif  // CCOMMIT_BASE_LOOK_PATH_H_
