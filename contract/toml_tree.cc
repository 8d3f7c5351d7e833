// TOML through toml++, used header-only (TOML_HEADER_ONLY, set in CMakeLists.txt) and without
// exceptions (TOML_EXCEPTIONS=0): a failure comes back as a value with its position.
#include <toml++/toml.h>

#include <string>
#include <string_view>
#include <utility>

#include "contract/tree.h"

namespace {

Position At(const toml::source_region& region) {
  return Position{region.begin.line, region.begin.column};
}

Expected<Node> Convert(const toml::node& from, size_t depth);

Expected<Node> ConvertTable(const toml::table& table, size_t depth) {
  Node node = Node::Of(Node::Kind::kTable, At(table.source()));
  for (auto&& [key, value] : table) {
    Expected<Node> converted = Convert(value, depth + 1);
    if (!converted.ok()) return converted;
    node.entries.push_back(
        Entry{std::string(key.str()), At(key.source()), std::move(converted.value())});
  }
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
      for (const toml::node& item : *from.as_array()) {
        Expected<Node> converted = Convert(item, depth + 1);
        if (!converted.ok()) return converted;
        node.items.push_back(std::move(converted.value()));
      }
      return node;
    }
    case toml::node_type::string:
      return Node::String(from.as_string()->get(), at);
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
  toml::parse_result parsed = toml::parse(text);
  if (!parsed) {
    const toml::parse_error& failure = parsed.error();
    return ProblemAt(At(failure.source()), std::string(failure.description()));
  }
  Expected<Node> tree = ConvertTable(parsed.table(), 1);
  if (tree.ok()) tree.value().at = Position{};
  return tree;
}
