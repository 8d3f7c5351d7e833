// YAML through libyaml's event parser. Plain scalars are given types as YAML 1.2's core
// schema has them (as js-yaml, which commitlint's loader uses, does): null, true and false,
// integers and decimal numbers; quoted scalars are strings. Aliases, which can make a small
// file expand into a huge tree, and explicit tags are refused.
#include <yaml.h>

#include <charconv>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/tree.h"

namespace {

Position At(const yaml_mark_t& mark) { return Position{mark.line + 1, mark.column + 1}; }

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    if (text == word) return true;
  }
  return false;
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A plain scalar's value under the core schema.
Node Resolve(std::string_view text) {
  if (IsOneOf(text, {"", "~", "null", "Null", "NULL"})) return Node::Of(Node::Kind::kNull);
  if (IsOneOf(text, {"true", "True", "TRUE"})) return Node::Bool(true);
  if (IsOneOf(text, {"false", "False", "FALSE"})) return Node::Bool(false);
  std::string_view digits = text;
  if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
  if (IsDigits(digits)) {
    int64_t value = 0;
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    const std::from_chars_result got = std::from_chars(first, text.data() + text.size(), value);
    if (got.ec == std::errc() && got.ptr == text.data() + text.size()) {
      return Node::Integer(value);
    }
  }
  double real = 0;
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const std::from_chars_result got = std::from_chars(first, text.data() + text.size(), real);
  // from_chars also reads "inf" and "nan", which the core schema spells ".inf" and ".nan".
  if (got.ec == std::errc() && got.ptr == text.data() + text.size() &&
      text.find_first_of("0123456789") != std::string_view::npos) {
    return Node::Float(real);
  }
  return Node::String(std::string(text));
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {
    yaml_parser_initialize(&parser_);
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser() { yaml_parser_delete(&parser_); }

  Expected<Node> Run() {
    Node root = Node::Of(Node::Kind::kNull);
    size_t documents = 0;
    for (;;) {
      Event event(parser_);
      if (!event.ok) return ParserFailure();
      const yaml_event_t& e = event.event;
      switch (e.type) {
        case YAML_STREAM_END_EVENT:
          return root;
        case YAML_DOCUMENT_START_EVENT:
          if (++documents > 1) return ProblemAt(At(e.start_mark), "more than one document");
          break;
        case YAML_ALIAS_EVENT:
          return ProblemAt(At(e.start_mark), "aliases (*name) are not accepted");
        case YAML_SCALAR_EVENT: {
          if (e.data.scalar.tag != nullptr) {
            return ProblemAt(At(e.start_mark), "tags (!name) are not accepted");
          }
          const std::string_view text(reinterpret_cast<const char*>(e.data.scalar.value),
                                      e.data.scalar.length);
          // A key is the text written, even one that reads as a number or true.
          Node node = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE && !KeyExpected()
                          ? Resolve(text)
                          : Node::String(std::string(text));
          node.at = At(e.start_mark);
          if (Error failed = Add(std::move(node), root)) return failed;
          break;
        }
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
          const bool list = e.type == YAML_SEQUENCE_START_EVENT;
          const yaml_char_t* tag = list ? e.data.sequence_start.tag : e.data.mapping_start.tag;
          if (tag != nullptr) return ProblemAt(At(e.start_mark), "tags (!name) are not accepted");
          if (open_.size() >= kMaxDepth) {
            return ProblemAt(At(e.start_mark),
                             "nested deeper than " + std::to_string(kMaxDepth) + " levels");
          }
          if (KeyExpected()) {
            return ProblemAt(At(e.start_mark), "a key must be a plain value");
          }
          open_.push_back(
              Frame{Node::Of(list ? Node::Kind::kList : Node::Kind::kTable, At(e.start_mark)), {}, false});
          break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: {
          Node node = std::move(open_.back().node);
          open_.pop_back();
          if (Error failed = Add(std::move(node), root)) return failed;
          break;
        }
        default:
          break;
      }
    }
  }

 private:
  struct Frame {
    Node node;
    std::set<std::string> keys;
    bool key_pending;  // a key was read; its value comes next
  };

  // libyaml's event, released when it goes out of scope.
  struct Event {
    explicit Event(yaml_parser_t& parser) : ok(yaml_parser_parse(&parser, &event) != 0) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
      if (ok) yaml_event_delete(&event);
    }
    yaml_event_t event;
    bool ok;
  };

  // Whether the next node of the innermost mapping is a key.
  bool KeyExpected() const {
    return !open_.empty() && open_.back().node.kind == Node::Kind::kTable &&
           !open_.back().key_pending;
  }

  Error Add(Node node, Node& root) {
    if (open_.empty()) {
      root = std::move(node);
      return Error();
    }
    Frame& frame = open_.back();
    if (frame.node.kind == Node::Kind::kList) {
      frame.node.items.push_back(std::move(node));
      return Error();
    }
    if (frame.key_pending) {
      frame.node.entries.back().value = std::move(node);
      frame.key_pending = false;
      return Error();
    }
    std::string key = std::move(node.text);
    if (!frame.keys.insert(key).second) {
      return ProblemAt(node.at, "the key \"" + key + "\" is given twice");
    }
    frame.node.entries.push_back(Entry{std::move(key), node.at, Node()});
    frame.key_pending = true;
    return Error();
  }

  Error ParserFailure() const {
    std::string problem = parser_.problem != nullptr ? parser_.problem : "cannot be parsed";
    if (parser_.context != nullptr) problem = std::string(parser_.context) + ": " + problem;
    // A reader failure (bytes that are not UTF-8) has an offset instead of a mark.
    if (parser_.error == YAML_READER_ERROR) return ProblemAt(PositionOf(text_, parser_.problem_offset), problem);
    return ProblemAt(At(parser_.problem_mark), problem);
  }

  std::string_view text_;
  yaml_parser_t parser_;
  std::vector<Frame> open_;
};

}  // namespace

Expected<Node> ParseYaml(std::string_view text) { return Parser(text).Run(); }
