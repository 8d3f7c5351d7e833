// The state a parent hands the program, made safe at start, and the way out by a signal.
#ifndef CCOMMIT_BASE_PROCESS_STATE_H_
#define CCOMMIT_BASE_PROCESS_STATE_H_

#include "base/sys_result.h"

// Runs first in main: opens /dev/null on any of descriptors 0, 1 and 2 that is not open, so
// that no file the program opens later takes a standard descriptor's number; and ignores
// SIGXFSZ, so that a write beyond the file-size limit fails with EFBIG and can be reported
// (with the message file removed) instead of ending the process. Neither can fail in a way
// worth reporting: a /dev/null that cannot be opened leaves the descriptor closed, and the
// next open that needs one reports the reason itself.
void SettleInheritedState();

// Whether SettleInheritedState has run; what comes after it (running a program) relies on it.
bool InheritedStateSettled();

// Whether SIGXFSZ was ignored already when the program started, so that a child can be
// given back what the program was given.
bool FileSizeSignalIgnoredAtStart();

// Sets the action of signal_number to handler (SIG_DFL or SIG_IGN), with nothing added to the
// mask while it runs. Async-signal-safe.
SysResult SetSignalAction(int signal_number, void (*handler)(int));

// Ends the process by signal_number with its default action, whatever the signal's handler
// or mask was. Async-signal-safe.
[[noreturn]] void DieBySignal(int signal_number);

// DieBySignal(SIGINT): ends the process as Ctrl-C does, for a caller that wants the program
// that started it to take the work as abandoned.
[[noreturn]] void DieAsInterrupted();

#endif  // CCOMMIT_BASE_PROCESS_STATE_H_
