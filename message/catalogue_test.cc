/*
 * Each row's keyword must return that same row by address, so a duplicated keyword fails; near
 * misses return null.
 */
#include "message/catalogue.h"

#include <gtest/gtest.h>

namespace {

TEST(CommitTypeNamed, MatchesAKeywordExactly) {
  for (const CommitType& type : CommitTypes) EXPECT_EQ(CommitTypeNamed(type.Name), &type);
  for (const char* other : {"", "Feat", "FIX", "doc", "docs ", " docs", "feat(", "1", "新的功能"}) {
    EXPECT_EQ(CommitTypeNamed(other), nullptr) << '"' << other << '"';
  }
}

}  // namespace
