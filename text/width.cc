#include "text/width.h"

#include "text/utf8.h"

namespace {

#include "text/width_table.inc"

// A few marks are East Asian Wide too; as combining marks they take no column of their own.
size_t CharWidth(char32_t code_point) {
  if (InRanges(kZeroWidthRanges, code_point)) return 0;
  if (InRanges(kWideRanges, code_point)) return 2;
  return 1;
}

}  // namespace

size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  while (!utf8.empty()) {
    const DecodedChar c = DecodeFirst(utf8);
    width += c.valid ? CharWidth(c.code_point) : 1;
    utf8.remove_prefix(c.length);
  }
  return width;
}
