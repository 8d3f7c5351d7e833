// Where the answers come from (AnswerReader), and ConsoleReader: the one buffered reader of
// standard input, shared by every question for the whole run, which reads lines as from a
// pipe. Bytes read ahead of a question stay in the buffer for the questions after it.
#ifndef CCOMMIT_MESSAGE_READER_H_
#define CCOMMIT_MESSAGE_READER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// How a line came to its end.
enum class LineEnd {
  kLineFeed,    // a line feed ended it (or Enter)
  kEndOfInput,  // input ended after at least one byte of the line
  kNoInput,     // input ended before any byte of the line (or Ctrl-D on an empty line)
};

struct AnswerLine {
  std::string text;  // without the line feed
  LineEnd end;
};

// Shows each question's prompt and gives the line answered to it.
class AnswerReader {
 public:
  virtual ~AnswerReader() = default;

  // Shows prompt (a text without control characters) and reads the answer to the question at
  // index of Questions. A failure ends the questions.
  virtual Expected<AnswerLine> Ask(std::string_view prompt, size_t index) = 0;

  // Whether a person types the answers (standard input is a terminal): a question asked
  // again then says why.
  virtual bool typed() const = 0;

  // Whether input that ended before a line (LineEnd::kNoInput) has ended for good, so that a
  // required question without an answer cannot get one any more.
  virtual bool end_is_final() const = 0;

  // Every question has its answer; a reader may remember them for later sessions.
  virtual void Answered() {}

  // Whether a question can be shown with an answer ready to edit (the line editor): only
  // then are texts for StartFrom worth finding.
  virtual bool edits() const { return false; }

  // The texts the questions start from, by index of Questions: each is shown ready to edit,
  // the cursor at its end, so that Enter keeps it; an empty or missing one starts empty, as
  // every question does without this. A reader that does not edit ignores them.
  virtual void StartFrom(std::vector<std::string> /*texts*/) {}

  // Runs task once, as soon as the first prompt is on the screen, so that work that must not
  // delay it (git's early check) starts after it. A reader that draws no prompt of its own
  // runs it at once.
  virtual void AfterFirstPrompt(std::function<void()> task) { task(); }
};

// Reads lines as from a pipe: the prompt is written, then everything up to a line feed is
// read. On a terminal that is the terminal's own line editing (cooked mode), where end of
// input is not final: the user can go on typing.
class ConsoleReader : public AnswerReader {
 public:
  static constexpr size_t kBufferSize = 4096;

  using LineEnd = ::LineEnd;
  using Line = AnswerLine;

  explicit ConsoleReader(int fd);
  ConsoleReader(const ConsoleReader&) = delete;
  ConsoleReader& operator=(const ConsoleReader&) = delete;

  // Reads every byte up to the next line feed, however long the line. End of input is not
  // remembered: the next call reads again, so a terminal user can go on typing. A failure
  // ("read: input/output error", "read: cannot allocate memory") comes back instead of the
  // line, which is incomplete and never handed on; it is remembered: every later call gives
  // it again, at once.
  Expected<Line> ReadLine();

  // Writes prompt to standard output, then ReadLine.
  Expected<Line> Ask(std::string_view prompt, size_t index) override;

  // Whether the descriptor was a terminal when the reader was made.
  bool interactive() const { return interactive_; }
  bool typed() const override { return interactive_; }
  bool end_is_final() const override { return !interactive_; }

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
