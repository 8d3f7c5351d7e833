// Fixed texts for system error numbers and signals, the same on every system the program
// runs on: lower-case phrases without a final full stop.
#ifndef CCOMMIT_BASE_SYS_TEXT_H_
#define CCOMMIT_BASE_SYS_TEXT_H_

#include <string>

// "no such file or directory", ...; "errno N" for a number without an entry.
std::string ErrnoText(int error_number);

// "interrupt", "killed", ...; "signal N" for a signal without a name.
std::string SignalName(int signal_number);

#endif  // CCOMMIT_BASE_SYS_TEXT_H_
