/*
 * Checks, with GoogleTest, that PrefilledAnswers splits a recorded message into one text per
 * question, in the order type, scope, subject, body, breaking change, closed issues. A table of
 * hand-written messages covers the irregular shapes: other headers, CR LF line ends, trailers,
 * comment lines, empty input. A second approach goes the other way: it builds CommitAnswers, lays
 * them out with GenerateCommit and expects the parser to return the same texts, which ties the
 * parser to the layout. The tests share no state, so they can run in any order.
 */
#include "message/prefill.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "message/layout.h"
#include "message/questions.h"

namespace {

// Compares the whole vector for each row, so a piece that lands in the wrong slot fails just as a
// lost one does, and a slot with nothing to offer must be an empty string rather than be left out.
TEST(PrefilledAnswers, GivesWhatTheMessageHoldsAndLeavesTheRestEmpty) {
  struct Case {
    const char* name;
    std::string message;
    std::vector<std::string> texts;  // type, scope, subject, body, breaking change, closes
  };
  // Rows can pin how pieces combine. Three closes lines holding "#1", "#2, #3" and "#4" must give
  // "#1, #2, #3, #4": the prefix goes from each line and the rest is joined with ", ". With both a
  // "!" and a breaking change footer, the footer's text wins over the subject.
  const Case cases[] = {
      {"every piece of the layout",
       "fix(parser): keep quotes\n\nthe lexer dropped them\n\nBREAKING CHANGE: no more "
       "--raw\n\nCloses fix #12, #13",
       {"fix", "parser", "keep quotes", "the lexer dropped them", "no more --raw", "#12, #13"}},
      {"header only, as git log gives it", "docs(readme): typo\n\n",
       {"docs", "readme", "typo", "", "", ""}},
      {"CR LF line ends", "feat(ui): dark mode\r\n\r\nfirst\r\n\r\nsecond\r\n\r\nCloses fix #1\r\n",
       {"feat", "ui", "dark mode", "first\n\nsecond", "", "#1"}},
      {"paragraphs, indentation and other trailers stay in the body",
       "perf(db): batch writes\n\nWrites went one by one.\nNow in batches:\n\n    flush()\n\n"
       "Signed-off-by: A <a@example.org>\n",
       {"perf", "db", "batch writes",
        "Writes went one by one.\nNow in batches:\n\n    flush()\n\n"
        "Signed-off-by: A <a@example.org>",
        "", ""}},
      {"a type that is not in the list is offered to be corrected", "build(ci): cache\n",
       {"build", "ci", "cache", "", "", ""}},
      {"no scope: asked from empty", "chore: bump\n", {"chore", "", "bump", "", "", ""}},
      {"empty scope and subject", "fix(): \n", {"fix", "", "", "", "", ""}},
      {"no space after the colon",
       "fix(a):b\n", {"fix", "a", "b", "", "", ""}},
      {"a header of another shape is the subject", "Merge branch 'topic' into main\n\nbody",
       {"", "", "Merge branch 'topic' into main", "body", "", ""}},
      {"a revert's header is the subject too", "Revert \"feat(x): y\"\n",
       {"", "", "Revert \"feat(x): y\"", "", "", ""}},
      {"garbage", "\x01\xff:(\n\n\n", {"", "", "\x01\xff:(", "", "", ""}},
      {"empty", "", {"", "", "", "", "", ""}},
      {"only empty lines", "\n \n\t\n", {"", "", "", "", "", ""}},
      {"the body right below the header", "fix(a): b\nc\nd\n", {"fix", "a", "b", "c\nd", "", ""}},
      {"BREAKING CHANGE over several lines, its text on the next line",
       "feat(api)!: v2\n\nBREAKING CHANGE:\nold calls fail\nuse v2\n\nCloses fix #4",
       {"feat", "api", "v2", "", "old calls fail\nuse v2", "#4"}},
      {"BREAKING-CHANGE is the same footer", "feat(api): v2\n\nBREAKING-CHANGE: gone\n",
       {"feat", "api", "v2", "", "gone", ""}},
      {"a bang without the footer: the subject is the breaking change",
       "refactor(core)!: drop the v1 calls\n",
       {"refactor", "core", "drop the v1 calls", "", "drop the v1 calls", ""}},
      {"an empty breaking change footer gives nothing", "fix(a): b\n\nBREAKING CHANGE:\n",
       {"fix", "a", "b", "", "", ""}},
      {"a second breaking change stays with the other footers in the body",
       "fix(a): b\n\nBREAKING CHANGE: x\nBREAKING CHANGE: y\nRefs #3\nAcked-by: C\n",
       {"fix", "a", "b", "BREAKING CHANGE: y\nRefs #3\nAcked-by: C", "x", ""}},
      {"a footer with text after it is body text, as the checker reads it",
       "fix(a): b\n\nBREAKING CHANGE: x\n\nmore words\n",
       {"fix", "a", "b", "BREAKING CHANGE: x\n\nmore words", "", ""}},
      {"several closes lines give all their issues",
       "fix(a): b\n\nCloses fix #1\nCloses fix #2, #3\n\nCloses fix #4\n",
       {"fix", "a", "b", "", "", "#1, #2, #3, #4"}},
      {"comment lines are not part of the message", "# a comment\nfix(a): b\n# another\n",
       {"fix", "a", "b", "", "", ""}},
      {"Chinese answers", "feat(解析器): 支持引号\n\n完整描述\n",
       {"feat", "解析器", "支持引号", "完整描述", "", ""}},
  };
  // Given to every row, not just the one with comment lines. Text such as "Closes fix #1" or "Refs
  // #3" has its "#" inside the line, so it must survive.
  const std::vector<std::string> comments = {"#"};
  for (const Case& c : cases) {
    // The row's name is printed on a mismatch, and EXPECT_EQ lets the remaining rows run.
    EXPECT_EQ(PrefilledAnswers(c.message, "Closes fix ", comments), c.texts) << c.name;
  }
}

TEST(PrefilledAnswers, ReadsTheClosesFooterWithTheGivenPrefix) {
  const std::string message = "fix(a): b\n\nCloses fix #1\n\nResolves #2";
  // The given prefix replaces the default one instead of adding to it, so "Closes fix #1" is now
  // an ordinary footer and falls to the body, index 3.
  EXPECT_EQ(PrefilledAnswers(message, "Resolves ")[3], "Closes fix #1");
  EXPECT_EQ(PrefilledAnswers(message, "Resolves ")[5], "#2");
}

// Every combination of answers the layout writes comes back as it was answered.
TEST(PrefilledAnswers, GivesBackTheAnswersOfEveryLaidOutMessage) {
  // The last body begins like a closes line but lacks the "fix " of the default prefix, so it must
  // stay in the body.
  const std::optional<std::string> bodies[] = {
      std::nullopt, "one line", "two\n\nparagraphs", "Closes #9 is not the footer"};
  const std::optional<std::string> breakings[] = {std::nullopt, "x", "spans\nlines"};
  const std::optional<std::string> closes[] = {std::nullopt, "#1, #2"};
  // Each type is tried with 4 bodies, 3 breaking changes and 2 closes values, 24 messages in all.
  for (const CommitType& type : CommitTypes) {
    for (const auto& body : bodies) {
      for (const auto& breaking : breakings) {
        for (const auto& closed : closes) {
          CommitAnswers answers;
          answers.Type = &type;
          answers.Scope = "scope";
          // The second colon checks that only the one ending the type and scope splits the header.
          answers.Subject = "a subject: with a colon";
          answers.Body = body;
          answers.BreakingChange = breaking;
          answers.Closes = closed;
          // An absent answer is expected as empty text, since the result has no other way to show
          // absence.
          const std::vector<std::string> expected = {
              std::string(type.Name), "scope", "a subject: with a colon", body.value_or(""),
              breaking.value_or(""), closed.value_or("")};
          // Relies on the default closes prefix matching what GenerateCommit writes; the second
          // use prints the message that failed.
          EXPECT_EQ(PrefilledAnswers(GenerateCommit(answers)), expected)
              << GenerateCommit(answers);
        }
      }
    }
  }
}

TEST(PrefilledAnswers, GivesOneTextForEachQuestion) {
  // Even a message with no type, scope or body must fill every position, because the texts are
  // matched to Questions by index.
  EXPECT_EQ(PrefilledAnswers("x").size(), Questions.size());
}

}  // namespace
