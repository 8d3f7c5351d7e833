#include "message/questions.h"

#include <cstdint>
#include <utility>

#include "base/fd_io.h"
#include "message/number.h"
#include "text/white_space.h"

namespace {

// Every slot that the message needs a value in is filled by a required question.
constexpr bool RequiredWhereAValueIsNeeded() {
  for (const Question& question : Questions) {
    const bool needs_value =
        !std::holds_alternative<std::optional<std::string> CommitAnswers::*>(question.slot);
    if (needs_value && question.need != Question::Need::kRequired) return false;
  }
  return true;
}
static_assert(RequiredWhereAValueIsNeeded());

void NewLine() { WriteOut("\n"); }

// Why a question is asked again, for a person typing the answers.
constexpr std::string_view kAnswerRequired = "此项为必填, 请输入内容";
const std::string& TypeWanted() {
  static const std::string text =
      "请输入 1 到 " + std::to_string(CommitTypes.size()) + " 之间的编号或类型名称";
  return text;
}

// "[n] name:\tdescription" for every row.
const std::string& CatalogueList() {
  static const std::string list = [] {
    std::string text;
    for (size_t i = 0; i < CommitTypes.size(); ++i) {
      text += '[';
      text += std::to_string(i + 1);
      text += "] ";
      text += CommitTypes[i].Name;
      text += ":\t";
      text += CommitTypes[i].Description;
      text += '\n';
    }
    return text;
  }();
  return list;
}

// Puts a trimmed answer into slot; false when it does not fit there.
bool Fill(const AnswerSlot& slot, std::string&& answer, CommitAnswers& answers) {
  if (const auto* row = std::get_if<const CommitType* CommitAnswers::*>(&slot)) {
    const CommitType* type = FindCommitType(answer);
    if (type == nullptr) return false;
    answers.**row = type;
    return true;
  }
  if (answer.empty()) return false;
  if (const auto* text = std::get_if<std::string CommitAnswers::*>(&slot)) {
    answers.**text = std::move(answer);
  } else {
    answers.*std::get<std::optional<std::string> CommitAnswers::*>(slot) = std::move(answer);
  }
  return true;
}

// Removes the white space around text in place.
void Trim(std::string& text) {
  const std::string_view trimmed = TrimWhiteSpace(text);
  const size_t offset = static_cast<size_t>(trimmed.data() - text.data());
  text.resize(offset + trimmed.size());
  text.erase(0, offset);
}

}  // namespace

const CommitType* FindCommitType(std::string_view answer) {
  if (std::optional<int64_t> n = ReadNumber(answer)) {
    if (*n >= 1 && *n <= static_cast<int64_t>(CommitTypes.size())) return &CommitTypes[*n - 1];
  }
  return CommitTypeNamed(answer);
}

Error AskQuestion(AnswerReader& reader, size_t index, CommitAnswers& answers) {
  const Question& question = Questions[index];
  const bool lists_catalogue =
      std::holds_alternative<const CommitType* CommitAnswers::*>(question.slot);
  for (;;) {
    if (lists_catalogue) WriteOut(CatalogueList());
    Expected<AnswerLine> line = reader.Ask(question.prompt, index);
    NewLine();
    if (!line.ok()) return line.error();
    // Nothing more can come once input that is not a terminal has ended (or the line editor
    // was told so); a user of the terminal's own line editing can still type after an end of
    // input.
    const bool input_gone = line.value().end == LineEnd::kNoInput && reader.end_is_final();
    Trim(line.value().text);
    std::string_view why;
    if (question.refuses != nullptr && question.refuses(line.value().text)) {
      why = question.why_refused;
    } else if (Fill(question.slot, std::move(line.value().text), answers)) {
      return Error();
    } else if (question.need == Question::Need::kOptional) {
      return Error();
    } else if (input_gone) {
      return Error::Failure("input ended before the required answers were given");
    } else {
      why = lists_catalogue ? TypeWanted() : kAnswerRequired;
    }
    if (reader.typed() && !why.empty()) WriteOut(std::string(why) + "\n");
  }
}

Expected<CommitAnswers> AskQuestions(AnswerReader& reader,
                                     const std::function<Error()>& after_first) {
  CommitAnswers answers;
  for (size_t i = 0; i < Questions.size(); ++i) {
    if (Error failure = AskQuestion(reader, i, answers)) return failure;
    if (i == 0 && after_first) {
      if (Error failure = after_first()) return failure;
    }
  }
  reader.Answered();
  return answers;
}
