/*
 * Pins down, by tables of inputs and results, how answers are trimmed, how UTF-8 is decoded from
 * either end of a text, and which strings are numbers. Many rows sit on a boundary, with an
 * accepted input next to one just outside it. Malformed UTF-8 must come through trimming unchanged
 * and be decoded one byte at a time.
 */
#include "message/text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

struct TrimCase {
  const char* name;
  // A std::string and not a const char*, because one input holds a NUL, which would end a C string
  // early; the s suffix on that row keeps its full length.
  std::string input;
  std::string expected;
};

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  // In the row with a stray continuation, NEL is the two bytes C2 85: trimming must take both and
  // stop at the 80 before them, which belongs to no character.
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

// When valid is false, both decoders are expected to take one byte and give its value as the code
// point, so a caller can step over bad input and still make progress.
struct DecodeCase {
  const char* name;
  std::string input;
  bool valid;
  size_t length;
  char32_t code_point;
};

TEST(DecodeFirst, RejectsWhatIsNotUtf8ByteByByte) {
  // The rejected rows are near misses: F4 90 80 80 would be 0x110000, ED A0 80 would be the
  // surrogate 0xD800, and C1 BF would spell 0x7F in two bytes where one is enough.
  const DecodeCase cases[] = {
      {"ASCII", "a", true, 1, U'a'},
      {"two bytes", "\u00E9", true, 2, 0xE9},
      {"three bytes", "\u3000", true, 3, 0x3000},
      {"four bytes", "\U0001F600", true, 4, 0x1F600},
      {"largest code point", "\xF4\x8F\xBF\xBF", true, 4, 0x10FFFF},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, 1, 0xF4},
      {"surrogate", "\xED\xA0\x80", false, 1, 0xED},
      {"last surrogate", "\xED\xBF\xBF", false, 1, 0xED},
      {"last code point before the surrogates", "\xED\x9F\xBF", true, 3, 0xD7FF},
      {"first code point after the surrogates", "\xEE\x80\x80", true, 3, 0xE000},
      {"overlong two bytes", "\xC1\xBF", false, 1, 0xC1},
      {"overlong three bytes", "\xE0\x9F\xBF", false, 1, 0xE0},
      {"lone continuation", "\x80", false, 1, 0x80},
      {"truncated", "\xE3\x80", false, 1, 0xE3},
  };
  for (const DecodeCase& c : cases) {
    const DecodedChar d = DecodeFirst(c.input);
    EXPECT_EQ(d.valid, c.valid) << c.name;
    EXPECT_EQ(d.length, c.length) << c.name;
    EXPECT_EQ(d.code_point, c.code_point) << c.name;
  }
}

TEST(DecodeLast, DecodesOnlyASequenceThatEndsTheText) {
  // The last byte decides: for the truncated E3 80 the result is 0x80, where DecodeFirst reports
  // 0xE3. A whole character followed by a stray 80 is not returned either, since it does not end
  // the text.
  const DecodeCase cases[] = {
      {"ASCII", "xa", true, 1, U'a'},
      {"two bytes", "x\u00E9", true, 2, 0xE9},
      {"three bytes", "x\u3000", true, 3, 0x3000},
      {"four bytes", "x\U0001F600", true, 4, 0x1F600},
      {"four bytes alone", "\U0010FFFF", true, 4, 0x10FFFF},
      {"truncated", "x\xE3\x80", false, 1, 0x80},
      {"continuation after a whole character", "\u3000\x80", false, 1, 0x80},
      {"five bytes", "\xF8\x88\x80\x80\x80", false, 1, 0x80},
      {"lone lead byte", "x\xE3", false, 1, 0xE3},
  };
  for (const DecodeCase& c : cases) {
    const DecodedChar d = DecodeLast(c.input);
    EXPECT_EQ(d.valid, c.valid) << c.name;
    EXPECT_EQ(d.length, c.length) << c.name;
    EXPECT_EQ(d.code_point, c.code_point) << c.name;
  }
}

TEST(ReadNumber, AcceptsSignedDecimalInThe64BitRange) {
  struct Case {
    const char* input;
    std::optional<int64_t> expected;
  };
  // Leading zeros can make an input longer than the 19 digits of INT64_MAX and still in range, so
  // length alone cannot decide. The magnitude of INT64_MIN is one above INT64_MAX, so it cannot be
  // read as a positive int64_t and then negated.
  const Case cases[] = {
      {"3", 3},
      {"+3", 3},
      {"03", 3},
      {"0003", 3},
      {"-3", -3},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"00000000000000000000009", 9},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-3", std::nullopt},
      {"--3", std::nullopt},
      {"3 ", std::nullopt},
      {"1 2", std::nullopt},
      {"1_000", std::nullopt},
      {"3.0", std::nullopt},
      {"0x3", std::nullopt},
      {"\uFF13", std::nullopt},  // full-width digit three
      {"docs", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.input), c.expected) << '"' << c.input << '"';
}

}  // namespace
