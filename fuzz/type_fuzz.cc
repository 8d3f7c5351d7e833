// The type question (the first of Questions) fed arbitrary input that is not a terminal: it
// shows the list and the prompt and one empty line for every line it reads, picks the row of
// the first line that names one (a number from 1 to 8 or a type keyword, after trimming),
// leaves the lines after it unread, and gives up at once when input ends without a usable
// line.
//
// Input: byte 0 chooses the source (bit 0: packets instead of a file, bit 1: empty packets
// in between, which end one read each as on a terminal), bytes 1 to 4 seed the packet
// sizes, the rest is what the question reads. Standard output goes to a memory file that is
// read back after every run.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/reference.h"
#include "fuzz/stream.h"
#include "message/questions.h"
#include "message/reader.h"

namespace {

constexpr std::string_view kNames[] = {"feat", "fix", "docs", "style", "refactor", "perf", "test", "chore"};

constexpr std::string_view kRound =
    "[1] feat:\t新的功能\n"
    "[2] fix:\t修补错误\n"
    "[3] docs:\t文档修改\n"
    "[4] style:\t格式变化\n"
    "[5] refactor:\t重构代码\n"
    "[6] perf:\t性能提高\n"
    "[7] test:\t测试用例\n"
    "[8] chore:\t构建变动\n"
    "选择或输入一个提交类型(必填): "
    "\n";

// The row a trimmed answer names, or -1.
int RowOf(std::string_view line) {
  const reference::Bounds b = reference::Trim(line);
  const std::string_view answer = line.substr(b.begin, b.end - b.begin);
  if (const std::optional<int64_t> n = reference::Number(answer); n && *n >= 1 && *n <= 8) {
    return static_cast<int>(*n - 1);
  }
  for (int row = 0; row < 8; ++row) {
    if (answer == kNames[row]) return row;
  }
  return -1;
}

struct Read {
  std::string text;
  bool gone;  // the read found no byte before the end of input: the question gives up
};

// What the reader hands the question, line by line, up to and including the final end.
std::vector<Read> Reads(std::string_view payload, const std::vector<stream::Packet>& packets) {
  std::vector<Read> reads;
  std::string current;
  for (const stream::Packet& p : packets) {
    if (p.length == 0) {
      reads.push_back({current, current.empty()});
      current.clear();
      continue;
    }
    for (const char c : payload.substr(p.offset, p.length)) {
      if (c == '\n') {
        reads.push_back({current, false});
        current.clear();
      } else {
        current += c;
      }
    }
  }
  if (!current.empty()) reads.push_back({current, false});
  reads.push_back({"", true});
  return reads;
}

std::string ReadBack(int fd) {
  std::string text;
  char buffer[65536];
  for (off_t offset = 0;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
    FUZZ_CHECK(n >= 0, "standard output can be read back");
    if (n == 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int out = memfd_create("fuzz-stdout", MFD_CLOEXEC);
  FUZZ_CHECK(out >= 0 && dup2(out, STDOUT_FILENO) == STDOUT_FILENO, "standard output goes to a memory file");
  close(out);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<stream::Input> input = stream::SplitInput(data, size);
  if (!input) return 0;
  const std::string_view payload = input->payload;
  const std::vector<stream::Packet>& plan = input->plan;

  // The expected answer: the first read that names a row, or the first that finds nothing.
  const std::vector<Read> reads = Reads(payload, plan);
  size_t rounds = 0;
  int row = -1;
  for (const Read& r : reads) {
    ++rounds;
    row = RowOf(r.text);
    if (row >= 0 || r.gone) break;
  }

  FUZZ_CHECK(ftruncate(STDOUT_FILENO, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0, "standard output is emptied");
  stream::Source source = input->Open();
  ConsoleReader reader(source.fd());
  CommitAnswers answers;
  const Error asked = AskQuestion(reader, 0, answers);

  if (row < 0) {
    FUZZ_CHECK(asked.failed() && answers.Type == nullptr, "input that ends without a usable line gives no type");
  } else {
    FUZZ_CHECK(!asked.failed() && answers.Type != nullptr && answers.Type->Name == kNames[row],
               "the first line that names a row picks it");
    // The line after the answer is still there for the next question.
    const Expected<ConsoleReader::Line> next = reader.ReadLine();
    FUZZ_CHECK(next.ok() && next.value().text == reads[rounds].text,
               "the lines after the answer are left for the next question");
  }
  const std::string shown = ReadBack(STDOUT_FILENO);
  FUZZ_CHECK(shown.size() == rounds * kRound.size(), "each line read costs one list, one prompt and one empty line");
  for (size_t i = 0; i < rounds; ++i) {
    FUZZ_CHECK(std::string_view(shown).substr(i * kRound.size(), kRound.size()) == kRound,
               "the list, the prompt and the empty line are shown byte for byte");
  }
  return 0;
}
