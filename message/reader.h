// ConsoleReader: the one buffered reader of standard input, shared by every question for the
// whole run. Bytes read ahead of a question stay in the buffer for the questions after it.
#ifndef CCOMMIT_MESSAGE_READER_H_
#define CCOMMIT_MESSAGE_READER_H_

#include <cstddef>
#include <string>

#include "base/error.h"

class ConsoleReader {
 public:
  static constexpr size_t kBufferSize = 4096;

  // How a line came to its end.
  enum class LineEnd {
    kLineFeed,    // a line feed ended it
    kEndOfInput,  // input ended after at least one byte of the line
    kNoInput,     // input ended before any byte of the line
  };

  struct Line {
    std::string text;  // without the line feed
    LineEnd end;
  };

  explicit ConsoleReader(int fd);
  ConsoleReader(const ConsoleReader&) = delete;
  ConsoleReader& operator=(const ConsoleReader&) = delete;

  // Reads every byte up to the next line feed, however long the line. End of input is not
  // remembered: the next call reads again, so a terminal user can go on typing. A failure
  // ("read: input/output error", "read: cannot allocate memory") comes back instead of the
  // line, which is incomplete and never handed on; it is remembered: every later call gives
  // it again, at once.
  Expected<Line> ReadLine();

  // Whether the descriptor was a terminal when the reader was made.
  bool interactive() const { return interactive_; }

 private:
  Expected<Line> ReadUpToLineFeed();

  int fd_;
  bool interactive_;
  Error failure_;
  char buffer_[kBufferSize];
  size_t start_ = 0;  // first unread byte in buffer_
  size_t end_ = 0;    // one past the last byte read into buffer_
};

#endif  // CCOMMIT_MESSAGE_READER_H_
