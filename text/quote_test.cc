#include "text/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Quote, EscapesWhatWouldNotShowAndKeepsTheRest) {
  struct Case {
    const char* name;
    // A std::string, since an input may hold a NUL: the row with \0 passes its length, 3, or the
    // text would end before its first byte.
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", R"("")"},
      {"plain", "yes", R"("yes")"},
      {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
      {"named controls", "\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"other controls and DEL", std::string("\0\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"edges of the \\x form", "\x1f\x20\x7e\x7f", R"("\x1f ~\x7f")"},
      {"first and last C1 control", "\u0080\u009f", R"("\u0080\u009f")"},
      {"letters of any script", "提交 café", "\"提交 café\""},
      {"symbols and marks", "€✓e\u0301", "\"€✓e\u0301\""},
      {"no-break space", "\u00A0", R"("\u00a0")"},
      {"soft hyphen", "\u00AD", R"("\u00ad")"},
      {"C1 control", "\u0085", R"("\u0085")"},
      {"ideographic space", "\u3000", R"("\u3000")"},
      {"line separator", "\u2028", R"("\u2028")"},
      {"zero width joiner", "\u200D", R"("\u200d")"},
      {"private use", "\uE000", R"("\ue000")"},
      {"last code points of the \\u form", "\xef\xbf\xbe\xef\xbf\xbf", R"("\ufffe\uffff")"},
      {"first astral code point", "\U00010000", "\"\U00010000\""},
      {"first astral code point in the \\U form", "\U0001000C", R"("\U0001000c")"},
      {"astral symbol", "\U0001F600", "\"\U0001F600\""},
      {"astral format character", "\U000E0001", R"("\U000e0001")"},
      {"unassigned astral", "\U0010FFFF", R"("\U0010ffff")"},
      {"replacement character itself", "\uFFFD", "\"\uFFFD\""},
      {"invalid bytes", "\xff\xfe", R"("\xff\xfe")"},
      {"truncated sequence", "a\xe6\x8f", R"("a\xe6\x8f")"},
      {"surrogate encoded", "\xed\xa0\x80", R"("\xed\xa0\x80")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Quote(c.input), c.expected) << c.name;
}

}  // namespace
