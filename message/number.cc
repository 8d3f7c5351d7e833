/*
 * Turns decimal text with an optional sign into an int64_t, giving nullopt for missing digits, a
 * stray character or overflow.
 */
#include "message/number.h"

std::optional<int64_t> ReadNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude may reach 2^63 for the most negative value.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(ch - '0');
    // Tested before multiplying, so nothing can wrap: after 922337203685477580 the next digit may
    // be at most 7, or 8 when negative.
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // Negated while unsigned, because 2^63 does not fit a positive int64_t.
  if (negative) return static_cast<int64_t>(0 - magnitude);
  return static_cast<int64_t>(magnitude);
}
