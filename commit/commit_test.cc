/*
 * Pins the exact text that a GitRequest turns into: git's argument list, the first line of a kept
 * file, and the retry command with its announcement. The tests are tables of inputs and expected
 * results, compared byte for byte, so a change in the order or names of kGitSwitches shows up in
 * several of them. The path given to GitArguments is only a string here; no commit is made.
 */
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
      // Under -e git cuts the edited message at its scissors line rather than stripping the
      // lines that start with the comment character.
      {{.edit = true}, {"commit", "-e", "--cleanup=scissors", "-F", "/tmp/m"}},
      {{.amend = true, .all = true, .edit = true},
       {"commit", "--amend", "--all", "-e", "--cleanup=scissors", "-F", "/tmp/m"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GitArguments(c.request, "/tmp/m"), c.arguments);
  }
}

// Each case goes both ways: KeptFileText must give text, and ParseKeptFile must take that text
// apart into the same head, switches and message. The first line is HEAD, then the hash if there
// is one, then the switches, each after one space; what follows its line feed is the message
// unchanged.
TEST(KeptFile, RecordsHeadAndSwitchesOnItsFirstLineAndReadsBackOnlyWhatItWrote) {
  const std::string head(40, 'a');
  const std::string long_head(64, '0');
  // Every flag is set, so that one case fixes the whole order of the switches; a flag added to
  // GitRequest belongs here too.
  const GitRequest every = {.amend = true, .sign = true, .signoff = true, .no_verify = true,
                            .all = true, .edit = true};
  struct Case {
    std::string head;
    GitRequest request;
    std::string message;
    std::string text;
  };
  // Hashes of 40 and 64 digits both occur, and an empty head leaves the bare word HEAD. Line feeds
  // at the message's end, and an empty message, must survive the round trip.
  const Case cases[] = {
      {head, {}, "feat(x): y\n\n", "HEAD " + head + "\nfeat(x): y\n\n"},
      {long_head, {}, "fix(a): b\n\nCloses fix #1", "HEAD " + long_head + "\nfix(a): b\n\nCloses fix #1"},
      {"", {}, "docs(d): e\n\n", "HEAD\ndocs(d): e\n\n"},
      {head, {}, "", "HEAD " + head + "\n"},
      {head, {.amend = true, .signoff = true}, "m", "HEAD " + head + " -amend -signoff\nm"},
      {"", {.edit = true}, "m", "HEAD -edit\nm"},
      {head, every, "m", "HEAD " + head + " -amend -S -signoff -no-verify -all -edit\nm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeptFileText(c.head, c.request, c.message), c.text);
    const std::optional<KeptMessage> kept = ParseKeptFile(c.text);
    // Stops the test here when parsing fails, since the lines below dereference kept.
    ASSERT_TRUE(kept.has_value()) << c.text;
    EXPECT_EQ(kept->head, c.head);
    EXPECT_TRUE(kept->request == c.request) << c.text;
    EXPECT_EQ(kept->message, c.message);
  }
  // Switches in another order than the one written still read.
  const std::optional<KeptMessage> reordered = ParseKeptFile("HEAD " + head + " -all -S\nm");
  ASSERT_TRUE(reordered.has_value());
  EXPECT_TRUE(reordered->request == (GitRequest{.sign = true, .all = true}));
  // The first line is read strictly: a missing line feed, a doubled or trailing space, a hash of
  // 39 digits or in capitals, an unknown switch, or a hash after a switch makes the whole text no
  // kept file.
  const std::vector<std::string> not_kept_files = {
      "", "HEAD", "feat(x): y\n", "HEAD \nx", "HEADS\nx",
      "HEAD " + std::string(39, 'a') + "\nx",
      "HEAD " + std::string(40, 'A') + "\nx",
      "HEAD  " + head + "\nx",
      "HEAD " + head + " \nx",
      "HEAD " + head + "  -amend\nx",
      "HEAD " + head + " --amend\nx",
      "HEAD " + head + " -retry\nx",
      "HEAD " + head + " amend\nx",
      "HEAD -amend " + head + "\nx",
      "HEAD " + head + " " + head + "\nx"};
  for (const std::string& text : not_kept_files) {
    EXPECT_FALSE(ParseKeptFile(text).has_value()) << text;
  }
}

// A retry keeps each kept switch unless the command line names it; the command that repeats a
// refused run and -retry -dry-run's line name the switches as the user types them.
TEST(RetryRequest, SwitchesNamedWithRetryReplaceTheKeptOnes) {
  struct Case {
    // given marks the switches named on the command line and values holds what they were set to.
    // With amend and signoff kept, signoff in given but not in values turns signoff off, while
    // amend, not named, stays.
    GitRequest kept, values, given;
    GitRequest request;
    std::string command;
  };
  const Case cases[] = {
      {{}, {}, {}, {}, "ccommit -retry"},
      {{.amend = true, .signoff = true}, {}, {}, {.amend = true, .signoff = true},
       "ccommit -retry -amend -signoff"},
      {{.amend = true, .signoff = true}, {}, {.signoff = true}, {.amend = true},
       "ccommit -retry -amend"},
      {{.amend = true}, {.sign = true, .edit = true}, {.sign = true, .edit = true},
       {.amend = true, .sign = true, .edit = true}, "ccommit -retry -amend -S -edit"},
      {{.no_verify = true, .all = true}, {.all = true}, {.no_verify = true, .all = true},
       {.all = true}, "ccommit -retry -all"},
  };
  for (const Case& c : cases) {
    const GitRequest request = RetryRequest(c.kept, c.values, c.given);
    EXPECT_TRUE(request == c.request) << c.command;
    EXPECT_EQ(RetryCommand(request), c.command);
  }
  EXPECT_EQ(RetryUsesLine({}), "再次提交将使用: 无开关\n");
  EXPECT_EQ(RetryUsesLine({.sign = true, .no_verify = true}), "再次提交将使用: -S -no-verify\n");
}

}  // namespace
