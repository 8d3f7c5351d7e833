// System-call failure sweep, in the manner of SQLite's I/O-error and out-of-memory tests.
//
// A session (answers from a file, the fake git or the real one) is run once under strace to
// record every system call that ccommit itself makes: its own process, and its child between
// vfork and exec, which still runs ccommit's code. Then the session is run again once per call
// site and error, with that one call failing (strace --inject=<call>:error=<E>:when=<n>), and
// once per call site that can be interrupted with the call answering EINTR (and EAGAIN on the
// standard descriptors, as when they were left non-blocking). The errors are the ones each
// call can really give there; Rules() lists them and says why a call is left out (brk, which
// answers no errno; close, which Linux always completes; calls that cannot fail).
//
// Every run must end, never by a signal (except SIGPIPE after a write to standard output was
// told the reader had gone), with either the clean run's commit or one failure line naming the
// error and status 1, and with no git_commit_* file left, unless the failed call is the removal
// itself, whose failure is ignored as specified. A commit, whenever one is made, carries the
// clean run's message. A run with an interrupted call must give the clean run's output, status
// and commit exactly.
//
// strace counts when=<n> per process and per call: a call of ccommit's own process is injected
// with strace following no child, a call of the child with -f, and only when ccommit itself
// makes fewer calls of that name, so that the child's alone is hit. Each run's trace is checked
// for exactly one injected call, in the right process and on the clean run's descriptor.
//
// The address-space sweep runs a 16 MiB answer and 16 MiB of git output under a series of
// RLIMIT_AS values, from too little to enough (prlimit(1) sets the limit before the exec):
// each run commits correctly, or commits with git's output cut short and followed by
// "read: cannot allocate memory" (exit status git's), or prints one failure line after the
// prompts, with a non-zero status, no signal and no file left; ccommit's own failures say
// "cannot allocate memory".
//
// The kept message of a refused commit is traced the same way (KeptMessageTest): the order of
// its calls, each fsync and the rename failed in turn, and a fatal signal injected as the fresh
// file is written.
//
// Both sweeps are skipped, with the reason printed, where they cannot mean anything: without
// strace or prlimit, where ptrace is not permitted, under CCOMMIT_TEST_WRAPPER (valgrind would
// be traced and limited instead of ccommit), under the sanitizers (their run time makes system
// calls and reservations of its own) and for a dynamically linked ccommit (the loader's calls
// would be counted as ccommit's).
//
// To repeat a failing case by hand: the failure names the session, the call site and the
// strace options; run the session's ccommit (PATH=<dir with git> TMPDIR=<dir>
// FAKE_GIT_RECORD=<dir> FAKE_GIT_ACTIONS=... for the fake git) under
// `strace -o trace -qq [-f] --inject=...`, its answers on standard input.

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commit/kept.h"
#include "e2e_texts.h"
#include "harness.h"
#include "sessions.h"

#if defined(__SANITIZE_ADDRESS__)
#define CCOMMIT_SWEEP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define CCOMMIT_SWEEP_SANITIZED 1
#endif
#endif

namespace e2e {
namespace {

// ---------------------------------------------------------------------------------------
// Where the tools are and whether the sweeps can run here.

const std::string& StracePath() {
  static const std::string path = FindProgram("strace");
  return path;
}

const std::string& PrlimitPath() {
  static const std::string path = FindProgram("prlimit");
  return path;
}

// Whether the ELF file at path asks for a program interpreter (is linked dynamically).
bool LinkedDynamically(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ElfW(Ehdr) header;
  bool dynamic = false;
  if (pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0) {
    for (int i = 0; i < header.e_phnum; ++i) {
      ElfW(Phdr) program_header;
      const off_t at = static_cast<off_t>(header.e_phoff + i * header.e_phentsize);
      if (pread(fd, &program_header, sizeof program_header, at) !=
          static_cast<ssize_t>(sizeof program_header)) {
        break;
      }
      if (program_header.p_type == PT_INTERP) dynamic = true;
    }
  }
  close(fd);
  return dynamic;
}

// Why neither sweep can run here, or an empty text.
std::string CommonObstacle() {
  if (!Wrapper().empty()) {
    return "CCOMMIT_TEST_WRAPPER is set: the wrapper, not ccommit, would be traced and limited";
  }
  if (UnderQemu()) {
    return "under qemu-user the emulator's own system calls and memory would be swept as "
           "ccommit's; the native build runs it";
  }
#ifdef CCOMMIT_SWEEP_SANITIZED
  return "built with sanitizers: their run time makes system calls and address-space "
         "reservations of its own, which would be swept as ccommit's; the plain build runs it";
#else
  if (LinkedDynamically(CcommitPath())) {
    return "ccommit is linked dynamically: the loader's calls would be swept as ccommit's";
  }
  return "";
#endif
}

// Why the system-call sweep cannot run here, or an empty text.
std::string StraceObstacle() {
  if (std::string common = CommonObstacle(); !common.empty()) return common;
  if (StracePath().empty()) return "strace is not installed (Debian package strace)";
  static const std::string probe = [] {
    Command command;
    command.program = StracePath();
    command.args = {"-o", "/dev/null", "-qq", CcommitPath(), "-h"};
    command.stdin_kind = Input::kNull;
    command.wrapped = false;
    const Result result = RunCommand(command);
    if (result.Describe() == "exit 0") return std::string();
    return "strace cannot trace here (" + result.Describe() + "): " + result.err;
  }();
  return probe;
}

// A run that hangs is reported after this many seconds, not the harness's default minute.
void ShortenTimeout() { setenv("CCOMMIT_TEST_TIMEOUT", "30", 0); }

// ---------------------------------------------------------------------------------------
// strace's output.

struct Call {
  pid_t pid = 0;  // 0 when strace followed one process only and printed no pids
  std::string name;
  std::string args;    // between the parentheses, as strace printed them
  std::string result;  // after " = "
  bool injected = false;
};

void Finish(Call& call, std::string_view tail) {
  call.args.append(tail);
  const size_t equals = call.args.rfind(" = ");
  if (equals == std::string::npos) return;
  call.result = call.args.substr(equals + 3);
  call.args.resize(equals);
  while (!call.args.empty() && call.args.back() == ' ') call.args.pop_back();
  if (!call.args.empty() && call.args.back() == ')') call.args.pop_back();
  call.injected = call.result.ends_with("(INJECTED)");
}

// The calls in strace's output, in the order they started. A call that strace printed in
// two parts (<unfinished ...> and <... resumed>) is put together.
std::vector<Call> ParseTrace(const std::string& text) {
  std::vector<Call> calls;
  std::map<pid_t, size_t> unfinished;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::string_view rest = line;
    pid_t pid = 0;
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits > 0 && digits < rest.size() && rest[digits] == ' ') {
      pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, digits))));
      rest.remove_prefix(digits);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    if (rest.starts_with("<... ")) {
      const size_t resumed = rest.find(" resumed>");
      const auto pending = unfinished.find(pid);
      if (resumed == std::string_view::npos || pending == unfinished.end()) continue;
      Finish(calls[pending->second], rest.substr(resumed + 9));
      unfinished.erase(pending);
      continue;
    }
    const size_t paren = rest.find('(');
    if (paren == 0 || paren == std::string_view::npos) continue;
    const std::string_view name = rest.substr(0, paren);
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string_view::npos) {
      continue;  // "+++ exited ...", "--- SIGCHLD ..." and the like
    }
    Call call;
    call.pid = pid;
    call.name = std::string(name);
    std::string_view args = rest.substr(paren + 1);
    constexpr std::string_view kUnfinished = " <unfinished ...>";
    if (args.ends_with(kUnfinished)) {
      call.args = std::string(args.substr(0, args.size() - kUnfinished.size()));
      unfinished[pid] = calls.size();
      calls.push_back(std::move(call));
      continue;
    }
    Finish(call, args);
    calls.push_back(std::move(call));
  }
  return calls;
}

