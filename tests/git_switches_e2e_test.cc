// The switches added to the commit, with the fake git: the git arguments of every switch and
// their fixed order, git on ccommit's own streams with -edit, -retry's command line and its
// git-directory question, the terminal line after a refused commit, -dry-run and -version.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHead = "0123456789abcdef0123456789abcdef01234567";
constexpr std::string_view kKeptHint =
    "提交信息已保留, 问题解决后运行 ccommit -retry 再次提交(加 -edit 可先修改)\n";
constexpr std::string_view kKeptHintWithSwitches =
    "提交信息已保留, 问题解决后运行 ccommit -retry -amend -signoff 再次提交(加 -edit 可先修改)\n";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class GitSwitchesTest : public E2ETest {
 protected:
  // The fake git answers rev-parse as a repository whose git directory is root/gitdir, with
  // HEAD at kHead.
  Command InRepository(const std::vector<std::string>& args, std::string_view input,
                       const std::string& actions = "") const {
    Command command = sandbox_.Ccommit(args, std::string(input), actions);
    command.env.push_back("FAKE_GIT_DIR=" + sandbox_.Path("gitdir"));
    command.env.push_back("FAKE_GIT_HEAD=" + std::string(kHead));
    return command;
  }
  std::string KeptPath() const { return sandbox_.Path("gitdir/ccommit/MESSAGE"); }
  void SetUp() override { sandbox_.MakeDir("gitdir"); }

  // git's arguments before the message file's path, which must be a file in root.
  std::vector<std::string> ArgumentsBeforeFile(const fake_git::Record& record) const {
    EXPECT_FALSE(record.argv.empty());
    if (record.argv.empty()) return {};
    EXPECT_TRUE(record.argv.back().starts_with(sandbox_.Path("git_commit_")))
        << record.argv.back();
    return {record.argv.begin(), record.argv.end() - 1};
  }
};

struct SwitchCase {
  std::vector<std::string> args;
  std::vector<std::string> git;  // git's arguments between "commit" and "-F"
};

// Each switch reaches git as its git switch, in one fixed place whatever the order on the
// command line: commit [--amend] [-S] [--signoff] [--no-verify] [--all]
// [-e --cleanup=scissors] -F <file>.
TEST_F(GitSwitchesTest, EverySwitchReachesGitInItsFixedPlace) {
  const std::vector<SwitchCase> cases = {
      {{}, {}},
      {{"-signoff"}, {"--signoff"}},
      {{"-no-verify"}, {"--no-verify"}},
      {{"--all"}, {"--all"}},
      {{"-edit"}, {"-e", "--cleanup=scissors"}},
      {{"-edit", "-all", "-no-verify", "-signoff", "-S", "-amend"},
       {"--amend", "-S", "--signoff", "--no-verify", "--all", "-e", "--cleanup=scissors"}},
      {{"-all", "-amend", "-signoff=false", "-no-verify=1"}, {"--amend", "--no-verify", "--all"}},
      {{"-S", "-signoff", "-edit=0"}, {"-S", "--signoff"}},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    sandbox_.ClearRecord();
    const Result result = RunCommand(sandbox_.Ccommit(c.args, std::string(kMinimalAnswers)));
    EXPECT_EQ(result.Describe(), "exit 0");
    const fake_git::Record record = sandbox_.Record();
    ASSERT_TRUE(record.ran);
    std::vector<std::string> expected = {"git", "commit"};
    expected.insert(expected.end(), c.git.begin(), c.git.end());
    expected.push_back("-F");
    EXPECT_EQ(ArgumentsBeforeFile(record), expected);
    EXPECT_EQ(record.message, std::string(kMinimalMessage));
    EXPECT_TRUE(record.rev_parse_argv.empty());
  }
}

// With -edit git gets ccommit's own three standard descriptors (its editor needs the
// terminal) instead of /dev/null and the pipe; what it writes is not gathered, trimmed or
// repeated, and its exit status is passed on.
TEST_F(GitSwitchesTest, EditGivesGitTheProgramsOwnStreams) {
  const Result result = RunCommand(sandbox_.Ccommit(
      {"-edit"}, std::string(kMinimalAnswers),
      fake_git::Actions({fake_git::Out("  [main 1a2b3c4] edited \n"), fake_git::Err("to err\n"),
                         fake_git::Exit(0)})));
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.out, SessionAsked() + "  [main 1a2b3c4] edited \n");
  EXPECT_EQ(result.err, "to err\n");
  const fake_git::Record record = sandbox_.Record();
  ASSERT_TRUE(record.ran);
  if (!SkippedWithoutProc(record, "git's standard descriptors")) {
    for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(record.fds.at(fd), record.parent_fds.at(fd)) << fd;
  }
  EXPECT_EQ(RunCommand(sandbox_.Ccommit({"-edit"}, std::string(kMinimalAnswers),
                                        fake_git::Actions({fake_git::Exit(3)})))
                .Describe(),
            "exit 3");
}

