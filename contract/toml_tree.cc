// TOML through toml++, used header-only (TOML_HEADER_ONLY, set in CMakeLists.txt) and without
// exceptions (TOML_EXCEPTIONS=0): a failure comes back as a value with its position.
//
// toml++ 3.3.0 asks whether a character is white space with a function that reaches
// __builtin_unreachable (undefined behaviour: in an optimised build, a jump anywhere) for
// 3019 characters: most of Latin-1 and Latin Extended, Greek, Cyrillic, CJK punctuation, the
// first hiragana, and some presentation forms. It asks where a file has such a character
// outside a string or a comment (always a syntax error) and after a line-ending backslash in
// a multi-line string (valid). So the parser never sees them: each is given to it as a
// private-use character that it judges rightly, and given back in every key, string and
// failure. A file that holds one of those private-use characters itself is refused: it
// would be ambiguous, and no description or word may hold one anyway.
#include <toml++/toml.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "contract/tree.h"
#include "text/utf8.h"

namespace {

// The characters toml++ misjudges, found by evaluating its test for every code point.
constexpr CodePointRange kMisjudged[] = {
    {0x00A1, 0x0499}, {0x2C5E, 0x2FFF}, {0x3001, 0x3057}, {0xFB26, 0xFEFE}};
// Their stand-ins, in order from here: private-use characters it judges rightly.
constexpr char32_t kFirstStandIn = 0xE000;
constexpr char32_t kStandIns = 3019;

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of text's leading run of ASCII bytes.
size_t AsciiPrefix(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && static_cast<unsigned char>(text[n]) < 0x80) ++n;
  return n;
}

// The stand-in of a misjudged character, or c itself.
char32_t StandInFor(char32_t c) {
  char32_t offset = 0;
  for (const CodePointRange& range : kMisjudged) {
    if (c >= range.first && c <= range.last) return kFirstStandIn + offset + (c - range.first);
    offset += range.last - range.first + 1;
  }
  return c;
}

// The character a stand-in stands for, or c itself.
char32_t OriginalOf(char32_t c) {
  if (c < kFirstStandIn || c >= kFirstStandIn + kStandIns) return c;
  char32_t offset = c - kFirstStandIn;
  for (const CodePointRange& range : kMisjudged) {
    const char32_t size = range.last - range.first + 1;
    if (offset < size) return range.first + offset;
    offset -= size;
  }
  return c;
}

// text with every misjudged character replaced by its stand-in (bytes that are not UTF-8
// are left for the parser to refuse), or the failure at a stand-in found in text.
Expected<std::string> WithStandIns(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::string_view rest = text; !rest.empty();) {
    const size_t ascii = AsciiPrefix(rest);  // never misjudged: copied as it stands
    if (ascii > 0) {
      out.append(rest.substr(0, ascii));
      rest.remove_prefix(ascii);
      continue;
    }
    const DecodedChar c = DecodeFirst(rest);
    if (c.valid && c.code_point >= kFirstStandIn && c.code_point < kFirstStandIn + kStandIns) {
      return ProblemAt(PositionOf(text, text.size() - rest.size()),
                       "a private-use character is not accepted here");
    }
    const char32_t stand_in = c.valid ? StandInFor(c.code_point) : c.code_point;
    if (stand_in != c.code_point) {
      AppendUtf8(stand_in, out);
    } else {
      out.append(rest.substr(0, c.length));
    }
    rest.remove_prefix(c.length);
  }
  return out;
}

// text with every stand-in given back.
std::string Restored(std::string_view text) {
  if (AsciiPrefix(text) == text.size()) return std::string(text);  // no stand-in
  std::string out;
  out.reserve(text.size());
  for (std::string_view rest = text; !rest.empty();) {
    const DecodedChar c = DecodeFirst(rest);
    if (c.valid && OriginalOf(c.code_point) != c.code_point) {
      AppendUtf8(OriginalOf(c.code_point), out);
    } else {
      out.append(rest.substr(0, c.length));
    }
    rest.remove_prefix(c.length);
  }
  return out;
}

Position At(const toml::source_region& region) {
  return Position{region.begin.line, region.begin.column};
}

Expected<Node> Convert(const toml::node& from, size_t depth);

Expected<Node> ConvertTable(const toml::table& table, size_t depth) {
  Node node = Node::Of(Node::Kind::kTable, At(table.source()));
  node.entries.reserve(table.size());
  for (auto&& [key, value] : table) {
    Expected<Node> converted = Convert(value, depth + 1);
    if (!converted.ok()) return converted;
    node.entries.push_back(
        Entry{Restored(key.str()), At(key.source()), std::move(converted.value())});
  }
  // toml++ keeps a table's keys sorted; the tree keeps the file's order.
  std::stable_sort(node.entries.begin(), node.entries.end(), [](const Entry& a, const Entry& b) {
    return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
  });
  return node;
}

Expected<Node> Convert(const toml::node& from, size_t depth) {
  const Position at = At(from.source());
  if (depth > kMaxDepth) {
    return ProblemAt(at, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  switch (from.type()) {
    case toml::node_type::table:
      return ConvertTable(*from.as_table(), depth);
    case toml::node_type::array: {
      Node node = Node::Of(Node::Kind::kList, at);
      node.items.reserve(from.as_array()->size());
      for (const toml::node& item : *from.as_array()) {
        Expected<Node> converted = Convert(item, depth + 1);
        if (!converted.ok()) return converted;
        node.items.push_back(std::move(converted.value()));
      }
      return node;
    }
    case toml::node_type::string:
      return Node::String(Restored(from.as_string()->get()), at);
    case toml::node_type::integer:
      return Node::Integer(from.as_integer()->get(), at);
    case toml::node_type::floating_point:
      return Node::Float(from.as_floating_point()->get(), at);
    case toml::node_type::boolean:
      return Node::Bool(from.as_boolean()->get(), at);
    default:
      return ProblemAt(at, "a date or time has no meaning here");
  }
}

}  // namespace

Expected<Node> ParseToml(std::string_view text) {
  const Expected<std::string> safe = WithStandIns(text);
  if (!safe.ok()) return safe.error();
  toml::parse_result parsed = toml::parse(safe.value());
  if (!parsed) {
    const toml::parse_error& failure = parsed.error();
    return ProblemAt(At(failure.source()), Restored(failure.description()));
  }
  Expected<Node> tree = ConvertTable(parsed.table(), 1);
  if (tree.ok()) tree.value().at = Position{};
  return tree;
}
