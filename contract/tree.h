// The parsed form of a configuration file, whatever its syntax: TOML, JSON and YAML are each
// turned into this one tree, with the line and column of every key and value, so that what
// the keys mean is read, checked and reported once for all three.
#ifndef CCOMMIT_CONTRACT_TREE_H_
#define CCOMMIT_CONTRACT_TREE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

// Where something starts in a file: line and column from 1, the column counted in characters.
struct Position {
  size_t line = 1;
  size_t column = 1;
};

// The caps on what a file may hold: it comes with a cloned repository and is not trusted.
inline constexpr size_t kMaxFileBytes = 1024 * 1024;
inline constexpr size_t kMaxDepth = 32;  // tables and lists inside each other

struct Entry;

struct Node {
  enum class Kind : uint8_t { kNull, kBool, kInteger, kFloat, kString, kList, kTable };
  Kind kind = Kind::kNull;
  Position at;
  bool boolean = false;
  int64_t integer = 0;
  double real = 0;
  std::string text;
  std::vector<Node> items;     // kList
  std::vector<Entry> entries;  // kTable, in the file's order; no key twice

  // Nodes of each kind; defined below, where Entry is complete.
  static Node Of(Kind kind, Position at = {});
  static Node Bool(bool value, Position at = {});
  static Node Integer(int64_t value, Position at = {});
  static Node Float(double value, Position at = {});
  static Node String(std::string value, Position at = {});
};

struct Entry {
  std::string key;
  Position at;
  Node value;
};

inline Node Node::Of(Kind kind, Position at) {
  Node node;
  node.kind = kind;
  node.at = at;
  return node;
}
inline Node Node::Bool(bool value, Position at) {
  Node node = Of(Kind::kBool, at);
  node.boolean = value;
  return node;
}
inline Node Node::Integer(int64_t value, Position at) {
  Node node = Of(Kind::kInteger, at);
  node.integer = value;
  return node;
}
inline Node Node::Float(double value, Position at) {
  Node node = Of(Kind::kFloat, at);
  node.real = value;
  return node;
}
inline Node Node::String(std::string value, Position at) {
  Node node = Of(Kind::kString, at);
  node.text = std::move(value);
  return node;
}

// What a kind is called in a failure: "a table", "a string", ...
std::string_view KindName(Node::Kind kind);

// The failure "<line>:<column>: <problem>", for a reader to put its file's name in front of;
// a character of problem that would not show on a terminal is written as \xNN.
Error ProblemAt(Position at, std::string_view problem);

// The position of byte offset in text.
Position PositionOf(std::string_view text, size_t offset);

// Each parser gives the tree of a whole file or the failure "<line>:<column>: <problem>".
// text is at most kMaxFileBytes long; deeper nesting than kMaxDepth is a failure.
Expected<Node> ParseToml(std::string_view text);
Expected<Node> ParseJson(std::string_view text);
Expected<Node> ParseYaml(std::string_view text);

#endif  // CCOMMIT_CONTRACT_TREE_H_
