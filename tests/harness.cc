// Running ccommit from the end-to-end tests (see harness.h).

#include "harness.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>

#ifndef CCOMMIT_BINARY
#error "CCOMMIT_BINARY must name the ccommit binary"
#endif
#ifndef FAKE_GIT_BINARY
#error "FAKE_GIT_BINARY must name the fake git binary"
#endif

namespace e2e {

namespace {

// Runs a command as a child process with each standard stream wired as the test asked, moves data
// under one deadline and reports how the command ended. The Process constructor forks and returns
// once exec has succeeded or failed. Pump is then the one loop that feeds input, gathers output
// and looks for the exit; the waiting methods call it with different goals. They share
// descriptors, result and deadline, so output read while waiting for a prompt is still in the
// final Result. Sandbox supplies the directory, environment and fake git, and the checks at the
// end judge printed text.
long Now() {
  struct timespec now;
  // The monotonic clock does not follow changes of the system time, so a deadline computed from it
  // cannot jump.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec;
}

// A positive number in CCOMMIT_TEST_TIMEOUT wins; text that strtol reads as zero or less falls
// back to the default. Under a wrapper the default is ten times longer, 600 seconds instead of 60.
long TimeoutSeconds() {
  if (const char* value = std::getenv("CCOMMIT_TEST_TIMEOUT")) {
    const long seconds = std::strtol(value, nullptr, 10);
    if (seconds > 0) return seconds;
  }
  return Wrapper().empty() ? 60 : 600;
}

// Reads errno at the time of the call, so nothing that may change errno can come between the
// failed call and this one.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

[[noreturn]] void Fatal(const std::string& what) {
  std::fprintf(stderr, "harness: %s\n", what.c_str());
  std::abort();
}

// A copy of fd numbered 3 or higher, close-on-exec, so that placing the standard descriptors
// in the child never overwrites a descriptor that is still to be placed.
int AboveStandard(int fd) {
  // A negative fd passes through unchanged, so callers can wrap a call that opens something and
  // test for failure afterwards.
  if (fd < 0 || fd > 2) return fd;
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) Fatal(Errno("fcntl F_DUPFD_CLOEXEC"));
  // The original number is given up here; the caller may use only the returned one.
  close(fd);
  return copy;
}

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) Fatal(Errno("fcntl O_NONBLOCK"));
}

// Needed because execve does not search PATH. An empty entry means the current directory: with
// "/a::/b" the name x is tried as /a/x, ./x and /b/x. If nothing is executable the bare name comes
// back, and the failure shows up when the command is started.
std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view entries = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = entries.find(':');
    std::string candidate(entries.substr(0, colon));
    if (candidate.empty()) candidate.push_back('.');
    candidate.push_back('/');
    candidate.append(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    entries.remove_prefix(colon + 1);
  }
  return name;
}

struct Pipe {
  int read = -1;
  int write = -1;
};

// Both ends are close-on-exec, so the program does not keep a copy of the harness's end; such a
// copy would hide end of file or a broken pipe from it.
Pipe MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) Fatal(Errno("pipe2"));
  return {AboveStandard(ends[0]), AboveStandard(ends[1])};
}

int OpenOrDie(const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC);
  if (fd < 0) Fatal(Errno(std::string("open ") + path));
  return AboveStandard(fd);
}

// Where a standard descriptor of the child comes from, and what the harness keeps.
struct Plumbing {
  int child = -1;   // becomes the standard descriptor (-1: left closed)
  int parent = -1;  // the harness's end
};

