// What the checker asks git: the comment character of commit messages, and the messages of
// the commits that git log lists.
#ifndef CCOMMIT_COMMIT_LOG_H_
#define CCOMMIT_COMMIT_LOG_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// git's comment character as git config gives it, or "#" when it is unset or git cannot be
// asked (no git, a git that fails). Newer versions of git also read core.commentString, a
// synonym; whichever of the two git's configuration sets last counts, as in git.
std::string GitCommentChar();

// The comment character in the output of git config --get-regexp for the two names: the value
// of the last line, "#" when there is none.
std::string CommentCharFromConfig(std::string_view output);

// git log's arguments for the short hash and the message of every commit that revisions
// select, each field ended by a NUL byte. Revisions are only revisions: never options, never
// paths.
std::vector<std::string> GitLogArguments(std::span<const std::string_view> revisions);

struct LoggedCommit {
  std::string_view hash;
  std::string_view message;
};

// Splits the output of git log with GitLogArguments into commits as its pieces arrive,
// holding at most one commit's bytes at a time.
class LogSplitter {
 public:
  explicit LogSplitter(std::function<void(const LoggedCommit&)> visit) : visit_(std::move(visit)) {}

  void Feed(std::string_view piece);

  // Whatever is not part of a commit: what git wrote on its standard error (the same pipe)
  // before a hash, and the bytes after the last whole commit. When git fails, its own words.
  std::string rest() const { return said_ + held_; }

 private:
  void TakeField(std::string_view field);

  std::function<void(const LoggedCommit&)> visit_;
  bool at_hash_ = true;  // the next field is a hash; otherwise a message
  std::string hash_;
  std::string held_;  // the start of a field whose end has not arrived yet
  std::string said_;
};

struct LogOutcome {
  int status = 0;    // git's exit status
  std::string rest;  // see LogSplitter::rest
};

// Runs git log for revisions and calls visit for every commit, in git's order, as git's output
// arrives. Failures are those of RunProgramWithOutput.
Expected<LogOutcome> ReadLog(std::span<const std::string_view> revisions,
                             const std::function<void(const LoggedCommit&)>& visit);

#endif  // CCOMMIT_COMMIT_LOG_H_