// While git has the terminal for -edit, Ctrl-C and Ctrl-\ are for git and its editor: ccommit
// ignores SIGINT and SIGQUIT until git has ended (git itself starts with them at their default
// actions), then ends as git did.
TEST_F(GitSwitchesTest, EditLeavesInterruptionsToGit) {
  const std::string fifo = sandbox_.MakeFifo("git-ready");
  const std::string actions = fake_git::Actions(
      {fake_git::Ready(fifo), fake_git::Hold(), fake_git::Out("[main 1a2b3c4] done\n")});
  Process ccommit(sandbox_.Ccommit({"-edit"}, std::string(kMinimalAnswers), actions));
  const pid_t git = ccommit.WaitForReady(fifo);
  ASSERT_GT(git, 0) << ccommit.out();
  // Both are pending before git can go on, so ccommit meets them before git's exit.
  ccommit.Signal(SIGINT);
  ccommit.Signal(SIGQUIT);
  kill(git, SIGUSR1);
  const Result result = ccommit.Wait();
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.out, SessionAsked() + "[main 1a2b3c4] done\n");
  const fake_git::Record record = sandbox_.Record();
  EXPECT_FALSE(fake_git::Record::Has(record.ignored, SIGINT));
  EXPECT_FALSE(fake_git::Record::Has(record.ignored, SIGQUIT));
}

// A refused commit's message is kept where git's rev-parse says, with its switches; -retry
// asks no question and runs the same command line as a normal run, with the kept switches
// changed by those named with it, then removes the kept message. A retry refused with other
// switches keeps those.
TEST_F(GitSwitchesTest, RetryCommitsTheKeptMessageWithTheSameCommandLine) {
  const std::string answers = "2\nlogin\nreject\nbody\n\n#7\n";
  const std::string message = "fix(login): reject\n\nbody\n\nCloses fix #7";
  const std::string refuse = fake_git::Actions({fake_git::Out("hook: no\n"), fake_git::Exit(1)});
  Result refused = RunCommand(InRepository({"-S"}, answers, refuse));
  EXPECT_EQ(refused.Describe(), "exit 1");
  EXPECT_EQ(refused.out, SessionAsked() + "hook: no\n");
  fake_git::Record record = sandbox_.Record();
  EXPECT_EQ(ArgumentsBeforeFile(record), (std::vector<std::string>{"git", "commit", "-S", "-F"}));
  EXPECT_EQ(record.rev_parse_argv,
            (std::vector<std::string>{"git", "rev-parse", "--git-path", "ccommit/MESSAGE",
                                      "--verify", "-q", "HEAD"}));
  EXPECT_EQ(ReadAll(KeptPath()), "HEAD " + std::string(kHead) + " -S\n" + message);

  sandbox_.ClearRecord();
  const Result shown = RunCommand(InRepository({"-retry", "-dry-run", "-amend"}, ""));
  EXPECT_EQ(shown.Describe(), "exit 0");
  EXPECT_EQ(shown.out, message);
  EXPECT_EQ(shown.err, "再次提交将使用: -amend -S\n");
  EXPECT_FALSE(sandbox_.Record().ran);

  const Result again = RunCommand(InRepository({"-retry", "-no-verify"}, "", refuse));
  EXPECT_EQ(again.Describe(), "exit 1");
  EXPECT_EQ(again.out, "hook: no\n");
  EXPECT_EQ(ArgumentsBeforeFile(sandbox_.Record()),
            (std::vector<std::string>{"git", "commit", "-S", "--no-verify", "-F"}));
  EXPECT_EQ(ReadAll(KeptPath()), "HEAD " + std::string(kHead) + " -S -no-verify\n" + message);

  const Result retried = RunCommand(InRepository(
      {"-retry", "-amend", "-signoff", "-S=false"}, "",
      fake_git::Actions({fake_git::Out("[main 1a2b3c4] fix(login): reject\n")})));
  EXPECT_EQ(retried.Describe(), "exit 0");
  EXPECT_EQ(retried.out, "[main 1a2b3c4] fix(login): reject\n");
  record = sandbox_.Record();
  EXPECT_EQ(ArgumentsBeforeFile(record),
            (std::vector<std::string>{"git", "commit", "--amend", "--signoff", "--no-verify",
                                      "-F"}));
  EXPECT_EQ(record.message, message);
  EXPECT_FALSE(fs::exists(KeptPath()));
  EXPECT_TRUE(sandbox_.MessageFiles().empty());

  sandbox_.ClearRecord();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-retry"}, std::vector<std::string>{"-retry", "-dry-run"}}) {
    const Result none = RunCommand(InRepository(args, ""));
    EXPECT_EQ(none.Describe(), "exit 1");
    EXPECT_EQ(none.out, "retry: no kept message in " + KeptPath() + "\n");
    EXPECT_FALSE(sandbox_.Record().ran);
  }
}