// The caller owns both descriptors and closes the child's one after the fork. A parent of -1 means
// that nothing is read back.
Plumbing OutputPlumbing(Output kind, const std::string& file) {
  switch (kind) {
    case Output::kCapture: {
      const Pipe pipe = MakePipe();
      // Only the harness's end is non-blocking. The write end has its own open file description,
      // so the program still sees a blocking pipe.
      SetNonBlocking(pipe.read);
      return {pipe.write, pipe.read};
    }
    case Output::kNull:
      return {OpenOrDie("/dev/null", O_WRONLY), -1};
    case Output::kClosed:
      return {-1, -1};
    case Output::kBrokenPipe: {
      const Pipe pipe = MakePipe();
      // With the only reader gone before the fork, the program's first write already meets a
      // broken pipe.
      close(pipe.read);
      return {pipe.write, -1};
    }
    case Output::kFile: {
      // If both outputs go to the file they are opened separately, each with its own offset;
      // O_APPEND keeps one from writing over the other.
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
      if (fd < 0) Fatal(Errno("open " + file));
      return {AboveStandard(fd), -1};
    }
    case Output::kTerminal:
      break;  // set up with the terminal
  }
  return {-1, -1};
}

// Repeats after partial writes and interruptions. It is meant for blocking descriptors: EAGAIN
// would end in Fatal.
void WriteAllOrDie(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fatal(Errno("write"));
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// A file holds the whole input before the program starts, so there is no parent end to feed. A
// pipe returns its write end, which Pump fills and closes.
Plumbing InputPlumbing(Input kind, const std::string& input) {
  switch (kind) {
    case Input::kFile: {
      // An unnamed regular file: memfd where the system has it, else a removed temporary file.
#ifdef MFD_CLOEXEC
      const int fd = AboveStandard(memfd_create("ccommit-input", MFD_CLOEXEC));
      if (fd < 0) Fatal(Errno("memfd_create"));
#else
      char name[] = "/tmp/ccommit-input-XXXXXX";
      const int fd = AboveStandard(mkstemp(name));
      if (fd < 0) Fatal(Errno("mkstemp"));
      unlink(name);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
#endif
      WriteAllOrDie(fd, input);
      // The child shares this file offset, so without the rewind the program would start at end of
      // file.
      if (lseek(fd, 0, SEEK_SET) != 0) Fatal(Errno("lseek"));
      return {fd, -1};
    }
    case Input::kPipe: {
      const Pipe pipe = MakePipe();
      // A program that does not read must not block the harness in write, since the same loop has
      // to go on draining its outputs.
      SetNonBlocking(pipe.write);
      return {pipe.read, pipe.write};
    }
    case Input::kNull:
      return {OpenOrDie("/dev/null", O_RDONLY), -1};
    case Input::kClosed:
      return {-1, -1};
    case Input::kUnreadable:
      // The descriptor is open but write-only, so a read fails with an error instead of giving end
      // of file as kNull does.
      return {OpenOrDie("/dev/null", O_WRONLY), -1};
    case Input::kTerminal:
      break;  // set up with the terminal
  }
  return {-1, -1};
}

// The pointers borrow from texts, which must stay alive and unchanged until exec. The null at the
// end is how execve finds the length.
std::vector<char*> CStrings(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ChildFails(int report_fd, int error_number) {
  [[maybe_unused]] ssize_t ignored = write(report_fd, &error_number, sizeof error_number);
  // _exit leaves out exit handlers and the flushing of stdio buffers, both of which are copies
  // belonging to the test process.
  _exit(127);
}

}  // namespace

const std::string& CcommitPath() {
  static const std::string path = CCOMMIT_BINARY;
  return path;
}

const std::string& FakeGitPath() {
  static const std::string path = FAKE_GIT_BINARY;
  return path;
}

// The words are split at white space, with no quoting, once on first use; later changes of the
// variable are not seen. Unset or blank gives an empty list, which means no wrapper.
const std::vector<std::string>& Wrapper() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> split;
    const char* value = std::getenv("CCOMMIT_TEST_WRAPPER");
    std::istringstream stream(value != nullptr ? value : "");
    std::string word;
    while (stream >> word) split.push_back(word);
    if (!split.empty()) split[0] = FindOnPath(split[0]);
    return split;
  }();
  return words;
}

