// What the checker asks git: the comment character of commit messages, the messages of the
// commits that git log lists, and where a shallow clone's history is cut off.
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

// What git does with a message edited in its editor, from its configuration: the comment
// character (as GitCommentChar), and whether git then removes the lines that begin with it
// (commit.cleanup unset, "default" or "strip"; "whitespace", "verbatim" and "scissors" keep
// them). One git run; git's defaults when it cannot be asked.
struct EditedMessageCleanup {
  std::string comment_char = "#";
  bool strips_comments = true;
};
EditedMessageCleanup GitEditedMessageCleanup();

// The same from the output of git config --get-regexp for the three names (lower-case, as
// git prints them): the last value of each counts.
EditedMessageCleanup EditedMessageCleanupFromConfig(std::string_view output);

// -check-range's arguments: git log's commit-limiting options and the revisions.
struct RangeArguments {
  std::vector<std::string_view> options;
  std::vector<std::string_view> revisions;
};

// Sorts -check-range's arguments: one that begins with '-' is a git log option, and must be
// one of the commit-limiting options that change only which commits are listed (--no-merges,
// --first-parent, --since=DATE, --author=PATTERN...), in its long form with any value after
// '='; the others are revisions. An argument "--" is left out. The failure names the argument
// refused: nothing else can reach git's command line, so nothing can change what git writes
// or where.
Expected<RangeArguments> SplitRangeArguments(std::span<const std::string_view> arguments);

// git log's arguments for the short hash, the parents and the message of every commit that
// the revisions and options select: "<hash> <parents>" and the message, each field ended by a
// NUL byte. Revisions are only revisions: never options, never paths. The options (as
// SplitRangeArguments accepted them) come before ccommit's own, which therefore win.
std::vector<std::string> GitLogArguments(const RangeArguments& range);

struct LoggedCommit {
  std::string_view hash;
  std::string_view message;
  // false for a first commit, and for a commit where a shallow clone's history is cut off
  bool has_parents = true;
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
  bool at_hash_ = true;  // the next field is a hash and parents; otherwise a message
  std::string hash_;
  std::string held_;  // the start of a field whose end has not arrived yet
  std::string said_;
};

struct LogOutcome {
  int status = 0;    // git's exit status
  std::string rest;  // see LogSplitter::rest
};

// Runs git log for the range and calls visit for every commit, in git's order, as git's
// output arrives. Failures are those of RunProgramWithOutput.
Expected<LogOutcome> ReadLog(const RangeArguments& range,
                             const std::function<void(const LoggedCommit&)>& visit);

// The commits where the repository's history is cut off, as its shallow file lists them (full
// hashes, one a line); none when the repository is not shallow, that is when the file does not
// exist. Its path comes from git rev-parse --git-path shallow, which honours GIT_DIR and
// worktrees.
Expected<std::vector<std::string>> ShallowCommits();

// Whether hash (a full or a unique abbreviated hash, as git log's %h) names one of the commits.
bool NamesOneOf(std::string_view hash, std::span<const std::string> commits);

#endif  // CCOMMIT_COMMIT_LOG_H_
