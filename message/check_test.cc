/*
 * Runs the message checker over tables of sample messages and compares each verdict, written as
 * one line of text, with the expected one. The first half uses CheckMessage without a contract, so
 * the default rules apply, and varies the comment prefixes; the second half builds contracts by
 * hand and passes no prefixes. Describe is the shared path: both table runners turn the violations
 * into text with it, so a change of its format touches nearly the whole table of expectations.
 * Since that text keeps the order of the violations, the tables also fix the order in which rules
 * are reported. A few smaller tests call the helper functions of the checker directly.
 */
#include "message/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/catalogue.h"
#include "message/layout.h"
#include "message/report.h"

namespace {

// "rule line:column" for each violation, joined with "; ": "" when the message passes.
std::string Describe(const std::vector<Violation>& violations) {
  std::string text;
  for (const Violation& v : violations) {
    if (!text.empty()) text += "; ";
    // A warning carries "(w)" right after the rule's name and an error carries nothing, so
    // "body-leading-blank(w) 1:7" and "body-leading-blank 1:7" are different verdicts. The column
    // is a byte offset from 0, while lines count from 1.
    text += std::string(RuleName(v.rule)) + (v.level == Level::kWarning ? "(w)" : "") + " " +
            std::to_string(v.line) + ":" + std::to_string(v.column);
  }
  return text;
}

// The message is a std::string and not a C string because some cases hold NUL bytes, which would
// cut a const char* short. The expected text is in Describe's form, "" for a message that passes.
// Some tests declare a local Case of their own, which hides this one inside them.
struct Case {
  const char* name;
  std::string message;
  const char* expected;
};

// Checks each case under the default contract with the given comment prefixes. An empty vector
// means that no line is a comment. EXPECT rather than ASSERT lets the rest of the table run after
// a failure, and PrintToString escapes control bytes so that the failing message can be read.
void RunCases(const std::vector<Case>& cases, const std::vector<std::string>& comments) {
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(CheckMessage(c.message, comments)), c.expected)
        << c.name << ": " << testing::PrintToString(c.message);
  }
}

const std::vector<std::string> kHash = {"#"};

