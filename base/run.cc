#include "base/run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/fd_io.h"
#include "base/look_path.h"
#include "base/memory.h"
#include "base/pipe.h"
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
  int Release() { return std::exchange(fd_, -1); }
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
      capacity_(std::exchange(other.capacity_, 0)),
      cut_short_(std::exchange(other.cut_short_, false)) {}

OutputBuffer& OutputBuffer::operator=(OutputBuffer&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    cut_short_ = std::exchange(other.cut_short_, false);
  }
  return *this;
}

OutputBuffer::~OutputBuffer() { std::free(data_); }

bool OutputBuffer::Reserve(size_t extra) {
  if (capacity_ - size_ >= extra) return true;
  size_t capacity = capacity_ < kMinimumRead ? kMinimumRead : capacity_;
  while (capacity - size_ < extra) capacity *= 2;
  void* grown = ResizeBlock(data_, capacity);
  if (grown == nullptr && capacity > size_ + extra) {
    // Doubling asks for much more than is needed when the buffer is large; the least that
    // will do may still fit.
    capacity = size_ + extra;
    grown = ResizeBlock(data_, capacity);
  }
  if (grown == nullptr) return false;
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return true;
}

void OutputBuffer::ReadAll(int fd) {
  for (;;) {
    if (!Reserve(kMinimumRead)) {
      cut_short_ = true;
      (void)DiscardRest(fd);  // a read error ends the dropping as it ends the output
      return;
    }
    const SysResult n = ReadSomeOrErrno(fd, data_ + size_, capacity_ - size_);
    // A read error ends the output like end of file: what came before it is kept.
    if (n.failed() || n.value == 0) return;
    size_ += static_cast<size_t>(n.value);
  }
}

std::optional<std::string_view> OutputBuffer::WithLineFeedAfter(std::string_view part) {
  const size_t offset = static_cast<size_t>(part.data() - data_);
  if (offset + part.size() == size_ && !Reserve(1)) return std::nullopt;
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
  int error_fd;   // close-on-exec; receives a ChildReport if the set-up or the exec fails
  bool reset_file_size_signal;
};

// The steps of the child between fork and exec, in order; a failure names its step.
enum class ChildStep : int {
  kSignalActions,
  kSignalMask,
  kStandardInput,
  kStandardOutput,
  kStandardError,
  kExec,
};

// What a child whose set-up or exec failed writes to the error pipe, in one write of a few
// bytes, which a pipe delivers whole.
struct ChildReport {
  ChildStep step;
  int error;
};

// The failure for a report: "fork/exec <path>: <error>" for the exec itself, as for any
// program that cannot be executed; "fork/exec <path>: <step>: <error>" for a step before it,
// so that a descriptor that could not be put in place is not taken for a program that cannot
// run.
Error ChildFailure(const std::string& path, const ChildReport& report) {
  std::string text = "fork/exec " + path + ": ";
  switch (report.step) {
    case ChildStep::kSignalActions: text += "reset signal actions: "; break;
    case ChildStep::kSignalMask: text += "clear signal mask: "; break;
    case ChildStep::kStandardInput: text += "set up standard input: "; break;
    case ChildStep::kStandardOutput: text += "set up standard output: "; break;
    case ChildStep::kStandardError: text += "set up standard error: "; break;
    case ChildStep::kExec: break;
  }
  return Error::Failure(text + ErrnoText(report.error));
}

// Moves fd to target for the new program. dup2 onto the same number would leave the
// close-on-exec flag set, so that case clears the flag instead.
SysResult MoveForExec(int fd, int target) {
  if (fd == target) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags < 0 || fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) < 0) return {-1, errno};
    return {};
  }
  return RetryOnInterrupt([&] { return dup2(fd, target); });
}

[[noreturn]] void FailInChild(int error_fd, ChildStep step, int error_number) {
  const ChildReport report = {step, error_number};
  (void)WriteAllOrErrno(error_fd,
                        std::string_view(reinterpret_cast<const char*>(&report), sizeof report));
  _exit(127);
}

