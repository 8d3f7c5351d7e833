// The checker on any bytes: it ends with a verdict; every violation points into the message,
// at most once per rule, in the order of the rules; the verdict is the same when checked again
// and when git's clean-up would give the same message (empty lines and trailing white space
// added, a comment line put in front); the report and its caret are well formed.
//
// Input: byte 0 chooses the comment character (0: '#', 1: auto, 2: "//", 3: none), the rest
// is the message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/reference.h"
#include "message/check.h"
#include "message/report.h"
#include "text/width.h"

namespace {

std::vector<Rule> RulesOf(const std::vector<Violation>& violations) {
  std::vector<Rule> rules;
  for (const Violation& v : violations) rules.push_back(v.rule);
  return rules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string> modes[] = {
      CommentPrefixes("#"), CommentPrefixes("auto"), CommentPrefixes("//"), {}};
  const std::vector<std::string>& comments = modes[data[0] % 4];
  const std::string message(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::vector<Violation> found = CheckMessage(message, comments);
  for (size_t i = 0; i < found.size(); ++i) {
    const Violation& v = found[i];
    if (i > 0) FUZZ_CHECK(static_cast<int>(found[i - 1].rule) < static_cast<int>(v.rule), "each rule once, in order");
    if (v.rule == Rule::kEmpty) {
      FUZZ_CHECK(found.size() == 1 && v.line == 0, "an empty message breaks only that rule");
      continue;
    }
    FUZZ_CHECK(v.line >= 1, "a line is named");
    FUZZ_CHECK(v.text.data() >= message.data() &&
                   v.text.data() + v.text.size() <= message.data() + message.size(),
               "the line is a piece of the message");
    FUZZ_CHECK(v.column <= v.text.size(), "the place is in the line or just after it");
    size_t caret = 0;
    const std::string shown = ShownLine(v.text, v.column, &caret);
    FUZZ_CHECK(caret <= DisplayWidth(shown), "the caret is under the shown line");
    FUZZ_CHECK(DisplayWidth(shown) <= 2 * kContextWidth + 2, "a shown line is cut to its context");
  }
  if (!found.empty()) {
    FUZZ_CHECK(!FormatReport(found).empty(), "a failing message has a report");
  }

  const std::vector<Rule> rules = RulesOf(found);
  FUZZ_CHECK(RulesOf(CheckMessage(message, comments)) == rules, "the same verdict again");
  FUZZ_CHECK(RulesOf(CheckMessage("\n \t\r\n" + message + " \t\r\n\n\n", comments)) == rules,
             "empty lines and trailing white space around the message change nothing");
  if (!comments.empty()) {
    FUZZ_CHECK(RulesOf(CheckMessage(comments[0] + " a comment\n" + message, comments)) == rules,
               "a comment line in front changes nothing");
  }
  return 0;
}