// On a terminal a refused commit ends with one line saying that the message was kept, or why
// it could not be; piped sessions print exactly what git said, as they always did.
TEST_F(GitSwitchesTest, TheKeptLineIsPrintedOnlyWhenInputIsATerminal) {
  const std::string refuse = fake_git::Actions({fake_git::Out("hook: no\n"), fake_git::Exit(1)});
  struct Case {
    std::string name;
    bool terminal;
    std::string git_dir;  // what the fake git's rev-parse gives; empty: outside a repository
    std::string last_line;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"piped", false, sandbox_.Path("gitdir"), "", {}},
      {"terminal", true, sandbox_.Path("gitdir"), std::string(kKeptHint), {}},
      {"terminal, with switches", true, sandbox_.Path("gitdir"),
       std::string(kKeptHintWithSwitches), {"-signoff", "--amend", "-all=false"}},
      // The command has -edit already: the note that it may be added is left out.
      {"terminal, with -edit", true, sandbox_.Path("gitdir"),
       "提交信息已保留, 问题解决后运行 ccommit -retry -no-verify -edit 再次提交\n",
       {"-edit", "-no-verify"}},
      {"terminal, no git directory to keep it in", true, sandbox_.Path("missing/gitdir"),
       "提交信息未能保留: mkdir " + sandbox_.Path("missing/gitdir/ccommit") +
           ": no such file or directory\n", {"-amend"}},
      {"terminal, outside a repository", true, "",
       "提交信息未能保留: fatal: not a git repository (or any of the parent directories): "
       ".git\n", {}},
      {"piped, outside a repository", false, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command command =
        sandbox_.Ccommit(c.args, c.terminal ? "" : std::string(kMinimalAnswers), refuse);
    command.env.push_back("FAKE_GIT_DIR=" + c.git_dir);
    command.env.push_back("FAKE_GIT_HEAD=" + std::string(kHead));
    if (!c.terminal) {
      const Result result = RunCommand(command);
      EXPECT_EQ(result.Describe(), "exit 1");
      EXPECT_EQ(result.out, SessionAsked() + "hook: no\n" + c.last_line);
      continue;
    }
    command.stdin_kind = Input::kTerminal;
    Process ccommit(command);
    ASSERT_TRUE(ccommit.WaitForOutput(kTypePrompt)) << ccommit.out();
    ccommit.Type(kMinimalAnswers);
    const Result result = ccommit.Wait();
    EXPECT_EQ(result.Describe(), "exit 1");
    EXPECT_EQ(result.out, SessionAsked() + "hook: no\n" + c.last_line);
  }
}

// -dry-run prints the message exactly as it would be committed, after the questions; no file
// is made and git does not run, whatever git switches are given.
TEST_F(GitSwitchesTest, DryRunPrintsTheMessageAndRunsNoGit) {
  struct Case {
    std::vector<std::string> args;
    std::string answers;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-dry-run"}, std::string(kMinimalAnswers), std::string(kMinimalMessage)},
      {{"--dry-run", "-edit", "-all", "-signoff", "-S", "-amend", "-no-verify"},
       "7\n 解析 \nadd cases\nMore of them.\nold API gone\n#1, #2\n",
       "test(解析): add cases\n\nMore of them.\n\nBREAKING CHANGE: old API gone\n\n"
       "Closes fix #1, #2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    sandbox_.ClearRecord();
    const Result result = RunCommand(InRepository(c.args, c.answers));
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.out, SessionAsked() + c.message);
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(sandbox_.Record().ran);
    EXPECT_TRUE(sandbox_.Record().rev_parse_argv.empty());
    EXPECT_FALSE(fs::exists(KeptPath()));
  }
  const Result ended = RunCommand(InRepository({"-dry-run"}, "1\nscope\n"));
  EXPECT_EQ(ended.Describe(), "exit 1");
  EXPECT_TRUE(ended.out.ends_with(kInputEnded)) << ended.out;
}

// -version prints the version and stops, before anything else but -author.
TEST_F(GitSwitchesTest, VersionPrintsTheVersionOnly) {
  const std::vector<std::vector<std::string>> cases = {
      {"-version"}, {"--version"}, {"-version=true"},
      {"-amend", "-retry", "-dry-run", "-version", "-edit"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    sandbox_.ClearRecord();
    const Result result = RunCommand(InRepository(args, std::string(kMinimalAnswers)));
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.out, "ccommit " CCOMMIT_TEST_VERSION "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(sandbox_.Record().ran);
    EXPECT_TRUE(sandbox_.Record().rev_parse_argv.empty());
  }
  const Result author = RunCommand(InRepository({"-version", "-author"}, ""));
  EXPECT_EQ(author.Describe(), "exit 0");
  EXPECT_TRUE(author.out.starts_with("welcome to our website ")) << author.out;
  EXPECT_EQ(author.out.find("ccommit "), std::string::npos) << author.out;
  const Result off = RunCommand(InRepository({"-version=false"}, std::string(kMinimalAnswers)));
  EXPECT_EQ(off.Describe(), "exit 0");
  EXPECT_EQ(off.out, SessionAsked() + "\n");
}

}  // namespace
}  // namespace e2e