// True tells the caller to leave out this one case, while the rest of the test goes on; the
// printed line keeps the gap visible.
bool SkippedUnderWrapper(std::string_view test_case, std::string_view needs) {
  if (Wrapper().empty()) return false;
  std::cout << "[ SKIPPED  ] " << test_case << ": needs " << needs
            << ", which CCOMMIT_TEST_WRAPPER does not give\n";
  return true;
}

bool UnderQemu() {
  static const bool under = [] {
    const char* value = std::getenv("CCOMMIT_TEST_UNDER_QEMU");
    return value != nullptr && std::string_view(value) == "1";
  }();
  return under;
}

namespace {

// "Suite.Test (case)" for a case of the running test.
std::string CaseOfRunningTest(std::string_view test_case) {
  std::string name(test_case);
  // Outside a running test there is no test info, and the case's name is used alone.
  if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info()) {
    name = std::string(test->test_suite_name()) + "." + test->name() + " (" + name + ")";
  }
  return name;
}

}  // namespace

bool SkippedWithoutProc(const fake_git::Record& record, std::string_view check) {
  if (record.descriptors_known) return false;
  const std::string name = CaseOfRunningTest(check);
  std::cout << "[ SKIPPED  ] " << name << ": this system has no /proc, from which the fake git "
            << "learns descriptors and the controlling terminal\n";
  return true;
}

bool SkippedUnderQemu(std::string_view test_case, std::string_view reason) {
  if (!UnderQemu()) return false;
  const std::string name = CaseOfRunningTest(test_case);
  std::cout << "[ SKIPPED  ] " << name << ": skipped under qemu-user: " << reason << "\n";
  std::cerr << "skipped under qemu-user: " << name << ": " << reason << "\n";
  return true;
}

// The time limit is asked first because a program killed for it also has a signal recorded, and
// "signal 9" would hide the cause.
std::string Result::Describe() const {
  if (timed_out) return "timed out";
  if (exited) return "exit " + std::to_string(status);
  return "signal " + std::to_string(signal);
}

