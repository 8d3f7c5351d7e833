/*
 * Checks how answers turn into commit types, scopes and a finished message. The first tests look
 * up single answers directly; the later ones run whole question sessions under a contract adjusted
 * for each case. In such a session a scripted reader supplies the lines, standard output is
 * redirected to a temporary file, and the result is judged by the composed message, the
 * explanations shown and the prompts asked. The sessions build on one shared team contract, so a
 * change to its types or scopes shifts the expected numbers in many cases.
 */
#include "message/questions.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/contract.h"
#include "message/report.h"

namespace {

// A row number goes by its value, so "+3" and "0003" both mean row 3, while "0", "9" and "-3" fall
// outside the eight rows. Keywords must match exactly: "Docs", "doc" and "feat " with its trailing
// space find nothing, so trimming is not part of this lookup.
TEST(FindCommitType, TakesARowNumberOrAnExactKeyword) {
  struct Case {
    const char* answer;
    const char* expected;  // nullptr: no row
  };
  const Case cases[] = {
      {"1", "feat"},   {"3", "docs"},   {"+3", "docs"}, {"03", "docs"},   {"0003", "docs"},
      {"8", "chore"},  {"docs", "docs"}, {"refactor", "refactor"},       {"Docs", nullptr},
      {"doc", nullptr}, {"-3", nullptr}, {"0", nullptr}, {"9", nullptr},  {"3.0", nullptr},
      {"", nullptr},   {"feat ", nullptr},
  };
  for (const Case& c : cases) {
    const CommitType* type = FindCommitType(c.answer);
    if (c.expected == nullptr) {
      EXPECT_EQ(type, nullptr) << c.answer;
    } else {
      // Must be an ASSERT, because the next line dereferences the pointer; a failure leaves the
      // whole test, not just this case.
      ASSERT_NE(type, nullptr) << c.answer;
      EXPECT_EQ(type->Name, c.expected) << c.answer;
    }
  }
}

// A contract of three types in their own order, the checker's type rule with them, and
// scopes.
Contract TeamContract() {
  Contract contract = DefaultContract();
  // "ci" has no description on purpose: its list row then ends after the name, without colon and
  // tab.
  contract.types = {{"build", "Build system"}, {"ci", ""}, {"feat", "A new feature"}};
  // Has to name the same types as the list above. A type that is listed but missing here is found
  // by the lookup and then refused by the checker, which two cases of AnswersUnderContracts bring
  // about deliberately.
  contract.rule(RuleId::kTypeEnum).words = {"build", "ci", "feat"};
  // The scope "7" looks like a number but lies beyond the three rows, so it shows that a number
  // which fits no row is still tried as a name.
  contract.scopes.list = {"api", "ui", "7"};
  return contract;
}

TEST(Questionnaire, TakesTheContractsTypesByNumberOrKeyword) {
  const Contract contract = TeamContract();
  const Questionnaire questionnaire(contract);
  struct Case {
    const char* answer;
    const char* expected;  // nullptr: no type
  };
  const Case cases[] = {
      {"1", "build"}, {"+2", "ci"},    {"003", "feat"}, {"ci", "ci"},  {"feat", "feat"},
      {"4", nullptr}, {"0", nullptr},  {"fix", nullptr}, {"CI", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    const CommitType* type = questionnaire.FindType(c.answer);
    if (c.expected == nullptr) {
      EXPECT_EQ(type, nullptr) << c.answer;
    } else {
      ASSERT_NE(type, nullptr) << c.answer;
      EXPECT_EQ(type->Name, c.expected) << c.answer;
    }
  }
}

// A row number is tried first, then a listed name, then free text if allowed. "3" gives the third
// scope, "7"; "4" fits no row and no name, so it is the scope "4" when other text is allowed and
// nothing otherwise. Names are case-sensitive, so "API" counts as other text.
TEST(Questionnaire, TakesAListedScopeByNumberOrNameAndOtherTextOnlyWhenAllowed) {
  struct Case {
    const char* answer;
    std::optional<std::string> with_other;     // other text allowed
    std::optional<std::string> without_other;  // only the list
  };
  const Case cases[] = {
      {"1", "api", "api"},
      {"02", "ui", "ui"},
      {"ui", "ui", "ui"},
      {"3", "7", "7"},
      {"7", "7", "7"},  // not a row number: the listed scope "7"
      {"4", "4", std::nullopt},
      {"web", "web", std::nullopt},
      {"API", "API", std::nullopt},
  };
  for (const bool other : {true, false}) {
    Contract contract = TeamContract();
    contract.scopes.other = other;
    const Questionnaire questionnaire(contract);
    for (const Case& c : cases) {
      EXPECT_EQ(questionnaire.FindScope(c.answer), other ? c.with_other : c.without_other)
          << c.answer << (other ? ", other text allowed" : ", only the list");
    }
  }
}

// Gives scripted lines as the answers and notes each prompt; a person types them, so the
// lines that say why a question is asked again are shown.
class ScriptedReader : public AnswerReader {
 public:
  explicit ScriptedReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  Expected<AnswerLine> Ask(std::string_view prompt, size_t) override {
    // Noted before the check for the end of the lines, so a question that meets the end of input
    // still counts as asked.
    prompts.emplace_back(prompt);
    // next_ stays at the end, so each later question gets no input too. Optional questions are
    // then left empty, which lets a case stop its lines after the subject.
    if (next_ == lines_.size()) return AnswerLine{{}, LineEnd::kNoInput};
    return AnswerLine{lines_[next_++], LineEnd::kLineFeed};
  }
  bool typed() const override { return true; }
  // Without this a required question that finds no more lines could be asked again without end;
  // with it the questions fail instead.
  bool end_is_final() const override { return true; }

  std::vector<std::string> prompts;

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

struct Session {
  // Holds a failure until AskAll's result replaces it; message stays empty unless that result is a
  // success.
  Expected<CommitAnswers> answers = Error::Failure("not asked");
  std::string message;
  std::vector<std::string> prompts;
  std::string shown;  // standard output: the lists, the empty lines, the lines that say why
};

// The questions under contract answered with lines, standard output caught in a file.
Session Answer(const Contract& contract, std::vector<std::string> lines,
               std::vector<std::string> stripped = {}) {
  Questionnaire questionnaire(contract);
  // With the default empty list no line is refused for how it begins.
  questionnaire.RefuseLinesBeginning(std::move(stripped));
  ScriptedReader reader(std::move(lines));
  // Text still buffered from before, such as the test framework's own, would otherwise be flushed
  // into the caught file.
  fflush(stdout);
  FILE* caught = tmpfile();
  // Keeps the real standard output open under another descriptor, so that it can be put back after
  // the questions.
  const int saved = dup(1);
  dup2(fileno(caught), 1);
  Session session;
  session.answers = questionnaire.AskAll(reader);
  dup2(saved, 1);
  close(saved);
  // Descriptor 1 shared its file position with caught, so the position is now at the end of what
  // was written; reading has to start over from the beginning.
  rewind(caught);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, caught)) > 0;) session.shown.append(buffer, n);
  fclose(caught);
  if (session.answers.ok()) session.message = questionnaire.Compose(session.answers.value());
  session.prompts = reader.prompts;
  return session;
}

