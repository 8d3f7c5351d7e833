// JSON through nlohmann-json's event (SAX) interface, which reports failures as values and
// throws nothing. It gives no positions, so the bytes pass through an iterator that notes
// where each value starts: a small scan that only knows strings from the rest.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/tree.h"

namespace {

// Follows the bytes the parser has read: the offset of the value begun last (a string, a
// number or a word, an object or an array), that of the token begun last (a value or a
// separator), and how far the parser has read.
struct Scan {
  size_t read = 0;
  size_t value_start = 0;
  size_t token_start = 0;
  size_t previous_token_start = 0;
  bool in_string = false;
  bool escaped = false;
  bool in_word = false;  // inside a number, true, false or null

  void Take(char c) {
    const size_t offset = read++;
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      return;
    }
    const bool separator = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' ||
                           c == ':' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"';
    if (c == '"') {
      in_string = true;
      value_start = offset;
    } else if (c == '{' || c == '[') {
      value_start = offset;
    } else if (!separator && !in_word) {
      value_start = offset;
    }
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!blank && (separator || !in_word)) {
      previous_token_start = token_start;
      token_start = offset;
    }
    in_word = !separator;
  }
};

class ScanningIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  ScanningIterator(const char* at, Scan* scan) : at_(at), scan_(scan) {}
  const char& operator*() const { return *at_; }
  ScanningIterator& operator++() {
    scan_->Take(*at_);
    ++at_;
    return *this;
  }
  bool operator==(const ScanningIterator& other) const { return at_ == other.at_; }
  bool operator!=(const ScanningIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  Scan* scan_;
};

// Builds the tree from the parser's events. A failure stops the parse with false.
class TreeBuilder {
 public:
  using json = nlohmann::json;
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  TreeBuilder(std::string_view text, const Scan& scan) : text_(text), scan_(scan) {}

  bool null() { return Add(Node::Of(Node::Kind::kNull)); }
  bool boolean(bool value) { return Add(Node::Bool(value)); }
  bool number_integer(number_integer_t value) {
    return Add(Node::Integer(value));
  }
  bool number_unsigned(number_unsigned_t value) {
    if (value > static_cast<number_unsigned_t>(INT64_MAX)) {
      return Add(Node::Float(static_cast<double>(value)));
    }
    return Add(Node::Integer(static_cast<int64_t>(value)));
  }
  bool number_float(number_float_t value, const string_t&) {
    return Add(Node::Float(value));
  }
  bool string(string_t& value) {
    return Add(Node::String(std::move(value)));
  }
  bool binary(binary_t&) { return Fail(Here(), "binary values are not JSON"); }
  bool start_object(std::size_t) { return Open(Node::Kind::kTable); }
  bool start_array(std::size_t) { return Open(Node::Kind::kList); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(string_t& value) {
    Frame& frame = open_.back();
    if (!frame.keys.insert(value).second) {
      return Fail(Here(), "the key \"" + value + "\" is given twice");
    }
    frame.node.entries.push_back(Entry{std::move(value), Here(), Node()});
    return true;
  }
  bool parse_error(std::size_t read, const std::string&, const nlohmann::detail::exception& failure) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: <problem>; last
    // read: '<bytes>'": the problem alone, since the bytes may be anything.
    std::string_view what = failure.what();
    if (const size_t column = what.find(", column "); column != std::string_view::npos) {
      if (const size_t colon = what.find(": ", column); colon != std::string_view::npos) {
        what.remove_prefix(colon + 2);
      }
    }
    if (const size_t last = what.find("; last read"); last != std::string_view::npos) {
      what = what.substr(0, last);
    }
    // The token that failed, or the end of the text when the parser read past it. read
    // leaves out the byte after a number or a word, which the parser looks at and puts back:
    // a token begun there is not the one that failed.
    size_t at = scan_.token_start < read ? scan_.token_start : scan_.previous_token_start;
    if (read > text_.size()) at = text_.size();
    return Fail(PositionOf(text_, at), std::string(what));
  }

  Expected<Node> Result() {
    if (failure_) return std::move(failure_);
    return std::move(root_);
  }

 private:
  struct Frame {
    Node node;
    std::set<std::string> keys;
  };

  Position Here() const { return PositionOf(text_, scan_.value_start); }

  bool Fail(Position at, const std::string& problem) {
    if (!failure_) failure_ = ProblemAt(at, problem);
    return false;
  }

  bool Add(Node node) {
    node.at = Here();
    if (open_.empty()) {
      root_ = std::move(node);
    } else if (Node& parent = open_.back().node; parent.kind == Node::Kind::kList) {
      parent.items.push_back(std::move(node));
    } else {
      parent.entries.back().value = std::move(node);
    }
    return true;
  }

  bool Open(Node::Kind kind) {
    if (open_.size() >= kMaxDepth) {
      return Fail(Here(), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    open_.push_back(Frame{Node::Of(kind, Here()), {}});
    return true;
  }

  bool Close() {
    Node node = std::move(open_.back().node);
    open_.pop_back();
    const Position at = node.at;
    Add(std::move(node));
    // Add stamped the position of the closing bracket: put the opening one back.
    if (open_.empty()) {
      root_.at = at;
    } else if (Node& parent = open_.back().node; parent.kind == Node::Kind::kList) {
      parent.items.back().at = at;
    } else {
      parent.entries.back().value.at = at;
    }
    return true;
  }

  std::string_view text_;
  const Scan& scan_;
  std::vector<Frame> open_;
  Node root_;
  Error failure_;
};

}  // namespace

Expected<Node> ParseJson(std::string_view text) {
  Scan scan;
  TreeBuilder builder(text, scan);
  const ScanningIterator first(text.data(), &scan);
  const ScanningIterator last(text.data() + text.size(), &scan);
  nlohmann::json::sax_parse(first, last, &builder);
  return builder.Result();
}
