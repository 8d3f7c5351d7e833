/*
 * Calls getcwd with a buffer that starts at 256 bytes and doubles on ERANGE.
 */
#include "base/paths.h"

#include <errno.h>
#include <unistd.h>

#include "base/sys_text.h"

Expected<std::string> CurrentDirectory() {
  return UnlessOutOfMemory("getcwd", [&]() -> Expected<std::string> {
    std::string path(256, '\0');
    for (;;) {
      if (getcwd(path.data(), path.size()) != nullptr) {
        // Drops the terminating null and the unused bytes after it.
        path.resize(path.find('\0'));
        return path;
      }
      if (errno != ERANGE) return Error::Failure("getcwd: " + ErrnoText(errno));
      path.resize(path.size() * 2);
    }
  });
}
