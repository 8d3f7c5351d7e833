/*
 * Checks the two lookup functions against a second, hand-written copy of their tables. One test
 * walks the errno cases and then the signal cases, comparing whole strings, and each list ends
 * with numbers that must take the fallback. An entry changed in the tables has to be changed here
 * as well.
 */
#include "base/sys_text.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

namespace {

// Every entry of both tables, so that a swapped, misspelt, missing or wrongly keyed entry
// fails; numbers without an entry fall back to the number.
TEST(SystemTexts, ComeFromTheFixedTables) {
  // The text is a std::string and not a view because some expected texts are put together at run
  // time.
  struct Case {
    int number;
    std::string text;
  };
  // The last three rows have no entry in the table: 0, EDOM, which is a real errno value, and
  // 4095. EDOM's text is built from the macro, so the row holds whatever its value is on the
  // system.
  const Case errno_texts[] = {
      {EPERM, "operation not permitted"},
      {ENOENT, "no such file or directory"},
      {ESRCH, "no such process"},
      {EINTR, "interrupted system call"},
      {EIO, "input/output error"},
      {ENXIO, "device not configured"},
      {E2BIG, "argument list too long"},
      {ENOEXEC, "exec format error"},
      {EBADF, "bad file descriptor"},
      {ECHILD, "no child processes"},
      {EAGAIN, "resource temporarily unavailable"},
      {ENOMEM, "cannot allocate memory"},
      {EACCES, "permission denied"},
      {EFAULT, "bad address"},
      {EBUSY, "device busy"},
      {EEXIST, "file exists"},
      {EXDEV, "cross-device link"},
      {ENODEV, "operation not supported by device"},
      {ENOTDIR, "not a directory"},
      {EISDIR, "is a directory"},
      {EINVAL, "invalid argument"},
      {ENFILE, "too many open files in system"},
      {EMFILE, "too many open files"},
      {ENOTTY, "inappropriate ioctl for device"},
      {ETXTBSY, "text file busy"},
      {EFBIG, "file too large"},
      {ENOSPC, "no space left on device"},
      {ESPIPE, "illegal seek"},
      {EROFS, "read-only file system"},
      {EMLINK, "too many links"},
      {EPIPE, "broken pipe"},
      {ELOOP, "too many levels of symbolic links"},
      {ENAMETOOLONG, "file name too long"},
      {ENOTEMPTY, "directory not empty"},
      {EDQUOT, "disc quota exceeded"},
      {ENOSYS, "function not implemented"},
      {EOVERFLOW, "value too large to be stored in data type"},
      {0, "errno 0"},
      {EDOM, "errno " + std::to_string(EDOM)},
      {4095, "errno 4095"},
  };
  // The number is streamed into the message because the loop shares one line among all rows;
  // without it a failure would not name its key directly.
  for (const Case& c : errno_texts) EXPECT_EQ(ErrnoText(c.number), c.text) << c.number;
  // The real-time signal row is guarded because some systems, macOS among them, do not define
  // SIGRTMIN. Where it exists it may be a run-time call, as in glibc, so the expected text is
  // computed: a SIGRTMIN of 34 gives "signal 35".
  const Case signal_names[] = {
      {SIGHUP, "hangup"},
      {SIGINT, "interrupt"},
      {SIGQUIT, "quit"},
      {SIGILL, "illegal instruction"},
      {SIGTRAP, "trace/BPT trap"},
      {SIGABRT, "abort trap"},
      {SIGBUS, "bus error"},
      {SIGFPE, "floating point exception"},
      {SIGKILL, "killed"},
      {SIGUSR1, "user defined signal 1"},
      {SIGSEGV, "segmentation fault"},
      {SIGUSR2, "user defined signal 2"},
      {SIGPIPE, "broken pipe"},
      {SIGALRM, "alarm clock"},
      {SIGTERM, "terminated"},
      {SIGCHLD, "child exited"},
      {SIGCONT, "continued"},
      {SIGSTOP, "suspended (signal)"},
      {SIGTSTP, "suspended"},
      {SIGTTIN, "stopped (tty input)"},
      {SIGTTOU, "stopped (tty output)"},
      {SIGURG, "urgent I/O condition"},
      {SIGXCPU, "cputime limit exceeded"},
      {SIGXFSZ, "filesize limit exceeded"},
      {SIGVTALRM, "virtual timer expired"},
      {SIGPROF, "profiling timer expired"},
      {SIGWINCH, "window size changes"},
      {SIGIO, "I/O possible"},
      {SIGSYS, "bad system call"},
      {0, "signal 0"},
#ifdef SIGRTMIN
      {SIGRTMIN + 1, "signal " + std::to_string(SIGRTMIN + 1)},
#endif
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports all wrong rows.
  for (const Case& c : signal_names) EXPECT_EQ(SignalName(c.number), c.text) << c.number;
}

}  // namespace
