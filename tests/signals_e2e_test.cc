// Signals and the terminal: SIGINT, SIGTERM and SIGHUP while git runs remove the message file
// and end ccommit by the same signal; signals ignored at start stay ignored; a reader of
// standard output or error that has gone ends ccommit by SIGPIPE; git starts with a clean
// signal state; and a session typed on a pseudo-terminal, where end of input is an empty
// answer, with standard input alone deciding whether it is a terminal.

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"

namespace e2e {
namespace {

std::string Died(int sig) { return "signal " + std::to_string(sig); }

// Lets a fake git that holds (the action "hold") go on, at the latest when it goes out of
// scope, so that no fake is left waiting.
class HeldGit {
 public:
  explicit HeldGit(pid_t pid) : pid_(pid) {}
  ~HeldGit() { Release(); }
  HeldGit(const HeldGit&) = delete;
  HeldGit& operator=(const HeldGit&) = delete;
  void Release() {
    if (pid_ > 0) kill(pid_, SIGUSR1);
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

class SignalsTest : public E2ETest {
 protected:
  void SetUp() override { fifo_ = sandbox_.MakeFifo("git-ready"); }

  // ccommit with every question answered and a fake git that, once running, does `before`,
  // reports on the FIFO and holds until released; then it does `after`.
  Command Holding(const std::vector<std::string>& after = {},
                  const std::vector<std::string>& before = {}) {
    std::vector<std::string> actions = before;
    actions.push_back(fake_git::Ready(fifo_));
    actions.push_back(fake_git::Hold());
    actions.insert(actions.end(), after.begin(), after.end());
    sandbox_.ClearRecord();
    return sandbox_.Ccommit({}, std::string(kMinimalAnswers), fake_git::Actions(actions));
  }

  std::string fifo_;
};

// The handler removes the file as the normal way out does, by unlink and then rmdir: an empty
// directory that git has put in the file's place goes too.
TEST_F(SignalsTest, InterruptionWhileGitRunsRemovesTheFileAndEndsBySameSignal) {
  for (const bool replaced : {false, true}) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(strsignal(sig)) +
                   (replaced ? ", the file replaced by an empty directory" : ""));
      Process ccommit(Holding({fake_git::Out("too late\n")},
                              replaced ? std::vector<std::string>{fake_git::MessageToDir()}
                                       : std::vector<std::string>{}));
      HeldGit git(ccommit.WaitForReady(fifo_));
      ASSERT_EQ(sandbox_.MessageFiles().size(), 1u) << "git runs, so the message file exists";
      ccommit.Signal(sig);
      const Result result = ccommit.Wait();
      EXPECT_EQ(result.Describe(), Died(sig));
      EXPECT_EQ(result.out, SessionAsked());
      EXPECT_EQ(sandbox_.MessageFiles(), std::vector<std::string>{});
    }
  }
}

TEST_F(SignalsTest, SignalsIgnoredAtStartStayIgnored) {
  const bool git_checked =
      !SkippedUnderQemu("git inherits the ignored signal", kQemuIgnoredSignals);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    Command command = Holding({fake_git::Out("committed\n")});
    command.ignored_signals = {sig};
    Process ccommit(command);
    HeldGit git(ccommit.WaitForReady(fifo_));
    ccommit.Signal(sig);
    git.Release();
    const Result result = ccommit.Wait();
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.out, SessionAsked() + "committed\n");
    // git inherits the ignored disposition, as any child of a process started that way.
    if (git_checked) {
      EXPECT_TRUE(fake_git::Record::Has(sandbox_.Record().ignored, sig));
    }
  }
}

TEST_F(SignalsTest, GitStartsWithNoSignalBlockedAndInterruptionsAtTheirDefault) {
  const std::vector<std::vector<int>> blocked_at_start = {
      {}, {SIGINT, SIGTERM, SIGHUP, SIGUSR2, SIGCHLD, SIGPIPE}};
  for (const std::vector<int>& blocked : blocked_at_start) {
    SCOPED_TRACE(testing::PrintToString(blocked) + " blocked at start");
    Command command = sandbox_.Ccommit({}, std::string(kMinimalAnswers));
    command.blocked_signals = blocked;
    sandbox_.ClearRecord();
    const Result result = RunCommand(command);
    EXPECT_EQ(result.Describe(), "exit 0");
    const fake_git::Record record = sandbox_.Record();
    ASSERT_TRUE(record.ran);
    EXPECT_EQ(record.blocked, 0u);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      EXPECT_FALSE(fake_git::Record::Has(record.ignored, sig)) << strsignal(sig);
    }
  }
}

