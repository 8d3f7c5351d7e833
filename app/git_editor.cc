#include "app/git_editor.h"

#include <optional>
#include <string_view>
#include <vector>

#include "app/terminal_reader.h"
#include "base/fd_io.h"
#include "base/process_state.h"
#include "base/safe_file.h"
#include "commit/editor_slot.h"
#include "commit/log.h"
#include "message/check.h"

namespace {

// The name of the file git opens for the message of `git commit`.
constexpr std::string_view kCommitMessageName = "COMMIT_EDITMSG";
// A message file larger than this is not git's empty template.
constexpr size_t kTemplateCap = 1 << 20;
// What git writes below its scissors line with -v (or commit.verbose): the diff, which stays
// there for the user to read in the editor.
constexpr std::string_view kScissorsLine = " ------------------------ >8 ------------------------\n";
constexpr std::string_view kDiffStart = "\ndiff --git ";
// Moves to the start of the line and clears it: git's "hint: Waiting for your editor to close
// the file..." goes, and the questions take its place.
constexpr std::string_view kClearLine = "\r\x1b[K";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether text is git's template for a plain commit: nothing but comments (and from the
// scissors line on nothing but git's help, no diff), so that nothing of it is lost.
bool IsEmptyTemplate(std::string_view text) {
  const std::vector<std::string> prefixes = CommentPrefixes(GitCommentChar());
  if (const size_t scissors = text.find(kScissorsLine); scissors != std::string_view::npos &&
      text.find(kDiffStart, scissors) != std::string_view::npos) {
    return false;
  }
  for (const Violation& violation : CheckMessage(text, prefixes)) {
    if (violation.rule == Rule::kEmpty) return true;
  }
  return false;
}

// Whether the file at path is a plain commit's message that the questions may write:
// COMMIT_EDITMSG, with no merge, cherry-pick, revert or squash of git's in progress beside it,
// and still git's empty template. Any message already in it (a template's, -c's, -s's
// sign-off, the one git commit --amend starts from) stays for the real editor; an amended
// one is where the questions will start from the old answers.
bool IsPlainCommitMessage(const std::string& path) {
  const std::string end = "/" + std::string(kCommitMessageName);
  if (!EndsWith(path, end)) return false;
  if (GitHasPreparedMessage(path.substr(0, path.size() - end.size()))) return false;
  Expected<std::optional<std::string>> text = ReadFileIfAny(path, kTemplateCap, Links::kFollow);
  return text.ok() && text.value() && IsEmptyTemplate(*text.value());
}

int HandOver(const std::string& path) {
  Expected<int> status = RunEditor(RealEditor(), path);
  if (status.ok()) return status.value();
  WriteOut(status.error().text() + "\n");
  return 1;
}

}  // namespace

int RunGitEditor(const std::string& path,
                 const std::function<Expected<std::string>(AnswerReader&)>& ask_and_compose) {
  if (!IsPlainCommitMessage(path)) return HandOver(path);
  std::unique_ptr<AnswerReader> reader = OpenLineEditorReader();
  if (!reader) return HandOver(path);
  WriteOut(kClearLine);
  Expected<std::string> message = ask_and_compose(*reader);
  reader.reset();
  if (!message.ok()) {
    // The end of input at a required question (Ctrl-D), or a terminal that failed: the
    // commit is abandoned as with Ctrl-C. git, whose editor ended by SIGINT, ends by it too,
    // silently, with nothing committed and the message file as git wrote it.
    WriteOut(message.error().text() + "\n");
    DieAsInterrupted();
  }
  if (Error written = ReplaceFile(path, message.value())) {
    WriteOut(written.text() + "\n");
    return 1;
  }
  return EditsAfterQuestions() ? HandOver(path) : 0;
}
