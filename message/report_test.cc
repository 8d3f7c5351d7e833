/*
 * Holds the reports to their exact text, caret columns included. The violations come from
 * CheckMessage instead of being built by hand, so a change in what it finds, or in the default
 * contract's texts, shows here too. ShownLine is called directly with byte offsets, to cover cuts,
 * wide characters and control bytes.
 */
#include "message/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kHash = {"#"};

TEST(FormatReport, EachRuleWithItsLineAndACaretThenTheExpectedShape) {
  // One message breaks three rules at once: the capital in the type, no space after the colon, and
  // a body right under the first line. The second caret is at byte 13 but column 11, as 解析 takes
  // six bytes and four columns.
  const std::vector<Violation> violations = CheckMessage("Feat(解析):x\nbody", kHash);
  EXPECT_EQ(FormatReport(violations),
            "提交信息不符合格式:\n"
            "\n"
            "第 1 行: type: type 须是 feat, fix, docs, style, refactor, perf, test, chore 之一\n"
            "    Feat(解析):x\n"
            "    ^\n"
            "\n"
            "第 1 行: colon-space: 冒号后须恰好有一个空格\n"
            "    Feat(解析):x\n"
            "               ^\n"
            "\n"
            "第 2 行: blank-line: 正文与第一行之间须隔一个空行\n"
            "    body\n"
            "    ^\n"
            "\n"
            "期望的格式: type(scope): subject 或 type: subject, 有正文时与第一行隔一个空行, 例如:\n"
            "    feat(parser): 支持 -check 选项\n"
            "\n"
            "    检查提交信息是否符合格式.\n");
}

TEST(FormatReport, AnEmptyMessageHasNoLine) {
  const std::vector<Violation> violations = CheckMessage("# only a comment\n", kHash);
  EXPECT_TRUE(FormatReport(violations).starts_with("提交信息不符合格式:\n\nempty: 提交信息为空\n\n"));
}

TEST(ShownLine, TheCaretLinesUpUnderTheShownText) {
  struct Case {
    const char* name;
    std::string line;
    size_t column;
    std::string shown;
    size_t caret;
  };
  const std::string long_ascii(1000, 'a');
  // Each 字 is three bytes and two columns, so the place at byte 300 falls between two characters.
  // Of the 57 columns free on each side, 28 characters fill 56, which gives 56 characters in all
  // and a caret at 3 + 56 = 59.
  const std::string long_wide = [] {
    std::string s;
    for (int i = 0; i < 500; ++i) s += "字";
    return s;
  }();
  const Case cases[] = {
      {"start", "feat:x", 0, "feat:x", 0},
      {"end", "feat:", 5, "feat:", 5},
      {"wide characters take two columns", "修复(核心):x", 15, "修复(核心):x", 11},
      {"tab as a space", "a\tb", 2, "a b", 2},
      {"controls and invalid bytes as '?'", "a\x1b[31m\xff\xc3:", 8, "a?[31m??:", 8},
      {"C1 control", "a\u0085b", 3, "a?b", 2},
      {"NUL", std::string("a\0b", 3), 2, "a?b", 2},
      {"long line cut on both sides", long_ascii, 500,
       "..." + std::string(57, 'a') + std::string(57, 'a') + "...", 60},
      {"long line cut at its end", long_ascii, 3, "aaa" + std::string(57, 'a') + "...", 3},
      {"long line cut at its start", long_ascii, 1000, "..." + std::string(57, 'a'), 60},
      {"wide characters cut to whole characters", long_wide, 300, [] {
         std::string s = "...";
         for (int i = 0; i < 56; ++i) s += "字";
         s += "...";
         return s;
       }(), 59},
  };
  for (const Case& c : cases) {
    // No case expects 12345, so a caret that was never set fails the test.
    size_t caret = 12345;
    EXPECT_EQ(ShownLine(c.line, c.column, &caret), c.shown) << c.name;
    EXPECT_EQ(caret, c.caret) << c.name;
  }
}

TEST(FormatRange, OneLinePerCommitAndASummary) {
  const std::vector<Violation> violations = CheckMessage("Feat:x");
  EXPECT_EQ(FormatRangeLine("0123abc", "Feat:x", violations), "0123abc Feat:x [type, colon-space]\n");
  const std::string long_line(500, 'b');
  EXPECT_EQ(FormatRangeLine("0123abc", long_line, violations),
            "0123abc " + std::string(69, 'b') + "... [type, colon-space]\n");
  // The violations are reused: the names in brackets come from them alone, whatever first line is
  // passed.
  EXPECT_EQ(FormatRangeLine("1", "a\x1b]0;x\x07", violations), "1 a?]0;x? [type, colon-space]\n");
  EXPECT_EQ(FormatRangeSummary(100000, 3), "检查了 100000 个提交, 其中 3 个不符合格式\n");
}

}  // namespace
