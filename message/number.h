// The reading of a decimal number in an answer.
#ifndef CCOMMIT_MESSAGE_NUMBER_H_
#define CCOMMIT_MESSAGE_NUMBER_H_

#include <cstdint>
#include <optional>
#include <string_view>

// Reads an optional '+' or '-' and one or more ASCII digits, with nothing else around them,
// as a signed 64-bit value. Gives nothing when text is not such a number or is out of range.
std::optional<int64_t> ReadNumber(std::string_view text);

#endif  // CCOMMIT_MESSAGE_NUMBER_H_
