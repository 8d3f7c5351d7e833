/*
 * Checks the text side of talking to git, with literal strings in place of a running git: what is
 * read from log and config output, and which arguments are handed over. The splitter tests go
 * through one helper that feeds pieces in order, collects commits from the callback and then takes
 * the leftover text. The record layout they use is the one the log arguments ask for, so the
 * format string and the splitter must change together. The larger tests walk tables of cases and
 * print the failing input.
 */
#include "commit/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "hash|message" for each commit the splitter gives, with "hash*|message" for one without
// parents.
std::vector<std::string> Split(const std::vector<std::string_view>& pieces, std::string* rest) {
  std::vector<std::string> commits;
  // Hash and message are copied into one owned string, so the result stays valid after the
  // callback returns and the pieces are gone.
  LogSplitter splitter([&commits](const LoggedCommit& c) {
    commits.push_back(std::string(c.hash) + (c.has_parents ? "" : "*") + "|" +
                      std::string(c.message));
  });
  // The leftover is read only after the last piece, and it replaces what the caller's string held,
  // so one string can serve several calls.
  for (std::string_view piece : pieces) splitter.Feed(piece);
  *rest = splitter.rest();
  return commits;
}

using namespace std::string_literals;

TEST(LogSplitter, GivesEachCommitWhereverThePiecesBreak) {
  // The s suffix keeps the embedded NULs, where a plain C string would end at the first. The
  // literal is broken before 0123456 because an octal escape takes up to three digits: joined,
  // \00123456 would begin with the single byte \001.
  const std::string output =
      "abc1234 def5678aa\0feat: x\n\nbody\n\0def5678 \0\0" "0123456 1111 2222\0fix: y\n\0"s;
  // A record is hash, space, parents, NUL, message, NUL. So "def5678 \0\0" has neither parents nor
  // message and becomes "def5678*|", while the two parents of 0123456 leave no star.
  const std::vector<std::string> expected = {"abc1234|feat: x\n\nbody\n", "def5678*|",
                                             "0123456|fix: y\n"};
  // Every way of cutting the output in two and in single bytes.
  for (size_t cut = 0; cut <= output.size(); ++cut) {
    std::string rest;
    const std::string_view all = output;
    // The first and last cuts make one piece empty, so an empty feed must change nothing.
    EXPECT_EQ(Split({all.substr(0, cut), all.substr(cut)}, &rest), expected) << cut;
    EXPECT_EQ(rest, "") << cut;
  }
  std::vector<std::string_view> bytes;
  // The substr must be the view's: std::string's own would return a temporary, and the stored view
  // would dangle.
  for (size_t i = 0; i < output.size(); ++i) bytes.push_back(std::string_view(output).substr(i, 1));
  std::string rest;
  EXPECT_EQ(Split(bytes, &rest), expected);
}

TEST(LogSplitter, KeepsWhatGitSaidApart) {
  std::string rest;
  EXPECT_EQ(Split({"fatal: bad revision 'nosuch'\n"}, &rest), std::vector<std::string>{});
  EXPECT_EQ(rest, "fatal: bad revision 'nosuch'\n");
  // Text before a hash, up to the last newline ahead of it, goes to the leftover and not into the
  // hash.
  EXPECT_EQ(Split({"warning: a\nwarning: b\nabc1234 1111\0feat: x\0"s}, &rest),
            std::vector<std::string>{"abc1234|feat: x"});
  EXPECT_EQ(rest, "warning: a\nwarning: b\n");
  // A message without its closing NUL yields no commit; only its text is left over, without the
  // "def 1111" before it.
  EXPECT_EQ(Split({"abc1234 1111\0feat: x\0def 1111\0partial"s}, &rest),
            std::vector<std::string>{"abc1234|feat: x"});
  EXPECT_EQ(rest, "partial");
}

