#include "base/process_state.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "base/retry.h"

namespace {

bool g_file_size_signal_ignored_at_start = false;

void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null_fd = RetryOnInterrupt(
        [fd] { return open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC); });
    // open takes the lowest free number, which is fd itself; anything else means the
    // process is out of descriptors, and later opens will report that themselves.
    if (null_fd >= 0 && null_fd != fd) close(null_fd);
  }
}

void IgnoreFileSizeSignal() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  struct sigaction previous;
  if (sigaction(SIGXFSZ, &action, &previous) == 0) {
    g_file_size_signal_ignored_at_start = previous.sa_handler == SIG_IGN;
  }
}

}  // namespace

void SettleInheritedState() {
  OpenMissingStandardDescriptors();
  IgnoreFileSizeSignal();
}

bool FileSizeSignalIgnoredAtStart() { return g_file_size_signal_ignored_at_start; }

int SetSignalAction(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  return sigaction(signal_number, &action, nullptr);
}

void DieBySignal(int signal_number) {
  SetSignalAction(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached: the default action ends the process
}
