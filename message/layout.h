// The answers of the questionnaire, and the commit message laid out from them.
#ifndef CCOMMIT_MESSAGE_LAYOUT_H_
#define CCOMMIT_MESSAGE_LAYOUT_H_

#include <optional>
#include <string>

#include "message/catalogue.h"

struct Contract;

// Every text is trimmed; the optional ones are absent rather than empty.
struct CommitAnswers {
  const CommitType* Type = nullptr;  // always set once answered
  std::string Scope;                 // empty only when the contract requires no scope
  std::string Subject;               // never empty once answered
  std::optional<std::string> Body;
  std::optional<std::string> BreakingChange;
  std::optional<std::string> Closes;
};

// "type(scope): subject" ("type: subject" without a scope, "!" before the colon when there is
// a breaking change and the contract's breaking_bang is set), an empty line, then the body,
// "BREAKING CHANGE: " and its text, and the contract's closes_prefix and the closed issues,
// each only when present; every piece but the last is followed by an empty line.
std::string GenerateCommit(const CommitAnswers& answers, const Contract& contract);

// The same under DefaultContract(): "Closes fix ", no "!".
std::string GenerateCommit(const CommitAnswers& answers);

#endif  // CCOMMIT_MESSAGE_LAYOUT_H_
