#include "text/white_space.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

struct TrimCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const TrimCase cases[] = {
      {"empty", "", ""},
      {"only spaces", "   \t ", ""},
      {"inner spaces kept", "  fix login page \t", "fix login page"},
      {"CR LF line end", "docs\r\n", "docs"},
      {"all ASCII white space", "\t\n\v\f\r x \t\n\v\f\r", "x"},
      {"NEL and no-break space", "\u0085\u00A0x\u00A0\u0085", "x"},
      {"ogham, en quad..hair space", "\u1680\u2000\u200Ax\u2005", "x"},
      {"line and paragraph separators", "\u2028x\u2029", "x"},
      {"narrow no-break, math space", "\u202Fx\u205F", "x"},
      {"ideographic space", "\u3000\u3000提交\u3000", "提交"},
      {"zero width space is not white space", "\u200Bx\u200B", "\u200Bx\u200B"},
      {"BOM is not white space", "\uFEFFx", "\uFEFFx"},
      {"mongolian vowel separator is not", "\u180Ex", "\u180Ex"},
      {"information separators are not", "\x1C\x1Fx\x1F", "\x1C\x1Fx\x1F"},
      {"invalid byte stops trimming", " \xFF x \xFF ", "\xFF x \xFF"},
      {"truncated sequence stops trimming", " \xE3\x80", "\xE3\x80"},
      {"overlong space is not white space", "\xC0\xA0x", "\xC0\xA0x"},
      {"stray continuation before NEL", "x\x80\xC2\x85", "x\x80"},
      {"NUL is not white space", " \0 "s, "\0"s},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(TrimWhiteSpace(c.input), c.expected) << c.name;
    // Trimming twice changes nothing.
    EXPECT_EQ(TrimWhiteSpace(TrimWhiteSpace(c.input)), c.expected) << c.name;
  }
}

}  // namespace
