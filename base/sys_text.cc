/*
 * Turns an errno value or a signal number into a fixed phrase by scanning one of two constant
 * tables. Both public functions hand their table and a fallback prefix to the same Lookup, so they
 * differ only in those two arguments. The number comes in as an argument and errno itself is never
 * read, so a caller passes on the value it saved. The result is a std::string, whose construction
 * may allocate.
 */
#include "base/sys_text.h"

#include <errno.h>
#include <signal.h>

#include <string_view>

namespace {

// The view points at a string literal, which lives as long as the program, so an entry owns
// nothing.
struct NumberText {
  int number;
  std::string_view text;
};

// Keyed by macro because the values differ between systems: EAGAIN is 11 on Linux and 35 on macOS.
constexpr NumberText kErrnoTexts[] = {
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
};

// Kept apart from the errno table because the numbers overlap: 2 is both ENOENT and SIGINT.
constexpr NumberText kSignalNames[] = {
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
};

// The first entry with the number wins. The fallback must bring its own trailing space, since the
// number is appended directly: "errno " and 4095 give "errno 4095".
std::string Lookup(const auto& table, int number, std::string_view fallback) {
  for (const NumberText& entry : table) {
    if (entry.number == number) return std::string(entry.text);
  }
  return std::string(fallback) + std::to_string(number);
}

}  // namespace

// 0 has no entry, so success reads "errno 0".
std::string ErrnoText(int error_number) { return Lookup(kErrnoTexts, error_number, "errno "); }

std::string SignalName(int signal_number) {
  return Lookup(kSignalNames, signal_number, "signal ");
}
