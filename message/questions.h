// The questionnaire: six questions, one row each in Questions, asked in order to fill a
// CommitAnswers record.
#ifndef CCOMMIT_MESSAGE_QUESTIONS_H_
#define CCOMMIT_MESSAGE_QUESTIONS_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "message/catalogue.h"
#include "message/check.h"
#include "message/layout.h"
#include "message/reader.h"

// The slot of CommitAnswers a question fills; its type says how the answer is read:
// - a catalogue row: a row number from 1 to 8 or a type keyword (FindCommitType); the
//   catalogue is listed before every prompt;
// - a text: any answer that is not empty;
// - an optional text: any answer that is not empty, and an empty one leaves it absent.
using AnswerSlot = std::variant<const CommitType* CommitAnswers::*, std::string CommitAnswers::*,
                                std::optional<std::string> CommitAnswers::*>;

struct Question {
  enum class Need {
    kRequired,  // asked again until an answer fits its slot
    kOptional,  // asked once; an answer that does not fit leaves the slot as it is
  };
  std::string_view prompt;
  Need need;
  AnswerSlot slot;
  // An answer its slot would take but the question refuses: it is asked again, whatever its
  // need. None when null.
  bool (*refuses)(std::string_view answer) = nullptr;
  // What a person typing the answers is told before the question is asked again after such
  // an answer.
  std::string_view why_refused = {};
};

inline constexpr std::array<Question, 6> Questions = {{
    {"选择或输入一个提交类型(必填): ", Question::Need::kRequired, &CommitAnswers::Type},
    {"说明本次提交的影响范围(必填): ", Question::Need::kRequired, &CommitAnswers::Scope},
    {"对本次提交进行简短描述(必填): ", Question::Need::kRequired, &CommitAnswers::Subject},
    // A body that is nothing but the breaking-change keyword would read as a breaking change
    // without a description, which the checker refuses.
    {"对本次提交进行完整描述(选填): ", Question::Need::kOptional, &CommitAnswers::Body,
     &IsBareBreakingChange, "不兼容的变动请在下一个问题中描述"},
    {"如果当前代码版本与上一版本不兼容, 对变动、变动的理由及迁移的方法进行描述(选填): ",
     Question::Need::kOptional, &CommitAnswers::BreakingChange},
    {"如果本次提交针对某个issue, 列出关闭的issues(选填): ", Question::Need::kOptional,
     &CommitAnswers::Closes},
}};

// Asks the question at index of Questions until its answer fits (once when it is optional),
// the reader showing the prompt, and writing after every answer read one empty line; when a
// person types the answers, a question asked again is preceded by one line that says why.
// Fails when reading fails, or when a required answer is still missing and nothing more can
// come (input that is not a terminal ended, or Ctrl-D in the line editor).
Error AskQuestion(AnswerReader& reader, size_t index, CommitAnswers& answers);

// Asks the questions in order; the answers are complete when this succeeds, and the reader
// is told so. When given, after_first runs once the first question has its answer, and a
// failure it gives ends the questions with that failure.
Expected<CommitAnswers> AskQuestions(AnswerReader& reader,
                                     const std::function<Error()>& after_first = {});

// The catalogue row a trimmed answer names: a number from 1 to 8, or a type keyword.
const CommitType* FindCommitType(std::string_view answer);

#endif  // CCOMMIT_MESSAGE_QUESTIONS_H_
