// Unicode white space, and trimming it from both ends of a UTF-8 text.
#ifndef CCOMMIT_TEXT_WHITE_SPACE_H_
#define CCOMMIT_TEXT_WHITE_SPACE_H_

#include <string_view>

// Unicode White_Space.
bool IsWhiteSpace(char32_t code_point);

// Removes the longest run of white space at both ends. Bytes that are not valid UTF-8 count
// as characters that are not white space.
std::string_view TrimWhiteSpace(std::string_view text);

#endif  // CCOMMIT_TEXT_WHITE_SPACE_H_
