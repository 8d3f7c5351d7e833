// Reading answers: ConsoleReader gives back exactly the lines of its input, whatever the
// sizes of the reads (across its 4096-byte buffer), whether a line ends with a line feed or
// with the end of input, and reads again after an end of input; each line then trims as the
// white-space rule says.
//
// Input: byte 0 chooses the source (bit 0: packets instead of a file; bit 1: empty packets
// in between), bytes 1 to 4 seed the packet sizes, the rest is what the reader reads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/reference.h"
#include "fuzz/stream.h"
#include "fuzz/trim_check.h"
#include "message/reader.h"

namespace {

using End = ConsoleReader::LineEnd;

struct Line {
  std::string text;
  End end;
};

// The lines a reader must give for the packets, before the final end of input.
std::vector<Line> ExpectedLines(std::string_view payload, const std::vector<stream::Packet>& packets) {
  std::vector<Line> lines;
  std::string current;
  for (const stream::Packet& p : packets) {
    if (p.length == 0) {
      lines.push_back({current, current.empty() ? End::kNoInput : End::kEndOfInput});
      current.clear();
      continue;
    }
    for (const char c : payload.substr(p.offset, p.length)) {
      if (c == '\n') {
        lines.push_back({current, End::kLineFeed});
        current.clear();
      } else {
        current += c;
      }
    }
  }
  if (!current.empty()) lines.push_back({current, End::kEndOfInput});
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<stream::Input> input = stream::SplitInput(data, size);
  if (!input) return 0;
  const std::string_view payload = input->payload;
  const std::vector<stream::Packet>& plan = input->plan;
  const std::vector<Line> expected = ExpectedLines(payload, plan);
  stream::Source source = input->Open();

  ConsoleReader reader(source.fd());
  FUZZ_CHECK(!reader.interactive(), "a file or socket is not a terminal");
  for (const Line& want : expected) {
    const Expected<ConsoleReader::Line> got = reader.ReadLine();
    FUZZ_CHECK(got.ok(), "reading a file or socket does not fail");
    FUZZ_CHECK(got.value().text == want.text, "each line is given back byte for byte");
    FUZZ_CHECK(got.value().end == want.end, "each line reports how it ended");
    trim_check::CheckTrim(got.value().text);
  }
  // The end of input is not remembered: every further read asks again and finds nothing.
  for (int i = 0; i < 2; ++i) {
    const Expected<ConsoleReader::Line> got = reader.ReadLine();
    FUZZ_CHECK(got.ok() && got.value().text.empty() && got.value().end == End::kNoInput,
               "after the last line only the end of input follows");
  }
  return 0;
}
