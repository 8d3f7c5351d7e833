// Recording the commit: the message goes to a private temporary file, git commit -F reads
// it, git's output is printed, and the file is removed.
#ifndef CCOMMIT_COMMIT_COMMIT_H_
#define CCOMMIT_COMMIT_COMMIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "commit/git_request.h"

// The message file's name in the temporary directory: this prefix and a random number.
inline constexpr std::string_view kMessageFilePrefix = "git_commit_";

// git's arguments, always in this order whatever the order of the options:
//   commit [--amend] [-S] -F path
std::vector<std::string> GitArguments(const GitRequest& request, const std::string& message_path);

// Writes message to a new temporary file and runs git commit on it. When git ran and exited,
// its output, trimmed of white space at both ends, is printed with one line feed and its exit
// status is given back; otherwise the failure is. The file is gone when this returns.
Expected<int> GitCommit(std::string_view message, const GitRequest& request);

#endif  // CCOMMIT_COMMIT_COMMIT_H_
