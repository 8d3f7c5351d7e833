/*
 * Checks the TOML, JSON and YAML parsers through the one signature they share, by turning whatever
 * a parse yields into a string and comparing it with an expected one. Each row of a case table
 * holds a parser, an input and that string. Outcome runs the parser and returns either the error
 * text or the tree as Describe writes it, so trees and failures go through the same path. The
 * first test compares whole descriptions; the second compares failures, some exactly and some only
 * up to the parser's own wording.
 */
#include "contract/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using Parser = Expected<Node> (*)(std::string_view);

// One line per node: its place, its kind and value, keys with their own place.
void Describe(const Node& node, std::string& out, const std::string& indent) {
  out += indent + std::to_string(node.at.line) + ":" + std::to_string(node.at.column) + " ";
  switch (node.kind) {
    case Node::Kind::kNull: out += "null\n"; break;
    case Node::Kind::kBool: out += node.boolean ? "true\n" : "false\n"; break;
    case Node::Kind::kInteger: out += "int " + std::to_string(node.integer) + "\n"; break;
    // The value is left out, so a row shows only that a number was classed as a float: 1.5e3, -inf
    // and nan all print alike.
    case Node::Kind::kFloat: out += "float\n"; break;
    // The quotes keep text apart from typed scalars: in YAML, 12 prints as int 12 and '12' as
    // "12".
    case Node::Kind::kString: out += "\"" + node.text + "\"\n"; break;
    case Node::Kind::kList:
      out += "list\n";
      for (const Node& item : node.items) Describe(item, out, indent + "  ");
      break;
    case Node::Kind::kTable:
      out += "table\n";
      // Entries print in stored order, so a parser that reordered keys would fail the comparison.
      for (const Entry& entry : node.entries) {
        out += indent + "  " + entry.key + "@" + std::to_string(entry.at.line) + ":" +
               std::to_string(entry.at.column) + "\n";
        // The value goes two levels in, under its key's line, because key and value have separate
        // positions: in the YAML row, b is at 2:1 but its table starts at 3:3, with its first key.
        Describe(entry.value, out, indent + "    ");
      }
      break;
  }
}

struct Case {
  std::string_view name;
  Parser parse;
  // Owns its bytes, since some inputs are built at run time and one holds NUL bytes, which need an
  // explicit length to survive.
  std::string text;
  std::string expected;  // the description, or the failure
};

std::string Outcome(const Case& c) {
  const Expected<Node> tree = c.parse(c.text);
  // The error text already begins with line and column, so a failure needs no formatting here.
  if (!tree.ok()) return tree.error().text();
  std::string out;
  Describe(tree.value(), out, "");
  return out;
}

