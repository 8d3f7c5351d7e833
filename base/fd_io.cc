/*
 * Reads and writes descriptors in full despite signals, short transfers and non-blocking mode. The
 * loops retry an interrupted call and, on EAGAIN, wait in poll and try again, so callers see only
 * real errors or the end of input. The functions returning SysResult keep the errno value;
 * WriteAll and ReadSome turn it into an Error line.
 */
#include "base/fd_io.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "base/process_state.h"
#include "base/retry.h"
#include "base/sys_text.h"

namespace {

// A descriptor inherited in non-blocking mode answers EAGAIN instead of waiting; wait for it
// here so that no prompt or answer is lost. A failed poll is not a failure of its own: the
// read or write that follows tells.
void WaitUntilReady(int fd, short events) {
  struct pollfd entry = {fd, events, 0};
  (void)RetryOnInterrupt([&entry] { return poll(&entry, 1, -1); });
}

bool WouldBlock(int error_number) { return error_number == EAGAIN || error_number == EWOULDBLOCK; }

// EPIPE is passed to DieBySignal as SIGPIPE; other errors are dropped, as the callers get no
// result.
void WriteStandard(int fd, std::string_view text) {
  if (WriteAllOrErrno(fd, text).error == EPIPE) DieBySignal(SIGPIPE);
}

}  // namespace

// Success means every byte was written. On failure the count written so far is not reported. Empty
// data makes no system call.
SysResult WriteAllOrErrno(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const SysResult n =
        RetryOnInterrupt([&] { return write(fd, p, std::min(left, kMaxIoSize)); });
    if (n.failed()) {
      if (!WouldBlock(n.error)) return n;
      WaitUntilReady(fd, POLLOUT);
      continue;
    }
    // A short write goes on from where it stopped: 4 of 10 bytes written leaves 6.
    p += n.value;
    left -= static_cast<size_t>(n.value);
  }
  return {static_cast<long>(data.size()), 0};
}

Error WriteAll(int fd, std::string_view data, std::string_view name) {
  if (const SysResult written = WriteAllOrErrno(fd, data); written.failed()) {
    return Error::Failure("write " + std::string(name) + ": " + ErrnoText(written.error));
  }
  return Error();
}

// A value of 0 is the end of input when size is not 0.
SysResult ReadSomeOrErrno(int fd, char* buffer, size_t size) {
  for (;;) {
    const SysResult n =
        RetryOnInterrupt([&] { return read(fd, buffer, std::min(size, kMaxIoSize)); });
    if (!n.failed() || !WouldBlock(n.error)) return n;
    WaitUntilReady(fd, POLLIN);
  }
}

Expected<size_t> ReadSome(int fd, char* buffer, size_t size) {
  const SysResult n = ReadSomeOrErrno(fd, buffer, size);
  if (n.failed()) return Error::Failure("read: " + ErrnoText(n.error));
  return static_cast<size_t>(n.value);
}

// Fewer bytes than size means the input ended; a failure discards the count already read.
SysResult ReadUpTo(int fd, char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const SysResult n = ReadSomeOrErrno(fd, buffer + got, size - got);
    if (n.failed()) return n;
    if (n.value == 0) break;
    got += static_cast<size_t>(n.value);
  }
  return {static_cast<long>(got), 0};
}

SysResult DiscardRest(int fd) {
  char scratch[16384];
  for (;;) {
    const SysResult n = ReadSomeOrErrno(fd, scratch, sizeof scratch);
    if (n.failed() || n.value == 0) return n;
  }
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

void WriteOut(std::string_view text) { WriteStandard(STDOUT_FILENO, text); }
void WriteErr(std::string_view text) { WriteStandard(STDERR_FILENO, text); }
