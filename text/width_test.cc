/*
 * Checks the column count of whole strings, so a row with several characters tests the sum as well
 * as the single widths. Many rows pair a character at the edge of a wide or zero-width range with
 * a neighbour outside it.
 */
#include "text/width.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DisplayWidth, CountsTerminalColumns) {
  struct Case {
    const char* name;
    std::string input;
    size_t expected;
  };
  // The mixed row is six ASCII columns plus four characters of two, 14. U+4E00 with U+302A gives 2
  // + 0, since the zero-width table is asked before the wide one. An encoded surrogate gives 3,
  // because each of its bytes is decoded as invalid and takes one column.
  const Case cases[] = {
      {"empty", "", 0},
      {"ASCII", "fix(ui): x", 10},
      {"controls take one column each", "\t\x01\x7f", 3},
      {"Chinese characters", "提交说明", 8},
      {"mixed", "feat: 修复登录", 14},
      {"ideographic comma and full stop", "\u3001\u3002", 4},
      {"ideographic space", "\u3000", 2},
      {"fullwidth digits and comma", "\uFF11\uFF12\uFF0C", 6},
      {"last fullwidth sign, then one that is not", "\uFFE6\uFFE7", 3},
      {"halfwidth katakana", "\uFF71", 1},
      {"Hangul syllables and leading jamo", "\uD55C\u1100\u115F", 6},
      {"first and last Hangul syllable, then one past them", "\uAC00\uD7A3\uD7A4", 5},
      {"Hangul vowel jamo is not wide", "\u1160", 1},
      {"emoji", "\U0001F600", 2},
      {"CJK extension B", "\U00020000", 2},
      {"unassigned in plane 2", "\U0002FFFD", 2},
      {"plane 4 is not wide", "\U00040000", 1},
      {"first and last combining diacritical mark", "e\u0300a\u036F", 2},
      {"combining acute accent", "e\u0301", 1},
      {"enclosing circle", "a\u20DD", 1},
      {"wide combining tone mark", "\u4E00\u302A", 2},
      {"zero width space, joiner and BOM", "\u200B\u200D\uFEFF", 0},
      {"soft hyphen shows", "\u00AD", 1},
      {"latin letters beyond ASCII", "café", 4},
      {"invalid bytes one column each", "\xff\xfe", 2},
      {"truncated sequence", "\xe6\x8f", 2},
      {"surrogate encoded", "\xed\xa0\x80", 3},
      {"overlong form", "\xc0\xa0", 2},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the name tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.input), c.expected) << c.name;
}

}  // namespace
