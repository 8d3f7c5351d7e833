// Running a program found through PATH, with standard input on /dev/null and standard output
// and error on one pipe, gathering everything it writes until end of file, then reaping it.
#ifndef CCOMMIT_BASE_RUN_H_
#define CCOMMIT_BASE_RUN_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// A growing byte buffer that reads straight into its free space. Large buffers grow with
// realloc, which moves pages instead of copying them, so gathering N bytes needs about N
// bytes of memory.
class OutputBuffer {
 public:
  OutputBuffer() = default;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  OutputBuffer(OutputBuffer&& other) noexcept;
  OutputBuffer& operator=(OutputBuffer&& other) noexcept;
  ~OutputBuffer();

  // Reads fd until end of file or a read error. The failure is "read: cannot allocate
  // memory" when the buffer cannot grow.
  Error ReadAll(int fd);

  // Writes a line feed right after part, a piece of view(), over whatever follows it, and
  // gives part with that line feed; the failure is "<what>: cannot allocate memory" when
  // there is no room after the contents and the buffer cannot grow.
  Expected<std::string_view> WithLineFeedAfter(std::string_view part);

  std::string_view view() const { return {data_, size_}; }
  size_t size() const { return size_; }

 private:
  // Makes room for at least extra more bytes. Gives false if memory ran out.
  bool Reserve(size_t extra);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A program that ran and exited.
struct Finished {
  int status = 0;       // its exit status
  OutputBuffer output;  // everything it and its children wrote to the pipe
};

// The environment as received, without empty entries and without entries whose name
// repeats an earlier entry's (the first one wins).
std::vector<const char*> ChildEnvironment(const char* const* environment);

// Where the program's standard streams go.
enum class Streams {
  kGathered,   // input from /dev/null; output and error gathered from one pipe into Finished
  kInherited,  // this program's own three standard descriptors, so that it can use the
               // terminal; nothing is gathered. Meanwhile SIGINT and SIGQUIT are ignored here,
               // as system() does, so that Ctrl-C reaches only the program (an editor keeps it)
};

// Finds name on PATH and runs it with the given arguments (argument zero is name itself), in
// the current directory, with the environment ChildEnvironment gives. The child starts with
// an empty signal mask, every caught signal at its default action, SIGXFSZ as the program
// received it, and SIGCHLD at its default action (in both processes, so that waiting works
// whatever the parent set). Failures, after which no output is kept:
//   exec: "<name>": executable file not found in $PATH   (and the other LookPath texts)
//   fork/exec <path>: <error>    the child could not be started, set up or executed
//   open /dev/null: <error>, pipe2: <error>, wait: <error>, read: cannot allocate memory
//   signal: <name>[ (core dumped)]    the program was ended by a signal
Expected<Finished> RunProgram(const std::string& name, const std::vector<std::string>& arguments,
                              Streams streams = Streams::kGathered);

#endif  // CCOMMIT_BASE_RUN_H_
