// Trimming of Unicode white space: the result is the part of the input between its first and
// last character that is not white space, read forwards as UTF-8 with every byte that is not
// part of valid UTF-8 counted as such a character; trimming it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/reference.h"
#include "fuzz/trim_check.h"
#include "text/white_space.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's White_Space table against the listed set, for every code point.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    FUZZ_CHECK(IsWhiteSpace(cp) == reference::IsWhiteSpace(cp), "White_Space table matches the list");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trim_check::CheckTrim(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
