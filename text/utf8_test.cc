/*
 * Checks decoding from the front and from the back with rows of one shape: input, then the
 * expected validity, length and code point. Valid rows lie at the edges of what UTF-8 allows, and
 * invalid ones often just past them.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DecodeCase {
  const char* name;
  std::string input;
  bool valid;
  size_t length;
  // For an invalid row this is the value of the single byte given back, not of a character.
  char32_t code_point;
};

TEST(DecodeFirst, RejectsWhatIsNotUtf8ByteByByte) {
  // F4 90 80 80 would come to 0x110000, one past the largest code point, and E0 9F BF to 0x7FF,
  // which fits in two bytes. Both have well-formed continuation bytes, so only the check on the
  // finished value rejects them.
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
  // In the invalid rows the byte reported is the last one, not the lead: x E3 80 gives 80. With
  // five bytes the step back stops at 88, three before the end, so F8 is never looked at.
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

}  // namespace
