#include "message/questions.h"

#include <gtest/gtest.h>

namespace {

TEST(FindCommitType, TakesARowNumberOrAnExactKeyword) {
  struct Case {
    const char* answer;
    const char* expected;  // nullptr: no row
  };
  const Case cases[] = {
      {"1", "feat"},   {"3", "docs"},   {"+3", "docs"}, {"03", "docs"},   {"0003", "docs"},
      {"8", "chore"},  {"docs", "docs"}, {"refactor", "refactor"},       {"Docs", nullptr},
      {"doc", nullptr}, {"-3", nullptr}, {"0", nullptr}, {"9", nullptr},  {"3.0", nullptr},
      {"", nullptr},   {"feat ", nullptr},
  };
  for (const Case& c : cases) {
    const CommitType* type = FindCommitType(c.answer);
    if (c.expected == nullptr) {
      EXPECT_EQ(type, nullptr) << c.answer;
    } else {
      ASSERT_NE(type, nullptr) << c.answer;
      EXPECT_EQ(type->Name, c.expected) << c.answer;
    }
  }
}

TEST(GenerateCommit, LaysOutOnlyThePiecesThatArePresent) {
  struct Case {
    const char* name;
    std::optional<std::string> body, breaking, closes;
    std::string expected;
  };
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
  EXPECT_EQ(message.size(), (1u << 20) + 58);
  // Reserved once at the exact size: a doubled buffer would hold twice the answers' memory.
  EXPECT_LT(message.capacity(), message.size() + 64);
}

}  // namespace
