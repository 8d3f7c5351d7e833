#include "base/process_state.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "base/retry.h"

namespace {

bool g_settled = false;
bool g_file_size_signal_ignored_at_start = false;

void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const SysResult null_fd = RetryOnInterrupt(
        [fd] { return open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC); });
    // open takes the lowest free number, which is fd itself; anything else means the
    // process is out of descriptors, and later opens will report that themselves.
    if (!null_fd.failed() && null_fd.value != fd) close(static_cast<int>(null_fd.value));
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
  g_settled = true;
}

bool InheritedStateSettled() { return g_settled; }

bool FileSizeSignalIgnoredAtStart() { return g_file_size_signal_ignored_at_start; }

SysResult SetSignalAction(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (sigaction(signal_number, &action, nullptr) != 0) return {-1, errno};
  return {};
}

void DieBySignal(int signal_number) {
  (void)SetSignalAction(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached: the default action ends the process
}

void DieAsInterrupted() { DieBySignal(SIGINT); }
