// Running the ccommit binary from tests, and a private directory per test with the fake git.
//
//   Command   what to run: program and arguments, an explicit environment (nothing is
//             inherited), standard input bytes (from a file or a pipe) or a missing or
//             unreadable standard input, where standard output and error go, working
//             directory, umask, ignored and blocked signals, resource limits, a new session
//             without a controlling terminal, non-blocking standard descriptors, or a
//             pseudo-terminal on all or some of the three descriptors.
//   RunCommand() runs a Command to its end and gives back both outputs and the exit status or
//             the signal. Process does the same step by step (send a signal, close the
//             reader of standard output, wait for the fake git to be running, type on the
//             terminal).
//   Sandbox   a temporary directory (removed afterwards) with bin/git installed as the fake
//             git, a record directory for it, and helpers to build Commands that use it;
//             its root is the TMPDIR and the working directory of the runs it builds.
//   E2ETest   a fixture holding a Sandbox that fails the test if a git_commit_* file is left
//             in it.
//
// CCOMMIT_TEST_WRAPPER, when set, is a command prefix split at white space and put in front
// of the ccommit binary (for example "valgrind --error-exitcode=99 -q"); its first word is
// looked up on the test's own PATH. CCOMMIT_TEST_TIMEOUT sets the number of seconds after
// which a run that has not ended is killed and reported as timed out (default 60, or 600
// with a wrapper); it only guards against hangs.
#ifndef CCOMMIT_TESTS_HARNESS_H_
#define CCOMMIT_TESTS_HARNESS_H_

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_git.h"

namespace e2e {

// The binaries under test, as built.
const std::string& CcommitPath();
const std::string& FakeGitPath();

// The words of CCOMMIT_TEST_WRAPPER (empty when unset).
const std::vector<std::string>& Wrapper();

// Some conditions cannot be set up through a wrapper such as valgrind: it rewrites the
// environment it passes on (so duplicate entries never reach ccommit), needs TMPDIR and
// descriptor 2 for itself, and its emulation of posix_spawn turns a child that cannot be
// executed into one that exits with status 127. A test case that depends on such a condition
// calls this: under a wrapper it prints that the case is skipped and why, and gives true.
bool SkippedUnderWrapper(std::string_view test_case, std::string_view needs);

// In a cross build the tests, ccommit and the fake git run under qemu-user (the kernel starts
// them through binfmt_misc). CCOMMIT_TEST_UNDER_QEMU=1 says so; the build sets it for every
// test when its emulator is qemu. qemu-user differs from the kernel in what some test cases
// look at; these are the reasons they are skipped there.
inline constexpr std::string_view kQemuEnvironment =
    "qemu-user builds the environment of the program it runs itself: of entries with the same "
    "name only the last is kept, entries without '=' and empty ones are dropped, and the order "
    "is reversed";
inline constexpr std::string_view kQemuIgnoredSignals =
    "qemu-user installs its own handlers for the signals that end a process, also for those "
    "ignored at start: the kernel never sees them ignored, so an exec resets them to the "
    "default and /proc/self/status of the emulated git does not list them as ignored";
inline constexpr std::string_view kQemuLimits =
    "qemu-user opens descriptors of its own and lays out the emulated program's memory itself, "
    "so open-file and address-space limits act on the emulator, not on the program";
bool UnderQemu();
// Under qemu-user prints, on standard output and standard error, that the case of the
// running test is skipped and why ("skipped under qemu-user: Suite.Test (case): reason"),
// and gives true.
// The fake git learns descriptors and the controlling terminal from /proc. Where the system
// has no /proc, a check that needs them calls this: it prints that the check is skipped and
// why, and gives true.
bool SkippedWithoutProc(const fake_git::Record& record, std::string_view check);

bool SkippedUnderQemu(std::string_view test_case, std::string_view reason);

enum class Input {
  kFile,        // a regular file holding Command::input
  kPipe,        // a pipe fed with Command::input, then closed
  kNull,        // /dev/null
  kClosed,      // descriptor 0 not open
  kUnreadable,  // open for writing only, so every read fails
  kTerminal,    // the pseudo-terminal (see Command::terminal); typed with Process::Type
};

enum class Output {
  kCapture,     // a pipe read by the harness into Result::out or Result::err
  kNull,        // /dev/null
  kClosed,      // the descriptor is not open
  kBrokenPipe,  // a pipe whose reading end is closed before the program starts
  kFile,        // Command::output_file, created or emptied, written at its end
  kTerminal,    // the pseudo-terminal (see Command::terminal), read into Result::out, or into
                // Result::err when only standard error is on it
};

struct Command {
  std::string program;  // the file executed, also passed as argv[0]
  std::vector<std::string> args;
  std::vector<std::string> env;  // exactly these entries, duplicates and empty ones included
  std::string input;
  Input stdin_kind = Input::kFile;
  Output stdout_kind = Output::kCapture;
  Output stderr_kind = Output::kCapture;
  std::string output_file;  // for Output::kFile (both outputs append to it if both use it)
  // Descriptors 0, 1 and 2 on a new pseudo-terminal (echo off, no output processing) that is
  // the controlling terminal of a new session; input and the kinds above are then unused.
  // Without it, the descriptors whose kind is kTerminal are put on such a terminal and the
  // others go where their kinds say.
  bool terminal = false;
  // The program's standard descriptors start in non-blocking mode (O_NONBLOCK on what it is
  // given: the pipes' ends and the terminal; the harness's own ends are not affected).
  bool nonblocking = false;
  std::string cwd;  // empty: the test's own
  mode_t umask = 022;
  std::vector<int> ignored_signals;  // every other signal starts at its default action
  std::vector<int> blocked_signals;  // the starting signal mask
  // Resource limits, set last before exec: setrlimit(resource, {value, value}).
  std::vector<std::pair<int, rlim_t>> limits;
  // A new session (setsid): no controlling terminal, a process group of its own. Without it
  // the program gets a process group of its own in the test's session.
  bool new_session = false;
  bool wrapped = true;               // CCOMMIT_TEST_WRAPPER goes in front
};

struct Result {
  std::string out;
  std::string err;
  bool exited = false;
  int status = -1;  // exit status when exited
  int signal = 0;   // the signal that ended it otherwise
  bool core_dumped = false;
  bool timed_out = false;

