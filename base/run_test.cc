#include "base/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

TEST(ChildEnvironment, DropsRepeatedNamesAndEmptyEntries) {
  const char* environment[] = {"A=1", "", "B=2", "A=3", "C", "C=4", "=x", "=y", "B=", nullptr};
  std::vector<const char*> kept = ChildEnvironment(environment);
  ASSERT_EQ(kept.back(), nullptr);
  kept.pop_back();
  std::vector<std::string> texts(kept.begin(), kept.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"A=1", "B=2", "C", "=x"}));
}

// Fills an OutputBuffer with text through a pipe, as RunProgram does.
void Fill(OutputBuffer& buffer, const std::string& text) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(ends[1]);
  EXPECT_FALSE(buffer.ReadAll(ends[0]).failed());
  close(ends[0]);
}

TEST(OutputBuffer, PutsTheLineFeedRightAfterAnyPartOfItsContents) {
  struct Case {
    std::string contents;
    size_t offset;
    size_t length;
    std::string expected;
  };
  const std::string full(64 * 1024, 'x');  // fills the first allocation exactly
  const Case cases[] = {
      {"  git says hi \n", 2, 11, "git says hi\n"},
      {"no white space", 0, 14, "no white space\n"},
      {"", 0, 0, "\n"},
      {"   ", 3, 0, "\n"},
      {full, 0, full.size(), full + "\n"},
  };
  for (const Case& c : cases) {
    OutputBuffer buffer;
    Fill(buffer, c.contents);
    ASSERT_EQ(buffer.view(), c.contents);
    Expected<std::string_view> line =
        buffer.WithLineFeedAfter(buffer.view().substr(c.offset, c.length));
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.value(), c.expected) << c.contents.substr(0, 20);
  }
}

}  // namespace
