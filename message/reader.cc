/*
 * Cuts the bytes of a descriptor into lines and keeps what was read past a line feed for the next
 * call. ReadLine guards ReadUpToLineFeed, which uses up buffer_ before it calls ReadSome again.
 * The first failure is stored in failure_ and answers every later call.
 */
#include "message/reader.h"

#include <cstring>

#include "base/fd_io.h"

ConsoleReader::ConsoleReader(int fd) : fd_(fd), interactive_(IsTerminal(fd)) {}

Expected<ConsoleReader::Line> ConsoleReader::ReadLine() {
  if (!failure_) {
    Expected<Line> line = UnlessOutOfMemory("read", [this] { return ReadUpToLineFeed(); });
    if (line.ok()) return line;
    // The rest of a line cut short would become the next answer: reading stops for good.
    failure_ = line.error();
    start_ = end_ = 0;
  }
  return failure_;
}

Expected<ConsoleReader::Line> ConsoleReader::Ask(std::string_view prompt, size_t) {
  WriteOut(prompt);
  return ReadLine();
}

Expected<ConsoleReader::Line> ConsoleReader::ReadUpToLineFeed() {
  Line line{{}, LineEnd::kLineFeed};
  for (;;) {
    if (start_ < end_) {
      const char* begin = buffer_ + start_;
      const size_t available = end_ - start_;
      const void* feed = std::memchr(begin, '\n', available);
      if (feed != nullptr) {
        const size_t length = static_cast<size_t>(static_cast<const char*>(feed) - begin);
        line.text.append(begin, length);
        // The line feed is consumed but not handed on: with "a\nb" in the buffer, length is 1 and
        // start_ goes from 0 to 2, the 'b'.
        start_ += length + 1;
        return line;
      }
      line.text.append(begin, available);
      start_ = end_ = 0;
    }
    Expected<size_t> n = ReadSome(fd_, buffer_, kBufferSize);
    if (!n.ok()) return n.error();
    if (n.value() == 0) {
      line.end = line.text.empty() ? LineEnd::kNoInput : LineEnd::kEndOfInput;
      return line;
    }
    start_ = 0;
    end_ = n.value();
  }
}
