// Descriptor I/O: every call is retried when a signal interrupts it, writes loop until every
// byte is out, a descriptor inherited in non-blocking mode is waited on instead of failing,
// and no single call moves more than kMaxIoSize bytes (some systems refuse larger counts).
// Nothing is buffered in the program.
#ifndef CCOMMIT_BASE_FD_IO_H_
#define CCOMMIT_BASE_FD_IO_H_

#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "base/sys_result.h"

inline constexpr size_t kMaxIoSize = size_t{8} << 20;

// Writes all of data to fd. The failure reads "write <name>: <error>".
Error WriteAll(int fd, std::string_view data, std::string_view name);

// Reads at most size bytes into buffer. Gives the count, 0 at end of input; the failure
// reads "read: <error>".
Expected<size_t> ReadSome(int fd, char* buffer, size_t size);

// The same calls in the shape that allocates nothing (async-signal-safe), for a signal
// handler, a child between vfork and exec, and reading after memory ran out. Each gives the
// count of bytes moved or the errno of the call that failed.

// Writes all of data to fd.
SysResult WriteAllOrErrno(int fd, std::string_view data);

// Reads at most size bytes into buffer; 0 at end of input.
SysResult ReadSomeOrErrno(int fd, char* buffer, size_t size);

// Reads until size bytes are in buffer or input ends; the count may be less than size only
// at end of input.
SysResult ReadUpTo(int fd, char* buffer, size_t size);

// Reads fd to its end through a small fixed buffer and drops what it reads; gives 0 at the
// end.
SysResult DiscardRest(int fd);

// Whether fd is a terminal.
bool IsTerminal(int fd);

// Print operations on standard output and standard error: the text goes out as one write
// (repeated after partial writes). Failures are ignored, except that a write failing because
// the reader of a pipe has gone ends the process by SIGPIPE, even if SIGPIPE was ignored.
void WriteOut(std::string_view text);
void WriteErr(std::string_view text);

#endif  // CCOMMIT_BASE_FD_IO_H_
