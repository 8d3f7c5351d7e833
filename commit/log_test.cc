#include "commit/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "hash|message" for each commit the splitter gives.
std::vector<std::string> Split(const std::vector<std::string_view>& pieces, std::string* rest) {
  std::vector<std::string> commits;
  LogSplitter splitter([&commits](const LoggedCommit& c) {
    commits.push_back(std::string(c.hash) + "|" + std::string(c.message));
  });
  for (std::string_view piece : pieces) splitter.Feed(piece);
  *rest = splitter.rest();
  return commits;
}

using namespace std::string_literals;

TEST(LogSplitter, GivesEachCommitWhereverThePiecesBreak) {
  const std::string output = "abc1234\0feat: x\n\nbody\n\0def5678\0\0" "0123456\0fix: y\n\0"s;
  const std::vector<std::string> expected = {"abc1234|feat: x\n\nbody\n", "def5678|",
                                             "0123456|fix: y\n"};
  // Every way of cutting the output in two and in single bytes.
  for (size_t cut = 0; cut <= output.size(); ++cut) {
    std::string rest;
    const std::string_view all = output;
    EXPECT_EQ(Split({all.substr(0, cut), all.substr(cut)}, &rest), expected) << cut;
    EXPECT_EQ(rest, "") << cut;
  }
  std::vector<std::string_view> bytes;
  for (size_t i = 0; i < output.size(); ++i) bytes.push_back(std::string_view(output).substr(i, 1));
  std::string rest;
  EXPECT_EQ(Split(bytes, &rest), expected);
}

TEST(LogSplitter, KeepsWhatGitSaidApart) {
  std::string rest;
  EXPECT_EQ(Split({"fatal: bad revision 'nosuch'\n"}, &rest), std::vector<std::string>{});
  EXPECT_EQ(rest, "fatal: bad revision 'nosuch'\n");
  EXPECT_EQ(Split({"warning: a\nwarning: b\nabc1234\0feat: x\0"s}, &rest),
            std::vector<std::string>{"abc1234|feat: x"});
  EXPECT_EQ(rest, "warning: a\nwarning: b\n");
  EXPECT_EQ(Split({"abc1234\0feat: x\0def\0partial"s}, &rest),
            std::vector<std::string>{"abc1234|feat: x"});
  EXPECT_EQ(rest, "partial");
}

TEST(CommentCharFromConfig, TheLastValueGitWouldRead) {
  struct Case {
    const char* output;
    const char* expected;
  };
  const Case cases[] = {
      {"", "#"},
      {"core.commentchar ;\n", ";"},
      {"core.commentchar ;\ncore.commentstring //\n", "//"},
      {"core.commentstring //\ncore.commentchar auto\n", "auto"},
      {"core.commentchar\n", "#"},
      {"core.commentchar %\r\n", "%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommentCharFromConfig(c.output), c.expected) << c.output;
  }
}

TEST(GitLogArguments, RevisionsCannotBecomeOptionsOrPaths) {
  const std::vector<std::string_view> revisions = {"origin/main..HEAD", "--all"};
  EXPECT_EQ(GitLogArguments(revisions),
            (std::vector<std::string>{"log", "-z", "--format=%h%x00%B", "--no-show-signature",
                                      "--end-of-options", "origin/main..HEAD", "--all", "--"}));
}

}  // namespace
