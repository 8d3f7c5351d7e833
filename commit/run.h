// Running a child program with standard input on /dev/null and standard output and error on
// one pipe, gathering everything it writes until end of file, then reaping it.
#ifndef CCOMMIT_COMMIT_RUN_H_
#define CCOMMIT_COMMIT_RUN_H_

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

  // Reads fd until end of file (or a read error). Gives false if memory ran out.
  bool ReadAll(int fd);
  // Makes room for at least extra more bytes. Gives false if memory ran out.
  bool Reserve(size_t extra);

  char* data() { return data_; }
  std::string_view view() const { return {data_, size_}; }
  size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct RunOutcome {
  enum class Kind {
    kExited,    // the child ran and exited; status holds its exit status
    kSignaled,  // the child was ended by a signal; failure names it
    kFailed,    // the child was not found, could not be started, or waiting failed
  };
  Kind kind = Kind::kFailed;
  int status = 0;
  Error failure;
  OutputBuffer output;  // everything the child wrote; empty if it never started
};

// The environment as received, without empty entries and without entries whose name
// repeats an earlier entry's (the first one wins).
std::vector<const char*> ChildEnvironment(const char* const* environment);

// Finds name on PATH and runs it with the given arguments (argument zero is name itself).
// The child starts with an empty signal mask, every caught signal at its default action, and
// SIGCHLD at its default action in both processes. A failure to start it, before or in its
// exec, is reported as "fork/exec <path>: <error>".
RunOutcome RunProgram(const std::string& name, const std::vector<std::string>& arguments);

#endif  // CCOMMIT_COMMIT_RUN_H_
