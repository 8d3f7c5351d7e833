// The message kept after git refused it, so that "ccommit -retry" can commit it again without
// the questions. It lives in the working tree's own git directory, at the path that
//   git rev-parse --git-path ccommit/MESSAGE
// gives (each working tree of a repository has its own), together with the commit HEAD named
// when it was kept: a kept message is committed again only while HEAD is still there, so that
// an old one is never committed by surprise after the user has moved on.
#ifndef CCOMMIT_COMMIT_KEPT_H_
#define CCOMMIT_COMMIT_KEPT_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "commit/git_request.h"

// Where the kept message lives, below the git directory.
inline constexpr std::string_view kKeptMessageName = "ccommit/MESSAGE";

// The line printed after a refused commit when standard input is a terminal.
inline constexpr std::string_view kKeptHint =
    "提交信息已保留, 问题解决后运行 ccommit -retry 再次提交(加 -edit 可先修改)\n";
// Printed instead, with the reason after it, when the message could not be kept.
inline constexpr std::string_view kNotKeptPrefix = "提交信息未能保留: ";

// The kept file: the line "HEAD <object name>" ("HEAD" alone on a branch without commits),
// then the message exactly as it was given to git.
std::string KeptFileText(std::string_view head, std::string_view message);

struct KeptMessage {
  std::string head;     // HEAD when it was kept; empty on a branch without commits
  std::string message;  // the message given to git
};

// Reads a kept file's text; nothing when it is not one.
std::optional<KeptMessage> ParseKeptFile(std::string_view text);

// Commits message with git as GitCommit does. When git runs and refuses the commit (exits
// with a status other than 0), the message is kept first, before git's output is printed;
// when standard input is a terminal, one more line after git's output says that it was kept,
// or why it could not be. Gives git's exit status, or the failure that kept git from running.
Expected<int> CommitKeepingMessage(std::string_view message, const GitRequest& request);

// Commits the kept message with git as GitCommit does, and removes it once git has made the
// commit; when git refuses it again it stays, and on a terminal the same line says so. Fails
// without running git commit when there is no kept message, when it cannot be read, or when
// HEAD has moved since it was kept.
Expected<int> CommitKeptMessage(const GitRequest& request);

// The kept message, whatever HEAD is now (nothing is committed with it).
Expected<std::string> KeptMessageText();

#endif  // CCOMMIT_COMMIT_KEPT_H_
