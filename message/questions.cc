#include "message/questions.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/fd_io.h"
#include "contract/contract.h"
#include "message/number.h"
#include "message/report.h"
#include "text/white_space.h"
#include "text/width.h"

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

constexpr size_t kTypeQuestion = 0;
constexpr size_t kScopeQuestion = 1;
constexpr size_t kSubjectQuestion = 2;
constexpr size_t kBodyQuestion = 3;
constexpr size_t kBreakingQuestion = 4;
constexpr size_t kClosesQuestion = 5;
static_assert(std::holds_alternative<const CommitType* CommitAnswers::*>(Questions[kTypeQuestion].slot));
static_assert(std::get<std::string CommitAnswers::*>(Questions[kScopeQuestion].slot) == &CommitAnswers::Scope);
static_assert(std::get<std::string CommitAnswers::*>(Questions[kSubjectQuestion].slot) == &CommitAnswers::Subject);
static_assert(std::get<std::optional<std::string> CommitAnswers::*>(Questions[kBodyQuestion].slot) == &CommitAnswers::Body);
static_assert(std::get<std::optional<std::string> CommitAnswers::*>(Questions[kBreakingQuestion].slot) == &CommitAnswers::BreakingChange);
static_assert(std::get<std::optional<std::string> CommitAnswers::*>(Questions[kClosesQuestion].slot) == &CommitAnswers::Closes);

// The scope question's prompts when the contract requires no scope.
constexpr std::string_view kOptionalScopePrompt = "说明本次提交的影响范围(选填): ";
constexpr std::string_view kEnglishOptionalScopePrompt = "Scope of this commit (optional): ";

// Why a question is asked again, for a person typing the answers.
constexpr std::string_view kAnswerRequired = "此项为必填, 请输入内容";
constexpr std::string_view kEnglishAnswerRequired = "An answer is required here";

void NewLine() { WriteOut("\n"); }

// "[n] name:\tdescription\n" for every row ("[n] name\n" without a description).
std::string NumberedList(const std::vector<CommitType>& rows) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    text += '[';
    text += std::to_string(i + 1);
    text += "] ";
    text += rows[i].Name;
    if (!rows[i].Description.empty()) {
      text += ":\t";
      text += rows[i].Description;
    }
    text += '\n';
  }
  return text;
}

// The row a trimmed answer picks by number, from 1 to count; nothing for another answer.
std::optional<size_t> PickedNumber(std::string_view answer, size_t count) {
  const std::optional<int64_t> n = ReadNumber(answer);
  if (!n || *n < 1 || static_cast<uint64_t>(*n) > count) return std::nullopt;
  return static_cast<size_t>(*n - 1);
}

// Removes the white space around text in place.
void Trim(std::string& text) {
  const std::string_view trimmed = TrimWhiteSpace(text);
  const size_t offset = static_cast<size_t>(trimmed.data() - text.data());
  text.resize(offset + trimmed.size());
  text.erase(0, offset);
}

std::string_view FirstLineOf(std::string_view message) {
  return message.substr(0, message.find('\n'));
}


// What part of the message a rule of the checker looks at.
enum class Part {
  kNone,       // nothing an answer can mend
  kType,       // the header's type
  kScope,      // its scope
  kSubject,    // its subject
  kHeader,     // the header as a whole: its form, its length
  kHeaderMin,  // the header's least length, which only the subject can still reach
  kLine,       // the line it is reported on: the answer that wrote that line
};

Part PartOf(RuleId id) {
  switch (id) {
    case RuleId::kTypeEnum:
    case RuleId::kTypeCase:
    case RuleId::kTypeEmpty:
    case RuleId::kTypeMaxLength:
    case RuleId::kTypeMinLength: return Part::kType;
    case RuleId::kScopeEnum:
    case RuleId::kScopeCase:
    case RuleId::kScopeEmpty:
    case RuleId::kScopeMaxLength:
    case RuleId::kScopeMinLength: return Part::kScope;
    case RuleId::kSubjectCase:
    case RuleId::kSubjectEmpty:
    case RuleId::kSubjectFullStop:
    case RuleId::kSubjectMaxLength:
    case RuleId::kSubjectMinLength: return Part::kSubject;
    case RuleId::kHeaderMaxLength:
    case RuleId::kHeaderTrim: return Part::kHeader;
    case RuleId::kHeaderMinLength: return Part::kHeaderMin;
    case RuleId::kBodyLeadingBlank:
    case RuleId::kBodyMaxLineLength:
    case RuleId::kFooterLeadingBlank:
    case RuleId::kFooterMaxLineLength: return Part::kLine;
  }
  return Part::kNone;
}

