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

// The line printed after a refused commit when standard input is a terminal: these pieces
// around the command that repeats the commit ("ccommit -retry" and the kept switches); the
// last piece is left out when that command has -edit already.
inline constexpr std::string_view kKeptHintStart = "提交信息已保留, 问题解决后运行 ";
inline constexpr std::string_view kKeptHintEnd = " 再次提交";
inline constexpr std::string_view kKeptHintEditNote = "(加 -edit 可先修改)";
// Printed instead, with the reason after it, when the message could not be kept.
inline constexpr std::string_view kNotKeptPrefix = "提交信息未能保留: ";
// -retry -dry-run's line on standard error before the message: this and the switches the
// retry will use, or kNoSwitches.
inline constexpr std::string_view kRetryUsesPrefix = "再次提交将使用: ";
inline constexpr std::string_view kNoSwitches = "无开关";

// Those lines in one language: Chinese (the default) or English, for a contract whose
// language is English.
struct KeptTexts {
  std::string_view hint_start;
  std::string_view hint_end;
  std::string_view hint_edit_note;
  std::string_view not_kept_prefix;
  std::string_view retry_uses_prefix;
  std::string_view no_switches;
};
inline constexpr KeptTexts kChineseKeptTexts = {kKeptHintStart,  kKeptHintEnd,     kKeptHintEditNote,
                                                kNotKeptPrefix, kRetryUsesPrefix, kNoSwitches};
inline constexpr KeptTexts kEnglishKeptTexts = {
    "The message is kept; once the problem is solved, run ", " to commit it again",
    " (add -edit to change it first)", "The message could not be kept: ", "The retry will use: ",
    "no switches"};
inline const KeptTexts& KeptTextsIn(bool english) {
  return english ? kEnglishKeptTexts : kChineseKeptTexts;
}

// The options that give request, as the user types them, in the fixed order of
// kGitSwitches: "-amend -signoff"; empty when no switch is on.
std::string SwitchNames(const GitRequest& request);

// The command that commits the kept message again with request: "ccommit -retry" and the
// switches.
std::string RetryCommand(const GitRequest& request);

// The switches a retry uses: the kept ones, each replaced by its value on the command line
// when the command line names it ("-signoff" turns it on, "-signoff=false" off).
GitRequest RetryRequest(const GitRequest& kept, const GitRequest& values,
                        const GitRequest& given);

// -retry -dry-run's line, with its line feed.
std::string RetryUsesLine(const GitRequest& request, bool english = false);

// The kept file: the line "HEAD <object name>" ("HEAD" alone on a branch without commits),
// the switches of the refused run on the same line (" -amend -signoff"), then the message
// exactly as it was given to git. A file kept before the switches were recorded has none,
// which reads as a run without switches.
std::string KeptFileText(std::string_view head, const GitRequest& request,
                         std::string_view message);

struct KeptMessage {
  std::string head;    // HEAD when it was kept; empty on a branch without commits
  GitRequest request;  // the switches of the refused run
  std::string message;  // the message given to git
};

// Reads a kept file's text; nothing when it is not one.
std::optional<KeptMessage> ParseKeptFile(std::string_view text);

// Commits message with git as GitCommit does. When git runs and refuses the commit (exits
// with a status other than 0), the message and request are kept first, before git's output is
// printed; when standard input is a terminal, one more line after git's output says that it
// was kept and how to commit it again, or why it could not be kept (in English with english).
// Gives git's exit status, or the failure that kept git from running.
Expected<int> CommitKeepingMessage(std::string_view message, const GitRequest& request,
                                   bool english = false);

// Commits the kept message with git as GitCommit does, with RetryRequest's switches, and
// removes it once git has made the commit; when git refuses it again it stays (with the
// switches of this run), and on a terminal the same line says so. Fails without running git
// commit when there is no kept message, when it cannot be read, or when HEAD has moved since
// it was kept.
Expected<int> CommitKeptMessage(const GitRequest& values, const GitRequest& given,
                                bool english = false);

// The kept message and its switches, whatever HEAD is now (nothing is committed with it).
Expected<KeptMessage> ReadKeptMessage();

#endif  // CCOMMIT_COMMIT_KEPT_H_
