// The contract of this run: found from the current directory and the environment, and read
// once, before anything asks or checks.
#ifndef CCOMMIT_APP_SESSION_CONTRACT_H_
#define CCOMMIT_APP_SESSION_CONTRACT_H_

#include <string>

#include "base/error.h"
#include "contract/contract.h"

// The contract that applies here (contract/find.h), or the one-line failure of the file that
// describes it.
Expected<Contract> LoadSessionContract();

// Whether a failure of LoadSessionContract is a problem of the file's content
// ("<file>:<line>:<column>: <problem>", the user's to mend: exit 2), rather than of the system
// (the current directory, opening or reading a file, memory: a failure like any other).
bool IsProblemInFile(const Error& failure);

// The contract's notes, one line each, for standard error; empty without notes.
std::string NotesText(const Contract& contract);

#endif  // CCOMMIT_APP_SESSION_CONTRACT_H_
