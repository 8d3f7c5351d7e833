// git seen from a terminal: a commit git would certainly refuse is refused in one line after the
// first answer (outside a working tree, nothing to commit), found out by git runs that do not
// hold up the first question; and git's output appears as git writes it, trimmed to the same
// bytes as when it is gathered. Piped sessions are unchanged.

#include <signal.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"
#include "real_git.h"

namespace e2e {
namespace {

// The lines that end a session git would refuse, after the first answer.
constexpr std::string_view kOutsideWorkTreeLine =
    "当前目录不在 git 工作区内, 请在仓库的工作区中运行 ccommit";
constexpr std::string_view kNothingStagedLine =
    "没有已暂存的改动: 先用 git add 暂存, 或加 -all 提交已跟踪文件的改动";
constexpr std::string_view kNothingChangedLine = "已跟踪的文件都没有改动: 新文件先用 git add 暂存";
constexpr std::string_view kNothingToAmendLine =
    "当前分支还没有提交, 无法 -amend: 去掉 -amend 再运行";
// The line after a refused commit on a terminal.
constexpr std::string_view kKeptHint =
    "提交信息已保留, 问题解决后运行 ccommit -retry 再次提交(加 -edit 可先修改)\n";

// The summary line ccommit's minimal answers give in git's output.
constexpr std::string_view kMinimalHeader = "] feat(scope): subject\n";

class EarlyRefusalTest : public RealGitTest {
 protected:
  // A new repository at sandbox/name with its first commit, or without one; it becomes the
  // repository the helpers work in.
  void NewRepository(const std::string& name, bool with_commit) {
    repo_ = sandbox_.Path(name);
    Git({"init", "-q", repo_}, sandbox_.root());
    Git({"config", "user.name", "Test User"});
    Git({"config", "user.email", "test.user@example.org"});
    Git({"config", "commit.gpgsign", "false"});
    if (with_commit) {
      ChangeFile("first\n");
      Git({"commit", "-q", "-m", "first"});
    }
  }

  // The path of a file in the repository, relative to the sandbox.
  std::string InRepository(const std::string& file) const {
    return repo_.substr(sandbox_.root().size() + 1) + "/" + file;
  }

  // Writes notes.txt in the repository and stages it.
  void ChangeFile(const std::string& content) {
    sandbox_.WriteFile(InRepository("notes.txt"), content);
    Git({"add", "notes.txt"});
  }

  // A session on a terminal in cwd: the first answer typed once the first question is
  // asked, then, if the second one comes, the other answers.
  Result OnTerminal(const std::vector<std::string>& args, const std::string& cwd) {
    Command command = sandbox_.Ccommit(args, "");
    command.env = Env();
    command.cwd = cwd;
    command.terminal = true;
    Process ccommit(command);
    EXPECT_TRUE(ccommit.WaitForOutput(kTypePrompt)) << ccommit.out();
    ccommit.Type("1\n");
    if (ccommit.WaitForOutput(kScopePrompt)) ccommit.Type("scope\nsubject\n\n\n\n");
    return ccommit.Wait();
  }

