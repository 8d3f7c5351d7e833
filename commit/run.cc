/*
 * Runs a child program to its end and reports what it wrote and how it ended. RunProgram finds the
 * program, spawns it on /dev/null and a pipe, drains the pipe into an OutputBuffer and then waits.
 * The order matters: the parent's write end must be closed before reading, or end of file never
 * comes, and reading precedes waiting, because a child blocked on a full pipe would never exit.
 * The outcome starts as kFailed, so the early returns only fill in failure.
 */
#include "commit/run.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/io.h"
#include "commit/git_path.h"
#include "commit/sys_text.h"

extern char** environ;

namespace {

// Both the smallest allocation and the free room ReadAll demands before each read.
constexpr size_t kMinimumRead = size_t{64} * 1024;

// Takes the number as an argument because posix_spawn returns its error instead of setting errno,
// and running out of memory is reported as a plain ENOMEM.
Error SystemFailure(const std::string& operation, int error_number) {
  return Error::Failure(operation + ": " + ErrnoText(error_number));
}

// Owns one descriptor, so that the early returns in RunProgram leak nothing. Copying is off, since
// two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    // Without this the destructor would close the number again, by then perhaps another file's.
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
  // On self-assignment the free below would leave data_ pointing at released memory.
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

OutputBuffer::~OutputBuffer() { std::free(data_); }

// Doubles until the room suffices: with 65536 bytes of capacity, 10000 used and 65536 wanted,
// 55536 are free, so capacity becomes 131072. size_ never exceeds capacity_, so the subtraction
// cannot wrap.
bool OutputBuffer::Reserve(size_t extra) {
  if (capacity_ - size_ >= extra) return true;
  size_t capacity = capacity_ < kMinimumRead ? kMinimumRead : capacity_;
  while (capacity - size_ < extra) capacity *= 2;
  // A failed realloc keeps the old block, so data_ is replaced only on success and stays valid for
  // the destructor.
  void* grown = std::realloc(data_, capacity);
  if (grown == nullptr) return false;
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return true;
}

bool OutputBuffer::ReadAll(int fd) {
  for (;;) {
    if (!Reserve(kMinimumRead)) return false;
    const ssize_t n = ReadSome(fd, data_ + size_, capacity_ - size_);
    if (n <= 0) return true;
    size_ += static_cast<size_t>(n);
  }
}

// The result borrows the strings of environment, which must stay unchanged until the spawn.
std::vector<const char*> ChildEnvironment(const char* const* environment) {
  std::vector<const char*> kept;
  std::unordered_set<std::string_view> names;
  for (const char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.empty()) continue;
    // An entry without "=" counts whole as its name, as find then gives npos. Of "A=1" and "A=2"
    // only "A=1" is kept.
    if (names.insert(text.substr(0, text.find('='))).second) kept.push_back(*entry);
  }
  kept.push_back(nullptr);
  return kept;
}

RunOutcome RunProgram(const std::string& name, const std::vector<std::string>& arguments,
                      const sigset_t& reset_signals) {
  RunOutcome outcome;
  Expected<std::string> program = LookPath(name, std::getenv("PATH"));
  if (!program.ok()) {
    outcome.failure = program.error();
    return outcome;
  }

  int fd;
  do {
    fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  Descriptor null_input(fd);
  if (null_input.get() < 0) {
    outcome.failure = SystemFailure("open /dev/null", errno);
    return outcome;
  }
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    outcome.failure = SystemFailure("pipe2", errno);
    return outcome;
  }
  Descriptor read_end(pipe_ends[0]);
  Descriptor write_end(pipe_ends[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 lack close-on-exec, so they survive the exec while the originals
  // close.
  posix_spawn_file_actions_adddup2(&actions, null_input.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDERR_FILENO);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t empty;
  sigemptyset(&empty);
  // A signal mask survives exec, so signals blocked in the caller would otherwise stay blocked in
  // the child.
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setsigdefault(&attributes, &reset_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<const char*> envp = ChildEnvironment(environ);

  pid_t pid;
  const int spawn_error = posix_spawn(&pid, program.value().c_str(), &actions, &attributes,
                                      argv.data(), const_cast<char* const*>(envp.data()));
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  null_input.Close();
  write_end.Close();
  if (spawn_error != 0) {
    outcome.failure = SystemFailure("fork/exec " + program.value(), spawn_error);
    return outcome;
  }

  // Everything git and any process that inherited the pipe from it write, until all of them
  // have closed it; only then is git reaped.
  const bool gathered = outcome.output.ReadAll(read_end.get());
  // If memory ran out, the child may still be writing; with no reader left its writes fail instead
  // of blocking, and the wait below can end.
  read_end.Close();

  int status;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    outcome.failure = SystemFailure("wait", errno);
    return outcome;
  }
  // Reported only after the wait, so that the child is reaped in this case too.
  if (!gathered) {
    outcome.failure = SystemFailure("read", ENOMEM);
    return outcome;
  }
  if (WIFSIGNALED(status)) {
    outcome.kind = RunOutcome::Kind::kSignaled;
    std::string text = "signal: " + SignalName(WTERMSIG(status));
    if (WCOREDUMP(status)) text += " (core dumped)";
    outcome.failure = Error::Failure(std::move(text));
    return outcome;
  }
  outcome.kind = RunOutcome::Kind::kExited;
  outcome.status = WEXITSTATUS(status);
  // A nonzero status still counts as kExited, with failure set as well; status 0 leaves failure
  // empty.
  if (outcome.status != 0) {
    outcome.failure = Error::Failure("exit status " + std::to_string(outcome.status));
  }
  return outcome;
}
