#include "message/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/catalogue.h"
#include "message/layout.h"

namespace {

// "rule line:column" for each violation, joined with "; ": "" when the message passes.
std::string Describe(const std::vector<Violation>& violations) {
  std::string text;
  for (const Violation& v : violations) {
    if (!text.empty()) text += "; ";
    text += std::string(InfoOf(v.rule).name) + " " + std::to_string(v.line) + ":" +
            std::to_string(v.column);
  }
  return text;
}

struct Case {
  const char* name;
  std::string message;
  const char* expected;
};

void RunCases(const std::vector<Case>& cases, const std::vector<std::string>& comments) {
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(CheckMessage(c.message, comments)), c.expected)
        << c.name << ": " << testing::PrintToString(c.message);
  }
}

const std::vector<std::string> kHash = {"#"};

TEST(CheckMessage, FirstLine) {
  RunCases(
      {
          {"type, scope, subject", "feat(parser): add option", ""},
          {"no scope", "fix: crash on empty input\n", ""},
          {"breaking mark with scope", "feat(api)!: drop v1\n", ""},
          {"breaking mark without scope", "refactor!: drop v1", ""},
          {"every keyword", "docs: a\n", ""},
          {"chore", "chore(deps): bump", ""},
          {"Chinese subject", "perf(渲染): 提高速度", ""},
          {"one-character subject", "test: x", ""},
          {"subject with inner spaces and a colon", "style: a: b  c", ""},
          {"scope holding parentheses", "feat(a(b)c): x", ""},
          {"scope holding the closing text", "feat(): x): y", ""},
          {"subject holding the closing text", "feat(a):  b): c", ""},
          {"keyword in another case", "Feat: x", "type 1:0"},
          {"keyword unknown", "feature: x", "type 1:0"},
          {"keyword with a trailing space", "feat : x", "type 1:0"},
          {"no keyword", ": x", "type 1:0"},
          {"no colon", "add a feature", "header 1:13"},
          {"scope not closed", "feat(parser: x", "header 1:14"},
          {"closing parenthesis without colon", "feat(parser) x", "header 1:14"},
          {"breaking mark without colon", "feat! x", "header 1:5"},
          {"breaking mark at the end", "feat!", "header 1:5"},
          {"empty scope", "feat(): x", "scope 1:5"},
          {"blank scope", "feat( \t): x", "scope 1:5"},
          {"ideographic space scope", "feat(\u3000): x", "scope 1:5"},
          {"one-character scope", "feat(a): x", ""},
          {"no space after the colon", "feat:x", "colon-space 1:5"},
          {"two spaces after the colon", "feat:  x", "colon-space 1:6"},
          {"tab after the colon", "feat:\tx", "colon-space 1:5"},
          {"ideographic space after the space", "feat: \u3000x", "colon-space 1:6"},
          {"no-break space after the colon", "feat:\u00a0x", "colon-space 1:5"},
          {"zero-width space is not white space", "feat: \u200bx", ""},
          {"empty subject", "feat:", "subject 1:5"},
          {"empty subject after a scope", "fix(x):", "subject 1:7"},
          {"subject of white space only", "feat: \u3000", "subject 1:5"},
          {"several rules", "Feat():x", "type 1:0; scope 1:5; colon-space 1:7"},
      },
      kHash);
}

TEST(CheckMessage, BodyAndFooters) {
  RunCases(
      {
          {"body after an empty line", "feat: x\n\nbody\n", ""},
          {"body right after the first line", "feat: x\nbody\n", "blank-line 2:0"},
          {"body after two empty lines", "feat: x\n\n\n\nbody", ""},
          {"line of spaces counts as empty", "feat: x\n   \t\nbody", ""},
          {"footer", "feat: x\n\nBREAKING CHANGE: old API gone", ""},
          {"footer with hyphen", "feat: x\n\nBREAKING-CHANGE: old API gone", ""},
          {"footer without text", "feat: x\n\nBREAKING CHANGE:", "breaking-change 3:16"},
          {"footer with only spaces", "feat: x\n\nbody\n\nBREAKING CHANGE:   \n",
           "breaking-change 5:16"},
          {"hyphen footer without text", "feat: x\n\nBREAKING-CHANGE:", "breaking-change 3:16"},
          {"footer with white space only", "feat: x\n\nBREAKING CHANGE: \u3000",
           "breaking-change 3:16"},
          {"footer in lower case is body text", "feat: x\n\nbreaking change:", ""},
          {"footer mentioned inside a line", "feat: x\n\nsee BREAKING CHANGE:", ""},
          {"only the first bare footer", "feat: x\n\nBREAKING CHANGE:\nBREAKING CHANGE:",
           "breaking-change 3:16"},
          {"every rule at once", "Feat():x\nBREAKING CHANGE:",
           "type 1:0; scope 1:5; colon-space 1:7; blank-line 2:0; breaking-change 2:16"},
          {"the first line is never a footer", "BREAKING CHANGE:", "type 1:0; subject 1:16"},
      },
      kHash);
}

