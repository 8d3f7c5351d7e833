#include "text/white_space.h"

#include <cstddef>

#include "text/utf8.h"

namespace {

#include "text/white_space_table.inc"

// The number of bytes of a UTF-8 sequence its first byte announces; 0 for a byte that
// begins none.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence that text ends in when more bytes may still complete it: a
// first byte and fewer continuation bytes than it announces. 0 when there is none.
size_t CutOffLength(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (IsContinuation(byte)) continue;
    return SequenceLength(byte) > back ? back : 0;
  }
  return 0;
}

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty()) {
    DecodedChar c = DecodeLast(text);
    if (!c.valid || !IsWhiteSpace(c.code_point)) break;
    text.remove_suffix(c.length);
  }
  return text;
}

}  // namespace

bool IsWhiteSpace(char32_t code_point) {
  // ASCII, nearly every character asked about, without the search: the table's first ranges.
  if (code_point < 0x80) return code_point == ' ' || (code_point >= 0x09 && code_point <= 0x0D);
  return InRanges(kWhiteSpaceRanges, code_point);
}

std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    DecodedChar c = DecodeFirst(text);
    if (!c.valid || !IsWhiteSpace(c.code_point)) break;
    text.remove_prefix(c.length);
  }
  return TrimEnd(text);
}

std::string_view WhiteSpaceTrimmer::Take(std::string_view piece) {
  held_.erase(0, given_);
  given_ = 0;
  held_.append(piece);
  if (!started_) {
    // White space at the start goes as soon as it is whole; a sequence cut off at the end
    // waits for its next bytes.
    size_t dropped = 0;
    while (dropped < held_.size()) {
      const std::string_view rest = std::string_view(held_).substr(dropped);
      if (CutOffLength(rest) == rest.size()) break;
      const DecodedChar c = DecodeFirst(rest);
      if (!c.valid || !IsWhiteSpace(c.code_point)) {
        started_ = true;
        break;
      }
      dropped += c.length;
    }
    held_.erase(0, dropped);
    if (!started_) return {};
  }
  const std::string_view text = held_;
  const std::string_view whole = text.substr(0, text.size() - CutOffLength(text));
  given_ = TrimEnd(whole).size();
  return text.substr(0, given_);
}

std::string_view WhiteSpaceTrimmer::End() {
  held_.erase(0, given_);
  given_ = held_.size();
  // Nothing more comes: a cut-off sequence is not white space, and ends the text.
  const std::string_view rest = started_ ? TrimEnd(held_) : TrimWhiteSpace(held_);
  return rest;
}
