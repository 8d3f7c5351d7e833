// Raw descriptor I/O: every call is retried when a signal interrupts it, and writes loop
// until every byte is out. Nothing is buffered in the program.
#ifndef CCOMMIT_BASE_IO_H_
#define CCOMMIT_BASE_IO_H_

#include <sys/types.h>

#include <cstddef>
#include <string_view>

// Writes all of data to fd. Returns 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view data);

// Reads at most size bytes. Returns the count (0 at end of input), or -1 with errno set.
ssize_t ReadSome(int fd, char* buffer, size_t size);

// Print operations on standard output and standard error: the text goes out as one write
// (repeated after partial writes). Failures are ignored, except that a write failing because
// the reader of a pipe has gone ends the process by SIGPIPE, even if SIGPIPE was ignored.
void WriteOut(std::string_view text);
void WriteErr(std::string_view text);

// Ends the process by signal_number with its default action, whatever the signal's handler
// or mask was. Async-signal-safe.
[[noreturn]] void DieBySignal(int signal_number);

// Makes a write beyond the file-size limit fail with EFBIG instead of ending the process by
// SIGXFSZ, so that the failure can be reported and the message file removed. Remembers
// whether SIGXFSZ was ignored already, so that a child can be given what the program got.
void IgnoreFileSizeSignal();
bool FileSizeSignalIgnoredAtStart();

// Opens /dev/null on any of descriptors 0, 1 and 2 that is not open, so that no file the
// program opens later can take a standard descriptor's number.
void OpenMissingStandardDescriptors();

#endif  // CCOMMIT_BASE_IO_H_
