// How many terminal columns a UTF-8 text takes.
#ifndef CCOMMIT_TEXT_WIDTH_H_
#define CCOMMIT_TEXT_WIDTH_H_

#include <cstddef>
#include <string_view>

// The columns text takes on a terminal: East Asian Wide and Fullwidth characters take two,
// combining marks (Mn, Me) and format characters (Cf, but the soft hyphen) none, every other
// character one, and so does each byte that is not part of valid UTF-8.
size_t DisplayWidth(std::string_view utf8);

#endif  // CCOMMIT_TEXT_WIDTH_H_
