/*
 * Decodes one UTF-8 character at either end of a byte string, and searches sorted range tables.
 * DecodeLast only finds where the last character may start and leaves the checking to DecodeFirst,
 * so both accept the same sequences. Any failure yields a single byte marked invalid.
 */
#include "text/utf8.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr DecodedChar kInvalidByte(unsigned char byte) { return {byte, 1, false}; }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

DecodedChar DecodeFirst(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const unsigned char lead = s[0];
  if (lead < 0x80) return {lead, 1, true};

  size_t length;
  char32_t cp;
  char32_t minimum;
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return kInvalidByte(lead);
  }
  // Must come before the loop, which reads up to s[length - 1].
  if (n < length) return kInvalidByte(lead);
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(s[i])) return kInvalidByte(lead);
    // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
  if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    return kInvalidByte(lead);
  }
  return {cp, length, true};
}

DecodedChar DecodeLast(std::string_view text) {
  const size_t n = text.size();
  const auto last = static_cast<unsigned char>(text[n - 1]);
  if (last < 0x80) return {last, 1, true};
  // Step back over at most three continuation bytes to a possible lead byte; the sequence
  // counts only if it decodes to exactly the end of text.
  const size_t lowest = n >= 4 ? n - 4 : 0;
  size_t start = n - 1;
  while (start > lowest && IsContinuation(static_cast<unsigned char>(text[start]))) --start;
  // For E3 80 80 80 the start falls on E3, but its sequence is three bytes long and ends before n,
  // so the last 80 counts as a lone invalid byte.
  DecodedChar decoded = DecodeFirst(text.substr(start));
  if (decoded.valid && start + decoded.length == n) return decoded;
  return kInvalidByte(last);
}

bool InRanges(std::span<const CodePointRange> ranges, char32_t code_point) {
  // Needs ranges sorted by first and not overlapping. The search finds the first range that begins
  // after code_point, so only the one before it can hold it: with 10..20 and 30..40, 25 is checked
  // against 20 and fails.
  auto it = std::upper_bound(
      ranges.begin(), ranges.end(), code_point,
      [](char32_t cp, const CodePointRange& range) { return cp < range.first; });
  return it != ranges.begin() && code_point <= std::prev(it)->last;
}