TEST(CheckMessage, EmptyMessages) {
  RunCases(
      {
          {"nothing", "", "empty 0:0"},
          {"line feeds", "\n\n\n", "empty 0:0"},
          {"white space", " \t\r\n \n", "empty 0:0"},
          {"comments only", "# Please enter the commit message\n#\n", "empty 0:0"},
          {"scissors first", "# ------------------------ >8 ------------------------\nfeat: x\n",
           "empty 0:0"},
      },
      kHash);
}

TEST(CheckMessage, GitWrittenMessagesPass) {
  RunCases(
      {
          {"merge", "Merge branch 'topic'\n\n# Conflicts:\n", ""},
          {"merge of a pull request", "Merge pull request #1 from a/b\nno empty line", ""},
          {"revert", "Revert \"feat: x\"\n\nThis reverts commit 0123456.\n", ""},
          {"revert of a revert", "Reapply \"feat: x\"\n", ""},
          {"fixup", "fixup! feat: x\n", ""},
          {"squash", "squash! feat: x\nbody\n", ""},
          {"amend", "amend! feat: x\n\nfeat: y\n", ""},
          {"merge needs its space", "Merged stuff", "header 1:12"},
          // commitlint's default ignores: a revert without the quote, a fixup without the
          // space, release versions and the other merge forms.
          {"revert without its quote", "Revert feat: x", ""},
          {"lower-case revert", "revert the fix", ""},
          {"reapply", "reapply the fix", ""},
          {"fixup without its space", "fixup!feat: x", ""},
          {"release version", "v21.2.2\n", ""},
          {"release chore", "chore(release): v2.1.1 [skip ci]\n\nnotes", ""},
          {"prerelease and build", "1.0.0-rc.1+build.5", ""},
          {"not a version", "1.0", "header 1:3"},
          {"leading zero", "v01.2.3", "header 1:7"},
          {"merged into", "Merged feature into main", ""},
          {"merged pull request", "Merged PR 12: x", ""},
          {"automatic merge", "Automatic merge from CI", ""},
          {"auto-merged", "Auto-merged a into b", ""},
          {"remote-tracking branch", "Merge remote-tracking branch 'origin/x'", ""},
          {"merge tag", "Merge tag 'v1'", ""},
          {"a merge line in the body", "fix x\n\nMerge branch 'y'", ""},
          {"not a git or release form", "Reverted x", "header 1:10"},
          {"found after comments", "# comment\n\nfixup! x", ""},
      },
      kHash);
}

TEST(CheckMessage, LinesAsGitKeepsThem) {
  RunCases(
      {
          {"comment lines dropped", "# top\nfeat: x\n# between\n\nbody\n# end\n", ""},
          {"comment between first line and body", "feat: x\n# c\nbody", "blank-line 3:0"},
          {"indented hash is not a comment", "feat: x\n\n  # not a comment\nBREAKING CHANGE:",
           "breaking-change 4:16"},
          {"scissors ends the message",
           "feat: x\n# ------------------------ >8 ------------------------\nbody\nBREAKING CHANGE:\n",
           ""},
          {"scissors with CR LF",
           "feat: x\r\n# ------------------------ >8 ------------------------\r\nbody\r\n", ""},
          {"near scissors is a comment only",
           "feat: x\n\n# ------------------------ >8 -----------------------\nBREAKING CHANGE:",
           "breaking-change 4:16"},
          {"CR LF line ends", "feat: x\r\n\r\nbody\r\n", ""},
          {"trailing spaces and tabs", "feat: x \t\r\n \nbody\t", ""},
          {"CR inside a line stays", "feat: x\r\rbody", ""},
          {"lone CR does not end a line", "feat: x\rbody", ""},
          {"leading empty lines dropped", "\n\n  \nfeat: x", ""},
          {"line numbers count dropped lines", "# a\n# b\n\nfeat: x\nbody", "blank-line 5:0"},
          {"vertical tab is not trimmed", "feat: x\n\x0b\nbody", "blank-line 2:0"},
      },
      kHash);
}

