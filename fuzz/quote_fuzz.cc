// Quoting of option values (%q): any bytes give valid UTF-8 without control bytes that reads
// back to the same bytes, each character in the one form its class gives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/quote_check.h"
#include "text/quote.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quote_check::CheckPrintableTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  quote_check::CheckQuoted(input, Quote(input));
  return 0;
}
