// The contract of this run: found from the current directory and the environment, and read
// once, before anything asks or checks.
#ifndef CCOMMIT_APP_SESSION_CONTRACT_H_
#define CCOMMIT_APP_SESSION_CONTRACT_H_

#include <string>

#include "base/error.h"
#include "contract/contract.h"

// The contract that applies here (contract/find.h), or a one-line failure: *file_fault is set
// when the text of the file that describes the contract is wrong, and left false when the
// system failed (the current directory gone, a file that cannot be read, memory exhausted).
Expected<Contract> LoadSessionContract(bool* file_fault);

// Whether the contract that applies here asks for English, for the runs that print lines of
// their own but ask and check nothing (-retry, -install-hooks): Chinese, the default, when no
// contract can be read; the checks and the questions report a file's fault themselves.
bool EnglishHere();

// The contract's notes, one line each, for standard error; empty without notes.
std::string NotesText(const Contract& contract);

#endif  // CCOMMIT_APP_SESSION_CONTRACT_H_
