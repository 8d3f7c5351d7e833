// Unicode white space, and trimming it from both ends of a UTF-8 text, whole or as it arrives.
#ifndef CCOMMIT_TEXT_WHITE_SPACE_H_
#define CCOMMIT_TEXT_WHITE_SPACE_H_

#include <cstddef>
#include <string>
#include <string_view>

// Unicode White_Space.
bool IsWhiteSpace(char32_t code_point);

// Removes the longest run of white space at both ends. Bytes that are not valid UTF-8 count
// as characters that are not white space.
std::string_view TrimWhiteSpace(std::string_view text);

// TrimWhiteSpace for a text that arrives in pieces: every byte of the trimmed text is given as
// soon as it is certain to belong to it. White space at the start is dropped; white space at
// the end of what has come so far is held back until something else follows it, and so is a
// UTF-8 sequence cut off at the end of a piece, whose next bytes may still make it white
// space. What Take and End give, joined, is TrimWhiteSpace of the pieces joined.
class WhiteSpaceTrimmer {
 public:
  // Takes the next piece; gives the bytes it makes certain, valid until the next call.
  std::string_view Take(std::string_view piece);
  // The text has ended: gives what was held back and belongs to the trimmed text.
  std::string_view End();

 private:
  std::string held_;   // what came and has not been given, after what the last call gave
  size_t given_ = 0;   // the length of what the last call gave, at the start of held_
  bool started_ = false;  // something other than white space has come
};

#endif  // CCOMMIT_TEXT_WHITE_SPACE_H_
