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
#include <vector>

#include "base/error.h"
#include "contract/contract.h"
#include "message/catalogue.h"
#include "message/check.h"
#include "message/layout.h"
#include "message/reader.h"

// The slot of CommitAnswers a question fills; its type says how the answer is read:
// - a catalogue row: a row number or a type keyword (Questionnaire::FindType); the types are
//   listed before every prompt;
// - a text: any answer that is not empty (the scope: see Questionnaire);
// - an optional text: any answer that is not empty, and an empty one leaves it absent.
using AnswerSlot = std::variant<const CommitType* CommitAnswers::*, std::string CommitAnswers::*,
                                std::optional<std::string> CommitAnswers::*>;

struct Question {
  enum class Need {
    kRequired,  // asked again until an answer fits its slot
    kOptional,  // asked once; an answer that does not fit leaves the slot as it is
  };
  std::string_view prompt;  // in Chinese
  std::string_view english_prompt;
  Need need;
  AnswerSlot slot;
  // An answer its slot would take but the question refuses: it is asked again, whatever its
  // need. None when null.
  bool (*refuses)(std::string_view answer) = nullptr;
  // What a person typing the answers is told before the question is asked again after such
  // an answer, in Chinese and in English.
  std::string_view why_refused = {};
  std::string_view english_why_refused = {};
};

inline constexpr std::array<Question, 6> Questions = {{
    {"选择或输入一个提交类型(必填): ", "Choose or type a commit type (required): ",
     Question::Need::kRequired, &CommitAnswers::Type},
    {"说明本次提交的影响范围(必填): ", "Scope of this commit (required): ",
     Question::Need::kRequired, &CommitAnswers::Scope},
    {"对本次提交进行简短描述(必填): ", "Short description of this commit (required): ",
     Question::Need::kRequired, &CommitAnswers::Subject},
    // A body that is nothing but the breaking-change keyword would read as a breaking change
    // without a description, which the checker refuses.
    {"对本次提交进行完整描述(选填): ", "Longer description of this commit (optional): ",
     Question::Need::kOptional, &CommitAnswers::Body, &IsBareBreakingChange,
     "不兼容的变动请在下一个问题中描述", "Describe a breaking change at the next question"},
    {"如果当前代码版本与上一版本不兼容, 对变动、变动的理由及迁移的方法进行描述(选填): ",
     "If this commit breaks compatibility with the previous version, describe the change, "
     "why it was made and how to migrate (optional): ",
     Question::Need::kOptional, &CommitAnswers::BreakingChange},
    {"如果本次提交针对某个issue, 列出关闭的issues(选填): ",
     "If this commit closes issues, list them (optional): ", Question::Need::kOptional,
     &CommitAnswers::Closes},
}};

// The questions as a contract has them asked:
// - the type: its types listed by number before every prompt, a number or a keyword taken;
// - the scope: its scopes, when it lists some, listed by number the same way, a number or a
//   listed scope taken, other text only when it allows other text, no answer (a header
//   without parentheses) only when it does not require a scope;
// - every answer held to the contract's length limits and to its rules about that answer
//   (the checker run on the message as it will be laid out): a break at the error level
//   asks again, one at the warning level is shown and the answer taken;
// - the prompts and the lines that say why in the contract's language.
// It refers to contract, which must outlive it; the answers it gives point into it (their
// Type is one of its rows), so it must outlive them as well.
class Questionnaire {
 public:
  explicit Questionnaire(const Contract& contract);
  Questionnaire(const Questionnaire&) = delete;
  Questionnaire& operator=(const Questionnaire&) = delete;

  // The one of the program without any configuration: DefaultContract().
  static const Questionnaire& Default();

  const Contract& contract() const { return contract_; }

  // Refuses every answer that lays out a line beginning with one of prefixes, with one line
  // saying why: git removes such lines (its comment lines) from a message edited in its
  // editor, so the words would be lost. None by default: a message given to git commit -F
  // keeps every line.
  void RefuseLinesBeginning(std::vector<std::string> prefixes) { stripped_ = std::move(prefixes); }

  // Asks the question at index of Questions until its answer fits and breaks no rule at the
  // error level (once when it is optional and its answer is empty), the reader showing the
  // prompt, and writing after every answer read one empty line; when a person types the
  // answers, a question asked again is preceded by one line that says why, and a rule broken
  // at the warning level is told in one line. Fails when reading fails, or when a required
  // answer is still missing and nothing more can come (input that is not a terminal ended,
  // or Ctrl-D in the line editor).
  Error Ask(AnswerReader& reader, size_t index, CommitAnswers& answers) const;

  // Asks the questions in order; the answers are complete when this succeeds, and the reader
  // is told so. When given, after_first runs once the first question has its answer, and a
  // failure it gives ends the questions with that failure.
  Expected<CommitAnswers> AskAll(AnswerReader& reader,
                                 const std::function<Error()>& after_first = {}) const;

  // The type a trimmed answer names: a number from 1 to the number of types, or a keyword
  // (bytes, case included); nullptr for none.
  const CommitType* FindType(std::string_view answer) const;

  // The scope a trimmed, non-empty answer gives: the listed scope of a number from 1 to the
  // number of listed scopes (a number wins over other text), a listed scope, or, when other
  // text is allowed, the answer itself; nothing otherwise.
  std::optional<std::string> FindScope(std::string_view answer) const;

  // The message the answers give under the contract.
  std::string Compose(const CommitAnswers& answers) const {
    return GenerateCommit(answers, contract_);
  }

 private:
  enum class Fit { kTaken, kMissing, kUnknown };
  Fit Fill(size_t index, std::string&& answer, CommitAnswers& answers) const;
  std::string_view Prompt(size_t index) const;
  std::string_view Text(std::string_view chinese, std::string_view english) const;
  // Why the answers, the one to the question at index just put in, break the contract: the
  // line shown before the question is asked again, or (warning) the line shown once.
  struct Break {
    std::string why;
    bool warning = false;
  };
  std::vector<Break> Breaks(size_t index, const CommitAnswers& answers) const;
  // The line that says the header (at the scope and subject questions) or a body line is
  // over the contract's limit, with its width and the limit; empty when it is not.
  std::string HeaderTooWide(size_t index, const CommitAnswers& answers) const;
  std::string BodyLineTooWide(size_t index, const CommitAnswers& answers) const;
  // The checker's rules under the contract that the answer to the question at index broke.
  std::vector<Break> RuleBreaks(size_t index, const CommitAnswers& answers) const;
  // The line that says git would remove a line of the message the answers lay out, as a
  // comment; empty when it would remove none.
  std::string StrippedLine(const CommitAnswers& answers) const;

  const Contract& contract_;
  std::vector<CommitType> types_;  // the contract's types, as rows
  std::string type_list_;          // "[n] keyword:\tdescription\n" each
  std::string scope_list_;         // "[n] scope\n" each; empty without a list
  std::string type_wanted_;        // why a type question is asked again
  std::string scope_wanted_;       // why a scope question is asked again after other text
  std::vector<std::string> stripped_;  // the prefixes of the lines git would remove
};

// Questionnaire::Default().Ask.
Error AskQuestion(AnswerReader& reader, size_t index, CommitAnswers& answers);

// Questionnaire::Default().AskAll.
Expected<CommitAnswers> AskQuestions(AnswerReader& reader,
                                     const std::function<Error()>& after_first = {});

// The catalogue row a trimmed answer names: a number from 1 to 8, or a type keyword.
const CommitType* FindCommitType(std::string_view answer);

#endif  // CCOMMIT_MESSAGE_QUESTIONS_H_
