#include "base/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "base/platform.h"  // says which system interfaces exist

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/fd_io.h"
#include "base/pipe.h"
#include "base/process_state.h"
#include "base/retry.h"
#include "base/signal_handlers.h"
#include "base/sys_text.h"

namespace {

constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// What the handlers write on the pipe for the main flow.
constexpr char kResizedByte = 'W';
constexpr char kContinuedByte = 'C';

// The state the handlers need. Set before raw mode is on and the handlers are installed;
// changed later only with the handled signals blocked.
int g_input_fd = -1;
int g_output_fd = -1;
int g_wake_fd = -1;
struct termios g_saved;
std::atomic<bool> g_raw{false};  // raw mode is on: leaving it must restore g_saved
static_assert(std::atomic<bool>::is_always_lock_free);
char g_leave[Terminal::kMaxLeaveBytes];
size_t g_leave_size = 0;
SignalHandlers g_handlers;

// Every signal the terminal handles; each handler runs with all of them blocked.
sigset_t HandledSet() {
  return SignalSet({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH});
}

// Holds the handled signals back for its lifetime; one that arrives meanwhile is delivered
// when it ends.
class HandledSignalsBlocked {
 public:
  HandledSignalsBlocked() {
    const sigset_t set = HandledSet();
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~HandledSignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  HandledSignalsBlocked(const HandledSignalsBlocked&) = delete;
  HandledSignalsBlocked& operator=(const HandledSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

// Leaves raw mode if it is on: the leave bytes, bracketed paste off, the saved state back.
// Async-signal-safe.
// SIGTTOU is held back meanwhile: on Ctrl-Z the shell may have taken the terminal already
// (the other processes of the job stopped first), and the state must be given back all the
// same, not stop the process before it is.
void GiveBack() {
  if (!g_raw.exchange(false)) return;
  const sigset_t ttou = SignalSet({SIGTTOU});
  sigset_t saved_mask;
  sigprocmask(SIG_BLOCK, &ttou, &saved_mask);
  (void)WriteAllOrErrno(g_output_fd, std::string_view(g_leave, g_leave_size));
  (void)WriteAllOrErrno(g_output_fd, kPasteOff);
  (void)RetryOnInterrupt([] { return tcsetattr(g_input_fd, TCSADRAIN, &g_saved); });
  sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
}

void Wake(char byte) {
  if (g_wake_fd >= 0) (void)RetryOnInterrupt([byte] { return write(g_wake_fd, &byte, 1); });
}

extern "C" void OnFatalSignalWhileRaw(int signal_number) {
  GiveBack();
  DieBySignal(signal_number);
}

extern "C" void OnStopWhileRaw(int) {
  const int saved_errno = errno;
  GiveBack();
  // Stopped by the default action; the shell's fg continues the process here.
  (void)SetSignalAction(SIGTSTP, SIG_DFL);
  const sigset_t only = SignalSet({SIGTSTP});
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  struct sigaction again = {};
  again.sa_handler = OnStopWhileRaw;
  again.sa_mask = HandledSet();
  sigaction(SIGTSTP, &again, nullptr);
  errno = saved_errno;
}

extern "C" void OnContinuedWhileRaw(int) {
  const int saved_errno = errno;
  Wake(kContinuedByte);
  errno = saved_errno;
}

extern "C" void OnResizedWhileRaw(int) {
  const int saved_errno = errno;
  Wake(kResizedByte);
  errno = saved_errno;
}

extern "C" void GiveTerminalBackAtExit() { GiveBack(); }

// The saved state with raw mode's changes.
struct termios RawState(const struct termios& saved) {
  struct termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

long MonotonicMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Open(int input_fd, int output_fd, const char* term_value) {
  if (term_value == nullptr || *term_value == '\0' || std::strcmp(term_value, "dumb") == 0) {
    return nullptr;
  }
  if (!IsTerminal(input_fd) || !IsTerminal(output_fd)) return nullptr;
  struct termios state;
  if (tcgetattr(input_fd, &state) != 0) return nullptr;
  int ends[2];
  // Non-blocking: a handler's write never waits, and draining stops when it is empty.
  if (OpenPipe(ends, /*nonblocking=*/true).failed()) return nullptr;
  static const bool at_exit = std::atexit(GiveTerminalBackAtExit) == 0;
  (void)at_exit;
  return std::unique_ptr<Terminal>(new Terminal(input_fd, output_fd, ends[0], ends[1]));
}

Terminal::Terminal(int input_fd, int output_fd, int wake_read, int wake_write)
    : input_fd_(input_fd), output_fd_(output_fd), wake_read_(wake_read), wake_write_(wake_write) {
  g_input_fd = input_fd;
  g_output_fd = output_fd;
  g_wake_fd = wake_write;
}

Terminal::~Terminal() {
  EndRaw();
  HandledSignalsBlocked blocked;
  g_wake_fd = -1;
  close(wake_read_);
  close(wake_write_);
}

Error Terminal::EnterRaw() {
  HandledSignalsBlocked blocked;
  const struct termios raw = RawState(g_saved);
  if (const SysResult set = RetryOnInterrupt([&] { return tcsetattr(input_fd_, TCSADRAIN, &raw); });
      set.failed()) {
    return Error::Failure("tcsetattr: " + ErrnoText(set.error));
  }
  g_raw = true;
  (void)WriteAllOrErrno(output_fd_, kPasteOn);
  return Error();
}

Error Terminal::BeginRaw() {
  if (raw_) return Error();
  {
    HandledSignalsBlocked blocked;
    if (tcgetattr(input_fd_, &g_saved) != 0) return Error::Failure("tcgetattr: " + ErrnoText(errno));
    g_leave_size = 0;
  }
  if (Error failure = EnterRaw()) return failure;
  raw_ = true;
  HandledSignalsBlocked blocked;
  const sigset_t mask = HandledSet();
  g_handlers.Install({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, OnFatalSignalWhileRaw, mask);
  g_handlers.Install({SIGTSTP}, OnStopWhileRaw, mask);
  g_handlers.Install({SIGCONT}, OnContinuedWhileRaw, mask, SignalHandlers::WhenIgnored::kReplace);
  g_handlers.Install({SIGWINCH}, OnResizedWhileRaw, mask, SignalHandlers::WhenIgnored::kReplace);
  return Error();
}

void Terminal::EndRaw() {
  if (!raw_) return;
  raw_ = false;
  {
    HandledSignalsBlocked blocked;
    GiveBack();
    g_leave_size = 0;
  }
  // A signal that arrived meanwhile has been delivered to the handlers by now; only then do
  // the previous actions come back.
  g_handlers.Restore();
}

void Terminal::SetLeaveBytes(std::string_view bytes) {
  if (bytes.size() > kMaxLeaveBytes) bytes = "\r\n";
  HandledSignalsBlocked blocked;
  if (!bytes.empty()) std::memcpy(g_leave, bytes.data(), bytes.size());
  g_leave_size = bytes.size();
}

Expected<Terminal::Event> Terminal::Wait(std::string* bytes, int timeout_ms) {
  const long deadline = timeout_ms < 0 ? 0 : MonotonicMs() + timeout_ms;
  for (;;) {
    struct pollfd fds[2] = {{wake_read_, POLLIN, 0}, {input_fd_, POLLIN, 0}};
    const SysResult polled = RetryOnInterrupt([&] {
      int wait_ms = -1;
      if (timeout_ms >= 0) {
        const long left = deadline - MonotonicMs();
        wait_ms = left > 0 ? static_cast<int>(left) : 0;
      }
      return poll(fds, 2, wait_ms);
    });
    if (polled.failed()) return Error::Failure("poll: " + ErrnoText(polled.error));
    if (polled.value == 0) return Event::kTimeout;
    if (fds[0].revents != 0) {
      bool resized = false;
      bool continued = false;
      char drained[64];
      for (;;) {
        const SysResult got =
            RetryOnInterrupt([&] { return read(wake_read_, drained, sizeof drained); });
        if (got.failed() || got.value == 0) break;
        for (long i = 0; i < got.value; ++i) {
          resized = resized || drained[i] == kResizedByte;
          continued = continued || drained[i] == kContinuedByte;
        }
      }
      if (continued && raw_) {
        // The stop gave the terminal back, and the shell may have set its own state meanwhile.
        if (Error failure = EnterRaw()) return failure;
        return Event::kResumed;
      }
      if (continued) return Event::kResumed;
      if (resized) return Event::kResized;
    }
    if (fds[1].revents & POLLIN) {
      char buffer[4096];
      const SysResult got = RetryOnInterrupt([&] { return read(input_fd_, buffer, sizeof buffer); });
      if (!got.failed()) {
        if (got.value == 0) return Event::kEnd;
        bytes->assign(buffer, static_cast<size_t>(got.value));
        return Event::kInput;
      }
      if (got.error == EAGAIN || got.error == EWOULDBLOCK) continue;
      if (got.error == EIO && (fds[1].revents & POLLHUP)) return Event::kEnd;
      return Error::Failure("read: " + ErrnoText(got.error));
    }
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) return Event::kEnd;
  }
}

size_t Terminal::columns() const {
  struct winsize size = {};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void Terminal::Write(std::string_view bytes) const { (void)WriteAllOrErrno(output_fd_, bytes); }