  // "exit 0", "signal 15", "timed out": for assertion messages.
  std::string Describe() const;
};

class Process {
 public:
  explicit Process(const Command& command);
  ~Process();  // a process still running is killed and reaped
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int sig);
  // Closes the harness's reading end of standard output; what was not read yet is dropped.
  void CloseStdout();
  // Waits until the fake git writes its process id to the FIFO fifo (the action "ready"),
  // reading the program's output meanwhile. Gives -1 if the program ended first.
  pid_t WaitForReady(const std::string& fifo);
  // Waits until standard output (or the terminal's output) holds text at least `count` times.
  bool WaitForOutput(std::string_view text, int count = 1);
  // With a terminal: types bytes on it.
  void Type(std::string_view bytes);
  // The output read so far.
  const std::string& out() const { return result_.out; }
  // Feeds the rest of the input, reads both outputs to their end and waits for the exit.
  Result Wait();

 private:
  enum class Until { kExit, kReady, kText };
  bool Pump(Until until, std::string_view text = {}, int count = 0);
  void Reap(bool block);
  static void CloseFd(int& fd);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int stdin_fd_ = -1;   // writing end of the input pipe
  int stdout_fd_ = -1;  // reading end of standard output (or the terminal's master side)
  int stderr_fd_ = -1;
  int terminal_fd_ = -1;  // the terminal's master side, typed on
  int ready_fd_ = -1;
  bool terminal_ = false;
  std::string pending_input_;
  size_t input_offset_ = 0;
  std::string ready_text_;
  long deadline_ = 0;  // monotonic seconds
  Result result_;
};

Result RunCommand(const Command& command);

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The directory itself: TMPDIR and the working directory of the Commands built here.
  const std::string& root() const { return root_; }
  std::string Path(std::string_view relative) const { return root_ + "/" + std::string(relative); }
  // root/bin, which holds git (a symbolic link to the fake git).
  std::string bin() const { return Path("bin"); }
  std::string record_dir() const { return Path("record"); }

  // PATH=bin, TMPDIR=root, FAKE_GIT_RECORD=record dir and, if given, FAKE_GIT_ACTIONS.
  std::vector<std::string> Env(const std::string& actions = "") const;
  // ccommit with these arguments and standard input, Env(), run in root.
  Command Ccommit(std::vector<std::string> args, std::string input,
                  const std::string& actions = "") const;

  // What the fake git recorded on its last run; ClearRecord() forgets it.
  fake_git::Record Record() const { return fake_git::ReadRecord(record_dir()); }
  void ClearRecord() const;
  // The names of git_commit_* entries in dir (root by default).
  std::vector<std::string> MessageFiles(const std::string& dir = "") const;

  // Helpers that create things below root; relative paths are taken from root.
  void MakeDir(std::string_view relative) const;
  void WriteFile(std::string_view relative, std::string_view content, mode_t mode = 0644) const;
  void Symlink(const std::string& target, std::string_view relative) const;
  std::string MakeFifo(std::string_view relative) const;
  // Installs the fake git as dir/git (dir relative to root or absolute).
  void InstallFakeGit(const std::string& dir) const;

 private:
  std::string root_;
};

// A test with its own Sandbox; after the test, no git_commit_* file may be left in it.
class E2ETest : public testing::Test {
 protected:
  void TearDown() override;
  Sandbox sandbox_;
};

// Whether text is the failure line for an operation on a message file in dir:
// "<operation> <dir>/git_commit_<n>: <reason>\n", n a random unsigned 32-bit number in
// decimal. Matched by hand, since a path can be thousands of bytes long.
testing::AssertionResult IsFailureLine(std::string_view text, std::string_view operation,
                                       std::string_view dir, std::string_view reason);

// The line ccommit prints after git's output when memory ran out while gathering it.
inline constexpr std::string_view kCutShortLine = "read: cannot allocate memory\n";

// Whether shown is what ccommit prints of git's output when memory ran out while gathering
// it, given what it prints of the whole output (trimmed, with a line feed): a beginning of
// that, without white space at its end, a line feed, and kCutShortLine.
testing::AssertionResult IsCutShortGitOutput(std::string_view shown, std::string_view whole);

// Splits text at line feeds, keeping each line's line feed.
std::vector<std::string> Lines(std::string_view text);

}  // namespace e2e

#endif  // CCOMMIT_TESTS_HARNESS_H_
