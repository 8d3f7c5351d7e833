#include "message/layout.h"

#include <string_view>

namespace {

// Hands the pieces of the message to put, in order. Written once, so that measuring the
// message and writing it cannot disagree.
template <typename Put>
void LayOut(const CommitAnswers& answers, Put&& put) {
  put(answers.Type->Name);
  put("(");
  put(answers.Scope);
  put("): ");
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
    put("Closes fix ");
    put(*answers.Closes);
  }
}

}  // namespace

std::string GenerateCommit(const CommitAnswers& answers) {
  // Reserving the exact size keeps a long answer from being copied into a doubled buffer by
  // the last append.
  size_t size = 0;
  LayOut(answers, [&size](std::string_view piece) { size += piece.size(); });
  std::string message;
  message.reserve(size);
  LayOut(answers, [&message](std::string_view piece) { message.append(piece); });
  return message;
}
