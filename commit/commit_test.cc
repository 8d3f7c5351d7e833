#include "commit/commit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GitArguments, SwitchesComeInTheirFixedOrderBeforeTheFile) {
  using V = std::vector<std::string>;
  struct Case {
    GitRequest request;
    V arguments;
  };
  const Case cases[] = {
      {{}, {"commit", "-F", "/tmp/m"}},
      {{.amend = true, .sign = true}, {"commit", "--amend", "-S", "-F", "/tmp/m"}},
      {{.sign = true}, {"commit", "-S", "-F", "/tmp/m"}},
      {{.amend = true}, {"commit", "--amend", "-F", "/tmp/m"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GitArguments(c.request, "/tmp/m"), c.arguments);
  }
}

}  // namespace
