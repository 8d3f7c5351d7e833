#include "base/run.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/fd_io.h"
#include "base/memory.h"
#include "base/process_state.h"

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

namespace {

// A program on PATH that the tests below can rely on.
const std::string kShell = "sh";

// Running a program needs the inherited state settled, as main does first.
class RunProgramWithOutputTest : public testing::Test {
 protected:
  void SetUp() override { SettleInheritedState(); }
};

TEST_F(RunProgramWithOutputTest, HandsOnEveryPieceAndGivesTheStatus) {
  std::string output;
  size_t pieces = 0;
  // 300 000 bytes: more than one pipe's worth, so the output comes in several pieces.
  const Expected<int> status = RunProgramWithOutput(
      kShell, {"-c", "i=0; while [ $i -lt 3000 ]; do printf '%099d\\n' $i; i=$((i+1)); done; exit 3"},
      {}, [&](std::string_view piece) {
        output.append(piece);
        ++pieces;
      });
  ASSERT_TRUE(status.ok()) << status.error().text();
  EXPECT_EQ(status.value(), 3);
  EXPECT_EQ(output.size(), 300000u);
  EXPECT_EQ(output.substr(0, 100), std::string(99, '0') + "\n");
  EXPECT_GT(pieces, 1u);
}

TEST_F(RunProgramWithOutputTest, SettingsGoInPlaceOfTheInheritedEntries) {
  setenv("CCOMMIT_RUN_TEST", "inherited", 1);
  std::string output;
  const Expected<int> status = RunProgramWithOutput(
      kShell, {"-c", "printf '%s %s' \"$CCOMMIT_RUN_TEST\" \"$CCOMMIT_RUN_OTHER\""},
      {"CCOMMIT_RUN_TEST=set", "CCOMMIT_RUN_OTHER=new"},
      [&](std::string_view piece) { output.append(piece); });
  unsetenv("CCOMMIT_RUN_TEST");
  ASSERT_TRUE(status.ok()) << status.error().text();
  EXPECT_EQ(output, "set new");
}

TEST_F(RunProgramWithOutputTest, RunningOutOfMemoryStillLetsTheProgramFinish) {
  size_t calls = 0;
  // The program writes far more than a pipe holds after the first failure, then leaves a
  // mark: it gets there only if the rest is read, not cut off by a closed pipe.
  const std::string mark = testing::TempDir() + "ccommit_run_test_finished";
  unlink(mark.c_str());
  const Expected<int> status = RunProgramWithOutput(
      kShell,
      {"-c", "i=0; while [ $i -lt 5000 ]; do printf '%0999d\\n' $i; i=$((i+1)); done; : >\"$0\"",
       mark},
      {}, [&](std::string_view) {
        ++calls;
        throw std::bad_alloc();
      });
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().text(), "read: cannot allocate memory");
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(access(mark.c_str(), F_OK), 0) << "the program did not finish";
  unlink(mark.c_str());
}

// A started program runs on its own until Finish, which gives what RunProgram would: its
// output and status, with the settings in its environment; an exec that fails is told there.
TEST_F(RunProgramWithOutputTest, StartedProgramsFinishAsRunProgramWould) {
  Expected<StartedProgram> first =
      StartProgram(kShell, {"-c", "printf '%s\\n' \"$CCOMMIT_RUN_TEST\"; exit 3"},
                   {"CCOMMIT_RUN_TEST=first"});
  Expected<StartedProgram> second = StartProgram(kShell, {"-c", "echo second >&2"});
  ASSERT_TRUE(first.ok()) << first.error().text();
  ASSERT_TRUE(second.ok()) << second.error().text();
  Expected<Finished> second_done = second.value().Finish();
  Expected<Finished> first_done = first.value().Finish();
  ASSERT_TRUE(first_done.ok()) << first_done.error().text();
  ASSERT_TRUE(second_done.ok()) << second_done.error().text();
  EXPECT_EQ(first_done.value().status, 3);
  EXPECT_EQ(first_done.value().output.view(), "first\n");
  EXPECT_EQ(second_done.value().status, 0);
  EXPECT_EQ(second_done.value().output.view(), "second\n");

  const std::string dir = testing::TempDir() + "ccommit_run_test_bin";
  const std::string path = dir + "/not-a-program";
  mkdir(dir.c_str(), 0700);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "\x7f" "ELF?", 5), 5);
  close(fd);
  const std::string saved_path = std::getenv("PATH");
  setenv("PATH", dir.c_str(), 1);
  Expected<StartedProgram> unrunnable = StartProgram("not-a-program", {});
  setenv("PATH", saved_path.c_str(), 1);
  ASSERT_TRUE(unrunnable.ok()) << unrunnable.error().text();
  Expected<Finished> refused = unrunnable.value().Finish();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "fork/exec " + path + ": exec format error");
  unlink(path.c_str());
  rmdir(dir.c_str());
}

// The number of descriptors this process has open.
size_t OpenDescriptors() {
  size_t count = 0;
  for (int fd = 0; fd < 1024; ++fd) count += fcntl(fd, F_GETFD) >= 0 ? 1 : 0;
  return count;
}

// A started program dropped without Finish leaves neither a zombie nor a descriptor, even
// while it still writes more than a pipe holds.
TEST_F(RunProgramWithOutputTest, AnUnfinishedProgramIsReapedWhenDropped) {
  const size_t before = OpenDescriptors();
  {
    Expected<StartedProgram> writer =
        StartProgram(kShell, {"-c", "while :; do printf '%0999d\\n' 0; done"});
    ASSERT_TRUE(writer.ok()) << writer.error().text();
    Expected<StartedProgram> quick = StartProgram(kShell, {"-c", "exit 0"});
    ASSERT_TRUE(quick.ok()) << quick.error().text();
  }
  EXPECT_EQ(OpenDescriptors(), before);
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
