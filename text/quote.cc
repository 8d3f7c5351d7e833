/*
 * Builds the quoted text in one pass over the bytes. Each round decodes one character from the
 * front of the view, cuts it off, and either copies its bytes unchanged or writes an escape. A
 * range table decides which characters beyond ASCII are copied.
 */
#include "text/quote.h"

#include <cstdint>

#include "text/utf8.h"

namespace {

#include "text/printable_table.inc"

void AppendHex(std::string& out, char prefix, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\\';
  out += prefix;
  // Highest digit first, so leading zeros stay: 0x1b with 2 digits shifts by 4 for '1', then by 0
  // for 'b'.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

bool IsPrintable(char32_t code_point) {
  // ASCII, nearly every character asked about, without the search: the table's first range.
  if (code_point < 0x80) return code_point >= 0x20 && code_point <= 0x7E;
  return InRanges(kPrintableRanges, code_point);
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const DecodedChar c = DecodeFirst(text);
    const std::string_view bytes = text.substr(0, c.length);
    text.remove_prefix(c.length);
    if (!c.valid) {
      AppendHex(out, 'x', c.code_point, 2);
      continue;
    }
    const char32_t cp = c.code_point;
    // Both characters are printable, so this test must come before IsPrintable or they would go
    // out unescaped.
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (IsPrintable(cp)) {
      out.append(bytes);
    } else {
      switch (cp) {
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        default:
          if (cp < 0x20 || cp == 0x7F) {
            AppendHex(out, 'x', cp, 2);
          } else if (cp < 0x10000) {
            AppendHex(out, 'u', cp, 4);
          } else {
            AppendHex(out, 'U', cp, 8);
          }
      }
    }
  }
  out += '"';
  return out;
}