// git is asked for its comment character only when a line could begin with it.
TEST(CheckMessage, MayHoldCommentsWhenALineBeginsWithPunctuationOrMore) {
  struct Case {
    std::string_view message;
    bool may;
  };
  // Only the first byte of a line matters: the "#12" inside a line does not count, nor does the
  // line that holds just a carriage return, which is white space. Anything that is not an ASCII
  // letter, digit or white space answers true, even a control byte or the lead byte of a Chinese
  // character, since the answer may err only towards asking git.
  const Case cases[] = {
      {"", false},
      {"feat(x): y\n", false},
      {"feat(x): y\n\nBody 2 lines\n  indented\n\r\nCloses fix #12\n", false},
      {"feat(x): y\n\n#42 follow-up\n", true},
      {"feat(x): y\n# Please enter the commit message\n", true},
      {";comment", true},
      {"feat(x): y\n\n修复登录\n", true},  // a byte of UTF-8 beyond ASCII
      {"feat(x): y\n\n\x01", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MayHoldComments(c.message), c.may) << c.message;
}

TEST(CheckMessage, FirstLine) {
  // Columns are byte offsets of the place where the rule breaks. In "Feat():x" the type is wrong
  // at 0, the empty scope lies at 5, just after "(", and the missing space at 7, just after the
  // colon. With a header that never reaches its colon the column is where reading stopped: 13, the
  // full length, for "add a feature", but 5 for "feat! x", right after the mark. A scope may
  // itself hold "): ": "feat(): x): y" passes because a later closing parenthesis gives a valid
  // reading, with "): x" as the scope.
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
  // Column 16 is the length of "BREAKING CHANGE:", so a bare footer is reported right after its
  // colon, whatever white space follows. Two bare footers give one violation, at the first,
  // because a rule is reported once. The keyword counts only in upper case and at the start of a
  // line, and not on the first line, where the same text is judged as a header.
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
  // An empty message has no line to point at, hence 0:0, and no other rule is reported with it.
  // The scissors case shows that a valid header below the scissors line does not count.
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
  // An exempt message skips the body rules too: the pull request merge has text directly on its
  // second line and still passes. The near misses show where exemption ends: "v01.2.3" is no
  // version because of its leading zero, so it is read as a header and fails at 7, its length. A
  // merge line in the body exempts the whole message although "fix x" alone would break the header
  // rule, and comment lines above a fixup do not hide it.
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
  // With ";" in force a "#" line is plain text: "# not a comment" becomes the first line and fails
  // at 15, its length, and "feat: x" below it is then a body without an empty line before it. The
  // scissors line follows the same prefix.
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
  // A prefix may be longer than one character and must match in full: "//c" is a comment without a
  // space after it, while "/ x" is text.
  RunCases(
      {
          {"string comment", "// top\nfeat: x\n//c\n\nbody", ""},
          {"one slash is text", "/ x\nfeat: y", "header 1:3; blank-line 2:0"},
      },
      CommentPrefixes("//"));
  // Under "auto" each candidate marks a comment at the same time, so ten different comment lines
  // are dropped from one message. "*" is not a candidate and stays text.
  RunCases(
      {
          {"every candidate", "; a\n@ b\n! c\n$ d\n% e\n^ f\n& g\n| h\n: i\n# j\nfeat: x", ""},
          {"other characters are text", "* a\nfeat: x", "header 1:3; blank-line 2:0"},
      },
      CommentPrefixes("auto"));
  // The empty braces become an empty prefix list, the setting for a message already recorded.
  RunCases(
      {
          {"nothing is a comment in a recorded message", "# a\nfeat: x", "header 1:3; blank-line 2:0"},
      },
      {});
}

TEST(CheckMessage, HostileBytes) {
  // Bytes that are not valid UTF-8 count as text, neither white space nor an error: "\xff" after
  // the colon breaks colon-space, and a cut-off sequence after a footer is enough to give it text.
  // Strings with a NUL state their length, as the constructor would otherwise stop there. The
  // literal "f\xc3\xa9" is split before "at" because a hex escape runs on through hex digits and
  // would swallow the "a".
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
  // The first line becomes "feat(" followed by "):x" over and over. No closing parenthesis is
  // followed by a proper space, so none gives a valid reading, and the verdict falls back on the
  // first one: an empty scope at 5 and a missing space at 7. No time is measured; a quadratic walk
  // would show as a run that hardly ends.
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
  // Each commit type is tried with 16 messages: four bodies, with and without a breaking change,
  // with and without a closed issue. The body that begins with "#" is dropped as a comment under
  // kHash, and what remains must still pass.
  const std::vector<std::optional<std::string>> bodies = {
      absent, "text", "# a body that looks like a comment", "BREAKING CHANGE: in the body"};
  for (const CommitType& type : CommitTypes) {
    for (const auto& body : bodies) {
      for (const auto& breaking : {absent, std::optional<std::string>("old flag gone")}) {
        for (const auto& closes : {absent, std::optional<std::string>("#1")}) {
          // Scope and subject both hold "): ", the text that closes a scope, so the checker has to
          // accept whatever split these generated headers allow.
          CommitAnswers answers{&type, "s): x", "y): z", body, breaking, closes};
          const std::string message = GenerateCommit(answers);
          EXPECT_EQ(Describe(CheckMessage(message, kHash)), "") << message;
        }
      }
    }
  }
}

TEST(IsBareBreakingChange, OnlyTheKeywordWithNothingAfter) {
  // The ideographic space U+3000 counts as white space here, as it does in the header. The colon
  // is required and the keyword must stand at the very start, so one leading space is enough to
  // make the line ordinary text.
  EXPECT_TRUE(IsBareBreakingChange("BREAKING CHANGE:"));
  EXPECT_TRUE(IsBareBreakingChange("BREAKING-CHANGE:"));
  EXPECT_TRUE(IsBareBreakingChange("BREAKING CHANGE: \u3000 "));
  EXPECT_FALSE(IsBareBreakingChange("BREAKING CHANGE: x"));
  EXPECT_FALSE(IsBareBreakingChange("BREAKING CHANGE"));
  EXPECT_FALSE(IsBareBreakingChange(" BREAKING CHANGE:"));
}

TEST(FirstLine, AfterTheCleanUp) {
  // The clean-up strips trailing white space, the CR included, but keeps leading spaces. FirstLine
  // takes no comment prefixes, so a "#" line is returned like any other.
  EXPECT_EQ(FirstLine("\n\n  feat: x  \r\nbody"), "  feat: x");
  EXPECT_EQ(FirstLine("# kept: nothing is a comment\nx"), "# kept: nothing is a comment");
  EXPECT_EQ(FirstLine(" \n\t\n"), "");
}

TEST(CommentPrefixes, FromGitsSetting) {
  // An empty setting falls back to "#".
  EXPECT_EQ(CommentPrefixes(""), std::vector<std::string>{"#"});
  EXPECT_EQ(CommentPrefixes(";"), std::vector<std::string>{";"});
  EXPECT_EQ(CommentPrefixes("auto").size(), kAutoCommentChars.size());
}

TEST(AutoCommentChar, PicksAsGitDoesForTheMessageItPrepared) {
  struct Case {
    const char* prepared;
    std::optional<char> picked;
  };
  // Candidates are tried in the order of kAutoCommentChars. In the third case "#" and ";" each
  // begin a line, so "@" is picked. In the fourth "@" is ruled out as well, because it follows a
  // CR: here a lone CR does start a new line, unlike in CheckMessage. When all ten begin a line
  // there is nothing to pick.
  const Case cases[] = {
      {"", '#'},
      {"fix: a\n\nissue #3 is fixed", '#'},  // a '#' inside a line does not rule '#' out
      {"#3 first\n; second", '@'},
      {"fix: a\n\n# b\n;c\r@d", '!'},
      {"#\n;\n@\n!\n$\n%\n^\n&\n|\n:", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AutoCommentChar(c.prepared), c.picked) << c.prepared;
}

}  // namespace

namespace {

// A contract of commitlint rules alone, read as commitlint reads a message.
Contract Commitlint(std::vector<std::pair<RuleId, CommitlintRule>> rules,
                    MessageParser parser = MessageParser::kCommitlintConventional) {
  // Starts from the default contract for the remaining settings, such as the default ignores, and
  // empties its rules so that only the listed ones can be broken. If an id is listed twice, the
  // later entry replaces the earlier one.
  Contract contract = DefaultContract();
  contract.rules = {};
  for (auto& [id, rule] : rules) contract.rule(id) = std::move(rule);
  contract.parser = parser;
  return contract;
}

// Fills in one rule; which value counts depends on the rule: words for the enum rules, cases for
// the case rules, length for the limits, text for the full stop. With never set the condition is
// turned round, so With(kE, true) for kTypeEmpty means that the type must not be empty.
CommitlintRule With(Level level, bool never, std::vector<std::string> words = {},
                    std::vector<LetterCase> cases = {}, size_t length = 0, std::string text = ".") {
  CommitlintRule rule = CommitlintRule::At(level, never);
  rule.words = std::move(words);
  rule.cases = std::move(cases);
  rule.length = length;
  rule.text = std::move(text);
  return rule;
}

// Passes no comment prefixes, so a line that begins with "#" would count as text in these tables.
void RunContractCases(const Contract& contract, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(CheckMessage(c.message, contract)), c.expected)
        << c.name << ": " << testing::PrintToString(c.message);
  }
}