// Runs in the child, with every signal blocked. Handlers the program installed would run
// here in the parent's memory, so each caught signal goes back to its default action before
// the mask is cleared; ignored signals stay ignored, as they would across exec. SIGXFSZ,
// which the program ignores for its own sake, goes back to what the program was given.
//
// Every call here sets errno, which after vfork is the parent's own errno (see StartChild);
// the child's errors go to the parent through the error pipe only.
[[noreturn]] void RunChild(const ChildPlan& plan) {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) != 0) continue;  // not a valid number
    const bool caught = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
    const bool reset = caught || (signal_number == SIGXFSZ && plan.reset_file_size_signal);
    if (!reset) continue;
    if (const SysResult done = SetSignalAction(signal_number, SIG_DFL); done.failed()) {
      FailInChild(plan.error_fd, ChildStep::kSignalActions, done.error);
    }
  }
  sigset_t empty;
  sigemptyset(&empty);
  if (sigprocmask(SIG_SETMASK, &empty, nullptr) != 0) {
    FailInChild(plan.error_fd, ChildStep::kSignalMask, errno);
  }
  const struct {
    int fd;
    int target;
    ChildStep step;
  } moves[] = {{plan.input_fd, STDIN_FILENO, ChildStep::kStandardInput},
               {plan.output_fd, STDOUT_FILENO, ChildStep::kStandardOutput},
               {plan.output_fd, STDERR_FILENO, ChildStep::kStandardError}};
  // Without descriptors of its own to move, the child keeps the program's standard streams.
  for (const auto& move : moves) {
    if (plan.input_fd < 0) break;
    if (const SysResult moved = MoveForExec(move.fd, move.target); moved.failed()) {
      FailInChild(plan.error_fd, move.step, moved.error);
    }
  }
  execve(plan.path, plan.argv, plan.envp);
  FailInChild(plan.error_fd, ChildStep::kExec, errno);
}

// How the parent goes on while the child starts.
enum class Start {
  kAwaitExec,     // vfork where there is one: the parent waits until the child has executed
                  // or failed, and shares its memory meanwhile instead of copying it
  kInBackground,  // fork: the parent goes on at once, while the child runs on its own copy
};

// Starts the child with every signal blocked in both processes until the child has reset its
// handlers. Gives the child's process id, or the errno of the failed vfork or fork.
SysResult StartChild(const ChildPlan& plan, Start start) {
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &saved);
#if CCOMMIT_HAVE_VFORK
  const pid_t pid = start == Start::kAwaitExec ? vfork() : fork();
#else
  (void)start;
  const pid_t pid = fork();
#endif
  if (pid == 0) RunChild(plan);
  // The child of vfork ran on this process's memory, errno included, until it executed git or
  // exited: after a successful vfork errno holds whatever the child's last call left there.
  // So errno is taken only when no child was started, right here, before any other call.
  const SysResult started = pid < 0 ? SysResult{-1, errno} : SysResult{pid, 0};
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  return started;
}

// "signal: <name>[ (core dumped)]" for a child ended by a signal.
Error KilledBy(int status) {
  std::string text = "signal: " + SignalName(WTERMSIG(status));
  if (CoreDumped(status)) text += " (core dumped)";
  return Error::Failure(std::move(text));
}

// Reads the error pipe to its end (the child closed it by exec or by exit). Gives the child's
// report, or nothing when the pipe ended without one, that is, when the exec succeeded. A
// read of a pipe fails only when interrupted, which is retried; if it failed all the same,
// the child is taken as started, and its exit status tells the rest (127 after a failure).
std::optional<ChildReport> ReadChildReport(int fd) {
  ChildReport report;
  const SysResult got = ReadUpTo(fd, reinterpret_cast<char*>(&report), sizeof report);
  if (got.failed() || got.value != static_cast<long>(sizeof report)) return std::nullopt;
  // A shorter read met the end already. Nothing follows a report; read to the end all the same.
  (void)DiscardRest(fd);
  return report;
}