Part PartOf(Rule rule) {
  if (IsCommitlintRule(rule)) return PartOf(RuleIdOf(rule));
  switch (rule) {
    case Rule::kEmpty: return Part::kNone;
    case Rule::kHeader: return Part::kHeader;
    case Rule::kType: return Part::kType;
    case Rule::kScope: return Part::kScope;
    case Rule::kColonSpace: return Part::kHeader;
    case Rule::kSubject: return Part::kSubject;
    case Rule::kBlankLine: return Part::kLine;
    case Rule::kBreakingChange: return Part::kLine;
    case Rule::kCommitlintFirst: break;
  }
  return Part::kNone;
}

// The optional slot of the question at index (the body, the breaking change or the closed
// issues).
std::optional<std::string>& OptionalSlot(CommitAnswers& answers, size_t index) {
  return answers.*std::get<std::optional<std::string> CommitAnswers::*>(Questions[index].slot);
}

// The question whose answer wrote line number (from 1) of the message answers give: the
// header's is the subject's, then the body, the breaking change and the closed issues, each
// after an empty line.
size_t QuestionOfLine(const CommitAnswers& answers, size_t number) {
  if (number <= 1) return kSubjectQuestion;
  size_t first = 3;
  const std::pair<const std::optional<std::string>*, size_t> pieces[] = {
      {&answers.Body, kBodyQuestion},
      {&answers.BreakingChange, kBreakingQuestion},
      {&answers.Closes, kClosesQuestion}};
  for (const auto& [piece, question] : pieces) {
    if (!*piece) continue;
    const size_t lines = static_cast<size_t>(std::count((*piece)->begin(), (*piece)->end(), '\n')) + 1;
    if (number < first + lines) return number < first ? Questions.size() : question;
    first += lines + 1;
  }
  return Questions.size();
}

// Whether a broken rule is one that the answer to the question at index can mend, in the
// message answers give. Whatever an optional answer brings about is its own, wherever it is
// reported (how a message is split into body and footers can depend on what follows, and a
// rule such as body-leading-blank "never" is told on the header): is_new tells whether it did.
bool Concerns(size_t index, const Violation& violation, const CommitAnswers& answers, bool is_new) {
  if (is_new && index >= kBodyQuestion) return true;
  switch (PartOf(violation.rule)) {
    case Part::kNone: return false;
    case Part::kType: return index == kTypeQuestion;
    case Part::kScope: return index == kScopeQuestion;
    case Part::kSubject: return index == kSubjectQuestion;
    case Part::kHeader: return index <= kSubjectQuestion;
    case Part::kHeaderMin: return index == kSubjectQuestion;
    case Part::kLine: return QuestionOfLine(answers, violation.line) == index;
  }
  return false;
}

}  // namespace

Questionnaire::Questionnaire(const Contract& contract) : contract_(contract) {
  types_.reserve(contract.types.size());
  for (const ContractType& type : contract.types) types_.push_back({type.keyword, type.description});
  type_list_ = NumberedList(types_);
  std::vector<CommitType> scopes;
  for (const std::string& scope : contract.scopes.list) scopes.push_back({scope, {}});
  scope_list_ = NumberedList(scopes);
  const std::string types = std::to_string(types_.size());
  type_wanted_ = std::string(Text("请输入 1 到 " + types + " 之间的编号或类型名称",
                                  "Enter a number from 1 to " + types + " or a type name"));
  const std::string listed = std::to_string(scopes.size());
  scope_wanted_ =
      scopes.empty() ? std::string(Text("此项须留空", "Leave this answer empty"))
                     : std::string(Text("请输入 1 到 " + listed + " 之间的编号或列出的范围",
                                        "Enter a number from 1 to " + listed + " or a listed scope"));
}

const Questionnaire& Questionnaire::Default() {
  static const Contract contract = DefaultContract();
  static const Questionnaire questionnaire(contract);
  return questionnaire;
}

std::string_view Questionnaire::Text(std::string_view chinese, std::string_view english) const {
  return contract_.language == Language::kEnglish ? english : chinese;
}

std::string_view Questionnaire::Prompt(size_t index) const {
  if (index == kScopeQuestion && !contract_.scopes.required) {
    return Text(kOptionalScopePrompt, kEnglishOptionalScopePrompt);
  }
  return Text(Questions[index].prompt, Questions[index].english_prompt);
}

const CommitType* Questionnaire::FindType(std::string_view answer) const {
  if (const std::optional<size_t> row = PickedNumber(answer, types_.size())) return &types_[*row];
  for (const CommitType& type : types_) {
    if (type.Name == answer) return &type;
  }
  return nullptr;
}

std::optional<std::string> Questionnaire::FindScope(std::string_view answer) const {
  const std::vector<std::string>& list = contract_.scopes.list;
  if (const std::optional<size_t> row = PickedNumber(answer, list.size())) return list[*row];
  if (contract_.scopes.other) return std::string(answer);
  for (const std::string& scope : list) {
    if (scope == answer) return scope;
  }
  return std::nullopt;
}

