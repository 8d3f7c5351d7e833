// The questionnaire: the catalogue of commit types, the six questions that fill a
// CommitAnswers record, and GenerateCommit, which lays the record out as a commit message.
#ifndef CCOMMIT_MESSAGE_QUESTIONS_H_
#define CCOMMIT_MESSAGE_QUESTIONS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "message/reader.h"

struct CommitType {
  std::string_view Name;         // keyword in the message header
  std::string_view Description;  // shown in the list
};

inline constexpr std::array<CommitType, 8> CommitTypes = {{
    {"feat", "新的功能"},
    {"fix", "修补错误"},
    {"docs", "文档修改"},
    {"style", "格式变化"},
    {"refactor", "重构代码"},
    {"perf", "性能提高"},
    {"test", "测试用例"},
    {"chore", "构建变动"},
}};

struct CommitAnswers {
  const CommitType* Type = nullptr;
  std::string Scope;
  std::string Subject;
  std::optional<std::string> Body;
  std::optional<std::string> BreakingChange;
  std::optional<std::string> Closes;
};

// The failure when input that is not a terminal ends before the required answers.
inline constexpr std::string_view kInputEndedText =
    "input ended before the required answers were given";

void NewLine();

// The required questions ask again until they get an answer. They give nothing only when
// input has run out for good: a read failed, or input that is not a terminal has ended.
const CommitType* InputType(ConsoleReader& reader);
std::optional<std::string> InputScope(ConsoleReader& reader);
std::optional<std::string> InputSubject(ConsoleReader& reader);

// The optional questions are asked once; an empty answer gives nothing. The body question
// is asked again for a body that is only the breaking-change keyword ("BREAKING CHANGE:").
std::optional<std::string> InputBody(ConsoleReader& reader);
std::optional<std::string> InputBreakingChange(ConsoleReader& reader);
std::optional<std::string> InputCloses(ConsoleReader& reader);

// Asks the six questions in order.
Expected<CommitAnswers> AskQuestions(ConsoleReader& reader);

// Picks the catalogue row for a trimmed answer: a number from 1 to 8, or a type keyword.
const CommitType* FindCommitType(std::string_view answer);

std::string GenerateCommit(const CommitAnswers& answers);

#endif  // CCOMMIT_MESSAGE_QUESTIONS_H_