// ---------------------------------------------------------------------------------------
// Call sites.

enum class Role {
  kCcommit,  // ccommit's own process
  kChild,    // its child, from the fork to the exec of git (ccommit's code still)
};

const char* Name(Role role) { return role == Role::kCcommit ? "ccommit" : "child"; }

struct Site {
  Role role;
  std::string name;
  int occurrence;  // among this process's calls of this name, from 1 (strace's when=)
  std::string args;
};

bool StartsProcess(const std::string& name) {
  return name == "clone" || name == "clone3" || name == "vfork" || name == "fork";
}

// The call sites of a trace made with -f: every call of ccommit's process but the exec that
// started it, and every call of each child it started up to and including the exec that
// succeeded. counts gets how often ccommit's process made each call.
std::vector<Site> CallSites(const std::vector<Call>& calls, std::map<std::string, int>& counts) {
  std::vector<Site> sites;
  if (calls.empty()) return sites;
  const pid_t main_pid = calls.front().pid;
  std::set<pid_t> children;
  for (const Call& call : calls) {
    if (call.pid == main_pid && StartsProcess(call.name) && !call.result.empty() &&
        call.result[0] >= '1' && call.result[0] <= '9') {
      children.insert(static_cast<pid_t>(std::stol(call.result)));
    }
  }
  std::map<pid_t, std::map<std::string, int>> seen;
  std::set<pid_t> executed;
  bool started = false;
  for (const Call& call : calls) {
    const bool mine = call.pid == main_pid;
    if (!mine && (!children.contains(call.pid) || executed.contains(call.pid))) continue;
    const int occurrence = ++seen[call.pid][call.name];
    if (mine && !started) {  // the execve that started ccommit
      started = true;
      continue;
    }
    sites.push_back({mine ? Role::kCcommit : Role::kChild, call.name, occurrence, call.args});
    if (!mine && call.name == "execve" && call.result == "0") executed.insert(call.pid);
  }
  counts = seen[main_pid];
  --counts["execve"];  // the one that started it, which strace neither counts nor injects
  return sites;
}

// ---------------------------------------------------------------------------------------
// What is injected where.

struct Fault {
  const char* name;  // as strace takes it
  const char* text;  // how ccommit words it
};

constexpr Fault kEPERM{"EPERM", "operation not permitted"};
constexpr Fault kENOENT{"ENOENT", "no such file or directory"};
constexpr Fault kEINTR{"EINTR", "interrupted system call"};
constexpr Fault kEIO{"EIO", "input/output error"};
constexpr Fault kE2BIG{"E2BIG", "argument list too long"};
constexpr Fault kENOEXEC{"ENOEXEC", "exec format error"};
constexpr Fault kEBADF{"EBADF", "bad file descriptor"};
constexpr Fault kEAGAIN{"EAGAIN", "resource temporarily unavailable"};
constexpr Fault kENOMEM{"ENOMEM", "cannot allocate memory"};
constexpr Fault kEACCES{"EACCES", "permission denied"};
constexpr Fault kEEXIST{"EEXIST", "file exists"};
constexpr Fault kENFILE{"ENFILE", "too many open files in system"};
constexpr Fault kEMFILE{"EMFILE", "too many open files"};
constexpr Fault kETXTBSY{"ETXTBSY", "text file busy"};
constexpr Fault kEFBIG{"EFBIG", "file too large"};
constexpr Fault kENOSPC{"ENOSPC", "no space left on device"};
constexpr Fault kEROFS{"EROFS", "read-only file system"};
constexpr Fault kEPIPE{"EPIPE", "broken pipe"};
constexpr Fault kEDQUOT{"EDQUOT", "disc quota exceeded"};
constexpr Fault kENOSYS{"ENOSYS", "function not implemented"};

