// Recording the commit: the message goes to a private temporary file, git commit -F reads
// it, git's output is printed, and the file is removed.
#ifndef CCOMMIT_COMMIT_COMMIT_H_
#define CCOMMIT_COMMIT_COMMIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// The message file's name in the temporary directory: this prefix and a random number.
inline constexpr std::string_view kMessageFilePrefix = "git_commit_";

// git's arguments: commit [--amend] [-S] -F path, in that order.
std::vector<std::string> GitArguments(bool amend, bool sign, const std::string& message_path);

// Writes message to a new temporary file and runs git commit on it. When git ran and exited,
// its output, trimmed of white space at both ends, is printed with one line feed and its exit
// status is given back; otherwise the failure is. When memory ran out while git's output was
// gathered, what came before is printed so, then the line "read: cannot allocate memory",
// and git's exit status is still given back: git has done its work, and a script must not
// take the commit for a failed one. The file is gone when this returns.
Expected<int> GitCommit(std::string_view message, bool amend, bool sign);

#endif  // CCOMMIT_COMMIT_COMMIT_H_
