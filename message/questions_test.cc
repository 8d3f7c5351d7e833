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

}  // namespace