  std::string Head() {
    Command command;
    command.program = git_;
    command.args = {"rev-parse", "-q", "--verify", "HEAD"};
    command.env = Env();
    command.cwd = repo_;
    command.stdin_kind = Input::kNull;
    command.wrapped = false;
    return RunCommand(command).out;
  }
};

// Each situation on a terminal, then piped: on a terminal either the one line and exit 1
// right after the first answer, with nothing committed, or the whole session and git's
// commit; piped, always every question and then git's own answer.
TEST_F(EarlyRefusalTest, RefusesOnATerminalOnlyWhatGitWouldCertainlyRefuse) {
  struct Case {
    std::string name;
    std::function<void()> set_up;  // in the case's new repository
    bool with_commit;
    std::vector<std::string> args;
    std::string_view refusal;  // empty: the session goes on and git commits
    bool outside = false;      // run in the sandbox, outside every repository
  };
  const std::vector<Case> cases = {
      {"outside a repository", [] {}, true, {}, kOutsideWorkTreeLine, true},
      {"nothing staged", [] {}, true, {}, kNothingStagedLine},
      {"nothing staged, -all, a tracked file changed",
       [this] { sandbox_.WriteFile(InRepository("notes.txt"), "changed\n"); },
       true, {"-all"}, ""},
      {"nothing staged, -all, nothing changed", [] {}, true, {"-all"}, kNothingChangedLine},
      {"nothing staged, -amend", [] {}, true, {"-amend"}, ""},
      {"no commit yet, a file staged", [this] { ChangeFile("new\n"); }, false, {}, ""},
      {"no commit yet, nothing staged", [] {}, false, {}, kNothingStagedLine},
      {"no commit yet, -amend", [this] { ChangeFile("new\n"); }, false, {"-amend"},
       kNothingToAmendLine},
      {"a merge in progress, nothing to commit",
       [this] {
         Git({"checkout", "-q", "-b", "side"});
         ChangeFile("side\n");
         Git({"commit", "-q", "-m", "side"});
         Git({"checkout", "-q", "-"});
         Git({"merge", "-q", "--no-commit", "--no-ff", "-s", "ours", "side"});
       },
       true, {}, ""},
      // git decides that there is nothing to commit before it looks at what the hook staged.
      {"nothing staged, a pre-commit hook that stages a change",
       [this] {
         sandbox_.WriteFile(InRepository("notes.txt"), "changed by the hook\n");
         // Where core.hooksPath says, as git looks for it.
         sandbox_.MakeDir(InRepository("hooks"));
         Git({"config", "core.hooksPath", "hooks"});
         sandbox_.WriteFile(InRepository("hooks/pre-commit"),
                            "#!/bin/sh\nexec git add notes.txt\n", 0755);
       },
       true, {}, kNothingStagedLine},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool terminal : {true, false}) {
      SCOPED_TRACE(terminal ? "terminal" : "piped");
      NewRepository("repo" + std::to_string(++n), c.with_commit);
      c.set_up();
      const std::string head = Head();
      const std::string cwd = c.outside ? sandbox_.root() : repo_;
      if (terminal) {
        const Result result = OnTerminal(c.args, cwd);
        if (!c.refusal.empty()) {
          EXPECT_EQ(result.Describe(), "exit 1");
          EXPECT_EQ(result.out, TypeAsked() + std::string(c.refusal) + "\n");
          EXPECT_EQ(Head(), head);
        } else {
          EXPECT_EQ(result.Describe(), "exit 0");
          EXPECT_TRUE(result.out.starts_with(SessionAsked())) << result.out;
          EXPECT_NE(result.out.find(kMinimalHeader), std::string::npos) << result.out;
          EXPECT_NE(Head(), head);
        }
        continue;
      }
      Command command = sandbox_.Ccommit(c.args, std::string(kMinimalAnswers));
      command.env = Env();
      command.cwd = cwd;
      const Result result = RunCommand(command);
      EXPECT_TRUE(result.out.starts_with(SessionAsked())) << result.out;
      if (!c.refusal.empty()) {
        EXPECT_NE(result.Describe(), "exit 0");  // git's own refusal, in git's words
        EXPECT_EQ(result.out.find(c.refusal), std::string::npos) << result.out;
      } else {
        EXPECT_EQ(result.Describe(), "exit 0");
        EXPECT_NE(result.out.find(kMinimalHeader), std::string::npos) << result.out;
      }
    }
  }
}

// The git runs of the check are started before the first question and read only after its
// answer: held up, they delay neither the question nor the typing; the answer then waits for
// them, and the session goes on once they end.
TEST_F(E2ETest, TheFirstQuestionDoesNotWaitForTheCheck) {
  const std::string fifo = sandbox_.MakeFifo("check-ready");
  Command command =
      sandbox_.Ccommit({}, "", fake_git::Actions({fake_git::Out("[main 1a2b3c4] done\n")}));
  command.env.push_back(std::string(fake_git::kCheckActionsVariable) + "=" +
                        fake_git::Actions({fake_git::Ready(fifo), fake_git::Hold()}));
  command.terminal = true;
  Process ccommit(command);
  const pid_t check = ccommit.WaitForReady(fifo);
  ASSERT_GT(check, 0) << ccommit.out();
  EXPECT_TRUE(ccommit.WaitForOutput(kTypePrompt)) << ccommit.out();
  ccommit.Type(kMinimalAnswers);
  kill(check, SIGUSR1);
  const Result result = ccommit.Wait();
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.out, SessionAsked() + "[main 1a2b3c4] done\n");
  EXPECT_EQ(sandbox_.Record().message, std::string(kMinimalMessage));
}

// On a terminal git's output is shown while git still runs (here held after its first line, as
// by a hook at work), and ends as the gathered output of a piped session does, byte for byte:
// white space at both ends dropped (an ideographic space cut across two writes included),
// one line feed, and after a refusal the kept-message line.
TEST_F(E2ETest, GitOutputOnATerminalComesAsItIsWrittenAndEndsTheSame) {
  const std::string fifo = sandbox_.MakeFifo("git-ready");
  const std::string said = "[main 1a2b3c4] done";
  sandbox_.MakeDir("gitdir");
  for (const int status : {0, 1}) {
    SCOPED_TRACE("git exits with " + std::to_string(status));
    const auto env = [&](Command& command, bool held) {
      std::vector<std::string> actions = {fake_git::Out(" \n\xE3\x80"),
                                          fake_git::Out("\x80running linters...\n")};
      if (held) actions.insert(actions.end(), {fake_git::Ready(fifo), fake_git::Hold()});
      actions.insert(actions.end(),
                     {fake_git::Out("\xE3\x80\x80\n  "), fake_git::Out(said + "\n\xE3\x80"),
                      fake_git::Out("\x80\t\n"), fake_git::Exit(status)});
      command.env = sandbox_.Env(fake_git::Actions(actions));
      command.env.push_back("FAKE_GIT_DIR=" + sandbox_.Path("gitdir"));
      command.env.push_back("FAKE_GIT_HEAD=0123456789abcdef0123456789abcdef01234567");
    };
    const std::string expected = "running linters...\n\xE3\x80\x80\n  " + said + "\n";
    const std::string kept = status == 0 ? "" : std::string(kKeptHint);

    Command gathered = sandbox_.Ccommit({}, std::string(kMinimalAnswers));
    env(gathered, false);
    const Result piped = RunCommand(gathered);
    EXPECT_EQ(piped.Describe(), "exit " + std::to_string(status));
    EXPECT_EQ(piped.out, SessionAsked() + expected);

    Command shown = sandbox_.Ccommit({}, "");
    env(shown, true);
    shown.terminal = true;
    Process ccommit(shown);
    ASSERT_TRUE(ccommit.WaitForOutput(kTypePrompt)) << ccommit.out();
    ccommit.Type(kMinimalAnswers);
    const pid_t git = ccommit.WaitForReady(fifo);
    ASSERT_GT(git, 0) << ccommit.out();
    EXPECT_TRUE(ccommit.WaitForOutput(SessionAsked() + "running linters...")) << ccommit.out();
    kill(git, SIGUSR1);
    const Result result = ccommit.Wait();
    EXPECT_EQ(result.Describe(), "exit " + std::to_string(status));
    EXPECT_EQ(result.out, SessionAsked() + expected + kept);
  }
}

}  // namespace
}  // namespace e2e