constexpr Level kE = Level::kError;
constexpr Level kW = Level::kWarning;

}  // namespace

// config-conventional's rules, as commitlint gives its verdicts (each checked by hand against
// @commitlint/cli).
TEST(CheckMessageByCommitlint, ConventionalRules) {
  const Contract contract = Commitlint({
      {RuleId::kTypeEnum, With(kE, false, {"build", "chore", "ci", "docs", "feat", "fix", "perf",
                                           "refactor", "revert", "style", "test"})},
      {RuleId::kTypeCase, With(kE, false, {}, {LetterCase::kLower})},
      {RuleId::kTypeEmpty, With(kE, true)},
      {RuleId::kSubjectCase, With(kE, true, {}, {LetterCase::kSentence, LetterCase::kStart,
                                                  LetterCase::kPascal, LetterCase::kUpper})},
      {RuleId::kSubjectEmpty, With(kE, true)},
      {RuleId::kSubjectFullStop, With(kE, true)},
      {RuleId::kHeaderMaxLength, With(kE, false, {}, {}, 100)},
      {RuleId::kHeaderTrim, With(kE, false)},
      {RuleId::kBodyLeadingBlank, With(kW, false)},
      {RuleId::kBodyMaxLineLength, With(kE, false, {}, {}, 100)},
      {RuleId::kFooterLeadingBlank, With(kW, false)},
      {RuleId::kFooterMaxLineLength, With(kE, false, {}, {}, 100)},
  });
  // One character over the limit of 100 that the body and footer rules set.
  const std::string long_line(101, 'x');
  // A header that does not parse has neither type nor subject, so "feat:add x" gives two
  // violations at 1:0. Lengths are UTF-16 units: 6 + 93 + 1 for "é" is 100 and passes, while an
  // emoji counts 2, gives 101 and fails. Where the footer begins decides which limit applies: "#1"
  // in a sentence starts it, so the long line after it breaks the footer's rule, but within a web
  // address it does not, and the same line breaks the body's.
  RunContractCases(contract, {
      {"passes", "feat: add x", ""},
      {"scope and bang", "feat(Scope)!: add x", ""},
      {"a scope holding \"): \"", "feat(a): b (c): d", ""},
      {"upper-case type", "Feat: add x", "type-enum 1:0; type-case 1:0"},
      {"no space after the colon: neither type nor subject", "feat:add x",
       "type-empty 1:0; subject-empty 1:0"},
      {"no type", ": no type", "type-empty 1:0"},
      {"not ASCII: no type", "功能: x", "type-empty 1:0; subject-empty 1:0"},
      {"sentence case", "feat: Add x", "subject-case 1:6"},
      {"upper case", "fix: ADD X", "subject-case 1:5"},
      {"quoted names do not count", "fix: add `Foo` thing", ""},
      {"no letter first", "fix: 中文标题", ""},
      {"full stop", "feat: add x.", "subject-full-stop 1:12"},
      {"an ellipsis is no full stop", "feat: add x...", ""},
      {"header of 101 characters", "feat: " + std::string(95, 'x'), "header-max-length 1:0"},
      {"characters, not bytes", "feat: " + std::string(93, 'x') + "\xC3\xA9", ""},
      {"astral characters count twice", "feat: " + std::string(93, 'x') + "\xF0\x9F\x98\x80",
       "header-max-length 1:0"},
      {"body without the blank line: a warning", "feat: x\nbody", "body-leading-blank(w) 1:7"},
      {"footer without the blank line", "feat: x\n\nbody\nCloses #12", "footer-leading-blank(w) 4:0"},
      {"footer after a blank line", "feat: x\n\nbody\n\nCloses #12", ""},
      {"a long body line", "feat: x\n\n" + long_line, "body-max-line-length 3:0"},
      {"a long line with a web address", "feat: x\n\nhttp://example.com/" + long_line, ""},
      {"a long footer line", "feat: x\n\nRefs #1 " + long_line, "footer-max-line-length 3:0"},
      {"an issue in a body sentence starts the footer", "feat: x\n\nsee #1\n" + long_line,
       "footer-max-line-length 4:0"},
      {"an address hides the issue", "feat: x\n\nsee http://a.b/#1\n" + long_line,
       "body-max-line-length 4:0"},
      {"breaking change text on the next line", "feat: x\n\nBREAKING CHANGE:\nthe api is gone", ""},
      {"release", "chore(release): v2.1.1", ""},
      {"git's merge of a commit is not exempt", "Merge commit 'abc'",
       "type-empty 1:0; subject-empty 1:0"},
  });
}