// Puts a trimmed answer into the slot of the question at index.
Questionnaire::Fit Questionnaire::Fill(size_t index, std::string&& answer,
                                       CommitAnswers& answers) const {
  const AnswerSlot& slot = Questions[index].slot;
  if (const auto* row = std::get_if<const CommitType* CommitAnswers::*>(&slot)) {
    const CommitType* type = FindType(answer);
    if (type == nullptr) return Fit::kUnknown;
    answers.**row = type;
    return Fit::kTaken;
  }
  if (index == kScopeQuestion) {
    if (answer.empty()) {
      if (contract_.scopes.required) return Fit::kMissing;
      answers.Scope.clear();
      return Fit::kTaken;
    }
    std::optional<std::string> scope = FindScope(answer);
    if (!scope) return Fit::kUnknown;
    answers.Scope = std::move(*scope);
    return Fit::kTaken;
  }
  if (answer.empty()) return Fit::kMissing;
  if (const auto* text = std::get_if<std::string CommitAnswers::*>(&slot)) {
    answers.**text = std::move(answer);
  } else {
    answers.*std::get<std::optional<std::string> CommitAnswers::*>(slot) = std::move(answer);
  }
  return Fit::kTaken;
}

std::string Questionnaire::HeaderTooWide(size_t index, const CommitAnswers& answers) const {
  const size_t limit = contract_.limits.header;
  if (limit == 0 || (index != kScopeQuestion && index != kSubjectQuestion)) return {};
  // The header as it will be: with the "!" that a breaking change, still to be asked, would
  // put in it, and, before the subject is given, with the narrowest subject.
  CommitAnswers header = answers;
  if (contract_.breaking_bang && !header.BreakingChange) header.BreakingChange.emplace();
  if (index == kScopeQuestion) header.Subject = "x";
  const size_t width = DisplayWidth(FirstLineOf(Compose(header)));
  if (width <= limit) return {};
  const std::string w = std::to_string(width);
  const std::string l = std::to_string(limit);
  if (index == kScopeQuestion) {
    return std::string(Text("范围太长: 第一行至少宽 " + w + " 列, 超过了 " + l + " 列的上限",
                            "The scope is too long: the header would be at least " + w +
                                " columns wide, over the limit of " + l));
  }
  return std::string(Text("第一行宽 " + w + " 列, 超过了 " + l + " 列的上限",
                          "The header is " + w + " columns wide, over the limit of " + l));
}

std::string Questionnaire::BodyLineTooWide(size_t index, const CommitAnswers& answers) const {
  const size_t limit = contract_.limits.body_line;
  if (limit == 0 || index != kBodyQuestion || !answers.Body) return {};
  // A body typed into the line editor can hold pasted line feeds: each line is measured.
  std::string_view rest = *answers.Body;
  for (size_t number = 1;; ++number) {
    const size_t end = rest.find('\n');
    const size_t width = DisplayWidth(rest.substr(0, end));
    if (width > limit) {
      const std::string n = std::to_string(number);
      const std::string w = std::to_string(width);
      const std::string l = std::to_string(limit);
      return std::string(Text("正文第 " + n + " 行宽 " + w + " 列, 超过了 " + l + " 列的上限",
                              "Line " + n + " of the body is " + w +
                                  " columns wide, over the limit of " + l));
    }
    if (end == std::string_view::npos) return {};
    rest.remove_prefix(end + 1);
  }
}

std::vector<Questionnaire::Break> Questionnaire::RuleBreaks(size_t index,
                                                            const CommitAnswers& answers) const {
  // The message as it will be recorded (no comment lines): before the subject is given, with
  // a one-column subject; before the breaking change is asked, and when the contract puts a
  // "!" in the header for one, both without and with it.
  CommitAnswers laid_out = answers;
  if (laid_out.Subject.empty()) laid_out.Subject = "x";
  std::vector<CommitAnswers> messages = {laid_out};
  if (contract_.breaking_bang && !laid_out.BreakingChange && index < kBreakingQuestion) {
    messages.push_back(laid_out);
    messages.back().BreakingChange.emplace("x");
  }
  std::vector<Break> breaks;
  std::vector<Rule> seen;
  for (const CommitAnswers& variant : messages) {
    const std::string message = Compose(variant);
    const std::vector<Violation> found = CheckMessage(message, contract_);
    // The same message without this answer, for the rules this answer brought about on the
    // lines of earlier ones (only the optional answers lay out lines of their own).
    std::vector<Violation> before;
    if (index >= kBodyQuestion && !found.empty()) {
      CommitAnswers without = variant;
      OptionalSlot(without, index).reset();
      before = CheckMessage(Compose(without), contract_);
    }
    for (const Violation& violation : found) {
      const bool is_new = std::none_of(before.begin(), before.end(), [&](const Violation& old) {
        return old.rule == violation.rule && old.line == violation.line;
      });
      if (!Concerns(index, violation, variant, is_new)) continue;
      if (std::find(seen.begin(), seen.end(), violation.rule) != seen.end()) continue;
      seen.push_back(violation.rule);
      breaks.push_back({Explanation(violation.rule, contract_), violation.level == Level::kWarning});
    }
  }
  return breaks;
}

