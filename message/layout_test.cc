/*
 * Checks the exact text GenerateCommit lays out under the default contract, and that it is built
 * in a buffer of the right size. Each case fills a CommitAnswers whose Type points into the shared
 * CommitTypes table, and absent answers must leave no trace, neither a keyword nor an extra empty
 * line.
 */
#include "message/layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(GenerateCommit, LaysOutOnlyThePiecesThatArePresent) {
  struct Case {
    const char* name;
    std::optional<std::string> body, breaking, closes;
    std::string expected;
  };
  // A message without closes ends in an empty line, since only the closes piece has no line feeds
  // after it.
  const Case cases[] = {
      {"header only", {}, {}, {}, "feat(parser): add option\n\n"},
      {"all pieces", "long text", "old flag gone", "#1 #2",
       "feat(parser): add option\n\nlong text\n\nBREAKING CHANGE: old flag gone\n\n"
       "Closes fix #1 #2"},
      {"body only", "a\nb", {}, {}, "feat(parser): add option\n\na\nb\n\n"},
      {"breaking change only", {}, "x", {}, "feat(parser): add option\n\nBREAKING CHANGE: x\n\n"},
      {"closes only", {}, {}, "#7", "feat(parser): add option\n\nCloses fix #7"},
  };
  for (const Case& c : cases) {
    CommitAnswers answers;
    answers.Type = &CommitTypes[0];
    answers.Scope = "parser";
    answers.Subject = "add option";
    answers.Body = c.body;
    answers.BreakingChange = c.breaking;
    answers.Closes = c.closes;
    EXPECT_EQ(GenerateCommit(answers), c.expected) << c.name;
  }
}

TEST(GenerateCommit, BuildsALongMessageWithoutASpareCopy) {
  CommitAnswers answers;
  answers.Type = &CommitTypes[4];
  answers.Scope = "core";
  answers.Subject = "split";
  answers.Body = std::string(1 << 20, 'b');
  answers.BreakingChange.emplace("x");
  answers.Closes.emplace("#1");
  const std::string message = GenerateCommit(answers);
  // The 58 bytes beside the body are 8 for the type name, 15 for the rest of the header and its
  // line feeds, 2 after the body, 20 for the breaking change and 13 for "Closes fix #1".
  EXPECT_EQ(message.size(), (1u << 20) + 58);
  // Reserved once at the exact size: a doubled buffer would hold twice the answers' memory.
  EXPECT_LT(message.capacity(), message.size() + 64);
}

}  // namespace