bool OnStandardDescriptor(std::string_view args) {
  return args.starts_with("0,") || args.starts_with("1,") || args.starts_with("2,");
}
bool OnConfigurationFile(std::string_view args) {
  for (const std::string_view name : {"/.ccommit.toml\"", "/package.json\"", "/.commitlintrc",
                                      "/ccommit/config.toml\""}) {
    if (args.find(name) != std::string_view::npos) return true;
  }
  return false;
}

bool OnDevNull(std::string_view args) { return args.find("\"/dev/null\"") != std::string::npos; }
bool NonBlocking(std::string_view args) { return args.find("GRND_NONBLOCK") != std::string::npos; }

struct Rule {
  const char* call;  // as strace names it
  Role role;
  bool (*applies)(std::string_view args);  // nullptr: whatever the arguments
  // Injected once each: the run must commit as the clean run did, or fail with one line
  // naming the error, status 1.
  std::vector<Fault> errors;
  // Injected once each: the call must be repeated, and the run must be the clean run.
  std::vector<Fault> repeated;
  const char* why;
};

// First matching row wins. A call site that no row matches fails the sweep: a new call in
// ccommit needs a decision here.
const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      // ccommit's own process, from start-up to exit.
      {"brk", Role::kCcommit, nullptr, {}, {},
       "left out: brk tells failure by returning the old break, not an errno, and the allocator "
       "then falls back to mmap (ENOMEM injected below); the address-space sweep runs out of "
       "memory for real"},
      {"arch_prctl", Role::kCcommit, nullptr, {}, {},
       "left out: C library start-up with fixed arguments; it cannot fail"},
      {"set_tid_address", Role::kCcommit, nullptr, {}, {}, "left out: cannot fail"},
      {"set_robust_list", Role::kCcommit, nullptr, {kENOSYS}, {},
       "a kernel built without futexes; the C library carries on without"},
      {"rseq", Role::kCcommit, nullptr, {kENOSYS}, {},
       "a kernel older than 4.18; the C library carries on without"},
      {"prlimit64", Role::kCcommit, nullptr, {}, {},
       "left out: reads a limit of the process itself; cannot fail"},
      {"readlink", Role::kCcommit, nullptr, {kENOENT, kEACCES}, {},
       "/proc/self/exe at start-up: /proc not mounted, or hidden"},
      {"getcwd", Role::kCcommit, nullptr, {kENOENT, kEACCES}, {},
       "the current directory, where the configuration is looked for from: removed, or a "
       "directory above it that cannot be read"},
      {"getrandom", Role::kCcommit, NonBlocking, {kENOSYS, kEAGAIN}, {},
       "the allocator's seed, without waiting: a kernel older than 3.17, entropy not ready"},
      {"getrandom", Role::kCcommit, nullptr, {kENOSYS}, {kEINTR},
       "the seed of the file-name generator: a kernel older than 3.17 (a weaker seed, same "
       "result); it can wait for entropy at boot, so a signal can interrupt it"},
      {"mprotect", Role::kCcommit, nullptr, {}, {},
       "left out: write-protects relocated data at start-up; ENOMEM needs the map count limit "
       "reached, which a process with a handful of mappings cannot reach"},
      {"fcntl", Role::kCcommit, nullptr, {}, {},
       "left out: F_GETFD on descriptors 0 to 2 asks whether they are open; its one failure, "
       "EBADF, means closed and would contradict the open descriptor (the tests that start "
       "ccommit without them close them for real)"},
      {"ioctl", Role::kCcommit, nullptr, {}, {},
       "left out: isatty on standard input; it already fails (ENOTTY) on a pipe or file and "
       "does not fail on a terminal"},
      {"read", Role::kCcommit, OnStandardDescriptor, {kEIO}, {kEINTR, kEAGAIN},
       "standard input: EIO as from a terminal that went away; EAGAIN as from a descriptor "
       "left non-blocking, which must be waited for"},
      {"read", Role::kCcommit, nullptr, {}, {kEINTR},
       "git's pipe: a pipe read only fails when interrupted"},
      {"write", Role::kCcommit, OnStandardDescriptor, {kEIO, kENOSPC, kEPIPE}, {kEINTR, kEAGAIN},
       "standard output: a hung-up terminal, a full disc (both ignored: the commit must still "
       "be made), the reader gone (ends by SIGPIPE); EAGAIN as from a non-blocking descriptor"},
      {"write", Role::kCcommit, nullptr, {kENOSPC, kEDQUOT, kEFBIG, kEIO}, {kEINTR},
       "the message file"},
      {"openat", Role::kCcommit, OnConfigurationFile, {kEACCES, kEMFILE, kENFILE, kENOMEM},
       {kEINTR},
       "a configuration file that may describe the team's rules: one that cannot be read is a "
       "failure, never a silent fall back to other rules"},
      {"openat", Role::kCcommit, OnDevNull, {kEMFILE, kENFILE, kENOMEM, kEACCES}, {kEINTR},
       "the null device for git's standard input"},
      {"openat", Role::kCcommit, nullptr,
       {kENOSPC, kEDQUOT, kEMFILE, kENFILE, kEACCES, kEROFS, kENOMEM, kEEXIST}, {kEINTR},
       "the message file (EEXIST as when another file took the name, so a new name is tried), "
       "and the contract's files, whose failure to open is a failure"},
      {"newfstatat", Role::kCcommit, nullptr, {kEACCES, kEIO, kENOMEM}, {},
       "looking git up on PATH, and the .git of each directory up from the current one: an "
       "entry that cannot be searched or read is skipped"},
      {"statx", Role::kCcommit, nullptr, {kEACCES, kEIO, kENOMEM}, {},
       "looking git up on PATH: an entry that cannot be searched or read is skipped"},
      {"faccessat2", Role::kCcommit, nullptr, {kEACCES, kEPERM, kENOSYS}, {},
       "git's execute permission: EACCES denies it; EPERM, and ENOSYS as on kernels before "
       "5.8, leave the answer to the mode bits"},
      {"faccessat", Role::kCcommit, nullptr, {kEACCES, kEPERM, kENOSYS}, {},
       "git's execute permission, as faccessat2"},
      {"pipe2", Role::kCcommit, nullptr, {kEMFILE, kENFILE}, {}, "git's output pipe"},
      {"mmap", Role::kCcommit, nullptr, {kENOMEM}, {},
       "a new mapping with no address space left (allocator, child stack)"},
      {"mremap", Role::kCcommit, nullptr, {kENOMEM}, {},
       "a large buffer grown in place; realloc then moves it"},
      {"munmap", Role::kCcommit, nullptr, {}, {},
       "left out: giving back a whole mapping cannot fail"},
      {"clone3", Role::kCcommit, nullptr, {kEAGAIN, kENOMEM, kENOSYS}, {},
       "starting git: out of processes or memory; ENOSYS as on kernels before 5.3, where the "
       "C library falls back to clone"},
      {"clone", Role::kCcommit, nullptr, {kEAGAIN, kENOMEM}, {},
       "starting git: out of processes or memory"},
      {"vfork", Role::kCcommit, nullptr, {kEAGAIN, kENOMEM}, {},
       "starting git: out of processes or memory"},
      {"fork", Role::kCcommit, nullptr, {kEAGAIN, kENOMEM}, {},
       "starting git: out of processes or memory"},
      {"rt_sigaction", Role::kCcommit, nullptr, {}, {},
       "left out: with a valid signal and addresses it cannot fail (EINVAL and EFAULT only "
       "come from wrong arguments)"},
      {"rt_sigprocmask", Role::kCcommit, nullptr, {}, {},
       "left out: with valid arguments it cannot fail"},
      {"wait4", Role::kCcommit, nullptr, {}, {kEINTR},
       "waiting for git: a signal can interrupt it; ECHILD would need git reaped elsewhere or "
       "SIGCHLD ignored, which ccommit does not leave so"},
      {"waitid", Role::kCcommit, nullptr, {}, {kEINTR}, "waiting for git, as wait4"},
      {"poll", Role::kCcommit, nullptr, {kENOMEM}, {kEINTR},
       "waiting for a non-blocking standard descriptor"},
      {"unlink", Role::kCcommit, nullptr, {kEACCES, kEPERM, kEIO}, {kEINTR},
       "removing the message file: its failure is ignored as specified (after EPERM ccommit "
       "tries rmdir), so output, status and commit stay the clean run's; only the file stays"},
      {"rmdir", Role::kCcommit, nullptr, {kEACCES, kEIO}, {kEINTR},
       "removing the message file, second try: ignored as unlink"},
      {"close", Role::kCcommit, nullptr, {}, {},
       "left out: Linux releases the descriptor whatever close answers, while an injected "
       "failure would leave it open"},
      {"exit_group", Role::kCcommit, nullptr, {}, {}, "left out: does not return"},
      // The child, from the fork to the exec of git.
      {"rt_sigaction", Role::kChild, nullptr, {}, {},
       "left out: with a valid signal and addresses it cannot fail"},
      {"rt_sigprocmask", Role::kChild, nullptr, {}, {}, "left out: cannot fail"},
      {"prlimit64", Role::kChild, nullptr, {}, {},
       "left out: reads, or sets back, a limit the process had; cannot fail"},
      {"setrlimit", Role::kChild, nullptr, {}, {}, "left out: sets back a limit the process had"},
      {"dup2", Role::kChild, nullptr, {kEBADF}, {},
       "placing git's standard descriptors: dup2 of descriptors just opened does not fail, "
       "but EBADF (a lost descriptor) is injected all the same: any failure there must be "
       "reported, never git started on the wrong descriptors"},
      {"dup3", Role::kChild, nullptr, {kEBADF}, {}, "as dup2"},
      {"close", Role::kChild, nullptr, {}, {}, "left out: as close in ccommit"},
      {"close_range", Role::kChild, nullptr, {}, {}, "left out: as close in ccommit"},
      {"execve", Role::kChild, nullptr, {kENOEXEC, kEACCES, kETXTBSY, kE2BIG, kENOMEM, kENOENT},
       {}, "git replaced, made unusable or removed between the lookup and the exec"},
      {"write", Role::kChild, nullptr, {}, {},
       "left out: the child writes only to report a failure, a few bytes into an empty pipe"},
      {"exit_group", Role::kChild, nullptr, {}, {}, "left out: does not return"},
      {"exit", Role::kChild, nullptr, {}, {}, "left out: does not return"},
  };
  return rules;
}