std::string Questionnaire::StrippedLine(const CommitAnswers& answers) const {
  if (stripped_.empty()) return {};
  // The answers before this one were taken, so a line found is this answer's.
  const std::string message = Compose(answers);
  for (std::string_view rest = message; !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    for (const std::string& prefix : stripped_) {
      if (line.starts_with(prefix)) {
        return std::string(Text("git 会把以 " + prefix + " 开头的行当作注释删去, 请改写这一行",
                                "git would remove the line beginning with " + prefix +
                                    " as a comment; please reword it"));
      }
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

std::vector<Questionnaire::Break> Questionnaire::Breaks(size_t index,
                                                        const CommitAnswers& answers) const {
  // The limits first, which say by how much; then the lines git would lose.
  for (std::string why : {HeaderTooWide(index, answers), BodyLineTooWide(index, answers),
                          StrippedLine(answers)}) {
    if (!why.empty()) return {{std::move(why)}};
  }
  return RuleBreaks(index, answers);
}

Error Questionnaire::Ask(AnswerReader& reader, size_t index, CommitAnswers& answers) const {
  const Question& question = Questions[index];
  const std::string_view prompt = Prompt(index);
  const std::string_view list = index == kTypeQuestion    ? std::string_view(type_list_)
                               : index == kScopeQuestion ? std::string_view(scope_list_)
                                                         : std::string_view();
  for (;;) {
    if (!list.empty()) WriteOut(list);
    Expected<AnswerLine> line = reader.Ask(prompt, index);
    NewLine();
    if (!line.ok()) return line.error();
    // Nothing more can come once input that is not a terminal has ended (or the line editor
    // was told so); a user of the terminal's own line editing can still type after an end of
    // input.
    const bool input_gone = line.value().end == LineEnd::kNoInput && reader.end_is_final();
    Trim(line.value().text);
    std::string why;
    if (question.refuses != nullptr && question.refuses(line.value().text)) {
      why = Text(question.why_refused, question.english_why_refused);
    } else {
      const bool empty = line.value().text.empty();
      CommitAnswers trial = answers;
      const Fit fit = Fill(index, std::move(line.value().text), trial);
      if (fit == Fit::kTaken) {
        std::vector<Break> breaks = Breaks(index, trial);
        std::string warnings;
        for (Break& broken : breaks) {
          if (!broken.warning) {
            why = std::move(broken.why);
            break;
          }
          warnings += broken.why + "\n";
        }
        if (why.empty()) {
          if (reader.typed() && !warnings.empty()) WriteOut(warnings);
          answers = std::move(trial);
          return Error();
        }
        // An empty answer the contract refuses (no scope, where a scope that is not required
        // leaves no room in the header) cannot be mended once input has ended.
        if (input_gone) return Error::Failure("input ended before the required answers were given");
      } else if (question.need == Question::Need::kOptional && empty) {
        return Error();
      } else if (input_gone) {
        return Error::Failure("input ended before the required answers were given");
      } else if (index == kTypeQuestion) {
        why = type_wanted_;
      } else if (fit == Fit::kUnknown) {
        why = scope_wanted_;
      } else {
        why = Text(kAnswerRequired, kEnglishAnswerRequired);
      }
    }
    if (reader.typed() && !why.empty()) WriteOut(why + "\n");
  }
}

Expected<CommitAnswers> Questionnaire::AskAll(AnswerReader& reader,
                                              const std::function<Error()>& after_first) const {
  CommitAnswers answers;
  for (size_t i = 0; i < Questions.size(); ++i) {
    if (Error failure = Ask(reader, i, answers)) return failure;
    if (i == 0 && after_first) {
      if (Error failure = after_first()) return failure;
    }
  }
  reader.Answered();
  return answers;
}

Error AskQuestion(AnswerReader& reader, size_t index, CommitAnswers& answers) {
  return Questionnaire::Default().Ask(reader, index, answers);
}

Expected<CommitAnswers> AskQuestions(AnswerReader& reader,
                                     const std::function<Error()>& after_first) {
  return Questionnaire::Default().AskAll(reader, after_first);
}

const CommitType* FindCommitType(std::string_view answer) {
  if (const std::optional<size_t> row = PickedNumber(answer, CommitTypes.size())) {
    return &CommitTypes[*row];
  }
  return CommitTypeNamed(answer);
}
