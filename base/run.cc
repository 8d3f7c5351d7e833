#include "base/run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/fd_io.h"
#include "base/look_path.h"
#include "base/platform.h"
#include "base/process_state.h"
#include "base/retry.h"
#include "base/sys_text.h"

extern char** environ;

namespace {

constexpr size_t kMinimumRead = size_t{64} * 1024;

Error SystemFailure(const std::string& operation, int error_number) {
  return Error::Failure(operation + ": " + ErrnoText(error_number));
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace

OutputBuffer::OutputBuffer(OutputBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

OutputBuffer& OutputBuffer::operator=(OutputBuffer&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

OutputBuffer::~OutputBuffer() { std::free(data_); }

bool OutputBuffer::Reserve(size_t extra) {
  if (capacity_ - size_ >= extra) return true;
  size_t capacity = capacity_ < kMinimumRead ? kMinimumRead : capacity_;
  while (capacity - size_ < extra) capacity *= 2;
  void* grown = std::realloc(data_, capacity);
  if (grown == nullptr) return false;
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return true;
}

Error OutputBuffer::ReadAll(int fd) {
  for (;;) {
    if (!Reserve(kMinimumRead)) return Error::Failure(OutOfMemoryText("read"));
    int error_number = 0;
    const long n = ReadSomeOrErrno(fd, data_ + size_, capacity_ - size_, &error_number);
    // A read error ends the output like end of file: what came before it is kept.
    if (n <= 0) return Error();
    size_ += static_cast<size_t>(n);
  }
}

Expected<std::string_view> OutputBuffer::WithLineFeedAfter(std::string_view part) {
  const size_t offset = static_cast<size_t>(part.data() - data_);
  if (offset + part.size() == size_ && !Reserve(1)) {
    return Error::Failure(OutOfMemoryText("write"));
  }
  data_[offset + part.size()] = '\n';
  return std::string_view(data_ + offset, part.size() + 1);
}

std::vector<const char*> ChildEnvironment(const char* const* environment) {
  std::vector<const char*> kept;
  std::unordered_set<std::string_view> names;
  for (const char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.empty()) continue;
    if (names.insert(text.substr(0, text.find('='))).second) kept.push_back(*entry);
  }
  kept.push_back(nullptr);
  return kept;
}

namespace {

// Opens a pipe whose two ends are close-on-exec. Without pipe2 the flags are set right after;
// the program has one thread, so no other exec can happen in between.
int OpenPipe(int ends[2]) {
#if CCOMMIT_HAVE_PIPE2
  return pipe2(ends, O_CLOEXEC);
#else
  if (pipe(ends) != 0) return -1;
  for (int i = 0; i < 2; ++i) {
    if (fcntl(ends[i], F_SETFD, FD_CLOEXEC) != 0) {
      const int error_number = errno;
      close(ends[0]);
      close(ends[1]);
      errno = error_number;
      return -1;
    }
  }
  return 0;
#endif
}

bool CoreDumped([[maybe_unused]] int status) {
#if CCOMMIT_HAVE_WCOREDUMP
  return WCOREDUMP(status);
#else
  return false;
#endif
}

// Everything the child needs between fork and exec, prepared beforehand: the child of vfork
// shares the parent's memory and may only make system calls.
struct ChildPlan {
  const char* path;
  char* const* argv;
  char* const* envp;
  int input_fd;   // becomes descriptor 0; -1: the descriptors 0 to 2 stay as they are
  int output_fd;  // becomes descriptors 1 and 2
  int error_fd;   // close-on-exec; receives errno if the set-up or the exec fails
  bool reset_file_size_signal;
};

// Moves fd to target for the new program. dup2 onto the same number would leave the
// close-on-exec flag set, so that case clears the flag instead.
int MoveForExec(int fd, int target) {
  if (fd == target) {
    const int flags = fcntl(fd, F_GETFD);
    return flags < 0 ? -1 : fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
  }
  return RetryOnInterrupt([&] { return dup2(fd, target); }) < 0 ? -1 : 0;
}

[[noreturn]] void FailInChild(int error_fd, int error_number) {
  WriteAllOrErrno(error_fd, std::string_view(reinterpret_cast<const char*>(&error_number),
                                             sizeof error_number));
  _exit(127);
}

// Runs in the child, with every signal blocked. Handlers the program installed would run
// here in the parent's memory, so each caught signal goes back to its default action before
// the mask is cleared; ignored signals stay ignored, as they would across exec. SIGXFSZ,
// which the program ignores for its own sake, goes back to what the program was given.
[[noreturn]] void RunChild(const ChildPlan& plan) {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) != 0) continue;  // not a valid number
    const bool caught = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
    const bool reset = caught || (signal_number == SIGXFSZ && plan.reset_file_size_signal);
    if (reset && SetSignalAction(signal_number, SIG_DFL) != 0) {
      FailInChild(plan.error_fd, errno);
    }
  }
  sigset_t empty;
  sigemptyset(&empty);
  if (sigprocmask(SIG_SETMASK, &empty, nullptr) != 0) FailInChild(plan.error_fd, errno);
  if (plan.input_fd >= 0 && (MoveForExec(plan.input_fd, STDIN_FILENO) != 0 ||
                             MoveForExec(plan.output_fd, STDOUT_FILENO) != 0 ||
                             MoveForExec(plan.output_fd, STDERR_FILENO) != 0)) {
    FailInChild(plan.error_fd, errno);
  }
  execve(plan.path, plan.argv, plan.envp);
  FailInChild(plan.error_fd, errno);
}

// Starts the child with every signal blocked in both processes until the child has reset its
// handlers. Gives the child's process id, or -1 with errno set.
pid_t StartChild(const ChildPlan& plan) {
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &saved);
#if CCOMMIT_HAVE_VFORK
  const pid_t pid = vfork();
#else
  const pid_t pid = fork();
#endif
  if (pid == 0) RunChild(plan);
  const int fork_error = errno;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  errno = fork_error;
  return pid;
}

