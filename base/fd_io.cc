#include "base/fd_io.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "base/process_state.h"
#include "base/sys_text.h"

namespace {

// A descriptor inherited in non-blocking mode answers EAGAIN instead of waiting; wait for it
// here so that no prompt or answer is lost.
void WaitUntilReady(int fd, short events) {
  struct pollfd entry = {fd, events, 0};
  while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

bool WouldBlock(int error_number) { return error_number == EAGAIN || error_number == EWOULDBLOCK; }

void WriteStandard(int fd, std::string_view text) {
  if (WriteAllOrErrno(fd, text) == EPIPE) DieBySignal(SIGPIPE);
}

}  // namespace

int WriteAllOrErrno(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, std::min(left, kMaxIoSize));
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

Error WriteAll(int fd, std::string_view data, std::string_view name) {
  if (const int error_number = WriteAllOrErrno(fd, data)) {
    return Error::Failure("write " + std::string(name) + ": " + ErrnoText(error_number));
  }
  return Error();
}

long ReadSomeOrErrno(int fd, char* buffer, size_t size, int* error_number) {
  for (;;) {
    const ssize_t n = read(fd, buffer, std::min(size, kMaxIoSize));
    if (n >= 0) return static_cast<long>(n);
    if (WouldBlock(errno)) {
      WaitUntilReady(fd, POLLIN);
    } else if (errno != EINTR) {
      *error_number = errno;
      return -1;
    }
  }
}

Expected<size_t> ReadSome(int fd, char* buffer, size_t size) {
  int error_number = 0;
  const long n = ReadSomeOrErrno(fd, buffer, size, &error_number);
  if (n < 0) return Error::Failure("read: " + ErrnoText(error_number));
  return static_cast<size_t>(n);
}

size_t ReadUpTo(int fd, char* buffer, size_t size) {
  size_t got = 0;
  int error_number = 0;
  while (got < size) {
    const long n = ReadSomeOrErrno(fd, buffer + got, size - got, &error_number);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

void WriteOut(std::string_view text) { WriteStandard(STDOUT_FILENO, text); }
void WriteErr(std::string_view text) { WriteStandard(STDERR_FILENO, text); }