// The same small configuration in each syntax gives the same tree, each value in its place.
TEST(TreeTest, EachSyntaxGivesTheTreeWithPositions) {
  // Columns start at 1 and a quoted key's place is its opening quote: in {"键": "值" the value is at
  // 1:7, where counting bytes would give 1:9. In YAML, 0x1f stays text because the number reader
  // stops at the x, short of the end. The JSON integer 18446744073709551615 doesn't fit in 64
  // signed bits and comes back as a float.
  const Case cases[] = {
      {"toml", ParseToml, "a = 2\n[b]\nc = [\"x\", true]\n",
       "1:1 table\n  a@1:1\n    1:5 int 2\n  b@2:2\n    2:1 table\n      c@3:1\n        3:5 list\n"
       "          3:6 \"x\"\n          3:11 true\n"},
      {"json", ParseJson, "{\"a\": 2,\n \"b\": {\"c\": [\"x\", true]}}",
       "1:1 table\n  a@1:2\n    1:7 int 2\n  b@2:2\n    2:7 table\n      c@2:8\n        2:13 list\n"
       "          2:14 \"x\"\n          2:19 true\n"},
      {"yaml", ParseYaml, "a: 2\nb:\n  c: [\"x\", true]\n",
       "1:1 table\n  a@1:1\n    1:4 int 2\n  b@2:1\n    3:3 table\n      c@3:3\n        3:6 list\n"
       "          3:7 \"x\"\n          3:12 true\n"},
      // Columns count characters, not bytes.
      {"json wide", ParseJson, "{\"键\": \"值\", \"n\": null}",
       "1:1 table\n  键@1:2\n    1:7 \"值\"\n  n@1:12\n    1:17 null\n"},
      // YAML's core schema: plain words typed, quoted ones text, keys always text.
      {"yaml scalars", ParseYaml, "- 12\n- '12'\n- -3\n- 1.5\n- ~\n- True\n- yes\n- 0x1f\n- {1: x}\n",
       "1:1 list\n  1:3 int 12\n  2:3 \"12\"\n  3:3 int -3\n  4:3 float\n  5:3 null\n  6:3 true\n"
       "  7:3 \"yes\"\n  8:3 \"0x1f\"\n  9:3 table\n    1@9:4\n      9:7 \"x\"\n"},
      {"yaml empty", ParseYaml, "", "1:1 null\n"},
      // Characters toml++ 3.3.0 would misjudge, given back whole, with columns unchanged.
      {"toml misjudged characters", ParseToml,
       "\"é\" = \"\"\"\\\n  é、ぁЖ﹏\"\"\"\nx = 'ÿ'\n",
       "1:1 table\n  é@1:1\n    1:7 \"é、ぁЖ﹏\"\n  x@3:1\n    3:5 \"ÿ\"\n"},
      // Numbers read with std::from_chars: every base, separators, the extremes.
      {"toml numbers", ParseToml,
       "a = [0x1F, 0o17, 0b101, -1_000, 9223372036854775807, -9223372036854775808]\n"
       "b = [1.5e3, -0.0, 6.02_2e23, inf, -inf, nan, +nan]\n",
       "1:1 table\n  a@1:1\n    1:5 list\n      1:6 int 31\n      1:12 int 15\n      1:18 int 5\n"
       "      1:25 int -1000\n      1:33 int 9223372036854775807\n"
       "      1:54 int -9223372036854775808\n  b@2:1\n    2:5 list\n      2:6 float\n"
       "      2:13 float\n      2:19 float\n      2:30 float\n      2:35 float\n      2:41 float\n"
       "      2:46 float\n"},
      {"json big number", ParseJson, "[18446744073709551615, -1, 1e3]",
       "1:1 list\n  1:2 float\n  1:24 int -1\n  1:28 float\n"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row by name.
  for (const Case& c : cases) EXPECT_EQ(Outcome(c), c.expected) << c.name;
}

TEST(TreeTest, FailuresNameTheLineAndColumn) {
  // One bracket more than the limit: the 33rd is refused, at column 33. The expected texts spell
  // out 32, so a change to kMaxDepth must be carried into them.
  const std::string deep_json = std::string(kMaxDepth + 1, '[') + std::string(kMaxDepth + 1, ']');
  const std::string deep_yaml = std::string(kMaxDepth + 1, '[') + std::string(kMaxDepth + 1, ']');
  // TOML's root table already takes one level, so kMaxDepth brackets are enough to go too deep.
  // After the four characters of "a = ", the 32nd bracket is at column 36.
  std::string deep_toml = "a = " + std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
  const Case cases[] = {
      {"toml syntax", ParseToml, "a = 1\nb = \n", "2:5: ..."},
      {"toml twice", ParseToml, "a = 1\na = 2\n", "2:5: ..."},
      // A parser that quotes what it failed on: written so that it shows, on one line.
      {"toml quoting a control character", ParseToml, std::string("a = fals\n\0", 11),
       "1:9: Error while parsing boolean: expected 'false', saw 'fals\\x0a'"},
      {"toml misjudged character as a key", ParseToml, "a = 1\n é = 1\n", "2:2: ..."},
      {"toml private-use character", ParseToml, "a = \"\xee\x80\x80\"\n",
       "1:6: a private-use character is not accepted here"},
      {"toml integer too big", ParseToml, "a = 9223372036854775808\n",
       "1:24: Error while parsing decimal integer: '9223372036854775808' is not representable "
       "in 64 bits"},
      {"toml bad hex", ParseToml, "a = 0xG1\n",
       "1:7: Error while parsing hexadecimal integer: expected digit, saw 'G'"},
      {"toml leading zero", ParseToml, "a = 012\n",
       "1:8: Error while parsing decimal integer: leading zeroes are prohibited"},
      {"toml bad float", ParseToml, "a = 1.e5\n",
       "1:7: Error while parsing floating-point: expected decimal digit, saw 'e'"},
      {"toml date", ParseToml, "a = 1979-05-27\n", "1:5: a date or time has no meaning here"},
      {"toml deep", ParseToml, deep_toml, "1:36: nested deeper than 32 levels"},
      {"json syntax", ParseJson, "{\"a\": 1,\n \"b\" 2}", "2:6: ..."},
      {"json end", ParseJson, "{\"a\": ", "1:7: ..."},
      {"json separator", ParseJson, "[1,]", "1:4: ..."},
      {"json word", ParseJson, "[tru]", "1:5: ..."},
      {"json twice", ParseJson, "{\"a\": 1, \"a\": 2}", "1:10: the key \"a\" is given twice"},
      {"json deep", ParseJson, deep_json, "1:33: nested deeper than 32 levels"},
      {"json not utf-8", ParseJson, "[\"\xff\"]", "1:2: ..."},
      {"yaml syntax", ParseYaml, "a: [1,\nb: 2\n", "..."},
      {"yaml twice", ParseYaml, "a: 1\na: 2\n", "2:1: the key \"a\" is given twice"},
      {"yaml alias", ParseYaml, "a: &x 1\nb: *x\n", "2:4: aliases (*name) are not accepted"},
      {"yaml tag", ParseYaml, "a: !!str 1\n", "1:4: tags (!name) are not accepted"},
      {"yaml two documents", ParseYaml, "a: 1\n---\nb: 2\n", "2:1: more than one document"},
      {"yaml key not plain", ParseYaml, "? [a]\n: 1\n", "1:3: a key must be a plain value"},
      {"yaml deep", ParseYaml, deep_yaml, "1:33: nested deeper than 32 levels"},
      {"yaml not utf-8", ParseYaml, "a: \xff\n", "1:4: ..."},
  };
  for (const Case& c : cases) {
    const std::string got = Outcome(c);
    // Cutting the three dots leaves the prefix to compare: "2:5: ..." checks the first five
    // characters, "2:5: ". A bare "..." leaves an empty prefix, so that row doesn't check the
    // position.
    if (c.expected.ends_with("...")) {
      // The parser's own words for the problem; the position is ours to check.
      EXPECT_EQ(got.substr(0, c.expected.size() - 3), c.expected.substr(0, c.expected.size() - 3))
          << c.name << ": " << got;
      // Messages must stay on one line. This also catches input that parses when it should fail,
      // even under a bare "...", because each line of a tree's description ends in a newline.
      EXPECT_EQ(got.find('\n'), std::string::npos) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.expected) << c.name;
    }
  }
}

}  // namespace
