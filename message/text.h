// Text helpers over UTF-8 byte strings: decoding, Unicode white space, trimming and the
// reading of a decimal number.
#ifndef CCOMMIT_MESSAGE_TEXT_H_
#define CCOMMIT_MESSAGE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Unicode White_Space.
bool IsWhiteSpace(char32_t code_point);

// Removes the longest run of white space at both ends. Bytes that are not valid UTF-8 count
// as characters that are not white space.
std::string_view TrimWhiteSpace(std::string_view text);

// Reads an optional '+' or '-' and one or more ASCII digits, with nothing else around them,
// as a signed 64-bit value. Gives nothing when text is not such a number or is out of range.
std::optional<int64_t> ReadNumber(std::string_view text);

#endif  // CCOMMIT_MESSAGE_TEXT_H_
