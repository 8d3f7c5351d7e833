#include "commit/commit.h"
#include "commit/kept.h"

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

TEST(KeptFile, RecordsHeadOnItsFirstLineAndReadsBackOnlyWhatItWrote) {
  const std::string head(40, 'a');
  const std::string long_head(64, '0');
  struct Case {
    std::string head;
    std::string message;
    std::string text;
  };
  const Case cases[] = {
      {head, "feat(x): y\n\n", "HEAD " + head + "\nfeat(x): y\n\n"},
      {long_head, "fix(a): b\n\nCloses fix #1", "HEAD " + long_head + "\nfix(a): b\n\nCloses fix #1"},
      {"", "docs(d): e\n\n", "HEAD\ndocs(d): e\n\n"},
      {head, "", "HEAD " + head + "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeptFileText(c.head, c.message), c.text);
    const std::optional<KeptMessage> kept = ParseKeptFile(c.text);
    ASSERT_TRUE(kept.has_value()) << c.text;
    EXPECT_EQ(kept->head, c.head);
    EXPECT_EQ(kept->message, c.message);
  }
  const std::vector<std::string> not_kept_files = {"", "HEAD", "feat(x): y\n", "HEAD \nx", "HEADS\nx",
                                 "HEAD " + std::string(39, 'a') + "\nx",
                                 "HEAD " + std::string(40, 'A') + "\nx",
                                 "HEAD  " + head + "\nx"};
  for (const std::string& text : not_kept_files) {
    EXPECT_FALSE(ParseKeptFile(text).has_value()) << text;
  }
}

}  // namespace
