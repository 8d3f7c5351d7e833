#include "contract/tree.h"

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
                        std::string(problem));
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