// Prepares everything that needs memory before the fork, which leaves the child with little but
// system calls. If the program cannot be started the test gets a failure, and a later Wait reports
// the child's exit status 127.
Process::Process(const Command& command) {
  // The harness itself must survive writing to a program that has stopped reading.
  signal(SIGPIPE, SIG_IGN);
  // One deadline covers the object's whole life; successive waits share it and do not each get a
  // new allowance.
  deadline_ = Now() + TimeoutSeconds();

  std::vector<std::string> argv;
  const std::string program = command.program.empty() ? CcommitPath() : command.program;
  std::string executable = program;
  // The wrapper becomes the executed file and the program one of its arguments: wrapper "w -q"
  // with program p and argument -edit gives w -q p -edit.
  if (command.wrapped && !Wrapper().empty()) {
    argv = Wrapper();
    executable = argv[0];
  }
  argv.push_back(program);
  argv.insert(argv.end(), command.args.begin(), command.args.end());
  std::vector<char*> child_argv = CStrings(argv);
  std::vector<char*> child_env = CStrings(command.env);

  const bool input_on_terminal = command.terminal || command.stdin_kind == Input::kTerminal;
  const bool output_on_terminal = command.terminal || command.stdout_kind == Output::kTerminal;
  const bool error_on_terminal = command.terminal || command.stderr_kind == Output::kTerminal;
  terminal_ = input_on_terminal || output_on_terminal || error_on_terminal;
  Plumbing standard[3];
  int terminal_slave = -1;
  if (terminal_) {
    // O_NOCTTY keeps the test process from taking this terminal as its own controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) Fatal(Errno("posix_openpt"));
    const char* slave_name = ptsname(master);
    if (slave_name == nullptr) Fatal(Errno("ptsname"));
    terminal_slave = OpenOrDie(slave_name, O_RDWR | O_NOCTTY);
    struct termios settings;
    if (tcgetattr(terminal_slave, &settings) != 0) Fatal(Errno("tcgetattr"));
    // Echo would send typed text back into the gathered output, and output processing could turn
    // "\n" into "\r\n"; both would spoil exact comparisons. Line editing and the interrupt
    // characters stay as they were.
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tcsetattr(terminal_slave, TCSANOW, &settings) != 0) Fatal(Errno("tcsetattr"));
    terminal_fd_ = AboveStandard(master);
    SetNonBlocking(terminal_fd_);
  }
  // What the program writes on the terminal is read through a copy of the master side, so
  // that reading can end while typing goes on.
  const auto terminal_reader = [&] {
    // The copy shares the master's open file description, so it is non-blocking as well.
    const int copy = fcntl(terminal_fd_, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) Fatal(Errno("fcntl F_DUPFD_CLOEXEC"));
    return copy;
  };
  standard[0] = input_on_terminal ? Plumbing{terminal_slave, -1}
                                  : InputPlumbing(command.stdin_kind, command.input);
  standard[1] = output_on_terminal ? Plumbing{terminal_slave, terminal_reader()}
                                   : OutputPlumbing(command.stdout_kind, command.output_file);
  // A terminal has a single output stream. When both outputs are on it, the reader made for stdout
  // gathers them together and result_.err stays empty.
  standard[2] = error_on_terminal
                    ? Plumbing{terminal_slave, output_on_terminal ? -1 : terminal_reader()}
                    : OutputPlumbing(command.stderr_kind, command.output_file);
  stdin_fd_ = standard[0].parent;
  stdout_fd_ = standard[1].parent;
  stderr_fd_ = standard[2].parent;
  // Only a pipe has a harness end here. For a file the input is already in place, and on a
  // terminal command.input is not sent: tests use Type.
  if (stdin_fd_ >= 0) pending_input_ = command.input;
  if (command.nonblocking) {
    for (const Plumbing& plumbing : standard) {
      if (plumbing.child >= 0) SetNonBlocking(plumbing.child);
    }
  }

  sigset_t blocked;
  sigemptyset(&blocked);
  for (int sig : command.blocked_signals) sigaddset(&blocked, sig);
  sigset_t ignored;
  sigemptyset(&ignored);
  for (int sig : command.ignored_signals) sigaddset(&ignored, sig);
  // Tells whether exec worked. A successful exec closes the write end, so the harness reads end of
  // file; a failed step in the child writes its errno first.
  const Pipe report = MakePipe();
  const char* cwd = command.cwd.empty() ? nullptr : command.cwd.c_str();

  pid_ = fork();
  if (pid_ < 0) Fatal(Errno("fork"));
  if (pid_ == 0) {
    if (terminal_) {
      // Only a session leader without a controlling terminal can take one, so setsid has to come
      // first.
      if (setsid() < 0 || ioctl(terminal_slave, TIOCSCTTY, 0) != 0) ChildFails(report.write, errno);
    } else if (command.new_session) {
      if (setsid() < 0) ChildFails(report.write, errno);
    } else {
      setpgid(0, 0);  // its own process group: nothing aimed at the test's group reaches it
    }
    // dup2 makes copies without close-on-exec, so these three survive exec while their sources do
    // not. One source may serve several numbers, as the terminal does.
    for (int fd = 0; fd < 3; ++fd) {
      if (standard[fd].child < 0) {
        close(fd);
      } else if (dup2(standard[fd].child, fd) < 0) {
        ChildFails(report.write, errno);
      }
    }
    // Whatever the test process inherited (from ctest, a shell, a debugger) is not passed on.
#ifdef CLOSE_RANGE_CLOEXEC
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
#endif
    {
      // Marking instead of closing keeps report.write usable until exec. The loop does the work
      // where close_range is not available or fails.
      for (int fd = 3; fd < 65536; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    // Ignored signals stay ignored across exec, so without this the program would inherit the
    // harness's ignored SIGPIPE. Each signal is set either to ignored, if the command asks for it,
    // or to its default action.
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sig == SIGKILL || sig == SIGSTOP) continue;
      action.sa_handler = sigismember(&ignored, sig) == 1 ? SIG_IGN : SIG_DFL;
      sigaction(sig, &action, nullptr);  // fails harmlessly for the C library's own signals
    }
    // SIG_SETMASK replaces the mask inherited from the test process, so exactly the signals asked
    // for are blocked.
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
    umask(command.umask);
    // This comes before execve, so a relative executable path is looked up from command.cwd.
    if (cwd != nullptr && chdir(cwd) != 0) ChildFails(report.write, errno);
    // Applied last, so that a tight limit bears on the program and not on the steps above. The
    // hard limit is lowered too, which keeps an unprivileged program from raising it again.
    for (const auto& [resource, value] : command.limits) {
      const struct rlimit limit = {value, value};
      if (setrlimit(resource, &limit) != 0) ChildFails(report.write, errno);
    }
    execve(executable.c_str(), child_argv.data(), child_env.data());
    ChildFails(report.write, errno);
  }

  // Must come before the read below: while the harness held a write end of its own, a successful
  // exec would never show as end of file.
  close(report.write);
  for (const Plumbing& plumbing : standard) {
    // The child's ends are closed here so that outputs reach end of file once the program has
    // gone. The terminal's descriptor may stand in several entries and is closed once, after the
    // loop.
    if (plumbing.child >= 0 && plumbing.child != terminal_slave) close(plumbing.child);
  }
  if (terminal_slave >= 0) close(terminal_slave);
  int child_errno = 0;
  ssize_t n;
  do {
    n = read(report.read, &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  close(report.read);
  if (n > 0) {
    ADD_FAILURE() << "cannot start " << executable << ": " << std::strerror(child_errno);
  }
}

// A test may leave early, for example through a failed ASSERT, so a program still running is
// killed and reaped here before its descriptors are closed.
Process::~Process() {
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseFd(stdin_fd_);
  CloseFd(stdout_fd_);
  CloseFd(stderr_fd_);
  CloseFd(terminal_fd_);
  CloseFd(ready_fd_);
}

void Process::CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void Process::Signal(int sig) {
  // Once the child is reaped its process id can be given to another process, which must not get
  // the signal.
  if (!reaped_) kill(pid_, sig);
}

// Drops the reading end, so that the program's later writes meet a broken pipe.
void Process::CloseStdout() { CloseFd(stdout_fd_); }

// Records how the program ended, once. Without block it only looks, and leaves everything
// unchanged if the program is still running.
void Process::Reap(bool block) {
  if (reaped_) return;
  int status;
  pid_t waited;
  do {
    waited = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (waited < 0 && errno == EINTR);
  // With WNOHANG a running child gives 0, which ends here, as an error does.
  if (waited != pid_) return;
  reaped_ = true;
  if (WIFEXITED(status)) {
    result_.exited = true;
    result_.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result_.signal = WTERMSIG(status);
    result_.core_dumped = WCOREDUMP(status);
  }
}

// Moves data between the harness and the program until the goal is reached: the program has
// ended and its outputs are at end of file (kExit), the fake git has reported (kReady), or the
// terminal output holds text `count` times (kText). Gives false if the goal can no longer be
// reached or the time is up.
bool Process::Pump(Until until, std::string_view text, int count) {
  auto occurrences = [&] {
    int found = 0;
    // Searches everything gathered so far, not just new output, so waiting for the second showing
    // of a prompt needs a count of 2. Matches may overlap: "aa" is found twice in "aaa".
    for (size_t at = result_.out.find(text); at != std::string::npos;
         at = result_.out.find(text, at + 1)) {
      ++found;
    }
    return found;
  };
  for (;;) {
    if (until == Until::kText && occurrences() >= count) return true;
    if (until == Until::kReady && ready_text_.find('\n') != std::string::npos) return true;
    // With the program gone the rest of the input has no use, and an open pipe would keep waking
    // poll.
    if (reaped_ && stdin_fd_ >= 0) CloseFd(stdin_fd_);
    const bool outputs_open = stdout_fd_ >= 0 || stderr_fd_ >= 0;
    // The exit alone is not enough: a process started by the program may still hold an output
    // open, and what was written may still be unread.
    if (until == Until::kExit && reaped_ && !outputs_open) return true;
    if (until != Until::kExit && reaped_ && !outputs_open) return false;

    std::vector<pollfd> polled;
    if (stdin_fd_ >= 0) polled.push_back({stdin_fd_, POLLOUT, 0});
    if (stdout_fd_ >= 0) polled.push_back({stdout_fd_, POLLIN, 0});
    if (stderr_fd_ >= 0) polled.push_back({stderr_fd_, POLLIN, 0});
    if (until == Until::kReady && ready_fd_ >= 0) polled.push_back({ready_fd_, POLLIN, 0});

    const long left = deadline_ - Now();
    if (left <= 0) {
      result_.timed_out = true;
      return false;
    }
    // While nothing is left to read, look for the exit now and then.
    const int timeout_ms = outputs_open ? static_cast<int>(std::min(left, 1L) * 1000) : 20;
    const int ready = poll(polled.data(), polled.size(), timeout_ms);
    if (ready < 0 && errno != EINTR) Fatal(Errno("poll"));
    // The exit is looked for only when no descriptor was ready or both outputs are closed, so
    // reading goes ahead of reaping.
    if (ready == 0 || !outputs_open) Reap(false);
    if (ready <= 0) continue;

    for (const pollfd& entry : polled) {
      if (entry.revents == 0) continue;
      if (entry.fd == stdin_fd_) {
        // A pipe may take only part: of 100000 bytes it might accept 65536, and the next round
        // goes on from that offset.
        const std::string_view rest = std::string_view(pending_input_).substr(input_offset_);
        const ssize_t n = rest.empty() ? 0 : write(stdin_fd_, rest.data(), rest.size());
        if (n > 0) input_offset_ += static_cast<size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) CloseFd(stdin_fd_);  // reader gone
        // Closing is what gives the program end of file. With empty input it happens in the first
        // round, as offset and size are both 0.
        if (input_offset_ == pending_input_.size()) CloseFd(stdin_fd_);
        continue;
      }
      char buffer[65536];
      const ssize_t n = read(entry.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (entry.fd == ready_fd_) {
        if (n > 0) ready_text_.append(buffer, static_cast<size_t>(n));
        if (n <= 0) CloseFd(ready_fd_);
        continue;
      }
      std::string& sink = entry.fd == stderr_fd_ ? result_.err : result_.out;
      if (n > 0) {
        sink.append(buffer, static_cast<size_t>(n));
      } else if (entry.fd == stdout_fd_) {
        CloseFd(stdout_fd_);  // end of file, or EIO once the terminal's last user has gone
      } else {
        CloseFd(stderr_fd_);
      }
    }
  }
}

// Opening a FIFO for reading with O_NONBLOCK succeeds without a writer, so the wait stays under
// Pump's deadline. The line that arrives is read as a decimal process id; -1 means the report did
// not come.
pid_t Process::WaitForReady(const std::string& fifo) {
  ready_text_.clear();
  ready_fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (ready_fd_ < 0) Fatal(Errno("open " + fifo));
  const bool ok = Pump(Until::kReady);
  CloseFd(ready_fd_);
  if (!ok) return -1;
  return static_cast<pid_t>(std::strtol(ready_text_.c_str(), nullptr, 10));
}

bool Process::WaitForOutput(std::string_view text, int count) {
  return Pump(Until::kText, text, count);
}

void Process::Type(std::string_view bytes) {
  if (terminal_fd_ < 0) return;
  while (!bytes.empty()) {
    const ssize_t n = write(terminal_fd_, bytes.data(), bytes.size());
    // The master side is non-blocking, so a full terminal input queue shows as EAGAIN and is
    // waited for before the rest is written.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd entry = {terminal_fd_, POLLOUT, 0};
      poll(&entry, 1, 1000);
      continue;
    }
    if (n < 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

Result Process::Wait() {
  // For kExit Pump gives false only when the time is up. A program still running is then killed
  // and reaped, and the result keeps the output gathered until then.
  if (!Pump(Until::kExit) && !reaped_) {
    kill(pid_, SIGKILL);
    Reap(true);
    result_.timed_out = true;
  }
  return result_;
}

Result RunCommand(const Command& command) {
  Process process(command);
  return process.Wait();
}

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  // Returning 0 even when an entry cannot be removed lets the walk go on to the others.
  remove(path);
  return 0;
}

void CheckOk(int result, const std::string& what) {
  if (result != 0) Fatal(Errno(what));
}

}  // namespace

Sandbox::Sandbox() {
  const char* base = std::getenv("TMPDIR");
  // A relative TMPDIR is passed over because the commands run in another working directory, where
  // such a path would lead elsewhere.
  std::string pattern = (base != nullptr && *base == '/' ? std::string(base) : "/tmp");
  pattern += "/ccommit-e2e-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) Fatal(Errno("mkdtemp " + pattern));
  root_ = pattern;
  MakeDir("bin");
  MakeDir("record");
  InstallFakeGit(bin());
}

// FTW_DEPTH visits a directory's contents before the directory, which must be empty to be removed.
// FTW_PHYS removes symbolic links themselves, such as the one to the fake git, and does not follow
// them.
Sandbox::~Sandbox() { nftw(root_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

// This is the whole environment; nothing comes from the test process. PATH has the single entry
// bin(), where the fake git is installed, and TMPDIR is the root, where MessageFiles looks by
// default.
std::vector<std::string> Sandbox::Env(const std::string& actions) const {
  std::vector<std::string> env = {"PATH=" + bin(), "TMPDIR=" + root_,
                                  std::string(fake_git::kRecordVariable) + "=" + record_dir()};
  if (!actions.empty()) env.push_back(std::string(fake_git::kActionsVariable) + "=" + actions);
  return env;
}

Command Sandbox::Ccommit(std::vector<std::string> args, std::string input,
                         const std::string& actions) const {
  Command command;
  command.program = CcommitPath();
  command.args = std::move(args);
  command.env = Env(actions);
  command.input = std::move(input);
  command.cwd = root_;
  return command;
}

// Called between runs in one test, so that a record from an earlier run is not taken for the new
// one. A directory that cannot be opened counts as already clear.
void Sandbox::ClearRecord() const {
  DIR* dir = opendir(record_dir().c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') unlink((record_dir() + "/" + entry->d_name).c_str());
  }
  closedir(dir);
}

std::vector<std::string> Sandbox::MessageFiles(const std::string& dir) const {
  std::vector<std::string> names;
  DIR* stream = opendir(dir.empty() ? root_.c_str() : dir.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = readdir(stream)) {
    if (std::string_view(entry->d_name).starts_with("git_commit_")) names.push_back(entry->d_name);
  }
  closedir(stream);
  // readdir gives no fixed order; sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// An absolute path is taken as it is: "/x" stays "/x", while "gitdir" becomes root/gitdir.
// InstallFakeGit relies on this, as its path goes through here twice.
std::string Under(const std::string& root, std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  return root + "/" + std::string(path);
}

}  // namespace

void Sandbox::MakeDir(std::string_view relative) const {
  const std::string path = Under(root_, relative);
  CheckOk(mkdir(path.c_str(), 0755), "mkdir " + path);
}

void Sandbox::WriteFile(std::string_view relative, std::string_view content, mode_t mode) const {
  const std::string path = Under(root_, relative);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) Fatal(Errno("open " + path));
  WriteAllOrDie(fd, content);
  close(fd);
  // The mode given to open is reduced by the umask and has no effect on an existing file, so it is
  // set again exactly.
  CheckOk(chmod(path.c_str(), mode), "chmod " + path);
}

void Sandbox::Symlink(const std::string& target, std::string_view relative) const {
  const std::string path = Under(root_, relative);
  CheckOk(symlink(target.c_str(), path.c_str()), "symlink " + path);
}

std::string Sandbox::MakeFifo(std::string_view relative) const {
  const std::string path = Under(root_, relative);
  CheckOk(mkfifo(path.c_str(), 0600), "mkfifo " + path);
  return path;
}

void Sandbox::InstallFakeGit(const std::string& dir) const {
  Symlink(FakeGitPath(), Under(root_, dir) + "/git");
}

void E2ETest::TearDown() {
  // Checked after each test that uses this fixture: whatever way ccommit ended, its temporary
  // message file must be gone from the root.
  EXPECT_EQ(sandbox_.MessageFiles(), std::vector<std::string>{})
      << "message files left in " << sandbox_.root();
}

// Accepts a beginning of git's output, a line feed and the cut-short line. For whole "abc \ndef"
// the part "abc" passes, but "abc " fails for its trailing space. How much was gathered is not
// checked, and an empty part passes too.
testing::AssertionResult IsCutShortGitOutput(std::string_view shown, std::string_view whole) {
  const auto failure = [&](std::string_view why) {
    return testing::AssertionFailure()
           << why << ": " << testing::PrintToString(std::string(shown.substr(0, 300)));
  };
  if (!shown.ends_with(kCutShortLine)) return failure("does not end with the cut-short line");
  std::string_view part = shown.substr(0, shown.size() - kCutShortLine.size());
  if (!part.ends_with('\n')) return failure("no line feed before the cut-short line");
  part.remove_suffix(1);
  if (!part.empty() && std::string_view(" \t\n\v\f\r").find(part.back()) != std::string_view::npos) {
    return failure("white space at the end of what was gathered");
  }
  if (!whole.starts_with(part)) return failure("not a beginning of git's output");
  return testing::AssertionSuccess();
}

// For "open", "/tmp" and "permission denied" the expected form is "open /tmp/git_commit_<number>:
// permission denied\n". The slash is added only if dir does not end with one.
testing::AssertionResult IsFailureLine(std::string_view text, std::string_view operation,
                                       std::string_view dir, std::string_view reason) {
  std::string prefix = std::string(operation) + " " + std::string(dir);
  if (dir.empty() || dir.back() != '/') prefix += '/';
  prefix += "git_commit_";
  const std::string suffix = ": " + std::string(reason) + "\n";
  auto failed = [&] {
    return testing::AssertionFailure() << "printed: " << text << "expected: " << prefix
                                       << "<number>" << suffix;
  };
  // The length check keeps prefix and suffix from sharing characters, which would make the
  // number's computed length below wrap around.
  if (!text.starts_with(prefix) || !text.ends_with(suffix) ||
      text.size() < prefix.size() + suffix.size()) {
    return failed();
  }
  const std::string_view number =
      text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  // The number must be written as a 32-bit unsigned value without padding: "0" passes, "007" and
  // "4294967296" fail. The limit of 10 digits is tested first, so stoull cannot overflow.
  if (number.empty() || number.size() > 10 || (number.size() > 1 && number[0] == '0') ||
      number.find_first_not_of("0123456789") != std::string_view::npos ||
      std::stoull(std::string(number)) > 4294967295ull) {
    return failed();
  }
  return testing::AssertionSuccess();
}

// Each line keeps its line feed, so joining the lines gives the text back: "a\nb" becomes "a\n"
// and "b". A final line feed adds no empty line, and empty text gives no lines.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t feed = text.find('\n');
    const size_t length = feed == std::string_view::npos ? text.size() : feed + 1;
    lines.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

}  // namespace e2e