Expected<int> Reap(pid_t pid) {
  int status;
  if (const SysResult reaped = RetryOnInterrupt([&] { return waitpid(pid, &status, 0); });
      reaped.failed()) {
    return SystemFailure("wait", reaped.error);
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

Expected<Invocation> Prepare(const std::string& name, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& settings) {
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
  // The settings go first, so that they win over inherited entries of the same name.
  std::vector<const char*> environment;
  for (const std::string& setting : settings) environment.push_back(setting.c_str());
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    environment.push_back(*entry);
  }
  environment.push_back(nullptr);
  invocation.envp = ChildEnvironment(environment.data());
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
  if (const SysResult opened = OpenPipe(pipe_ends); opened.failed()) {
    return SystemFailure("pipe2", opened.error);
  }
  Descriptor error_read_end(pipe_ends[0]);
  Descriptor error_write_end(pipe_ends[1]);
  // As for a gathered run; it cannot fail for a valid signal.
  (void)SetSignalAction(SIGCHLD, SIG_DFL);
  const ChildPlan plan = {invocation.path.c_str(),
                          invocation.argv.data(),
                          const_cast<char* const*>(invocation.envp.data()),
                          -1,
                          -1,
                          error_write_end.get(),
                          !FileSizeSignalIgnoredAtStart()};
  // The child has its own signal actions from here on (vfork returns once it has executed;
  // fork copied them), so ignoring the two signals now does not reach it.
  const SysResult started = StartChild(plan, Start::kAwaitExec);
  error_write_end.Close();
  if (started.failed()) return SystemFailure(fork_exec, started.error);
  const pid_t pid = static_cast<pid_t>(started.value);
  InteractiveSignalsIgnored ignored;
  if (const std::optional<ChildReport> report = ReadChildReport(error_read_end.get())) {
    (void)Reap(pid);
    return ChildFailure(invocation.path, *report);
  }
  Expected<int> status = Reap(pid);
  if (!status.ok()) return status.error();
  if (WIFSIGNALED(status.value())) return KilledBy(status.value());
  Finished finished;
  finished.status = WEXITSTATUS(status.value());
  return finished;
}

// A child started by StartPiped: its process, the reading end of its output pipe and, until
// it has been read, the reading end of its error pipe (-1 once read).
struct PipedChild {
  pid_t pid;
  int read_fd;
  int report_fd = -1;
};

// Starts the prepared program with standard input on /dev/null and standard output and error
// on one pipe. With Start::kAwaitExec, gives it once it has executed (or the failure that kept
// it from executing); with Start::kInBackground, at once, with the error pipe still to read.
Expected<PipedChild> StartPiped(const Invocation& invocation, const std::string& fork_exec,
                                Start start = Start::kAwaitExec) {
  const SysResult null_fd =
      RetryOnInterrupt([] { return open("/dev/null", O_RDONLY | O_CLOEXEC); });
  if (null_fd.failed()) return SystemFailure("open /dev/null", null_fd.error);
  Descriptor null_input(static_cast<int>(null_fd.value));
  int pipe_ends[2];
  if (const SysResult opened = OpenPipe(pipe_ends); opened.failed()) {
    return SystemFailure("pipe2", opened.error);
  }
  Descriptor read_end(pipe_ends[0]);
  Descriptor write_end(pipe_ends[1]);
  if (const SysResult opened = OpenPipe(pipe_ends); opened.failed()) {
    return SystemFailure("pipe2", opened.error);
  }
  Descriptor error_read_end(pipe_ends[0]);
  Descriptor error_write_end(pipe_ends[1]);

  // A child's exit can only be waited for with SIGCHLD at its default action: when it is
  // ignored, the system reaps children itself and waiting fails. The program may have been
  // started that way; the child and its own children must not inherit it either.
  // It cannot fail for a valid signal.
  (void)SetSignalAction(SIGCHLD, SIG_DFL);

  const ChildPlan plan = {invocation.path.c_str(),
                          invocation.argv.data(),
                          const_cast<char* const*>(invocation.envp.data()),
                          null_input.get(),
                          write_end.get(),
                          error_write_end.get(),
                          !FileSizeSignalIgnoredAtStart()};
  const SysResult started = StartChild(plan, start);
  null_input.Close();
  write_end.Close();
  error_write_end.Close();
  if (started.failed()) return SystemFailure(fork_exec, started.error);
  const pid_t pid = static_cast<pid_t>(started.value);
  if (start == Start::kInBackground) {
    return PipedChild{pid, read_end.Release(), error_read_end.Release()};
  }
  if (const std::optional<ChildReport> report = ReadChildReport(error_read_end.get())) {
    (void)Reap(pid);
    return ChildFailure(invocation.path, *report);
  }
  return PipedChild{pid, read_end.Release()};
}

// Hands the started child's pipe to drain(fd), which must read it to its end, closes it, then
// reaps the child and gives its exit status.
template <typename Drain>
Expected<int> FinishPiped(const PipedChild& child, Drain&& drain) {
  // Everything the child and any process that inherited the pipe from it write is read, until
  // all of them have closed it; only then is the child reaped.
  Descriptor read_end(child.read_fd);
  drain(read_end.get());
  read_end.Close();

  Expected<int> status = Reap(child.pid);
  if (!status.ok()) return status.error();
  if (WIFSIGNALED(status.value())) return KilledBy(status.value());
  return WEXITSTATUS(status.value());
}

// StartPiped, then FinishPiped.
template <typename Drain>
Expected<int> RunPiped(const Invocation& invocation, const std::string& fork_exec, Drain&& drain) {
  Expected<PipedChild> child = StartPiped(invocation, fork_exec);
  if (!child.ok()) return child.error();
  return FinishPiped(child.value(), drain);
}

// Drains fd into a Finished, for StartedProgram::Finish and RunProgram.
Expected<Finished> FinishGathering(const PipedChild& child) {
  // Nothing on the way to the reaping allocates except the buffer's growth, which drops what
  // it cannot hold rather than fail.
  Finished finished;
  Expected<int> status =
      FinishPiped(child, [&finished](int fd) { finished.output.ReadAll(fd); });
  if (!status.ok()) return status.error();
  finished.status = status.value();
  return finished;
}

}  // namespace

