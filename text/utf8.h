// UTF-8 decoding over byte strings, and lookup of a code point in a sorted table of ranges.
#ifndef CCOMMIT_TEXT_UTF8_H_
#define CCOMMIT_TEXT_UTF8_H_

#include <cstddef>
#include <span>
#include <string_view>

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// One decoded character. An invalid or truncated sequence decodes as a single byte with
// valid == false, so that a scan always moves forward.
struct DecodedChar {
  char32_t code_point;
  size_t length;
  bool valid;
};

// Decodes the character at the start of text (which must not be empty).
DecodedChar DecodeFirst(std::string_view text);
// Decodes the character that ends text (which must not be empty).
DecodedChar DecodeLast(std::string_view text);

bool InRanges(std::span<const CodePointRange> ranges, char32_t code_point);

#endif  // CCOMMIT_TEXT_UTF8_H_
