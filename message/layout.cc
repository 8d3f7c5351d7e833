#include "message/layout.h"

#include <string_view>

#include "contract/contract.h"

namespace {

// Hands the pieces of the message to put, in order. Written once, so that measuring the
// message and writing it cannot disagree.
template <typename Put>
void LayOut(const CommitAnswers& answers, const Contract& contract, Put&& put) {
  put(answers.Type->Name);
  if (!answers.Scope.empty()) {
    put("(");
    put(answers.Scope);
    put(")");
  }
  if (answers.BreakingChange && contract.breaking_bang) put("!");
  put(": ");
  put(answers.Subject);
  put("\n\n");
  if (answers.Body) {
    put(*answers.Body);
    put("\n\n");
  }
  if (answers.BreakingChange) {
    put("BREAKING CHANGE: ");
    put(*answers.BreakingChange);
    put("\n\n");
  }
  if (answers.Closes) {
    put(contract.closes_prefix);
    put(*answers.Closes);
  }
}

}  // namespace

std::string GenerateCommit(const CommitAnswers& answers, const Contract& contract) {
  // Reserving the exact size keeps a long answer from being copied into a doubled buffer by
  // the last append.
  size_t size = 0;
  LayOut(answers, contract, [&size](std::string_view piece) { size += piece.size(); });
  std::string message;
  message.reserve(size);
  LayOut(answers, contract, [&message](std::string_view piece) { message.append(piece); });
  return message;
}

std::string GenerateCommit(const CommitAnswers& answers) {
  static const Contract kDefault = DefaultContract();
  return GenerateCommit(answers, kDefault);
}
