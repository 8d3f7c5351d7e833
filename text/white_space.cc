#include "text/white_space.h"

#include "text/utf8.h"

namespace {

#include "text/white_space_table.inc"

}  // namespace

bool IsWhiteSpace(char32_t code_point) { return InRanges(kWhiteSpaceRanges, code_point); }

std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    DecodedChar c = DecodeFirst(text);
    if (!c.valid || !IsWhiteSpace(c.code_point)) break;
    text.remove_prefix(c.length);
  }
  while (!text.empty()) {
    DecodedChar c = DecodeLast(text);
    if (!c.valid || !IsWhiteSpace(c.code_point)) break;
    text.remove_suffix(c.length);
  }
  return text;
}
