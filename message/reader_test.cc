/*
 * Runs ConsoleReader on descriptors: a temporary file for lines and the end of input, and an
 * invalid descriptor for failures. Each table row gives the whole input and the lines that
 * successive ReadLine calls on one reader must return, so bytes left in its buffer between calls
 * are tested too.
 */
#include "message/reader.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using End = ConsoleReader::LineEnd;

struct ExpectedLine {
  std::string text;
  End end;
};

// Reads input through a ConsoleReader over a temporary file, one more time than there are
// lines, so the end of input is seen too.
std::vector<Expected<ConsoleReader::Line>> ReadAllLines(const std::string& input, size_t count) {
  FILE* file = tmpfile();
  fwrite(input.data(), 1, input.size(), file);
  // The reader works on the descriptor, not on the FILE: the bytes must leave stdio's buffer, and
  // the offset must be back at 0, before the first read.
  fflush(file);
  rewind(file);
  ConsoleReader reader(fileno(file));
  std::vector<Expected<ConsoleReader::Line>> lines;
  for (size_t i = 0; i < count; ++i) lines.push_back(reader.ReadLine());
  fclose(file);
  return lines;
}

TEST(ConsoleReader, SplitsAtLineFeedsAndReportsTheEnd) {
  // 3 * 4096 + 17 = 12305 bytes: the line needs at least four reads, and its text is joined from
  // all of them.
  const std::string long_line(3 * ConsoleReader::kBufferSize + 17, 'x');
  struct Case {
    const char* name;
    std::string input;
    std::vector<ExpectedLine> lines;
  };
  const Case cases[] = {
      {"nothing", "", {{"", End::kNoInput}, {"", End::kNoInput}}},
      {"typed ahead", "a\nb\n", {{"a", End::kLineFeed}, {"b", End::kLineFeed}, {"", End::kNoInput}}},
      {"last line without line feed", "a\nb",
       {{"a", End::kLineFeed}, {"b", End::kEndOfInput}, {"", End::kNoInput}}},
      {"empty lines", "\n\n", {{"", End::kLineFeed}, {"", End::kLineFeed}, {"", End::kNoInput}}},
      {"carriage return kept for trimming", "a\r\n", {{"a\r", End::kLineFeed}}},
      {"NUL bytes kept", std::string("a\0b\n", 4), {{std::string("a\0b", 3), End::kLineFeed}}},
      {"line longer than the buffer", long_line + "\nnext\n",
       {{long_line, End::kLineFeed}, {"next", End::kLineFeed}}},
      {"line feed exactly at the buffer end",
       std::string(ConsoleReader::kBufferSize - 1, 'y') + "\nz",
       {{std::string(ConsoleReader::kBufferSize - 1, 'y'), End::kLineFeed},
        {"z", End::kEndOfInput}}},
  };
  for (const Case& c : cases) {
    // One read per expected line, so got[i] exists for every i below; the end of input is seen in
    // the rows that list it.
    const std::vector<Expected<ConsoleReader::Line>> got = ReadAllLines(c.input, c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      ASSERT_TRUE(got[i].ok()) << c.name << ", line " << i << ": " << got[i].error().text();
      EXPECT_EQ(got[i].value().text, c.lines[i].text) << c.name << ", line " << i;
      EXPECT_EQ(got[i].value().end, c.lines[i].end) << c.name << ", line " << i;
    }
  }
}

TEST(ConsoleReader, AReadFailureStopsReadingForGood) {
  ConsoleReader reader(-1);
  // The second round is answered from the stored failure and must give the same text as the first.
  for (int i = 0; i < 2; ++i) {
    const Expected<ConsoleReader::Line> line = reader.ReadLine();
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error().text(), "read: bad file descriptor");
  }
  EXPECT_FALSE(reader.interactive());
}

}  // namespace
