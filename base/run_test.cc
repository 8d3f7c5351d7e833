#include "base/run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/fd_io.h"
#include "base/memory.h"

// The buffer grows through ResizeBlock; this test program links its own in place of
// base/memory.cc's, which refuses to grow once g_growths_left has reached 0, and refuses any
// block larger than g_largest_block.
namespace {
int g_growths_left = -1;     // -1: every growth succeeds
size_t g_largest_block = 0;  // 0: no limit
}  // namespace

void* ResizeBlock(void* block, size_t size) {
  if (g_growths_left == 0) return nullptr;
  if (g_largest_block != 0 && size > g_largest_block) return nullptr;
  if (g_growths_left > 0) --g_growths_left;
  return std::realloc(block, size);
}

namespace {

TEST(ChildEnvironment, DropsRepeatedNamesAndEmptyEntries) {
  const char* environment[] = {"A=1", "", "B=2", "A=3", "C", "C=4", "=x", "=y", "B=", nullptr};
  std::vector<const char*> kept = ChildEnvironment(environment);
  ASSERT_EQ(kept.back(), nullptr);
  kept.pop_back();
  std::vector<std::string> texts(kept.begin(), kept.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"A=1", "B=2", "C", "=x"}));
}

// Fills an OutputBuffer with text through a pipe, as RunProgram does.
void Fill(OutputBuffer& buffer, const std::string& text) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(ends[1]);
  buffer.ReadAll(ends[0]);
  EXPECT_FALSE(buffer.cut_short());
  close(ends[0]);
}

TEST(OutputBuffer, PutsTheLineFeedRightAfterAnyPartOfItsContents) {
  struct Case {
    std::string contents;
    size_t offset;
    size_t length;
    std::string expected;
  };
  const std::string full(64 * 1024, 'x');  // fills the first allocation exactly
  const Case cases[] = {
      {"  git says hi \n", 2, 11, "git says hi\n"},
      {"no white space", 0, 14, "no white space\n"},
      {"", 0, 0, "\n"},
      {"   ", 3, 0, "\n"},
      {full, 0, full.size(), full + "\n"},
  };
  for (const Case& c : cases) {
    OutputBuffer buffer;
    Fill(buffer, c.contents);
    ASSERT_EQ(buffer.view(), c.contents);
    const std::optional<std::string_view> line =
        buffer.WithLineFeedAfter(buffer.view().substr(c.offset, c.length));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, c.expected) << c.contents.substr(0, 20);
  }
}

// When the buffer cannot grow, what it holds is kept and the rest is read to the end and
// dropped: the writer is never stopped by a full pipe or a closed one.
TEST(OutputBuffer, KeepsWhatFitsAndDrainsTheRestWhenItCannotGrow) {
  struct Case {
    const char* name;
    int growths;           // how many growths succeed; -1: all
    size_t largest_block;  // the largest block granted; 0: any
    size_t kept_at_least;  // bytes of the output that must be kept
  };
  // When doubling asks for too much, the buffer still grows to the largest block it can have.
  const size_t one_mib = size_t{1} << 20;
  const Case cases[] = {{"no growth at all", 0, 0, 0},
                        {"one growth", 1, 0, 0},
                        {"two growths", 2, 0, 0},
                        {"no block past 1 MiB and 100 KiB", -1, one_mib + (100 << 10), one_mib + 1},
                        {"every growth", -1, 0, 0}};
  std::string data(3 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &saved), 0);
  for (const Case& c : cases) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    Error written;
    std::thread writer([&] {
      written = WriteAll(ends[1], data, "pipe");
      close(ends[1]);
    });
    OutputBuffer buffer;
    g_growths_left = c.growths;
    g_largest_block = c.largest_block;
    buffer.ReadAll(ends[0]);
    g_growths_left = -1;
    g_largest_block = 0;
    close(ends[0]);  // a writer not yet done fails now instead of waiting for ever
    writer.join();
    EXPECT_FALSE(written.failed()) << c.name << ": the writer was stopped: " << written.text();
    const bool all_fits = c.growths < 0 && c.largest_block == 0;
    EXPECT_EQ(buffer.cut_short(), !all_fits) << c.name;
    EXPECT_TRUE(data.starts_with(buffer.view())) << c.name;
    EXPECT_EQ(buffer.size() == 0, c.growths == 0) << c.name << ": " << buffer.size() << " bytes";
    EXPECT_EQ(buffer.size() == data.size(), all_fits) << c.name;
    EXPECT_GE(buffer.size(), c.kept_at_least) << c.name;
  }
  sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace
