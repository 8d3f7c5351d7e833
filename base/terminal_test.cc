/*
 * Drives a Terminal on the slave side of a pseudo-terminal while the test plays the user on the
 * master side, typing bytes, resizing and reading back what was drawn. SetUp records the cooked
 * termios state, and the tests compare the slave with it once raw mode should have been left.
 * Cases that kill, stop or exit the process run in a forked child; the child inherits the same
 * descriptors, so the parent can inspect the terminal afterwards. Reading the output consumes it,
 * so an expected text covers only what was written since the previous read.
 */
#include "base/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A pseudo-terminal pair in the cooked state a shell leaves, 100 columns wide. The program's
// side (the slave) is not the test's controlling terminal.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    // The slave can be opened only after grantpt and unlockpt have succeeded on the master.
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
    struct termios state;
    ASSERT_EQ(tcgetattr(slave_, &state), 0);
    state.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    state.c_iflag |= ICRNL | IXON;
    state.c_oflag |= OPOST;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &state), 0);
    // Read back rather than copied from state, because tcsetattr reports success even when only
    // some of the changes were made; IsCooked must compare with what the driver really holds.
    ASSERT_EQ(tcgetattr(slave_, &cooked_), 0);
    Resize(100);
  }
  void TearDown() override {
    close(master_);
    if (slave_ >= 0) close(slave_);
  }

  void Resize(unsigned short columns) {
    struct winsize size = {};
    size.ws_col = columns;
    size.ws_row = 30;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  // What the program wrote on the terminal so far.
  std::string Written() {
    std::string text;
    char buffer[512];
    struct pollfd ready = {master_, POLLIN, 0};
    // Ends after 50 ms of silence, or when only a hangup is reported without POLLIN, so a test
    // that expects no more output does not block in read.
    while (poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN)) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }

  // Whether the slave's state is the cooked state SetUp left, field by field.
  testing::AssertionResult IsCooked() {
    struct termios now;
    if (tcgetattr(slave_, &now) != 0) return testing::AssertionFailure() << "tcgetattr failed";
    if (now.c_iflag != cooked_.c_iflag || now.c_oflag != cooked_.c_oflag ||
        now.c_cflag != cooked_.c_cflag || now.c_lflag != cooked_.c_lflag ||
        std::memcmp(now.c_cc, cooked_.c_cc, sizeof now.c_cc) != 0) {
      return testing::AssertionFailure() << "the terminal's state differs from the saved one";
    }
    return testing::AssertionSuccess();
  }

  std::unique_ptr<Terminal> Open() { return Terminal::Open(slave_, slave_, "xterm-256color"); }

  int master_ = -1;
  int slave_ = -1;
  struct termios cooked_;
};

// Runs body in a child in a process group of its own (so that it can be stopped) and gives its
// wait status, after then(pid) ran in the parent.
int InChild(const std::function<int()>& body,
            const std::function<void(pid_t)>& then = [](pid_t) {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The parent stays outside this new group but in the same session, so the group is not
    // orphaned; in an orphaned group the default stop of SIGTSTP would be discarded.
    setpgid(0, 0);
    // The body's locals are destroyed before _exit runs, so a Terminal still owned there leaves
    // raw mode through its destructor. _exit then skips the exit handlers and stdio buffers copied
    // from the test process.
    _exit(body());
  }
  // Runs before the final wait, so it can observe a stopped child and continue it; the waitpid
  // below, without WUNTRACED, returns only once the child has ended.
  then(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(TerminalTest, OpensOnlyATerminalWithAUsableTerm) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  struct Case {
    const char* name;
    int input;
    int output;
    const char* term;
    bool opens;
  };
  const Case cases[] = {
      {"both a terminal", slave_, slave_, "xterm-256color", true},
      {"TERM unset", slave_, slave_, nullptr, false},
      {"TERM empty", slave_, slave_, "", false},
      {"TERM dumb", slave_, slave_, "dumb", false},
      {"input a pipe", ends[0], slave_, "xterm", false},
      {"output a pipe", slave_, ends[1], "xterm", false},
  };
  for (const Case& c : cases) {
    // The temporary Terminal dies at the end of this statement, which keeps to one Terminal at a
    // time across the cases.
    EXPECT_EQ(Terminal::Open(c.input, c.output, c.term) != nullptr, c.opens) << c.name;
  }
  close(ends[0]);
  close(ends[1]);
}

TEST_F(TerminalTest, RawModeKeepsSignalsAndOutputAndIsLeftExactly) {
  std::unique_ptr<Terminal> terminal = Open();
  ASSERT_NE(terminal, nullptr);
  // An Error converts to true when it holds a failure, hence ASSERT_FALSE for success.
  ASSERT_FALSE(terminal->BeginRaw());
  struct termios raw;
  ASSERT_EQ(tcgetattr(slave_, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  EXPECT_NE(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(Written(), "\x1b[?2004h");
  terminal->SetLeaveBytes("below");
  terminal->EndRaw();
  EXPECT_TRUE(IsCooked());
  EXPECT_EQ(Written(), "below\x1b[?2004l");

  // Again, left by the destructor this time, with the leave bytes of the first time gone.
  ASSERT_FALSE(terminal->BeginRaw());
  terminal.reset();
  EXPECT_TRUE(IsCooked());
  EXPECT_EQ(Written(), "\x1b[?2004h\x1b[?2004l");
}

TEST_F(TerminalTest, WaitReportsInputResizesContinuationTimeoutsAndTheEnd) {
  std::unique_ptr<Terminal> terminal = Open();
  ASSERT_NE(terminal, nullptr);
  ASSERT_FALSE(terminal->BeginRaw());
  EXPECT_EQ(terminal->columns(), 100u);
  std::string bytes;

  ASSERT_EQ(write(master_, "a\x1b[D", 4), 4);
  Expected<Terminal::Event> event = terminal->Wait(&bytes, 5000);
  ASSERT_TRUE(event.ok());
  EXPECT_EQ(event.value(), Terminal::Event::kInput);
  EXPECT_EQ(bytes, "a\x1b[D");

  event = terminal->Wait(&bytes, 20);
  ASSERT_TRUE(event.ok());
  EXPECT_EQ(event.value(), Terminal::Event::kTimeout);

  Resize(42);
  // The slave is not this process's controlling terminal, so the resize itself sends no signal
  // here. raise returns after the handler has run, so the event is already waiting when Wait is
  // called.
  raise(SIGWINCH);
  event = terminal->Wait(&bytes, 5000);
  ASSERT_TRUE(event.ok());
  EXPECT_EQ(event.value(), Terminal::Event::kResized);
  EXPECT_EQ(terminal->columns(), 42u);

  // Continued without a stop: raw mode is set again all the same.
  struct termios cooked = cooked_;
  // Puts back by hand the cooked state a real stop would leave, so that ICANON being clear below
  // proves Wait entered raw mode again.
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &cooked), 0);
  raise(SIGCONT);
  event = terminal->Wait(&bytes, 5000);
  ASSERT_TRUE(event.ok());
  EXPECT_EQ(event.value(), Terminal::Event::kResumed);
  struct termios now;
  ASSERT_EQ(tcgetattr(slave_, &now), 0);
  EXPECT_EQ(now.c_lflag & ICANON, 0u);

  // Raw mode is left while the master is still open, since closing it hangs up the slave and its
  // state could no longer be set.
  terminal->EndRaw();
  close(master_);
  // Gives TearDown a valid descriptor to close instead of a number already closed.
  master_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
  event = terminal->Wait(&bytes, 5000);
  ASSERT_TRUE(event.ok());
  EXPECT_EQ(event.value(), Terminal::Event::kEnd);
}

TEST_F(TerminalTest, FatalSignalsGiveTheTerminalBackAndEndTheProcessByThemselves) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal_number));
    const int status = InChild([&] {
      const struct rlimit no_core = {0, 0};
      // SIGQUIT's default action dumps core; a limit of 0 keeps the test from leaving a core file.
      setrlimit(RLIMIT_CORE, &no_core);
      std::unique_ptr<Terminal> terminal = Open();
      if (terminal == nullptr || terminal->BeginRaw()) return 10;
      terminal->SetLeaveBytes("|");
      raise(signal_number);
      // Reached only if the signal did not end the process; 10 means raw mode was never entered.
      return 11;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(IsCooked());
    EXPECT_EQ(Written(), "\x1b[?2004h|\x1b[?2004l");
  }
}

TEST_F(TerminalTest, SignalsIgnoredAtStartStayIgnored) {
  const int status = InChild([&] {
    // Ignored before BeginRaw, because that is where the handlers are installed and the existing
    // dispositions matter.
    signal(SIGINT, SIG_IGN);
    signal(SIGTSTP, SIG_IGN);
    std::unique_ptr<Terminal> terminal = Open();
    if (terminal == nullptr || terminal->BeginRaw()) return 10;
    raise(SIGINT);
    raise(SIGTSTP);
    terminal->EndRaw();
    // signal returns the previous disposition, so 0 means SIGINT was still ignored after EndRaw.
    return signal(SIGINT, SIG_DFL) == SIG_IGN ? 0 : 12;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(IsCooked());
}

TEST_F(TerminalTest, AStopGivesTheTerminalBackAndContinuingTakesItAgain) {
  const int status = InChild(
      [&] {
        std::unique_ptr<Terminal> terminal = Open();
        if (terminal == nullptr || terminal->BeginRaw()) return 10;
        // Execution continues past this line only after the parent's SIGCONT, so the Wait below
        // finds the continuation already reported.
        raise(SIGTSTP);
        std::string bytes;
        const Expected<Terminal::Event> event = terminal->Wait(&bytes, 5000);
        if (!event.ok() || event.value() != Terminal::Event::kResumed) return 11;
        struct termios now;
        if (tcgetattr(slave_, &now) != 0 || (now.c_lflag & ICANON) != 0) return 12;
        return 0;
      },
      [&](pid_t pid) {
        int stopped = 0;
        ASSERT_EQ(waitpid(pid, &stopped, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(stopped)) << stopped;
        // Checked while the child is stopped, before SIGCONT lets it take raw mode again.
        EXPECT_TRUE(IsCooked());
        kill(pid, SIGCONT);
      });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(IsCooked());
}

TEST_F(TerminalTest, ExitGivesTheTerminalBack) {
  const int status = InChild([&] {
    // release gives up ownership, so no destructor can restore the terminal; only what runs during
    // std::exit can, and status 3 must survive it.
    Terminal* never_destroyed = Open().release();
    if (never_destroyed == nullptr || never_destroyed->BeginRaw()) return 10;
    std::exit(3);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(IsCooked());
}

}  // namespace
