#include "message/questions.h"

#include <string>
#include <utility>

#include "base/fd_io.h"
#include "message/number.h"
#include "text/white_space.h"

namespace {

constexpr std::string_view kTypePrompt = "选择或输入一个提交类型(必填): ";
constexpr std::string_view kScopePrompt = "说明本次提交的影响范围(必填): ";
constexpr std::string_view kSubjectPrompt = "对本次提交进行简短描述(必填): ";
constexpr std::string_view kBodyPrompt = "对本次提交进行完整描述(选填): ";
constexpr std::string_view kBreakingChangePrompt =
    "如果当前代码版本与上一版本不兼容, 对变动、变动的理由及迁移的方法进行描述(选填): ";
constexpr std::string_view kClosesPrompt = "如果本次提交针对某个issue, 列出关闭的issues(选填): ";

struct Answer {
  std::string text;  // trimmed
  bool input_gone;   // nothing more can come: a read failed, or piped input has ended
};

// Writes the prompt, reads one line, trims it in place and writes the empty line that
// follows every answer.
Answer Ask(ConsoleReader& reader, std::string_view prompt) {
  WriteOut(prompt);
  ConsoleReader::Line line = reader.ReadLine();
  const std::string_view trimmed = TrimWhiteSpace(line.text);
  const size_t offset = static_cast<size_t>(trimmed.data() - line.text.data());
  line.text.resize(offset + trimmed.size());
  line.text.erase(0, offset);
  NewLine();
  const bool gone = line.end == ConsoleReader::LineEnd::kFailed ||
                    (line.end == ConsoleReader::LineEnd::kNoInput && !reader.interactive());
  return {std::move(line.text), gone};
}

std::string TypeList() {
  std::string list;
  for (size_t i = 0; i < CommitTypes.size(); ++i) {
    list += '[';
    list += std::to_string(i + 1);
    list += "] ";
    list += CommitTypes[i].Name;
    list += ":\t";
    list += CommitTypes[i].Description;
    list += '\n';
  }
  return list;
}

std::optional<std::string> AskRequired(ConsoleReader& reader, std::string_view prompt) {
  for (;;) {
    Answer answer = Ask(reader, prompt);
    if (!answer.text.empty()) return std::move(answer.text);
    if (answer.input_gone) return std::nullopt;
  }
}

std::optional<std::string> AskOptional(ConsoleReader& reader, std::string_view prompt) {
  Answer answer = Ask(reader, prompt);
  if (answer.text.empty()) return std::nullopt;
  return std::move(answer.text);
}

}  // namespace

void NewLine() { WriteOut("\n"); }

const CommitType* FindCommitType(std::string_view answer) {
  if (std::optional<int64_t> n = ReadNumber(answer)) {
    if (*n >= 1 && *n <= static_cast<int64_t>(CommitTypes.size())) return &CommitTypes[*n - 1];
  }
  for (const CommitType& type : CommitTypes) {
    if (type.Name == answer) return &type;
  }
  return nullptr;
}

const CommitType* InputType(ConsoleReader& reader) {
  static const std::string list = TypeList();
  for (;;) {
    WriteOut(list);
    Answer answer = Ask(reader, kTypePrompt);
    if (const CommitType* type = FindCommitType(answer.text)) return type;
    if (answer.input_gone) return nullptr;
  }
}

std::optional<std::string> InputScope(ConsoleReader& reader) {
  return AskRequired(reader, kScopePrompt);
}

std::optional<std::string> InputSubject(ConsoleReader& reader) {
  return AskRequired(reader, kSubjectPrompt);
}

std::optional<std::string> InputBody(ConsoleReader& reader) {
  return AskOptional(reader, kBodyPrompt);
}

std::optional<std::string> InputBreakingChange(ConsoleReader& reader) {
  return AskOptional(reader, kBreakingChangePrompt);
}

std::optional<std::string> InputCloses(ConsoleReader& reader) {
  return AskOptional(reader, kClosesPrompt);
}

Expected<CommitAnswers> AskQuestions(ConsoleReader& reader) {
  // Why the questions stopped before all required answers were given.
  auto stopped = [&reader] {
    return reader.failure() ? reader.failure() : Error::Failure(std::string(kInputEndedText));
  };
  CommitAnswers answers;
  answers.Type = InputType(reader);
  if (answers.Type == nullptr) return stopped();
  std::optional<std::string> scope = InputScope(reader);
  if (!scope) return stopped();
  answers.Scope = std::move(*scope);
  std::optional<std::string> subject = InputSubject(reader);
  if (!subject) return stopped();
  answers.Subject = std::move(*subject);
  // An optional answer cut short by a read error or by lack of memory is lost, not absent:
  // stop at once rather than commit a message without it.
  answers.Body = InputBody(reader);
  if (reader.failure()) return stopped();
  answers.BreakingChange = InputBreakingChange(reader);
  if (reader.failure()) return stopped();
  answers.Closes = InputCloses(reader);
  if (reader.failure()) return stopped();
  return answers;
}

std::string GenerateCommit(const CommitAnswers& answers) {
  constexpr std::string_view kBreaking = "BREAKING CHANGE: ";
  constexpr std::string_view kCloses = "Closes fix ";
  const std::string_view name = answers.Type->Name;
  // "(", "): " and the two line feeds after the header: 6 bytes. Reserving the exact size
  // keeps a long answer from being copied into a doubled buffer by the last append.
  size_t size = name.size() + answers.Scope.size() + answers.Subject.size() + 6;
  if (answers.Body) size += answers.Body->size() + 2;
  if (answers.BreakingChange) size += kBreaking.size() + answers.BreakingChange->size() + 2;
  if (answers.Closes) size += kCloses.size() + answers.Closes->size();

  std::string message;
  message.reserve(size);
  message.append(name).append("(").append(answers.Scope).append("): ");
  message.append(answers.Subject).append("\n\n");
  if (answers.Body) message.append(*answers.Body).append("\n\n");
  if (answers.BreakingChange) {
    message.append(kBreaking).append(*answers.BreakingChange).append("\n\n");
  }
  if (answers.Closes) message.append(kCloses).append(*answers.Closes);
  return message;
}