// The reader of standard output goes away while git runs: writing git's output ends
// ccommit by SIGPIPE, even when SIGPIPE was ignored at start, and the file is already gone.
// When git refused the commit, its message is kept before that output is written, so the
// broken pipe does not cost it.
TEST_F(SignalsTest, ReaderGoneBeforeGitsOutputEndsBySigpipeWithNothingLeft) {
  sandbox_.MakeDir("gitdir");
  const std::string kept = sandbox_.Path("gitdir/ccommit/MESSAGE");
  for (const bool refused : {false, true}) {
    for (const bool ignored : {false, true}) {
      SCOPED_TRACE(std::string(refused ? "git refuses" : "git commits") +
                   (ignored ? ", SIGPIPE ignored at start" : ", SIGPIPE at its default"));
      Command command = Holding({fake_git::Out("output\n"), fake_git::Exit(refused ? 1 : 0)});
      command.env.push_back("FAKE_GIT_DIR=" + sandbox_.Path("gitdir"));
      if (ignored) command.ignored_signals = {SIGPIPE};
      Process ccommit(command);
      HeldGit git(ccommit.WaitForReady(fifo_));
      ccommit.CloseStdout();
      git.Release();
      const Result result = ccommit.Wait();
      EXPECT_EQ(result.Describe(), Died(SIGPIPE));
      EXPECT_EQ(sandbox_.MessageFiles(), std::vector<std::string>{});
      std::ifstream file(kept, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
                refused ? "HEAD\n" + std::string(kMinimalMessage) : "");
      std::remove(kept.c_str());
    }
  }
}

TEST_F(SignalsTest, BrokenPipeOnStandardOutputOrErrorEndsBySigpipe) {
  struct PipeCase {
    const char* name;
    std::vector<std::string> args;
    Output stdout_kind;
    Output stderr_kind;
  };
  const PipeCase cases[] = {
      {"about block", {"-author"}, Output::kBrokenPipe, Output::kCapture},
      {"usage text", {"-h"}, Output::kCapture, Output::kBrokenPipe},
      {"option error", {"-x"}, Output::kCapture, Output::kBrokenPipe},
      {"first question", {}, Output::kBrokenPipe, Output::kCapture},
  };
  for (const PipeCase& c : cases) {
    for (const bool ignored : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (ignored ? ", SIGPIPE ignored at start" : ""));
      Command command = sandbox_.Ccommit(c.args, std::string(kMinimalAnswers));
      command.stdout_kind = c.stdout_kind;
      command.stderr_kind = c.stderr_kind;
      if (ignored) command.ignored_signals = {SIGPIPE};
      sandbox_.ClearRecord();
      const Result result = RunCommand(command);
      EXPECT_EQ(result.Describe(), Died(SIGPIPE));
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "");
      EXPECT_FALSE(sandbox_.Record().ran);
    }
  }
}

