#include "contract/tree.h"

#include "text/quote.h"
#include "text/utf8.h"

namespace {

// text with every character that would not show on a terminal (a line feed, a control
// character, a byte that is not UTF-8) written as \xNN: a parser's own words may quote the
// bytes it failed on.
std::string Shown(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  while (!text.empty()) {
    const DecodedChar c = DecodeFirst(text);
    if (c.valid && IsPrintable(c.code_point)) {
      shown.append(text.substr(0, c.length));
    } else {
      for (size_t i = 0; i < c.length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
      }
    }
    text.remove_prefix(c.length);
  }
  return shown;
}

}  // namespace

std::string_view KindName(Node::Kind kind) {
  switch (kind) {
    case Node::Kind::kNull: return "nothing";
    case Node::Kind::kBool: return "a boolean";
    case Node::Kind::kInteger: return "an integer";
    case Node::Kind::kFloat: return "a decimal number";
    case Node::Kind::kString: return "a string";
    case Node::Kind::kList: return "a list";
    case Node::Kind::kTable: return "a table";
  }
  return "a value";
}

Error ProblemAt(Position at, std::string_view problem) {
  return Error::Failure(std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                        Shown(problem));
}

Position PositionOf(std::string_view text, size_t offset) {
  Position at;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++at.line;
      at.column = 1;
    } else if ((c & 0xC0) != 0x80) {  // not a continuation byte: a new character
      ++at.column;
    }
  }
  return at;
}
