/*
 * Checks ReadNumber with a table that pairs each input with the value it should give, or with
 * nothing where the text should be refused.
 */
#include "message/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(ReadNumber, AcceptsSignedDecimalInThe64BitRange) {
  struct Case {
    const char* input;
    std::optional<int64_t> expected;
  };
  // Leading zeros do not count towards the range: a text with more digits than the 19 of INT64_MAX
  // still reads as 9, while one step past either end gives nothing.
  const Case cases[] = {
      {"3", 3},
      {"+3", 3},
      {"03", 3},
      {"0003", 3},
      {"-3", -3},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"00000000000000000000009", 9},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-3", std::nullopt},
      {"--3", std::nullopt},
      {"3 ", std::nullopt},
      {"1 2", std::nullopt},
      {"1_000", std::nullopt},
      {"3.0", std::nullopt},
      {"0x3", std::nullopt},
      {"\uFF13", std::nullopt},  // full-width digit three
      {"docs", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.input), c.expected) << '"' << c.input << '"';
}

}  // namespace