Expected<Finished> RunProgram(const std::string& name, const std::vector<std::string>& arguments,
                              Streams streams) {
  // The child is given back the SIGXFSZ action the program started with, and the pipe must not
  // take the number of a standard descriptor that was missing at start.
  assert(InheritedStateSettled() && "RunProgram before SettleInheritedState");
  Expected<Invocation> prepared =
      UnlessOutOfMemory("fork/exec " + name, [&] { return Prepare(name, arguments, {}); });
  if (!prepared.ok()) return prepared.error();
  const Invocation& invocation = prepared.value();
  const std::string fork_exec = "fork/exec " + invocation.path;
  if (streams == Streams::kInherited) return RunInherited(invocation, fork_exec);
  Expected<PipedChild> child = StartPiped(invocation, fork_exec);
  if (!child.ok()) return child.error();
  return FinishGathering(child.value());
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      report_fd_(std::exchange(other.report_fd_, -1)),
      path_(std::move(other.path_)) {}

StartedProgram::~StartedProgram() {
  if (pid_ < 0) return;
  close(fd_);
  close(report_fd_);
  (void)Reap(pid_);
}

Expected<Finished> StartedProgram::Finish() {
  assert(pid_ >= 0 && "Finish of a program already finished");
  const PipedChild child = {std::exchange(pid_, -1), std::exchange(fd_, -1)};
  Descriptor report_end(std::exchange(report_fd_, -1));
  if (const std::optional<ChildReport> report = ReadChildReport(report_end.get())) {
    close(child.read_fd);
    (void)Reap(child.pid);
    return ChildFailure(path_, *report);
  }
  report_end.Close();
  return FinishGathering(child);
}

Expected<StartedProgram> StartProgram(const std::string& name,
                                      const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& settings) {
  assert(InheritedStateSettled() && "StartProgram before SettleInheritedState");
  Expected<Invocation> prepared =
      UnlessOutOfMemory("fork/exec " + name, [&] { return Prepare(name, arguments, settings); });
  if (!prepared.ok()) return prepared.error();
  const Invocation& invocation = prepared.value();
  Expected<PipedChild> child =
      StartPiped(invocation, "fork/exec " + invocation.path, Start::kInBackground);
  if (!child.ok()) return child.error();
  return StartedProgram(child.value().pid, child.value().read_fd, child.value().report_fd,
                        invocation.path);
}

Expected<int> RunProgramWithOutput(const std::string& name, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& settings,
                                   const std::function<void(std::string_view)>& take) {
  assert(InheritedStateSettled() && "RunProgramWithOutput before SettleInheritedState");
  Expected<Invocation> prepared =
      UnlessOutOfMemory("fork/exec " + name, [&] { return Prepare(name, arguments, settings); });
  if (!prepared.ok()) return prepared.error();
  const Invocation& invocation = prepared.value();
  // One pipe's worth at a time, in a buffer allocated before the program starts. Not a static
  // one: 64 KiB in the middle of the program's zeroed data would cost every run a page fault
  // more, since the variables on either side of it no longer share a page.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kMinimumRead]);
  if (buffer == nullptr) return Error::Failure(OutOfMemoryText("fork/exec " + name));
  bool out_of_memory = false;
  Expected<int> status = RunPiped(invocation, "fork/exec " + invocation.path, [&](int fd) {
    for (;;) {
      const SysResult n = ReadSomeOrErrno(fd, buffer.get(), kMinimumRead);
      // A read error ends the output like end of file.
      if (n.failed() || n.value == 0) return;
      try {
        take(std::string_view(buffer.get(), static_cast<size_t>(n.value)));
      } catch (const std::bad_alloc&) {
        out_of_memory = true;
        (void)DiscardRest(fd);  // read to its end all the same, so that the program can finish
        return;
      }
    }
  });
  if (status.ok() && out_of_memory) return Error::Failure(OutOfMemoryText("read"));
  return status;
}
