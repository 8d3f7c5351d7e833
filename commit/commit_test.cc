#include "commit/commit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GitArguments, AmendComesBeforeSign) {
  using V = std::vector<std::string>;
  EXPECT_EQ(GitArguments(false, false, "/tmp/m"), (V{"commit", "-F", "/tmp/m"}));
  EXPECT_EQ(GitArguments(true, true, "/tmp/m"), (V{"commit", "--amend", "-S", "-F", "/tmp/m"}));
  EXPECT_EQ(GitArguments(false, true, "/tmp/m"), (V{"commit", "-S", "-F", "/tmp/m"}));
}

}  // namespace
