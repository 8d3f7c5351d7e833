// Descriptor I/O: every call is retried when a signal interrupts it, writes loop until every
// byte is out, a descriptor inherited in non-blocking mode is waited on instead of failing,
// and no single call moves more than kMaxIoSize bytes (some systems refuse larger counts).
// Nothing is buffered in the program.
#ifndef CCOMMIT_BASE_FD_IO_H_
#define CCOMMIT_BASE_FD_IO_H_

#include <cstddef>
#include <string_view>

#include "base/error.h"

inline constexpr size_t kMaxIoSize = size_t{8} << 20;

// Writes all of data to fd. The failure reads "write <name>: <error>".
Error WriteAll(int fd, std::string_view data, std::string_view name);

// The same, giving 0 or the errno of the write that failed. Allocates nothing, so it may be
// used in a signal handler or in a child between fork and exec.
int WriteAllOrErrno(int fd, std::string_view data);

// Reads at most size bytes into buffer. Gives the count, 0 at end of input; the failure
// reads "read: <error>".
Expected<size_t> ReadSome(int fd, char* buffer, size_t size);

// The same, giving the count, or -1 with the errno in *error_number. Allocates nothing.
long ReadSomeOrErrno(int fd, char* buffer, size_t size, int* error_number);

// Reads until size bytes are in buffer, end of input or an error, and gives how many bytes
// were read. Allocates nothing.
size_t ReadUpTo(int fd, char* buffer, size_t size);

// Whether fd is a terminal.
bool IsTerminal(int fd);

// Print operations on standard output and standard error: the text goes out as one write
// (repeated after partial writes). Failures are ignored, except that a write failing because
// the reader of a pipe has gone ends the process by SIGPIPE, even if SIGPIPE was ignored.
void WriteOut(std::string_view text);
void WriteErr(std::string_view text);

#endif  // CCOMMIT_BASE_FD_IO_H_
