// Files kept between runs, where a planted symbolic link or a crash must not do harm: a
// private directory, a file replaced whole by a rename, and reading and removing a file
// without following a symbolic link at its name.
#ifndef CCOMMIT_BASE_SAFE_FILE_H_
#define CCOMMIT_BASE_SAFE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/temp_file.h"

// Creates the directory path with mode 0700 (which the umask may reduce), unless something
// exists there already. The failure reads "mkdir <path>: <error>".
Error MakePrivateDirectory(const std::string& path);

// Creates the directory path with mode (which the umask may reduce), unless something exists
// there already. The failure reads "mkdir <path>: <error>".
Error MakeDirectory(const std::string& path, unsigned mode);

// The mode a replaced file gets.
enum class FileMode {
  kPrivate,     // 0600, which the umask may reduce
  kExecutable,  // exactly 0755 whatever the umask: a program others run, such as a git hook
};

// Replaces the file at path by a new one (with mode, kPrivate unless given) that holds
// content. content goes to a fresh name in the same directory, "<path>.<number>", created
// exclusively and never through a symbolic link; it is written, synced to the disk and
// renamed over path, and the directory is synced. So path holds either what it held before
// or the whole of content, also after a crash, a full disk or a file-size limit, and a
// symbolic link at path is replaced itself, never followed. The directory is opened without
// following a symbolic link at its own name either. SIGINT, SIGTERM and SIGHUP are held back
// meanwhile, so that the fresh name is never left behind. Failures name the step and the file:
// "open <dir>: ...", "open <path>.<n>: ...", "write ...", "fsync ...", "rename ...", and
// "fsync <dir>: ..." when the directory cannot be synced after the rename (path then holds
// content, which a crash may still take back; EINVAL, a file system that cannot sync a
// directory, is no failure).
Error ReplaceFile(const std::string& path, std::string_view content,
                  NumberSource next = RandomNumber, FileMode mode = FileMode::kPrivate);

// Whether a symbolic link at the name read is followed.
enum class Links { kRefuse, kFollow };

// The contents of the regular file at path, or nothing when no file exists there. A symbolic
// link at path is not followed unless links says so ("open <path>: too many levels of
// symbolic links"), and a name that is not a regular file is refused without being opened for
// long ("read <path>: not a regular file"); a named pipe there cannot block. A file of more
// than max_size bytes is refused ("read <path>: file too large").
Expected<std::optional<std::string>> ReadFileIfAny(const std::string& path,
                                                   size_t max_size = SIZE_MAX,
                                                   Links links = Links::kRefuse);

// Removes the name path (a symbolic link there is removed, not what it points to). The
// failure reads "remove <path>: <error>".
Error RemoveFile(const std::string& path);

#endif  // CCOMMIT_BASE_SAFE_FILE_H_
