// Recording the commit: the message goes to a private temporary file, git commit -F reads
// it, git's output is printed, and the file is removed.
#ifndef CCOMMIT_COMMIT_COMMIT_H_
#define CCOMMIT_COMMIT_COMMIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/run.h"
#include "commit/git_request.h"

// The message file's name in the temporary directory: this prefix and a random number.
inline constexpr std::string_view kMessageFilePrefix = "git_commit_";

// git's arguments, always in this order whatever the order of the options:
//   commit [--amend] [-S] [--signoff] [--no-verify] [--all] [-e --cleanup=scissors] -F path
std::vector<std::string> GitArguments(const GitRequest& request, const std::string& message_path);

// Whether git's output is shown as git writes it: when standard output is a terminal, so that
// a hook's progress is seen while it works, and git does not have the terminal itself
// (request.edit). Otherwise it is gathered and printed once git has ended.
bool ShowsGitOutputAsItComes(const GitRequest& request);

// Writes message to a new temporary file and runs git commit on it. Gives git's exit status
// and its gathered output, not yet printed, or the failure that kept git from running to its
// end. The file is gone when this returns. With request.edit git runs on the program's own
// standard streams instead (its editor needs the terminal), and nothing is gathered. When
// ShowsGitOutputAsItComes, nothing is gathered either: the output is printed as it comes,
// trimmed as PrintGitOutput trims it, with the same bytes in the end, the line feed after it
// once git has ended (and after it was ended by a signal, if anything was shown).
Expected<Finished> RunGitCommit(std::string_view message, const GitRequest& request);

// Prints git's gathered output, trimmed of white space at both ends, and one line feed. When
// memory ran out while it was gathered, what came before is printed so, then the line "read:
// cannot allocate memory"; git's exit status still stands: git has done its work, and a
// script must not take the commit for a failed one. Allocates nothing. After a run with
// request.edit, git has written on the terminal itself, and when ShowsGitOutputAsItComes it
// has been printed already: then nothing is printed.
void PrintGitOutput(OutputBuffer& output, const GitRequest& request);

// RunGitCommit, then PrintGitOutput. Gives git's exit status, or the failure.
Expected<int> GitCommit(std::string_view message, const GitRequest& request);

#endif  // CCOMMIT_COMMIT_COMMIT_H_
