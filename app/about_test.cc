#include <gtest/gtest.h>

#include <string>

namespace {

// Texts given as about-block values come back byte for byte, whatever quotes, backslashes,
// control characters, CMake list separators or variable references they hold.
TEST(About, BuildSettingsOfAnyTextKeepTheirExactBytes) {
  struct Case {
    std::string literal;  // as the build writes the value into the program
    const char* hex;      // the value's bytes, as CMake read them
  };
  const Case cases[] = {
#include "app/about_literal_cases.inc"
  };
  for (const Case& c : cases) {
    std::string hex;
    for (unsigned char byte : c.literal) {
      static const char kDigits[] = "0123456789abcdef";
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    EXPECT_EQ(hex, c.hex) << c.literal;
  }
}

}  // namespace
