#include "message/reader.h"

#include <cstring>
#include <new>

#include "base/fd_io.h"

ConsoleReader::ConsoleReader(int fd) : fd_(fd), interactive_(IsTerminal(fd)) {}

ConsoleReader::Line ConsoleReader::ReadLine() {
  // A line cut short by a failure is never handed on as a whole one: the rest of it would
  // become the next answer. The caller stops instead.
  Line line{{}, LineEnd::kFailed};
  if (failure_) return line;
  try {
    line = ReadLineOrThrow();
  } catch (const std::bad_alloc&) {
    failure_ = Error::Failure(OutOfMemoryText("read"));
  }
  if (failure_) {
    line = Line{{}, LineEnd::kFailed};
    start_ = end_ = 0;
  }
  return line;
}

ConsoleReader::Line ConsoleReader::ReadLineOrThrow() {
  Line line{{}, LineEnd::kLineFeed};
  for (;;) {
    if (start_ < end_) {
      const char* begin = buffer_ + start_;
      const size_t available = end_ - start_;
      const void* feed = std::memchr(begin, '\n', available);
      if (feed != nullptr) {
        const size_t length = static_cast<size_t>(static_cast<const char*>(feed) - begin);
        line.text.append(begin, length);
        start_ += length + 1;
        return line;
      }
      line.text.append(begin, available);
      start_ = end_ = 0;
    }
    Expected<size_t> n = ReadSome(fd_, buffer_, kBufferSize);
    if (!n.ok()) {
      failure_ = n.error();
      return line;
    }
    if (n.value() == 0) {
      line.end = line.text.empty() ? LineEnd::kNoInput : LineEnd::kEndOfInput;
      return line;
    }
    start_ = 0;
    end_ = n.value();
  }
}
