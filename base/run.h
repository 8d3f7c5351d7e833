// Running a program found through PATH, with standard input on /dev/null and standard output
// and error on one pipe, gathering everything it writes until end of file, then reaping it;
// at once, or started now and finished later.
#ifndef CCOMMIT_BASE_RUN_H_
#define CCOMMIT_BASE_RUN_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

  // Reads fd to its end. When the buffer cannot grow, the rest is read all the same, into a
  // small fixed buffer, and dropped, so that the writer is never stopped by a full pipe or a
  // closed one: the contents are then what came before, and cut_short() is true. A read
  // error ends the output like end of file. Never fails and allocates only to grow.
  void ReadAll(int fd);

  // Writes a line feed right after part, a piece of view(), over whatever follows it, and
  // gives part with that line feed; nothing when there is no room after the contents and
  // the buffer cannot grow.
  std::optional<std::string_view> WithLineFeedAfter(std::string_view part);

  std::string_view view() const { return {data_, size_}; }
  size_t size() const { return size_; }
  // Whether memory ran out while reading, so that the end of the output was dropped.
  bool cut_short() const { return cut_short_; }

 private:
  // Makes room for at least extra more bytes. Gives false if memory ran out.
  bool Reserve(size_t extra);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool cut_short_ = false;
};

// A program that ran and exited.
struct Finished {
  int status = 0;       // its exit status
  OutputBuffer output;  // everything it and its children wrote to the pipe (or its start)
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
// whatever the parent set). SettleInheritedState must have run (asserted). Failures, after
// which no output is kept:
//   exec: "<name>": executable file not found in $PATH   (and the other LookPath texts)
//   fork/exec <path>: <error>    the child could not be started, or the exec failed
//   fork/exec <path>: <step>: <error>    a step of the child before the exec failed: "reset
//                                signal actions", "clear signal mask", "set up standard
//                                input", "set up standard output", "set up standard error"
//   open /dev/null: <error>, pipe2: <error>, wait: <error>
//   signal: <name>[ (core dumped)]    the program was ended by a signal
// Once the program has started, it is never disturbed: its output is read to the end (when
// memory runs out, the rest is dropped and output.cut_short() says so), it is waited for, and
// nothing on that way allocates except the buffer's growth, so its exit status always comes
// back unless it was ended by a signal or could not be waited for.
Expected<Finished> RunProgram(const std::string& name, const std::vector<std::string>& arguments,
                              Streams streams = Streams::kGathered);

// A program started by StartProgram that runs on its own until Finish reads its output.
// Whoever holds it owns the program's process and the reading end of its pipe.
class StartedProgram {
 public:
  StartedProgram(StartedProgram&& other) noexcept;
  StartedProgram& operator=(StartedProgram&& other) = delete;
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  // A program not finished is not left behind as a zombie: the pipe is closed first, so that
  // it cannot wait on a full pipe for a reader that is gone, and then it is waited for.
  ~StartedProgram();

  // Reads the output to its end, reaps the program and gives what RunProgram gives, with the
  // same failures from the exec on. Only once.
  Expected<Finished> Finish();

 private:
  friend Expected<StartedProgram> StartProgram(const std::string& name,
                                               const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& settings);
  StartedProgram(int pid, int fd, int report_fd, std::string path)
      : pid_(pid), fd_(fd), report_fd_(report_fd), path_(std::move(path)) {}
  int pid_;        // -1 once finished
  int fd_;         // the output pipe's reading end
  int report_fd_;  // the error pipe's reading end: whether the exec failed, read by Finish
  std::string path_;
};

// Starts a program as RunProgram does with Streams::kGathered, with the environment entries in
// settings ("NAME=value") in place of any of the same name, and gives it back running. It
// starts with fork rather than vfork, so that this program goes on at once instead of waiting
// until the child has executed: that the exec failed is then told by Finish. The failures
// here are those before the child starts.
Expected<StartedProgram> StartProgram(const std::string& name,
                                      const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& settings = {});

// Runs a program like RunProgram, with the environment entries in settings ("NAME=value") in
// place of any of the same name, but hands its output to take piece by piece as it arrives,
// keeping none of it, and gives the exit status. When take throws std::bad_alloc, the rest of
// the output is read and dropped, so that the program can finish; once it has been reaped, the
// failure is "read: cannot allocate memory" (unless it was ended by a signal or could not be
// waited for, which is then the failure).
Expected<int> RunProgramWithOutput(const std::string& name, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& settings,
                                   const std::function<void(std::string_view)>& take);

#endif  // CCOMMIT_BASE_RUN_H_