// "signal: <name>[ (core dumped)]" for a child ended by a signal.
Error KilledBy(int status) {
  std::string text = "signal: " + SignalName(WTERMSIG(status));
  if (CoreDumped(status)) text += " (core dumped)";
  return Error::Failure(std::move(text));
}

// Reads the errno that the child sends when its set-up or exec failed. Gives 0 when the
// pipe reached end of file without one, that is, when the exec succeeded.
int ReadChildError(int fd) {
  int error_number = 0;
  const size_t got = ReadUpTo(fd, reinterpret_cast<char*>(&error_number), sizeof error_number);
  return got == sizeof error_number ? error_number : 0;
}

Expected<int> Reap(pid_t pid) {
  int status;
  if (RetryOnInterrupt([&] { return waitpid(pid, &status, 0); }) < 0) {
    return SystemFailure("wait", errno);
  }
  return status;
}

// The program to run and its argument and environment vectors, which point into arguments
// and into the environment.
struct Invocation {
  std::string path;
  std::vector<char*> argv;
  std::vector<const char*> envp;
};

Expected<Invocation> Prepare(const std::string& name, const std::vector<std::string>& arguments) {
  Expected<std::string> program = LookPath(name, std::getenv("PATH"));
  if (!program.ok()) return program.error();
  Invocation invocation;
  invocation.path = std::move(program.value());
  invocation.argv.reserve(arguments.size() + 2);
  invocation.argv.push_back(const_cast<char*>(name.c_str()));
  for (const std::string& argument : arguments) {
    invocation.argv.push_back(const_cast<char*>(argument.c_str()));
  }
  invocation.argv.push_back(nullptr);
  invocation.envp = ChildEnvironment(environ);
  return invocation;
}

