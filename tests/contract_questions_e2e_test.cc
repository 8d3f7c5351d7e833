// The questions under a team's .ccommit.toml, with the real binary and the real git: the
// team's types and scopes by number and keyword, a scope that is not required, the header
// limit asking again with the width and the limit, the closes prefix, the "!" of a breaking
// change, and the questions in English.

#include <string>
#include <string_view>

#include "e2e_texts.h"
#include "harness.h"
#include "real_git.h"

namespace e2e {
namespace {

class ContractQuestionsTest : public RealGitTest {
 protected:
  // Commits a change with answers piped in under the file contract; gives ccommit's result.
  Result CommitUnder(std::string_view contract, const std::string& answers) {
    sandbox_.WriteFile("repo/.ccommit.toml", contract);
    ChangeFile("change " + std::to_string(++changes_) + "\n");
    return Ccommit({}, answers);
  }

  // ccommit in the repository, on a pseudo-terminal.
  Command OnTerminal() {
    Command command = sandbox_.Ccommit({}, "");
    command.env = Env();
    command.cwd = repo_;
    command.terminal = true;
    return command;
  }

  int changes_ = 0;
};

constexpr std::string_view kTeamTypes =
    "[[types]]\nkeyword = \"build\"\ndescription = \"构建系统\"\n"
    "[[types]]\nkeyword = \"ci\"\n"
    "[[types]]\nkeyword = \"feat\"\ndescription = \"新的功能\"\n";
constexpr std::string_view kTeamTypeList = "[1] build:\t构建系统\n[2] ci\n[3] feat:\t新的功能\n";

TEST_F(ContractQuestionsTest, TheTeamsTypesAreListedAndTakenByNumberOrKeyword) {
  struct Case {
    const char* answer;
    const char* header;
    int asked;  // how many times the type question was asked
  };
  const Case cases[] = {{"2", "ci(api): s", 1}, {"build", "build(api): s", 1},
                        {"docs\n3", "feat(api): s", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const Result result = CommitUnder(kTeamTypes, std::string(c.answer) + "\napi\ns\n\n\n\n");
    EXPECT_EQ(result.Describe(), "exit 0") << result.out;
    std::string asked;
    for (int i = 0; i < c.asked; ++i) asked += std::string(kTeamTypeList) + Asked(kTypePrompt);
    EXPECT_TRUE(result.out.starts_with(asked + Asked(kScopePrompt))) << result.out;
    EXPECT_EQ(LastMessage(), std::string(c.header) + "\n\n");
  }
}

TEST_F(ContractQuestionsTest, ListedScopesAreOfferedByNumber) {
  constexpr std::string_view contract = "[scopes]\nlist = [\"api\", \"ui\"]\nother = false\n";
  const Result result = CommitUnder(contract, "1\nweb\n2\nadd page\n\n\n\n");
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  const std::string scope_asked = "[1] api\n[2] ui\n" + Asked(kScopePrompt);
  EXPECT_TRUE(result.out.starts_with(TypeAsked() + scope_asked + scope_asked +
                                     Asked(kSubjectPrompt)))
      << result.out;
  EXPECT_EQ(LastMessage(), "feat(ui): add page\n\n");
}

TEST_F(ContractQuestionsTest, AScopeThatIsNotRequiredCanBeLeftOut) {
  const Result result = CommitUnder("[scopes]\nrequired = false\n", "1\n\nadd page\n\n\n\n");
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  EXPECT_TRUE(result.out.starts_with(TypeAsked() + Asked("说明本次提交的影响范围(选填): ") +
                                     Asked(kSubjectPrompt)))
      << result.out;
  EXPECT_EQ(LastMessage(), "feat: add page\n\n");
}

TEST_F(ContractQuestionsTest, TheClosesPrefixAndTheBangShapeTheMessage) {
  const Result result =
      CommitUnder("[footer]\ncloses_prefix = \"Closes \"\n[breaking]\nbang = true\n",
                  "1\nparser\ndrop option\n\nthe flag is gone\n#12\n");
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  EXPECT_EQ(LastMessage(),
            "feat(parser)!: drop option\n\nBREAKING CHANGE: the flag is gone\n\nCloses #12\n\n");
}

TEST_F(ContractQuestionsTest, EnglishQuestions) {
  const Result result = CommitUnder("language = \"en\"\n", "feat\nparser\nadd option\n\n\n\n");
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  const std::string asked =
      "[1] feat:\tA new feature\n[2] fix:\tA bug fix\n[3] docs:\tDocumentation only\n"
      "[4] style:\tFormatting, no change of meaning\n[5] refactor:\tNeither a fix nor a feature\n"
      "[6] perf:\tA performance improvement\n[7] test:\tTests added or corrected\n"
      "[8] chore:\tBuild process or tools\n"
      "Choose or type a commit type (required): \n"
      "Scope of this commit (required): \n"
      "Short description of this commit (required): \n"
      "Longer description of this commit (optional): \n"
      "If this commit breaks compatibility with the previous version, describe the change, why "
      "it was made and how to migrate (optional): \n"
      "If this commit closes issues, list them (optional): \n";
  EXPECT_TRUE(result.out.starts_with(asked)) << result.out;
  EXPECT_EQ(LastMessage(), "feat(parser): add option\n\n");
}

// Under an English contract the session's own lines are English too: git's certain refusal
// after the first answer, the line that says a refused message is kept, -retry -dry-run's
// switches, and what -install-hooks and -uninstall-hooks did.
TEST_F(ContractQuestionsTest, TheSessionsOwnLinesFollowTheLanguage) {
  constexpr std::string_view kEnglishTypePrompt = "Choose or type a commit type (required): ";
  sandbox_.WriteFile("repo/.ccommit.toml", "language = \"en\"\n");
  Git({"add", ".ccommit.toml"});
  Git({"commit", "-q", "-m", "chore: contract"});
  const auto on_terminal = [this, kEnglishTypePrompt](const std::string& keys) {
    Process ccommit(OnTerminal());
    EXPECT_TRUE(ccommit.WaitForOutput(kEnglishTypePrompt)) << ccommit.out();
    ccommit.Type(keys);
    return ccommit.Wait();
  };
  Result result = on_terminal("1\n");
  EXPECT_EQ(result.Describe(), "exit 1") << result.out;
  EXPECT_NE(result.out.find("Nothing is staged: stage changes with git add first, or add -all to "
                            "commit the changes of tracked files\n"),
            std::string::npos)
      << result.out;

  sandbox_.WriteFile("repo/.git/hooks/pre-commit", "#!/bin/sh\nexit 1\n", 0755);
  ChangeFile("refused\n");
  result = on_terminal("1\nparser\nadd option\n\n\n\n");
  EXPECT_EQ(result.Describe(), "exit 1") << result.out;
  EXPECT_NE(result.out.find("The message is kept; once the problem is solved, run ccommit -retry "
                            "to commit it again (add -edit to change it first)\n"),
            std::string::npos)
      << result.out;
  result = Ccommit({"-retry", "-dry-run"}, "");
  EXPECT_EQ(result.Describe(), "exit 0") << result.err;
  EXPECT_EQ(result.err, "The retry will use: no switches\n");

  const std::string hook = repo_ + "/.git/hooks/commit-msg";
  result = Ccommit({"-install-hooks"}, "");
  EXPECT_EQ(result.out, "Wrote " + hook + "\ncore.editor now runs ccommit\n") << result.err;
  result = Ccommit({"-uninstall-hooks"}, "");
  EXPECT_EQ(result.out, "Removed " + hook + "\ncore.editor is unset again\n") << result.err;
}

// On a terminal, a header over the limit asks for the subject again after one line that
// gives its width, in display columns, and the limit.
TEST_F(ContractQuestionsTest, AHeaderOverTheLimitAsksForTheSubjectAgainWithItsWidth) {
  sandbox_.WriteFile("repo/.ccommit.toml", "[limits]\nheader = 20\n");
  ChangeFile("wide\n");
  Process ccommit(OnTerminal());
  ASSERT_TRUE(ccommit.WaitForOutput(kTypePrompt)) << ccommit.out();
  ccommit.Type("1\nui\n解析器的选项\nadd it\n\n\n\n");
  const Result result = ccommit.Wait();
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  const std::string expected = Asked(kSubjectPrompt) + "第一行宽 22 列, 超过了 20 列的上限\n" +
                               Asked(kSubjectPrompt) + Asked(kBodyPrompt);
  EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
  EXPECT_EQ(LastMessage(), "feat(ui): add it\n\n");
}

}  // namespace
}  // namespace e2e