TEST(CommentCharFromConfig, TheLastValueGitWouldRead) {
  struct Case {
    const char* output;
    const char* expected;
  };
  // Both keys set the same value and the later line wins, so // followed by auto gives auto. A key
  // without a value gives #, and a carriage return before the newline is dropped.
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

TEST(EditedMessageCleanupFromConfig, TheCommentCharAndWhetherGitStripsItsLines) {
  struct Case {
    const char* output;
    const char* comment_char;
    bool strips;
  };
  // The two results are independent. Stripping is on by default and for strip and default, off for
  // whitespace, scissors and verbatim; with verbatim then strip, the last one counts.
  const Case cases[] = {
      {"", "#", true},
      {"core.commentchar ;\n", ";", true},
      {"commit.cleanup strip\ncore.commentstring //\n", "//", true},
      {"commit.cleanup default\n", "#", true},
      {"commit.cleanup whitespace\n", "#", false},
      {"commit.cleanup scissors\ncore.commentchar auto\n", "auto", false},
      {"commit.cleanup verbatim\ncommit.cleanup strip\n", "#", true},
      {"commit.cleanup strip\r\ncommit.cleanup verbatim\r\n", "#", false},
      {"core.commentchar\n", "#", true},
  };
  for (const Case& c : cases) {
    const EditedMessageCleanup cleanup = EditedMessageCleanupFromConfig(c.output);
    EXPECT_EQ(cleanup.comment_char, c.comment_char) << c.output;
    EXPECT_EQ(cleanup.strips_comments, c.strips) << c.output;
  }
}

TEST(GitLogArguments, RevisionsCannotBecomeOptionsOrPaths) {
  // The "-x" stands among the revisions on purpose: it must land after --end-of-options, where git
  // no longer reads options. The closing "--" keeps a revision from being taken for a path.
  const RangeArguments range = {{"--no-merges", "--since=2 weeks ago"}, {"origin/main..HEAD", "-x"}};
  EXPECT_EQ(GitLogArguments(range),
            (std::vector<std::string>{"log", "--no-merges", "--since=2 weeks ago", "-z",
                                      "--format=%h %P%x00%B", "--no-show-signature",
                                      "--end-of-options", "origin/main..HEAD", "-x", "--"}));
}

TEST(SplitRangeArguments, OnlyCommitLimitingOptionsReachGit) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string_view> options;    // when accepted
    std::vector<std::string_view> revisions;  // when accepted
    const char* refusal;                      // else
  };
  // Accepted arguments keep their order within each list, and "--" is dropped without ending the
  // options. Names match whole, up to the first '=': --grep=--output=x is a grep, but
  // --no-merges-please is refused. An empty value after '=' passes, whereas a value in the next
  // argument does not.
  const Case cases[] = {
      {{}, {}, {}, nullptr},
      {{"origin/main..HEAD"}, {}, {"origin/main..HEAD"}, nullptr},
      {{"a..b", "--no-merges", "^c", "--first-parent", "--since=2024-01-01", "--author=Ann <a@b>"},
       {"--no-merges", "--first-parent", "--since=2024-01-01", "--author=Ann <a@b>"},
       {"a..b", "^c"},
       nullptr},
      {{"--", "--max-count=5", "--", "HEAD"}, {"--max-count=5"}, {"HEAD"}, nullptr},
      {{"--grep=--output=x"}, {"--grep=--output=x"}, {}, nullptr},
      {{"--author="}, {"--author="}, {}, nullptr},
      // What would change what git writes, where, or what it reads.
      {{"HEAD", "--output=x"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not --output=x"},
      {{"--format=%s"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not --format=%s"},
      {{"--pretty=oneline"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not --pretty=oneline"},
      {{"-p"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not -p"},
      {{"-z"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not -z"},
      {{"-n5"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not -n5"},
      {{"--stdin"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not --stdin"},
      {{"--not"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not --not"},
      {{"--all"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not --all"},
      {{"--no-merges-please"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not --no-merges-please"},
      {{"---no-merges"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not ---no-merges"},
      {{"--=x"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not --=x"},
      {{"-"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not -"},
      {{"-weird..HEAD"}, {}, {}, "-check-range passes only git log's commit-limiting options on to git, not -weird..HEAD"},
      {{"--since", "yesterday"}, {}, {}, "-check-range: --since takes its value after '=': --since=VALUE"},
      {{"--no-merges=true"}, {}, {}, "-check-range: --no-merges takes no value"},
  };
  for (const Case& c : cases) {
    const Expected<RangeArguments> range = SplitRangeArguments(c.arguments);
    const std::string name = testing::PrintToString(c.arguments);
    if (c.refusal == nullptr) {
      // ASSERT, not EXPECT, because value() is read next; a failure here ends the whole test,
      // leaving later cases unrun.
      ASSERT_TRUE(range.ok()) << name << ": " << range.error().text();
      EXPECT_EQ(range.value().options, c.options) << name;
      EXPECT_EQ(range.value().revisions, c.revisions) << name;
    } else {
      ASSERT_FALSE(range.ok()) << name;
      EXPECT_EQ(range.error().text(), c.refusal) << name;
    }
  }
}

TEST(NamesOneOf, AnAbbreviatedHashNamesTheCommitItBegins) {
  const std::vector<std::string> shallow = {"21ba2ea8cedfbcf6cf464c77045818b79d93f9aa",
                                            "045b68512c2e9b4c4bd9cd1cf5e1c8d3e7f9a001"};
  EXPECT_TRUE(NamesOneOf("21ba2ea", shallow));
  EXPECT_TRUE(NamesOneOf("045b68512c2e9b4c4bd9cd1cf5e1c8d3e7f9a001", shallow));
  EXPECT_FALSE(NamesOneOf("21ba2eb", shallow));
  // These digits do occur in the first hash, but from its second character, so a plain substring
  // search would wrongly match.
  EXPECT_FALSE(NamesOneOf("1ba2ea8", shallow));
  // An empty string begins every hash, yet must name none.
  EXPECT_FALSE(NamesOneOf("", shallow));
  EXPECT_FALSE(NamesOneOf("21ba2ea", {}));
}

}  // namespace
