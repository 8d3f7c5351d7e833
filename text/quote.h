// Quoting a text for an error message: double quotes around it, with escapes for quotes,
// backslashes, control characters, bytes that are not UTF-8 and characters that would not
// show on a terminal.
#ifndef CCOMMIT_TEXT_QUOTE_H_
#define CCOMMIT_TEXT_QUOTE_H_

#include <string>
#include <string_view>

// A Unicode letter, mark, number, punctuation or symbol, or the ASCII space.
bool IsPrintable(char32_t code_point);

std::string Quote(std::string_view text);

#endif  // CCOMMIT_TEXT_QUOTE_H_
