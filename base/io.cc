#include "base/io.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

// A descriptor inherited in non-blocking mode answers EAGAIN instead of waiting; wait for it
// here so that no prompt or answer is lost.
void WaitUntilReady(int fd, short events) {
  struct pollfd entry = {fd, events, 0};
  while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

bool WouldBlock(int error_number) { return error_number == EAGAIN || error_number == EWOULDBLOCK; }

}  // namespace

int WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (WouldBlock(errno)) {
        WaitUntilReady(fd, POLLOUT);
        continue;
      }
      return errno;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

ssize_t ReadSome(int fd, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0) return n;
    if (WouldBlock(errno)) {
      WaitUntilReady(fd, POLLIN);
    } else if (errno != EINTR) {
      return n;
    }
  }
}

namespace {

void WriteStandard(int fd, std::string_view text) {
  if (WriteAll(fd, text) == EPIPE) DieBySignal(SIGPIPE);
}

}  // namespace

void WriteOut(std::string_view text) { WriteStandard(STDOUT_FILENO, text); }
void WriteErr(std::string_view text) { WriteStandard(STDERR_FILENO, text); }

void DieBySignal(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached: the default action ends the process
}

namespace {

bool g_file_size_signal_ignored_at_start = false;

}  // namespace

void IgnoreFileSizeSignal() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  struct sigaction previous;
  if (sigaction(SIGXFSZ, &action, &previous) == 0) {
    g_file_size_signal_ignored_at_start = previous.sa_handler == SIG_IGN;
  }
}

bool FileSizeSignalIgnoredAtStart() { return g_file_size_signal_ignored_at_start; }

void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null_fd;
    do {
      null_fd = open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    } while (null_fd < 0 && errno == EINTR);
    // open takes the lowest free number, which is fd itself; anything else means the
    // process is out of descriptors, and later opens will report that themselves.
    if (null_fd >= 0 && null_fd != fd) close(null_fd);
  }
}