// On a terminal without the line editor (TERM unset here), end of input (Ctrl-D on an empty
// line) at a required question is an empty answer: the question is asked again, after the
// reason, and the session goes on.
TEST_F(SignalsTest, SessionOnATerminalWithoutTheEditorTreatsEndOfInputAsAnEmptyAnswer) {
  Command command =
      sandbox_.Ccommit({}, "", fake_git::Actions({fake_git::Out("[main 1a2b3c4] done\n")}));
  command.terminal = true;
  Process ccommit(command);
  constexpr std::string_view kEndOfInput = "\x04";
  ASSERT_TRUE(ccommit.WaitForOutput(kTypePrompt, 1)) << ccommit.out();
  ccommit.Type(kEndOfInput);
  ASSERT_TRUE(ccommit.WaitForOutput(kTypePrompt, 2)) << ccommit.out();
  ccommit.Type("feat\n");
  ASSERT_TRUE(ccommit.WaitForOutput(kScopePrompt, 1)) << ccommit.out();
  ccommit.Type(kEndOfInput);
  ASSERT_TRUE(ccommit.WaitForOutput(kScopePrompt, 2)) << ccommit.out();
  ccommit.Type("  term  \n");
  ASSERT_TRUE(ccommit.WaitForOutput(kSubjectPrompt, 1)) << ccommit.out();
  ccommit.Type(kEndOfInput);
  ASSERT_TRUE(ccommit.WaitForOutput(kSubjectPrompt, 2)) << ccommit.out();
  ccommit.Type("typed on a terminal\n");
  ASSERT_TRUE(ccommit.WaitForOutput(kBodyPrompt, 1)) << ccommit.out();
  ccommit.Type(kEndOfInput);
  ASSERT_TRUE(ccommit.WaitForOutput(kBreakingPrompt, 1)) << ccommit.out();
  ccommit.Type("\n");
  ASSERT_TRUE(ccommit.WaitForOutput(kClosesPrompt, 1)) << ccommit.out();
  ccommit.Type("#5\n");
  const Result result = ccommit.Wait();

  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.out, TypeAsked() + std::string(kTypeWanted) + TypeAsked() +
                            Asked(kScopePrompt) + std::string(kAnswerRequired) +
                            Asked(kScopePrompt) + Asked(kSubjectPrompt) +
                            std::string(kAnswerRequired) + Asked(kSubjectPrompt) +
                            Asked(kBodyPrompt) + Asked(kBreakingPrompt) + Asked(kClosesPrompt) +
                            "[main 1a2b3c4] done\n");
  const fake_git::Record record = sandbox_.Record();
  ASSERT_TRUE(record.ran);
  EXPECT_EQ(record.message, "feat(term): typed on a terminal\n\nCloses fix #5");
  if (!SkippedWithoutProc(record, "git's standard input")) {
    EXPECT_EQ(record.fds.at(0), "/dev/null");
  }
}

// Whether end of input stops the questions is decided by standard input alone: piped input
// that ends stops even when standard output and error are a terminal, and end of input typed
// on a terminal is an empty answer even when standard output and error are pipes.
TEST_F(SignalsTest, StandardInputAloneDecidesWhatEndOfInputMeans) {
  {
    SCOPED_TRACE("input piped, standard output and error on a terminal");
    Command command = sandbox_.Ccommit({}, "1\n");
    command.stdin_kind = Input::kPipe;
    command.stdout_kind = Output::kTerminal;
    command.stderr_kind = Output::kTerminal;
    sandbox_.ClearRecord();
    Process ccommit(command);
    // Taken for a terminal, input that has ended would ask the scope question without end.
    if (ccommit.WaitForOutput(kScopePrompt, 2)) {
      ccommit.Signal(SIGKILL);
      ADD_FAILURE() << "the scope question was asked again after piped input had ended";
    }
    const Result result = ccommit.Wait();
    EXPECT_EQ(result.Describe(), "exit 1");
    EXPECT_EQ(result.out, TypeAsked() + Asked(kScopePrompt) + std::string(kInputEnded));
    EXPECT_FALSE(sandbox_.Record().ran);
  }
  {
    SCOPED_TRACE("input on a terminal, standard output and error piped");
    Command command =
        sandbox_.Ccommit({}, "", fake_git::Actions({fake_git::Out("[main 1a2b3c4] done\n")}));
    command.stdin_kind = Input::kTerminal;
    sandbox_.ClearRecord();
    Process ccommit(command);
    ASSERT_TRUE(ccommit.WaitForOutput(kTypePrompt, 1)) << ccommit.out();
    ccommit.Type("\x04");  // end of input on an empty line
    ASSERT_TRUE(ccommit.WaitForOutput(kTypePrompt, 2)) << ccommit.out();
    ccommit.Type(kMinimalAnswers);
    const Result result = ccommit.Wait();
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.out,
              TypeAsked() + std::string(kTypeWanted) + SessionAsked() + "[main 1a2b3c4] done\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(sandbox_.Record().message, std::string(kMinimalMessage));
  }
}

}  // namespace
}  // namespace e2e