// While a program runs on the terminal, SIGINT and SIGQUIT typed there go to it alone: this
// program ignores them until it has been reaped, then takes its previous actions back.
class InteractiveSignalsIgnored {
 public:
  InteractiveSignalsIgnored() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_interrupt_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~InteractiveSignalsIgnored() {
    sigaction(SIGINT, &saved_interrupt_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }

 private:
  struct sigaction saved_interrupt_;
  struct sigaction saved_quit_;
};

Expected<Finished> RunInherited(const Invocation& invocation, const std::string& fork_exec) {
  int pipe_ends[2];
  if (OpenPipe(pipe_ends) != 0) return SystemFailure("pipe2", errno);
  Descriptor error_read_end(pipe_ends[0]);
  Descriptor error_write_end(pipe_ends[1]);
  SetSignalAction(SIGCHLD, SIG_DFL);
  const ChildPlan plan = {invocation.path.c_str(),
                          invocation.argv.data(),
                          const_cast<char* const*>(invocation.envp.data()),
                          -1,
                          -1,
                          error_write_end.get(),
                          !FileSizeSignalIgnoredAtStart()};
  // The child has its own signal actions from here on (vfork returns once it has executed;
  // fork copied them), so ignoring the two signals now does not reach it.
  const pid_t pid = StartChild(plan);
  const int start_error = pid < 0 ? errno : 0;
  error_write_end.Close();
  if (pid < 0) return SystemFailure(fork_exec, start_error);
  InteractiveSignalsIgnored ignored;
  if (const int exec_error = ReadChildError(error_read_end.get())) {
    (void)Reap(pid);
    return SystemFailure(fork_exec, exec_error);
  }
  Expected<int> status = Reap(pid);
  if (!status.ok()) return status.error();
  if (WIFSIGNALED(status.value())) return KilledBy(status.value());
  Finished finished;
  finished.status = WEXITSTATUS(status.value());
  return finished;
}

}  // namespace

Expected<Finished> RunProgram(const std::string& name, const std::vector<std::string>& arguments,
                              Streams streams) {
  Expected<Invocation> prepared =
      UnlessOutOfMemory("fork/exec " + name, [&] { return Prepare(name, arguments); });
  if (!prepared.ok()) return prepared.error();
  const Invocation& invocation = prepared.value();
  const std::string fork_exec = "fork/exec " + invocation.path;
  if (streams == Streams::kInherited) return RunInherited(invocation, fork_exec);

  Descriptor null_input(RetryOnInterrupt([] { return open("/dev/null", O_RDONLY | O_CLOEXEC); }));
  if (null_input.get() < 0) return SystemFailure("open /dev/null", errno);
  int pipe_ends[2];
  if (OpenPipe(pipe_ends) != 0) return SystemFailure("pipe2", errno);
  Descriptor read_end(pipe_ends[0]);
  Descriptor write_end(pipe_ends[1]);
  if (OpenPipe(pipe_ends) != 0) return SystemFailure("pipe2", errno);
  Descriptor error_read_end(pipe_ends[0]);
  Descriptor error_write_end(pipe_ends[1]);

  // A child's exit can only be waited for with SIGCHLD at its default action: when it is
  // ignored, the system reaps children itself and waiting fails. The program may have been
  // started that way; the child and its own children must not inherit it either.
  SetSignalAction(SIGCHLD, SIG_DFL);

  const ChildPlan plan = {invocation.path.c_str(),
                          invocation.argv.data(),
                          const_cast<char* const*>(invocation.envp.data()),
                          null_input.get(),
                          write_end.get(),
                          error_write_end.get(),
                          !FileSizeSignalIgnoredAtStart()};
  const pid_t pid = StartChild(plan);
  const int start_error = pid < 0 ? errno : 0;
  null_input.Close();
  write_end.Close();
  error_write_end.Close();
  if (pid < 0) return SystemFailure(fork_exec, start_error);
  if (const int exec_error = ReadChildError(error_read_end.get())) {
    (void)Reap(pid);
    return SystemFailure(fork_exec, exec_error);
  }
  error_read_end.Close();

  // Everything the child and any process that inherited the pipe from it write, until all
  // of them have closed it; only then is the child reaped.
  Finished finished;
  const Error gathered = finished.output.ReadAll(read_end.get());
  read_end.Close();

  Expected<int> status = Reap(pid);
  if (!status.ok()) return status.error();
  if (gathered) return gathered;
  if (WIFSIGNALED(status.value())) return KilledBy(status.value());
  finished.status = WEXITSTATUS(status.value());
  return finished;
}
