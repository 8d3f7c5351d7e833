#include "app/git_editor.h"

#include <optional>
#include <string_view>
#include <vector>

#include "app/terminal_reader.h"
#include "base/fd_io.h"
#include "base/process_state.h"
#include "base/safe_file.h"
#include "commit/amended.h"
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

// What git commit -s (--signoff) writes into the message before the editor runs.
constexpr std::string_view kSignOff = "Signed-off-by: ";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// What a message file holds for the questions: nothing, or, for git commit --amend, HEAD's
// message; nothing when the file is not for them at all.
struct ForQuestions {
  std::optional<std::string> amended;
  // The prefixes of the lines git removes from the message afterwards.
  std::vector<std::string> stripped;
  // The sign-off lines that git commit -s put into the file, which the composed message keeps.
  std::string signoff;
};

// The sign-off lines that text holds after the line feeds at its start, when it holds nothing
// else: what git commit -s adds to a message. Empty when text holds anything else.
std::string_view OnlySignOffs(std::string_view text) {
  while (text.starts_with('\n')) text.remove_prefix(1);
  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = rest.find('\n');
    if (!rest.substr(0, end).starts_with(kSignOff)) return {};
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return text;
}

// The composed message with the sign-off lines of git commit -s after it, as a paragraph of
// their own at its end, where git's --signoff puts them.
std::string WithSignOff(std::string message, std::string_view signoff) {
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message.append("\n\n").append(signoff).append("\n");
}

// The text above git's comment lines and scissors line (git writes its help after the
// message), without white space at its end.
std::string_view MessagePart(std::string_view text, const std::vector<std::string>& prefixes) {
  size_t end = 0;
  for (size_t start = 0; start < text.size();) {
    size_t line_end = text.find('\n', start);
    if (line_end == std::string_view::npos) line_end = text.size();
    const std::string_view line = text.substr(start, line_end - start);
    bool comment = false;
    for (const std::string& prefix : prefixes) comment = comment || line.starts_with(prefix);
    if (comment) break;
    end = line_end;
    start = line_end + 1;
  }
  std::string_view part = text.substr(0, end);
  while (!part.empty() && (part.back() == '\n' || part.back() == ' ' || part.back() == '\t' ||
                           part.back() == '\r')) {
    part.remove_suffix(1);
  }
  return part;
}

// Whether the file at path is for the questions: COMMIT_EDITMSG, with no merge, cherry-pick,
// revert or squash of git's in progress beside it, no diff below the scissors line (-v), and
// holding either git's empty template (a plain commit) or HEAD's message above git's comments
// (git commit --amend, and git commit -c HEAD, which is the same to answer), either of them
// with nothing but the sign-off lines of -s besides. Any other text (a template's, -c's of
// another commit) stays for the real editor.
std::optional<ForQuestions> ForTheQuestions(const std::string& path) {
  const std::string end = "/" + std::string(kCommitMessageName);
  if (!EndsWith(path, end)) return std::nullopt;
  if (GitHasPreparedMessage(path.substr(0, path.size() - end.size()))) return std::nullopt;
  Expected<std::optional<std::string>> read = ReadFileIfAny(path, kTemplateCap, Links::kFollow);
  if (!read.ok() || !read.value()) return std::nullopt;
  const std::string& text = *read.value();
  if (const size_t scissors = text.find(kScissorsLine); scissors != std::string::npos &&
      text.find(kDiffStart, scissors) != std::string::npos) {
    return std::nullopt;
  }
  const EditedMessageCleanup cleanup = GitEditedMessageCleanup();
  std::vector<std::string> prefixes = CommentPrefixes(cleanup.comment_char);
  const std::string_view part = MessagePart(text, prefixes);
  // Under core.commentChar=auto git strips the one character it picked for the message it
  // prepared, the text above its comments: refusing every candidate would refuse a body line
  // such as "@alice ..." that git keeps.
  std::vector<std::string> stripped;
  if (cleanup.strips_comments) {
    const std::optional<char> picked =
        cleanup.comment_char == "auto" ? AutoCommentChar(part) : std::nullopt;
    stripped = picked ? std::vector<std::string>{std::string(1, *picked)} : prefixes;
  }
  if (part.empty()) return ForQuestions{std::nullopt, std::move(stripped), {}};
  if (const std::string_view signoff = OnlySignOffs(part); !signoff.empty()) {
    return ForQuestions{std::nullopt, std::move(stripped), std::string(signoff)};
  }
  std::optional<std::string> head = ReadHeadMessage();
  if (!head) return std::nullopt;
  const std::string_view old = MessagePart(*head, {});
  // A merge's, a revert's or a fixup's message, amended, is git's own form, which the
  // questions would turn into a type and a subject: it goes to the real editor.
  if (IsGitWrittenMessage(old)) return std::nullopt;
  if (old == part) return ForQuestions{std::move(head), std::move(stripped), {}};
  // --amend -s: HEAD's message, then its new sign-off (in a paragraph of its own, or added to
  // the trailers HEAD's message ends with).
  if (old.empty() || !part.starts_with(old) || part[old.size()] != '\n') return std::nullopt;
  const std::string_view signoff = OnlySignOffs(part.substr(old.size()));
  if (signoff.empty()) return std::nullopt;
  return ForQuestions{std::move(head), std::move(stripped), std::string(signoff)};
}

int HandOver(const std::string& path) {
  Expected<int> status = RunEditor(RealEditor(), path);
  if (status.ok()) return status.value();
  WriteOut(status.error().text() + "\n");
  return 1;
}

}  // namespace

int RunGitEditor(const std::string& path, const AskAndComposeFunction& ask_and_compose) {
  const std::optional<ForQuestions> asked = ForTheQuestions(path);
  if (!asked) return HandOver(path);
  std::unique_ptr<AnswerReader> reader = OpenLineEditorReader();
  if (!reader) return HandOver(path);
  WriteOut(kClearLine);
  Expected<std::string> message = ask_and_compose(*reader, asked->amended, asked->stripped);
  reader.reset();
  if (!message.ok()) {
    // The end of input at a required question (Ctrl-D), or a terminal that failed: the
    // commit is abandoned as with Ctrl-C. git, whose editor ended by SIGINT, ends by it too,
    // silently, with nothing committed and the message file as git wrote it.
    WriteOut(message.error().text() + "\n");
    DieAsInterrupted();
  }
  if (!asked->signoff.empty()) message.value() = WithSignOff(std::move(message.value()), asked->signoff);
  if (Error written = ReplaceFile(path, message.value())) {
    WriteOut(written.text() + "\n");
    return 1;
  }
  return EditsAfterQuestions() ? HandOver(path) : 0;
}