const Rule* FindRule(const Site& site) {
  for (const Rule& rule : Rules()) {
    if (rule.role == site.role && site.name == rule.call &&
        (rule.applies == nullptr || rule.applies(site.args))) {
      return &rule;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// The sweep.

Command Traced(Command command, const std::string& trace, bool follow, const std::string& inject) {
  std::vector<std::string> args = {"-o", trace, "-qq", "-s", "256", "-e", "signal=none"};
  if (follow) args.push_back("-f");
  if (!inject.empty()) args.push_back("--inject=" + inject);
  args.push_back(command.program);
  args.insert(args.end(), command.args.begin(), command.args.end());
  command.program = StracePath();
  command.args = std::move(args);
  command.wrapped = false;
  return command;
}

// The failure lines that name no system error: a read failure at a required question is the
// end of the answers, and a candidate whose check failed is skipped.
constexpr std::string_view kDerivedFailures[] = {
    kInputEnded,
    "exec: \"git\": executable file not found in $PATH\n",
};

// The step that a failure line of the child names before the error: the standard descriptor a
// dup2 puts in place; none for the exec.
std::string ChildStepText(const Site& site) {
  if (site.name != "dup2" && site.name != "dup3") return "";
  const size_t comma = site.args.find(", ");
  const std::string target = comma == std::string::npos ? "" : site.args.substr(comma + 2, 1);
  if (target == "0") return "set up standard input: ";
  if (target == "1") return "set up standard output: ";
  if (target == "2") return "set up standard error: ";
  return "set up descriptor " + target + ": ";
}

// Why the run with fault injected at site is wrong, or an empty text.
std::string Judge(const Outcome& clean, const Outcome& run, const Site& site, const Fault& fault,
                  bool repeated) {
  const Result& result = run.result;
  const bool standard_write = site.name == "write" && OnStandardDescriptor(site.args);
  const bool removal = site.name == "unlink" || site.name == "rmdir";
  if (result.timed_out) return "did not end";
  const bool broken_pipe = standard_write && std::string_view(fault.name) == kEPIPE.name;
  if (!result.exited && !(broken_pipe && result.signal == SIGPIPE)) {
    return "ended by signal " + std::to_string(result.signal);
  }
  if (!run.leftovers.empty() && !(removal && !repeated)) {
    return "left " + testing::PrintToString(run.leftovers);
  }
  if (result.err != clean.result.err) return "wrote to standard error: " + Shorten(result.err);
  if (run.commit && run.commit != clean.commit) {
    return "committed a different message or arguments: " + Shorten(*run.commit);
  }
  const bool same = result.exited && result.status == clean.result.status &&
                    run.commit == clean.commit;
  if (repeated || removal) {
    if (!same) return "was not the clean run: " + result.Describe();
    if (result.out != clean.result.out) return "printed otherwise: " + Shorten(result.out);
    return "";
  }
  if (!result.exited) return "";  // SIGPIPE after a write told the reader had gone
  if (same) {
    // A lost write to standard output loses its text, nothing else.
    if (!standard_write && result.out != clean.result.out) {
      return "committed but printed otherwise: " + Shorten(result.out);
    }
    return "";
  }
  if (standard_write) return "a lost write to standard output changed the outcome";
  if (result.status != 1) return "failed with " + result.Describe() + " instead of exit 1";
  const std::string& out = result.out;
  size_t common = 0;
  while (common < out.size() && common < clean.result.out.size() &&
         out[common] == clean.result.out[common]) {
    ++common;
  }
  // The failure line starts at the start of the line on which the output leaves the clean
  // run's.
  const size_t feed = common == 0 ? std::string::npos : out.rfind('\n', common - 1);
  const std::string_view line =
      std::string_view(out).substr(feed == std::string::npos ? 0 : feed + 1);
  if (line.empty()) return "printed no failure line";
  if (line.find('\n') != line.size() - 1) {
    return "printed more than one failure line: " + Shorten(line);
  }
  const std::string named = std::string(": ") + fault.text + "\n";
  if (site.role == Role::kChild) {
    // "fork/exec <git>: <error>" for the exec, "fork/exec <git>: <step>: <error>" for a step
    // before it, so that a descriptor that could not be put in place is told from a program
    // that cannot run.
    const std::string expected = ChildStepText(site) + std::string(fault.text) + "\n";
    constexpr std::string_view kForkExec = "fork/exec ";
    const size_t path_end = line.find(": ");
    if (!line.starts_with(kForkExec) || path_end == std::string_view::npos ||
        line.substr(path_end + 2) != expected) {
      return "the child's failure line is not fork/exec <git>: " + ChildStepText(site) +
             fault.text + ": " + Shorten(line);
    }
    return "";
  }
  if (line.ends_with(named)) return "";
  for (std::string_view derived : kDerivedFailures) {
    if (line.ends_with(derived)) return "";
  }
  return "printed a failure line that does not name the error: " + Shorten(line);
}

struct Tally {
  int sites = 0;
  int swept_sites = 0;
  int runs = 0;
  int not_reached = 0;
  int not_aimed = 0;
  int faults = 0;
};

class SyscallSweepTest : public E2ETest {
 protected:
  void SetUp() override {
    const std::string obstacle = StraceObstacle();
    if (!obstacle.empty()) GTEST_SKIP() << "system-call sweep skipped: " << obstacle;
    ShortenTimeout();
  }

  void Sweep(Session& session) {
    const double start = Seconds();
    const std::string trace = sandbox_.Path("trace");
    const Outcome plain = session.Run(session.Ccommit());
    const Outcome clean = session.Run(Traced(session.Ccommit(), trace, true, ""));
    ASSERT_EQ(clean.result.Describe(), "exit 0") << clean.result.out << clean.result.err;
    ASSERT_TRUE(clean.commit.has_value()) << "the clean run made no commit";
    ASSERT_EQ(clean.leftovers, std::vector<std::string>{});
    // strace changes nothing that can be seen.
    ASSERT_EQ(plain.result.Describe(), clean.result.Describe());
    ASSERT_EQ(plain.result.out, clean.result.out);
    ASSERT_EQ(plain.commit, clean.commit);

    std::map<std::string, int> ccommit_counts;
    const std::vector<Site> sites = CallSites(ParseTrace(ReadWhole(trace)), ccommit_counts);
    ASSERT_FALSE(sites.empty()) << "nothing traced";
    Tally tally;
    tally.sites = static_cast<int>(sites.size());
    std::ostringstream swept;
    std::map<std::string, int> left_out;  // "<process> <call>" -> sites
    for (const Site& site : sites) {
      const Rule* rule = FindRule(site);
      const std::string where = std::string(Name(site.role)) + " " + site.name + "#" +
                                std::to_string(site.occurrence) + "(" + Shorten(site.args, 60) +
                                ")";
      if (rule == nullptr) {
        ADD_FAILURE() << session.name() << ": no rule for the call site " << where
                      << ": decide which errors it can give and add a row to Rules()";
        continue;
      }
      if (rule->errors.empty() && rule->repeated.empty()) {
        ++left_out[std::string(Name(site.role)) + " " + site.name];
        continue;
      }
      swept << "  " << where << ":";
      if (site.role == Role::kChild && ccommit_counts[site.name] >= site.occurrence) {
        swept << " not injected: ccommit itself makes call " << site.occurrence
              << " of this name too, and strace would hit both\n";
        continue;
      }
      ++tally.swept_sites;
      for (const Fault& fault : rule->errors) swept << " " << fault.name;
      for (const Fault& fault : rule->repeated) swept << " " << fault.name << "(repeated)";
      swept << "\n";
      for (const Fault& fault : rule->errors) Inject(session, clean, site, fault, false, tally);
      for (const Fault& fault : rule->repeated) Inject(session, clean, site, fault, true, tally);
    }
    const auto in_child = std::count_if(sites.begin(), sites.end(),
                                        [](const Site& site) { return site.role == Role::kChild; });
    std::cout << session.name() << ": " << tally.sites << " call sites (" << in_child
              << " in the child), " << tally.swept_sites
              << " swept, " << tally.runs << " runs (" << tally.not_reached
              << " whose call was not reached, " << tally.not_aimed << " not aimed), "
              << tally.faults << " faulty, " << static_cast<int>(Seconds() - start) << " s\n"
              << swept.str() << "  left out:";
    for (const auto& [call, count] : left_out) std::cout << " " << call << " x" << count << ";";
    std::cout << "\n";
  }

  void Inject(Session& session, const Outcome& clean, const Site& site, const Fault& fault,
              bool repeated, Tally& tally) {
    const std::string trace = sandbox_.Path("trace");
    const std::string inject = site.name + ":error=" + fault.name +
                               ":when=" + std::to_string(site.occurrence);
    const bool follow = site.role == Role::kChild;
    const Outcome run = session.Run(Traced(session.Ccommit(), trace, follow, inject));
    ++tally.runs;
    std::vector<Call> hits;
    std::optional<pid_t> main_pid;
    for (Call& call : ParseTrace(ReadWhole(trace))) {
      if (!main_pid) main_pid = call.pid;
      if (call.injected) hits.push_back(std::move(call));
    }
    if (hits.empty()) {
      // The session's calls vary a little from run to run (how git's output arrives).
      ++tally.not_reached;
      return;
    }
    // One call hit, in the right process, and a read or write on the same descriptor as in the
    // clean run.
    const auto descriptor = [&](std::string_view args) {
      if (site.name != "read" && site.name != "write") return std::string_view();
      return args.substr(0, args.find(','));
    };
    if (hits.size() > 1 || (follow && hits.front().pid == main_pid) ||
        descriptor(hits.front().args) != descriptor(site.args)) {
      ++tally.not_aimed;
      return;
    }
    const std::string verdict = Judge(clean, run, site, fault, repeated);
    if (verdict.empty()) return;
    ++tally.faults;
    ADD_FAILURE() << session.name() << ": " << Name(site.role) << " " << site.name << "#"
                  << site.occurrence << "(" << Shorten(site.args, 80) << ") " << fault.name
                  << ": " << verdict << "\n  strace" << (follow ? " -f" : "")
                  << " --inject=" << inject << "\n  " << run.result.Describe()
                  << ", output ends: " << Shorten(run.result.out.substr(
                                              run.result.out.size() -
                                              std::min<size_t>(run.result.out.size(), 200)));
  }
};

// A short session whose last answer has no line feed, so that the last read meets the end of
// input; git writes one line.
TEST_F(SyscallSweepTest, ShortSessionWithFakeGit) {
  FakeGitSession session(sandbox_, "short session, fake git", "1\nscope\nsubject\nbody\n\ncloses",
                         fake_git::Out("[main 1234567] feat(scope): subject\n 1 file changed\n"));
  Sweep(session);
}

// An answer of 20 000 bytes read in several pieces, and 300 000 bytes of git output gathered
// in a buffer that grows through mmap and mremap.
TEST_F(SyscallSweepTest, LongAnswerAndLongGitOutputWithFakeGit) {
  std::string body;
  while (body.size() < 20000) body += "正文 body text, ";
  FakeGitSession session(sandbox_, "long session, fake git",
                         "2\nscope\nsubject\n" + body + "\nbreaking\n#12\n",
                         fake_git::OutBytes(300000));
  Sweep(session);
}

TEST_F(SyscallSweepTest, ShortSessionWithRealGit) {
  const std::string git = FindProgram("git");
  if (git.empty()) GTEST_SKIP() << "git is not installed";
  RealGitSession session(sandbox_, git, "1\nscope\nsubject\nbody\n\ncloses");
  Sweep(session);
}

// ---------------------------------------------------------------------------------------
// The kept message under faults: its steps in order, each step failing, and the signals that
// end ccommit arriving while the fresh file is written.

constexpr std::string_view kHead = "0123456789abcdef0123456789abcdef01234567";

class KeptMessageTest : public SyscallSweepTest {
 protected:
  void SetUp() override {
    SyscallSweepTest::SetUp();
    if (IsSkipped()) return;
    sandbox_.MakeDir("gitdir");
    Reset();
  }

  // The kept message's directory with the older message alone in it.
  void Reset() const {
    std::filesystem::remove_all(dir_);
    sandbox_.MakeDir("gitdir/ccommit");
    sandbox_.WriteFile("gitdir/ccommit/MESSAGE", older_);
  }

  // A session whose commit the fake git refuses, answered on a terminal or from a file.
  Command Refused(bool terminal) const {
    Command command = sandbox_.Ccommit(
        {}, std::string(kMinimalAnswers),
        fake_git::Actions({fake_git::Out("hook: no\n"), fake_git::Exit(1)}));
    command.env.push_back("FAKE_GIT_DIR=" + sandbox_.Path("gitdir"));
    command.env.push_back("FAKE_GIT_HEAD=" + std::string(kHead));
    command.stdin_kind = terminal ? Input::kTerminal : Input::kFile;
    return command;
  }
  Result Run(const Command& command) {
    Process ccommit(command);
    if (command.stdin_kind == Input::kTerminal) {
      EXPECT_TRUE(ccommit.WaitForOutput(kTypePrompt)) << ccommit.out();
      ccommit.Type(kMinimalAnswers);
    }
    return ccommit.Wait();
  }
  // The names in the kept message's directory, and what its kept file holds.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::string Kept() const { return ReadWhole(dir_ + "/MESSAGE"); }

  const std::string dir_ = sandbox_.Path("gitdir/ccommit");
  const std::string older_ = "HEAD " + std::string(kHead) + "\nfix(old): kept before\n";
  const std::string newer_ = "HEAD " + std::string(kHead) + "\n" + std::string(kMinimalMessage);
};

// The steps of keeping a message in a trace: the fresh file opened, written, synced, renamed
// over the kept name, the directory synced; each with the occurrence of its call among the
// calls of that name (strace's when=).
struct Step {
  std::string what;
  std::string call;
  int occurrence;
};

std::vector<Step> KeepingSteps(const std::vector<Call>& calls) {
  std::vector<Step> steps;
  std::map<std::string, int> seen;
  std::string dir_fd;
  std::string file_fd;
  for (const Call& call : calls) {
    const int occurrence = ++seen[call.name];
    const auto add = [&](const char* what) {
      if (steps.empty() || steps.back().what != what) steps.push_back({what, call.name, occurrence});
    };
    if (call.name == "openat" && call.args.find("gitdir/ccommit\"") != std::string::npos) {
      dir_fd = call.result;
    } else if (call.name == "openat" && !dir_fd.empty() && call.args.starts_with(dir_fd + ", ") &&
               call.args.find("\"MESSAGE.") != std::string::npos) {
      file_fd = call.result;
      add("open the fresh file");
    } else if (call.name == "write" && !file_fd.empty() && call.args.starts_with(file_fd + ",")) {
      add("write it");
    } else if (call.name == "fsync" && !file_fd.empty() && call.args == file_fd) {
      add("sync it");
    } else if (call.name.starts_with("rename") && call.args.find("\"MESSAGE\"") != std::string::npos) {
      add("rename it over the kept name");
    } else if (call.name == "fsync" && !dir_fd.empty() && call.args == dir_fd) {
      add("sync the directory");
    }
  }
  return steps;
}

const std::vector<std::string> kKeepingOrder = {"open the fresh file", "write it", "sync it",
                                                "rename it over the kept name",
                                                "sync the directory"};

std::vector<std::string> What(const std::vector<Step>& steps) {
  std::vector<std::string> what;
  for (const Step& step : steps) what.push_back(step.what);
  return what;
}

// The data reaches the disk before the rename, and the new name after it.
TEST_F(KeptMessageTest, IsWrittenSyncedRenamedThenItsDirectorySynced) {
  const std::string trace = sandbox_.Path("trace");
  const Result result = Run(Traced(Refused(false), trace, false, ""));
  EXPECT_EQ(result.Describe(), "exit 1");
  EXPECT_EQ(What(KeepingSteps(ParseTrace(ReadWhole(trace)))), kKeepingOrder);
  EXPECT_EQ(Kept(), newer_);
  EXPECT_EQ(Names(), std::set<std::string>{"MESSAGE"});
}

// A failing rename or sync says on the terminal that the message was not kept. Until the
// rename, the older kept message stays; the directory's sync fails after it, when the new one
// is in place but may not outlive a crash. No other name is left in the directory.
TEST_F(KeptMessageTest, AFailingRenameOrSyncIsToldAndLeavesNoOtherName) {
  const std::string trace = sandbox_.Path("trace");
  Run(Traced(Refused(false), trace, false, ""));
  const std::vector<Step> steps = KeepingSteps(ParseTrace(ReadWhole(trace)));
  ASSERT_EQ(What(steps), kKeepingOrder);
  struct Case {
    const Step& step;
    Fault fault;
    std::string failure;  // the reason after kNotKeptPrefix, up to the error
    bool renamed;
  };
  const Case cases[] = {
      {steps[2], kEIO, "fsync " + dir_ + "/MESSAGE.", false},
      {steps[3], kEDQUOT, "rename " + dir_ + "/MESSAGE.", false},
      {steps[4], kEIO, "fsync " + dir_ + ": ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step.what);
    Reset();
    const std::string inject = c.step.call + ":error=" + c.fault.name + ":when=" +
                               std::to_string(c.step.occurrence);
    const Result result = Run(Traced(Refused(true), trace, false, inject));
    EXPECT_NE(ReadWhole(trace).find("(INJECTED)"), std::string::npos) << inject;
    EXPECT_EQ(result.Describe(), "exit 1");
    const std::string head = SessionAsked() + "hook: no\n" + std::string(kNotKeptPrefix);
    const std::string tail = std::string(": ") + c.fault.text + "\n";
    EXPECT_TRUE(result.out.starts_with(head + c.failure) && result.out.ends_with(tail) &&
                result.out.find('\n', head.size()) == result.out.size() - 1)
        << result.out;
    EXPECT_EQ(Kept(), c.renamed ? newer_ : older_);
    EXPECT_EQ(Names(), std::set<std::string>{"MESSAGE"});
  }
}

// SIGINT, SIGTERM and SIGHUP are held back while the fresh file is written and renamed: one
// that arrives as it is written ends ccommit only afterwards, by that signal, with the older
// or the newer message in place and no fresh name left.
TEST_F(KeptMessageTest, ASignalWhileTheFreshFileIsWrittenLeavesNoFreshName) {
  const std::string trace = sandbox_.Path("trace");
  Run(Traced(Refused(false), trace, false, ""));
  const std::vector<Step> steps = KeepingSteps(ParseTrace(ReadWhole(trace)));
  ASSERT_GE(steps.size(), 2u);
  ASSERT_EQ(steps[1].what, "write it");
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    Reset();
    const std::string inject = "write:signal=" + std::to_string(sig) + ":when=" +
                               std::to_string(steps[1].occurrence);
    const Result result = Run(Traced(Refused(false), trace, false, inject));
    EXPECT_EQ(result.Describe(), "signal " + std::to_string(sig)) << result.out;
    EXPECT_TRUE(Kept() == older_ || Kept() == newer_) << Kept();
    EXPECT_EQ(Names(), std::set<std::string>{"MESSAGE"});
  }
}

// ---------------------------------------------------------------------------------------
// The address-space sweep.

class AddressSpaceSweepTest : public E2ETest {
 protected:
  void SetUp() override {
    std::string obstacle = CommonObstacle();
    if (obstacle.empty() && PrlimitPath().empty()) {
      obstacle = "prlimit is not installed (Debian package util-linux)";
    }
    if (!obstacle.empty()) GTEST_SKIP() << "address-space sweep skipped: " << obstacle;
    ShortenTimeout();
  }

  Command Limited(Command command, size_t bytes) const {
    std::vector<std::string> args = {"--as=" + std::to_string(bytes), command.program};
    args.insert(args.end(), command.args.begin(), command.args.end());
    command.program = PrlimitPath();
    command.args = std::move(args);
    command.wrapped = false;
    return command;
  }
};

TEST_F(AddressSpaceSweepTest, LargeAnswerAndLargeGitOutputUnderEachLimit) {
  // 16 MiB each: far above the smallest limits, so that every large allocation of the session
  // fails under some of them, and small enough to keep the 4096 reads of the answer quick.
  constexpr size_t kMiB = size_t{1} << 20;
  constexpr size_t kLarge = 16 * kMiB;
  std::string body;
  body.reserve(kLarge + 64);
  while (body.size() < kLarge) body += "正文 body text of a very long answer.";
  struct Case {
    std::string name;
    std::string input;
    std::string actions;
    std::string message;
    std::string out;
  };
  std::string pattern = fake_git::PatternBytes(kLarge);
  while (!pattern.empty() && pattern.back() == '\n') pattern.pop_back();
  const std::vector<Case> cases = {
      {"16 MiB answer", "1\nscope\nsubject\n" + body + "\n\n\n", "",
       "feat(scope): subject\n\n" + body + "\n\n", SessionAsked() + "\n"},
      {"16 MiB of git output", std::string(kMinimalAnswers), fake_git::OutBytes(kLarge),
       std::string(kMinimalMessage), SessionAsked() + pattern + "\n"},
  };
  pattern.clear();
  body.clear();
  const size_t limits_mib[] = {4, 6, 8, 12, 16, 24, 32, 40, 48, 56, 64, 96, 128, 256};

  const double start = Seconds();
  int runs = 0;
  std::ostringstream table;
  std::vector<bool> committed(cases.size(), false);
  for (const size_t mib : limits_mib) {
    // Below some limit ccommit cannot even be started; that is not its doing.
    Command probe = Limited(sandbox_.Ccommit({"-h"}, ""), mib * kMiB);
    const Result started = RunCommand(probe);
    ++runs;
    if (started.Describe() != "exit 0" || started.err != Usage(CcommitPath())) {
      table << "  " << mib << " MiB: cannot start (" << started.Describe() << ")\n";
      continue;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      sandbox_.ClearRecord();
      Command command = Limited(sandbox_.Ccommit({}, c.input, c.actions), mib * kMiB);
      command.stdin_kind = Input::kFile;
      const Result result = RunCommand(command);
      ++runs;
      const fake_git::Record record = sandbox_.Record();
      const std::vector<std::string> leftovers = sandbox_.MessageFiles();
      for (const std::string& name : leftovers) unlink(sandbox_.Path(name).c_str());
      const std::string where = c.name + " under " + std::to_string(mib) + " MiB";

      EXPECT_FALSE(result.timed_out) << where << ": did not end";
      EXPECT_TRUE(result.exited) << where << ": ended by signal " << result.signal;
      EXPECT_EQ(result.err, "") << where;
      EXPECT_EQ(leftovers, std::vector<std::string>{}) << where;
      if (record.ran) {
        EXPECT_TRUE(record.message == c.message) << where << ": git got another message";
      }
      if (result.exited && result.status == 0) {
        EXPECT_TRUE(record.ran) << where << ": exit 0 without a commit";
        if (result.out == c.out) {
          committed[i] = true;
          table << "  " << mib << " MiB, " << c.name << ": committed\n";
          continue;
        }
        // Memory ran out while git's output was gathered: git's status all the same, what
        // came before, and the failure line.
        const std::string asked = SessionAsked();
        EXPECT_TRUE(result.out.starts_with(asked) &&
                    IsCutShortGitOutput(std::string_view(result.out).substr(asked.size()),
                                        std::string_view(c.out).substr(asked.size())))
            << where << ": committed, but printed " << Shorten(result.out);
        table << "  " << mib << " MiB, " << c.name << ": committed, output cut short after "
              << result.out.size() - asked.size() - kCutShortLine.size() << " bytes\n";
        continue;
      }
      // One failure line after the session's prompts (or a part of them).
      size_t common = 0;
      const std::string asked = SessionAsked();
      while (common < result.out.size() && common < asked.size() &&
             result.out[common] == asked[common]) {
        ++common;
      }
      const std::string line = result.out.substr(common);
      EXPECT_TRUE(!line.empty() && line.find('\n') == line.size() - 1)
          << where << ": " << result.Describe()
          << ", not one failure line after the prompts: " << Shorten(line);
      if (result.exited && result.status == 1) {
        // ccommit's own failure, or git's death under the same limit.
        EXPECT_TRUE(line.ends_with(": cannot allocate memory\n") || line.starts_with("signal: "))
            << where << ": " << line;
      }
      table << "  " << mib << " MiB, " << c.name << ": " << result.Describe() << ", "
            << Shorten(line.substr(0, line.find('\n')), 120) << "\n";
    }
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(committed[i]) << cases[i].name << ": no limit was enough to commit";
  }
  std::cout << "address-space sweep: " << runs << " runs, " << static_cast<int>(Seconds() - start)
            << " s\n"
            << table.str();
}

}  // namespace
}  // namespace e2e