TEST(CheckMessageByCommitlint, ValuesAndLevels) {
  const Contract contract = Commitlint({
      {RuleId::kTypeEnum, With(kE, false, {"feat", "fix", "ci"})},
      {RuleId::kTypeCase, With(kE, false, {}, {LetterCase::kKebab})},
      {RuleId::kScopeEnum, With(kW, false, {"api", "ui", "core"})},
      {RuleId::kScopeCase, With(kE, false, {}, {LetterCase::kCamel, LetterCase::kSnake})},
      {RuleId::kScopeEmpty, With(kE, true)},
      {RuleId::kSubjectCase, With(kE, false, {}, {LetterCase::kLower, LetterCase::kStart})},
      {RuleId::kHeaderMaxLength, With(kE, false, {}, {}, 20)},
      {RuleId::kHeaderMinLength, With(kW, false, {}, {}, 10)},
      {RuleId::kSubjectMaxLength, With(kE, false, {}, {}, 12)},
      {RuleId::kSubjectFullStop, With(kE, false, {}, {}, 0, "!")},
      {RuleId::kBodyLeadingBlank, With(kE, true)},
  });
  // A scope is split at commas and slashes and each part must be listed, so "api/web" fails for
  // "web"; that header is also 21 characters, one over the limit. A case rule with several cases
  // is met by any one of them: "fooBar" and "foo_bar" pass and "Foo" fits neither. Without a scope
  // only scope-empty speaks. kBodyLeadingBlank is turned round here, so the usual empty line
  // breaks it, reported at 17, the end of the header.
  RunContractCases(contract, {
      {"passes", "feat(api): add x!", ""},
      {"a list of listed scopes", "feat(api,ui): add x!", ""},
      {"a part not listed: a warning", "feat(api/web): add x!",
       "scope-enum(w) 1:5; header-max-length 1:0"},
      {"camel-case scope", "feat(fooBar): add!", "scope-enum(w) 1:5"},
      {"snake-case scope", "feat(foo_bar): add!", "scope-enum(w) 1:5"},
      {"neither", "feat(Foo): add!", "scope-enum(w) 1:5; scope-case 1:5"},
      {"start case subject", "fix(api): Add Thing!", "subject-case 1:10"},  // lodash drops "!"
      {"lower case", "fix(api): add thing!", ""},
      {"no scope", "feat: add x!", "scope-empty 1:0"},
      {"short: a warning", "ci(a): a!", "scope-enum(w) 1:3; header-min-length(w) 1:0"},
      {"no full stop", "feat(api): add x", "subject-full-stop 1:16"},
      {"the body may not follow a blank line", "feat(api): add x!\n\nbody",
       "body-leading-blank 1:17"},
      {"a body right after the header", "feat(api): add x!\nbody", ""},
  });
}

