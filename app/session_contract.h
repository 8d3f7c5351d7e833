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

// The contract's notes, one line each, for standard error; empty without notes.
std::string NotesText(const Contract& contract);

#endif  // CCOMMIT_APP_SESSION_CONTRACT_H_
