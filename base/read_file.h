// Reading a whole file, or a whole input stream, into memory.
#ifndef CCOMMIT_BASE_READ_FILE_H_
#define CCOMMIT_BASE_READ_FILE_H_

#include <optional>
#include <string>

#include "base/error.h"

// The bytes of the file at path. Failures: "open <path>: <error>", "read <path>: <error>"
// ("read <path>: cannot allocate memory" when the contents do not fit in memory).
Expected<std::string> ReadFile(const std::string& path);

// The bytes of the file at path, or nothing when there is no such file (open fails with
// ENOENT or ENOTDIR). Other failures are those of ReadFile.
Expected<std::optional<std::string>> ReadFileIfExists(const std::string& path);

// The bytes of fd up to end of input; name stands for it in the failure, as path does above.
Expected<std::string> ReadToEnd(int fd, const std::string& name);

#endif  // CCOMMIT_BASE_READ_FILE_H_