// The lines of shown that are neither empty nor a row of a list.
std::vector<std::string> SaidWhy(const std::string& shown) {
  std::vector<std::string> said;
  size_t start = 0;
  while (start < shown.size()) {
    const size_t end = shown.find('\n', start);
    const std::string line = shown.substr(start, end - start);
    // List rows begin with "[", as in "[1] api". Prompts cannot turn up here, because
    // ScriptedReader stores them instead of printing them.
    if (!line.empty() && line[0] != '[') said.push_back(line);
    // A last line without a line feed has been taken whole by substr; going on would compute start
    // from npos.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return said;
}

TEST(Questionnaire, AnswersUnderContracts) {
  struct Case {
    const char* name;
    std::function<void(Contract&)> set;
    std::vector<std::string> lines;
    std::string message;              // empty: the questions fail
    std::vector<std::string> said;    // the lines that say why, in order
    // Six questions, plus one prompt for each refused answer. In the first case "5" is refused, so
    // seven; where input ends at a required answer, the count stops there.
    size_t asked;                     // how many prompts were shown
  };
  const Case cases[] = {
      {"types by number and keyword", [](Contract&) {}, {"5", "ci", "api", "run tests"},
       "ci(api): run tests\n\n", {"请输入 1 到 3 之间的编号或类型名称"}, 7},
      {"a scope by number", [](Contract&) {}, {"1", "2", "s"}, "build(ui): s\n\n", {}, 6},
      {"a scope outside the list refused", [](Contract& c) { c.scopes.other = false; },
       {"1", "web", "4", "1", "s"}, "build(api): s\n\n",
       {"请输入 1 到 3 之间的编号或列出的范围", "请输入 1 到 3 之间的编号或列出的范围"}, 8},
      {"a blank scope when one is required", [](Contract&) {}, {"1", " ", "ui", "s"},
       "build(ui): s\n\n", {"此项为必填, 请输入内容"}, 7},
      {"no scope when none is required", [](Contract& c) { c.scopes.required = false; },
       {"3", "", "s"}, "feat: s\n\n", {}, 6},
      {"the header limit asks for the subject again",
       [](Contract& c) { c.limits.header = 16; },
       {"1", "ui", "a subject", "sub", "", "", ""}, "build(ui): sub\n\n",
       {"第一行宽 20 列, 超过了 16 列的上限"}, 7},
      {"wide characters count two columns", [](Contract& c) { c.limits.header = 16; },
       {"1", "ui", "汉字汉", "汉字"}, "build(ui): 汉字\n\n",
       {"第一行宽 17 列, 超过了 16 列的上限"}, 7},
      {"a scope that leaves no room for a subject",
       [](Contract& c) { c.limits.header = 12; },
       {"1", "api", "ui", "s"}, "build(ui): s\n\n",
       {"范围太长: 第一行至少宽 13 列, 超过了 12 列的上限"}, 7},
      {"the bang counts before the breaking change is asked",
       [](Contract& c) {
         // The "!" is counted while the subject is asked, though the breaking change comes later:
         // "build(ui)!: ab" is 14 columns and refused, "build(ui)!: a" is 13 and just fits.
         c.limits.header = 13;
         c.breaking_bang = true;
       },
       {"1", "ui", "ab", "a", "", "gone"}, "build(ui)!: a\n\nBREAKING CHANGE: gone\n\n",
       {"第一行宽 14 列, 超过了 13 列的上限"}, 7},
      {"no bang without a breaking change", [](Contract& c) { c.breaking_bang = true; },
       {"1", "ui", "s", "", "", "#1"}, "build(ui): s\n\nCloses fix #1", {}, 6},
      {"the body line limit asks for the body again",
       [](Contract& c) { c.limits.body_line = 5; },
       {"1", "ui", "s", "too long", "short"}, "build(ui): s\n\nshort\n\n",
       {"正文第 1 行宽 8 列, 超过了 5 列的上限"}, 7},
      {"the closes prefix", [](Contract& c) { c.closes_prefix = "Closes "; },
       {"1", "ui", "s", "", "", "#12"}, "build(ui): s\n\nCloses #12", {}, 6},
      {"English", [](Contract& c) {
         // Five of the eleven lines are refused: "x", the empty scope, "web", the empty subject
         // and the body "BREAKING CHANGE:". The other six answer the six questions.
         c.language = Language::kEnglish;
         c.scopes.other = false;
       },
       {"x", "1", "", "web", "1", "", "s", "BREAKING CHANGE:", "", "", ""}, "build(api): s\n\n",
       {"Enter a number from 1 to 3 or a type name", "An answer is required here",
        "Enter a number from 1 to 3 or a listed scope", "An answer is required here",
        "Describe a breaking change at the next question"},
       11},
      {"a rule broken at the warning level is told once and the answer taken",
       [](Contract& c) {
         // "ci" stays in the contract's types, so the lookup accepts it and only the checker's
         // rule objects. At the warning level that costs no extra prompt; the next case has the
         // same words without the warning level and needs seven.
         c.rule(RuleId::kTypeEnum).words = {"build", "feat"};
         c.rule(RuleId::kTypeEnum).level = Level::kWarning;
       },
       {"ci", "ui", "s"}, "ci(ui): s\n\n", {"type 须是 build, feat 之一"}, 6},
      {"a rule broken at the error level asks again",
       [](Contract& c) { c.rule(RuleId::kTypeEnum).words = {"build", "feat"}; },
       {"ci", "3", "ui", "s"}, "feat(ui): s\n\n", {"type 须是 build, feat 之一"},
       7},
      {"input ends at a missing scope that leaves no room",
       [](Contract& c) {
         // Even without a scope, "build!: " and one column of subject make 9 against a limit of 8.
         // Since input has ended for good, the questions fail at the second prompt without a line
         // saying why.
         c.scopes.required = false;
         c.breaking_bang = true;
         c.limits.header = 8;
       },
       {"1"}, "", {}, 2},
      {"input ends at a scope outside the list", [](Contract& c) { c.scopes.other = false; },
       {"1", "web"}, "", {"请输入 1 到 3 之间的编号或列出的范围"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that what one case sets cannot leak into the next.
    Contract contract = TeamContract();
    c.set(contract);
    const Session session = Answer(contract, c.lines);
    if (c.message.empty()) {
      EXPECT_FALSE(session.answers.ok());
    } else {
      ASSERT_TRUE(session.answers.ok()) << session.answers.error().text();
      EXPECT_EQ(session.message, c.message);
    }
    EXPECT_EQ(SaidWhy(session.shown), c.said);
    EXPECT_EQ(session.prompts.size(), c.asked);
  }
}

// commitlint's rules reach the questions through the checker: the subject's full stop, and a
// body that body-leading-blank "never" refuses wherever the layout puts it.
TEST(Questionnaire, CommitlintRulesAskAgainWithTheCheckersExplanation) {
  Contract contract = TeamContract();
  contract.rule(RuleId::kSubjectFullStop) = CommitlintRule::At(Level::kError, true);
  // Set after the assignment above, which replaces the whole rule and would wipe out the text.
  contract.rule(RuleId::kSubjectFullStop).text = ".";
  contract.rule(RuleId::kBodyLeadingBlank) = CommitlintRule::At(Level::kError, true);
  // Eight lines for six questions: "add option." breaks the full stop rule, and "some body" is
  // refused because the layout puts a blank line before a body. Only leaving the body empty gets
  // past that rule.
  const Session session =
      Answer(contract, {"1", "ui", "add option.", "add option", "some body", "", "", ""});
  ASSERT_TRUE(session.answers.ok()) << session.answers.error().text();
  EXPECT_EQ(session.message, "build(ui): add option\n\n");
  // Taken from Explanation rather than written out, so the questions must use the same wording as
  // the reports.
  EXPECT_EQ(SaidWhy(session.shown),
            (std::vector<std::string>{
                Explanation(CommitlintRuleOf(RuleId::kSubjectFullStop), contract),
                Explanation(CommitlintRuleOf(RuleId::kBodyLeadingBlank), contract)}));
  EXPECT_EQ(session.prompts.size(), 8u);
}

// In git's editor slot git removes its comment lines from the message afterwards: an answer
// that would lay out such a line is asked again, and only lines that begin with the prefix
// count.
TEST(Questionnaire, RefusesLinesThatGitWouldRemoveAsComments) {
  const Contract contract = TeamContract();
  struct Case {
    const char* name;
    std::vector<std::string> stripped;
    std::vector<std::string> lines;
    std::string message;
    std::vector<std::string> said;
  };
  // What counts is the line as laid out in the message, not the answer alone: "#7" is refused as a
  // body line but accepted as closed issues, where it becomes "Closes fix #7".
  const std::string hash_why = "git 会把以 # 开头的行当作注释删去, 请改写这一行";
  const Case cases[] = {
      {"a body line", {"#"}, {"1", "ui", "s", "#7 is fixed", "fixes #7", "", "#7"},
       "build(ui): s\n\nfixes #7\n\nCloses fix #7", {hash_why}},
      {"a pasted line of the body", {"#"}, {"1", "ui", "s", "first\n#second", "first", "", ""},
       "build(ui): s\n\nfirst\n\n", {hash_why}},
      {"a line of the breaking change", {"#"}, {"1", "ui", "s", "", "gone\n# why", "gone", ""},
       "build(ui): s\n\nBREAKING CHANGE: gone\n\n", {hash_why}},
      {"another comment character", {";"}, {"1", "ui", "s", "#7 stays", "", ""},
       "build(ui): s\n\n#7 stays\n\n", {}},
      {"git keeps comment lines", {}, {"1", "ui", "s", "#7 stays", "", ""},
       "build(ui): s\n\n#7 stays\n\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Session session = Answer(contract, c.lines, c.stripped);
    ASSERT_TRUE(session.answers.ok()) << session.answers.error().text();
    EXPECT_EQ(session.message, c.message);
    EXPECT_EQ(SaidWhy(session.shown), c.said);
  }
}

TEST(Questionnaire, PromptsAndListsFollowTheContract) {
  Contract contract = TeamContract();
  const Session chinese = Answer(contract, {"1", "1", "s"});
  // The six empty lines match the six questions: one follows the types, one the scopes, and four
  // stand for the questions without a list.
  EXPECT_EQ(chinese.shown,
            "[1] build:\tBuild system\n[2] ci\n[3] feat:\tA new feature\n\n"
            "[1] api\n[2] ui\n[3] 7\n\n\n\n\n\n");
  std::vector<std::string> prompts;
  for (const Question& question : Questions) prompts.emplace_back(question.prompt);
  // No answer is refused in this session, so the prompts must equal those of Questions one for
  // one, in order.
  EXPECT_EQ(chinese.prompts, prompts);
  // Also changes the wording: the scope's prompt now ends in "(optional)", and the empty second
  // answer is accepted.
  contract.scopes.required = false;
  contract.language = Language::kEnglish;
  const Session english = Answer(contract, {"1", "", "s"});
  EXPECT_EQ(english.prompts,
            (std::vector<std::string>{
                "Choose or type a commit type (required): ", "Scope of this commit (optional): ",
                "Short description of this commit (required): ",
                "Longer description of this commit (optional): ",
                "If this commit breaks compatibility with the previous version, describe the "
                "change, why it was made and how to migrate (optional): ",
                "If this commit closes issues, list them (optional): "}));
}

}  // namespace
