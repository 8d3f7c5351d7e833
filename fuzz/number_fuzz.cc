// Number reading: a text is a number exactly when it is an optional '+' or '-' followed by
// one or more ASCII digits and nothing else, and its value fits in a signed 64-bit integer;
// the value read is that value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "fuzz/reference.h"
#include "message/number.h"
#include "message/questions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::optional<int64_t> got = ReadNumber(input);
  const std::optional<int64_t> expected = reference::Number(input);
  FUZZ_CHECK(got.has_value() == expected.has_value(), "a number is accepted exactly when the grammar says");
  if (got) FUZZ_CHECK(*got == *expected, "the value read is the number's value");

  // The grammar once more as a regular expression, for texts short enough for std::regex.
  if (size <= 256) {
    static const std::regex kGrammar("[+-]?[0-9]+");
    const bool shaped = std::regex_match(input.begin(), input.end(), kGrammar);
    FUZZ_CHECK(!expected || shaped, "an accepted number has the shape of the grammar");
    if (shaped && !expected) {
      // Only the range can reject a well-shaped text: its digits without leading zeros
      // must be at least as many as those of 2^63.
      const std::string digits(input.substr(input.find_first_of("0123456789")));
      const size_t significant = digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
      FUZZ_CHECK(significant >= 19, "a well-shaped text is rejected only when out of range");
    }
  }

  // The type question picks row n for a number n from 1 to 8.
  const CommitType* type = FindCommitType(input);
  if (expected && *expected >= 1 && *expected <= 8) {
    FUZZ_CHECK(type == &CommitTypes[static_cast<size_t>(*expected - 1)], "numbers 1 to 8 pick their row");
  }
  return 0;
}