TEST(CheckMessage, ChangedCommentCharacter) {
  RunCases(
      {
          {"semicolon comment", "; top\nfeat: x\n; c\n\nbody", ""},
          {"hash is text", "# not a comment\nfeat: x", "header 1:15; blank-line 2:0"},
          {"semicolon scissors",
           "feat: x\n\n; ------------------------ >8 ------------------------\nBREAKING CHANGE:", ""},
          {"hash scissors is text",
           "feat: x\n\n# ------------------------ >8 ------------------------\nBREAKING CHANGE:",
           "breaking-change 4:16"},
      },
      CommentPrefixes(";"));
  RunCases(
      {
          {"string comment", "// top\nfeat: x\n//c\n\nbody", ""},
          {"one slash is text", "/ x\nfeat: y", "header 1:3; blank-line 2:0"},
      },
      CommentPrefixes("//"));
  RunCases(
      {
          {"every candidate", "; a\n@ b\n! c\n$ d\n% e\n^ f\n& g\n| h\n: i\n# j\nfeat: x", ""},
          {"other characters are text", "* a\nfeat: x", "header 1:3; blank-line 2:0"},
      },
      CommentPrefixes("auto"));
  RunCases(
      {
          {"nothing is a comment in a recorded message", "# a\nfeat: x", "header 1:3; blank-line 2:0"},
      },
      {});
}

TEST(CheckMessage, HostileBytes) {
  RunCases(
      {
          {"invalid UTF-8 in the subject", "feat: \xff\xfe", ""},
          {"invalid UTF-8 after the colon", "feat:\xff", "colon-space 1:5"},
          {"invalid UTF-8 as the scope", "feat(\xc3): x", ""},
          {"invalid UTF-8 type", "f\xc3\xa9" "at: x", "type 1:0"},
          {"NUL in the subject", std::string("feat: a\0b", 9), ""},
          {"NUL as the whole message", std::string("\0", 1), "header 1:1"},
          {"NUL before the colon", std::string("feat\0: x", 8), "type 1:0"},
          {"truncated sequence at the end of a footer", "feat: x\n\nBREAKING CHANGE:\xe4\xb8", ""},
      },
      kHash);
}

TEST(CheckMessage, LargeMessagesAreWalkedOnce) {
  // 64 MiB in each shape that could make a careless scan quadratic: one long first line full of
  // candidate closing parentheses, many lines, and many empty lines.
  const size_t size = size_t{64} << 20;
  std::string parens = "feat(";
  while (parens.size() < size) parens += "):x";
  EXPECT_EQ(Describe(CheckMessage(parens, kHash)), "scope 1:5; colon-space 1:7");
  std::string lines = "feat: x\n\n";
  while (lines.size() < size) lines += "line\n";
  lines += "BREAKING CHANGE:";
  EXPECT_EQ(Describe(CheckMessage(lines, kHash)),
            "breaking-change " + std::to_string((size - 9 + 4) / 5 + 3) + ":16");
  std::string empties = "fix: y" + std::string(size, '\n') + "body";
  EXPECT_EQ(Describe(CheckMessage(empties, kHash)), "");
}

TEST(CheckMessage, EveryLayoutOfTheQuestionnairePasses) {
  const std::optional<std::string> absent;
  const std::vector<std::optional<std::string>> bodies = {
      absent, "text", "# a body that looks like a comment", "BREAKING CHANGE: in the body"};
  for (const CommitType& type : CommitTypes) {
    for (const auto& body : bodies) {
      for (const auto& breaking : {absent, std::optional<std::string>("old flag gone")}) {
        for (const auto& closes : {absent, std::optional<std::string>("#1")}) {
          CommitAnswers answers{&type, "s): x", "y): z", body, breaking, closes};
          const std::string message = GenerateCommit(answers);
          EXPECT_EQ(Describe(CheckMessage(message, kHash)), "") << message;
        }
      }
    }
  }
}

TEST(IsBareBreakingChange, OnlyTheKeywordWithNothingAfter) {
  EXPECT_TRUE(IsBareBreakingChange("BREAKING CHANGE:"));
  EXPECT_TRUE(IsBareBreakingChange("BREAKING-CHANGE:"));
  EXPECT_TRUE(IsBareBreakingChange("BREAKING CHANGE: \u3000 "));
  EXPECT_FALSE(IsBareBreakingChange("BREAKING CHANGE: x"));
  EXPECT_FALSE(IsBareBreakingChange("BREAKING CHANGE"));
  EXPECT_FALSE(IsBareBreakingChange(" BREAKING CHANGE:"));
}

TEST(FirstLine, AfterTheCleanUp) {
  EXPECT_EQ(FirstLine("\n\n  feat: x  \r\nbody"), "  feat: x");
  EXPECT_EQ(FirstLine("# kept: nothing is a comment\nx"), "# kept: nothing is a comment");
  EXPECT_EQ(FirstLine(" \n\t\n"), "");
}

TEST(CommentPrefixes, FromGitsSetting) {
  EXPECT_EQ(CommentPrefixes(""), std::vector<std::string>{"#"});
  EXPECT_EQ(CommentPrefixes(";"), std::vector<std::string>{";"});
  EXPECT_EQ(CommentPrefixes("auto").size(), kAutoCommentChars.size());
}

}  // namespace
