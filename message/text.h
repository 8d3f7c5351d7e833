// The rules for answers: Unicode white space, trimming, and the reading of a decimal number.
#ifndef CCOMMIT_MESSAGE_TEXT_H_
#define CCOMMIT_MESSAGE_TEXT_H_

#include <cstdint>
#include <optional>
#include <string_view>

// Unicode White_Space.
bool IsWhiteSpace(char32_t code_point);

// Removes the longest run of white space at both ends. Bytes that are not valid UTF-8 count
// as characters that are not white space.
std::string_view TrimWhiteSpace(std::string_view text);

// Reads an optional '+' or '-' and one or more ASCII digits, with nothing else around them,
// as a signed 64-bit value. Gives nothing when text is not such a number or is out of range.
std::optional<int64_t> ReadNumber(std::string_view text);

#endif  // CCOMMIT_MESSAGE_TEXT_H_