TEST(CheckMessageByCommitlint, WithoutTheConventionalPresetNoBang) {
  // This parser does not know the "!" mark, so "feat!: y" has no type at all. Its subject is lost
  // too, but only the type rule is set, so only that is reported.
  const Contract contract = Commitlint({{RuleId::kTypeEmpty, With(kE, true)}}, MessageParser::kCommitlint);
  RunContractCases(contract, {
      {"plain", "feat(x): y", ""},
      {"bang", "feat!: y", "type-empty 1:0"},
  });
}

TEST(CheckMessageByCommitlint, DefaultIgnoresCanBeTurnedOff) {
  Contract contract = Commitlint({{RuleId::kTypeEmpty, With(kE, true)}});
  EXPECT_EQ(Describe(CheckMessage("v1.2.3", contract)), "");
  contract.default_ignores = false;
  EXPECT_EQ(Describe(CheckMessage("v1.2.3", contract)), "type-empty 1:0");
  Contract own = DefaultContract();
  own.default_ignores = false;
  // With the ignores off, git's own first lines are judged as well: "fixup!" reads as a keyword
  // with a breaking mark, and the header breaks at 6, where the colon should be.
  EXPECT_EQ(Describe(CheckMessage("fixup! feat: x", own)), "header 1:6");
}

// A .ccommit.toml's contract: the layout rules stay, its rules come on top, lengths in columns.
TEST(CheckMessageByTheContract, OwnFormWithRules) {
  Contract contract = DefaultContract();
  contract.types = {{"feat", ""}, {"build", ""}};
  // The words are set along with contract.types. In this form a wrong type is reported by the
  // layout rule "type", not as "type-enum".
  contract.rule(RuleId::kTypeEnum).words = {"feat", "build"};
  contract.rule(RuleId::kScopeEnum) = With(kE, false, {"api"});
  contract.rule(RuleId::kScopeEmpty) = With(kE, true);
  contract.rule(RuleId::kHeaderMaxLength) = With(kE, false, {}, {}, 20);
  // Counted in columns, "feat(api): " takes 11 and each Chinese character 2: five give 21, over
  // the limit of 20, and four give 19. In UTF-16 units the five would make 16 and pass.
  contract.rule(RuleId::kHeaderMaxLength).in_columns = true;
  RunContractCases(contract, {
      {"passes", "build(api): x", ""},
      {"a type of the contract's", "fix(api): x", "type 1:0"},
      {"a scope not listed", "feat(web): x", "scope-enum 1:5"},
      {"no scope", "feat: x", "scope-empty 1:0"},
      {"wide characters count two columns", "feat(api): 中文中文中", "header-max-length 1:0"},
      {"within the columns", "feat(api): 中文中文", ""},
      {"layout rules stay", "feat(api):x", "colon-space 1:10"},
  });
  // The explanation is built from the contract's own values, here its list of types, and in its
  // language. The length rule below names columns as its unit because in_columns is set.
  EXPECT_EQ(Explanation(Rule::kType, contract), "type 须是 feat, build 之一");
  contract.language = Language::kEnglish;
  EXPECT_EQ(Explanation(CommitlintRuleOf(RuleId::kHeaderMaxLength), contract),
            "header must not be longer than 20 columns");
}

TEST(CheckMessage, BreakingChangeTextOnTheNextLine) {
  // Only the line directly below can supply the text. An empty line or another footer such as
  // "Refs: #1" leaves the footer bare, and the violation stays on the footer's own line.
  RunCases(
      {
          {"text below", "feat: x\n\nBREAKING CHANGE:\nthe api is gone", ""},
          {"hyphenated", "feat: x\n\nBREAKING-CHANGE:\nthe api is gone\nand more", ""},
          {"an empty line is no text", "feat: x\n\nBREAKING CHANGE:\n\nbody", "breaking-change 3:16"},
          {"another footer is no text", "feat: x\n\nBREAKING CHANGE:\nRefs: #1", "breaking-change 3:16"},
      },
      kHash);
}
