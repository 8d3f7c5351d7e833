// fake_git: a stand-in for git that records what it was given and behaves as scripted.
// The protocol (environment variables, record files, actions) is described in fake_git.h.

#include "fake_git.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

// The dumpable flag, which decides core dumps before any limit does, exists on Linux only.
#if __has_include(<sys/prctl.h>)
#include <sys/prctl.h>
#define FAKE_GIT_HAVE_PRCTL 1
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr int kRecordFailed = 125;  // the record could not be written
constexpr int kBadAction = 126;     // FAKE_GIT_ACTIONS could not be understood
constexpr int kSurvived = 124;      // a kill action did not end the process

const char* g_message_path = nullptr;  // the argument after -F, if any

[[noreturn]] void Fail(int status, const std::string& what) {
  const std::string text = "fake git: " + what + "\n";
  [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  _exit(status);
}

void WriteAllOrFail(int fd, std::string_view data, const char* what) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(kRecordFailed, std::string("write ") + what + ": " + std::strerror(errno));
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// Writes to a standard stream; a failure (for example a reader that has gone) ends the
// writing silently, as it would for a real program that is being ignored.
void WriteStream(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

void WriteRecordFile(const std::string& dir, const char* name, std::string_view content) {
  const std::string path = dir + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(kRecordFailed, "open " + path + ": " + std::strerror(errno));
  WriteAllOrFail(fd, content, name);
  close(fd);
}

bool ReadWholeFile(const std::string& path, std::string& content, int& error_number) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_number = errno;
    return false;
  }
  content.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_number = errno;
      close(fd);
      return false;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// "<n> <target>\n" for every descriptor listed in a /proc/<pid>/fd directory; "unavailable"
// where the system has no such directory (no /proc, as on macOS and the BSDs by default).
std::string DescribeDescriptors(const std::string& fd_dir) {
  DIR* dir = opendir(fd_dir.c_str());
  if (dir == nullptr && errno == ENOENT) return "unavailable\n";
  if (dir == nullptr) return "error " + std::string(std::strerror(errno)) + "\n";
  const int own = dirfd(dir);
  const bool self = fd_dir == "/proc/self/fd";
  std::vector<std::pair<int, std::string>> entries;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const int fd = std::atoi(entry->d_name);
    if (self && fd == own) continue;
    char target[4096];
    const std::string link = fd_dir + "/" + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    entries.emplace_back(fd, n < 0 ? std::string("?") : std::string(target, static_cast<size_t>(n)));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end());
  std::string text;
  for (const auto& [fd, target] : entries) text += std::to_string(fd) + " " + target + "\n";
  return text;
}

// The signal mask and the ignored signals, as the SigBlk: and SigIgn: lines of Linux's
// /proc/self/status write them (64 bits in hexadecimal, bit n-1 for signal n), but asked of
// the system directly, so that no /proc is needed.
std::string SignalLines() {
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  uint64_t blocked_mask = 0;
  uint64_t ignored_mask = 0;
  for (int sig = 1; sig < NSIG && sig <= 64; ++sig) {
    if (sigismember(&blocked, sig) == 1) blocked_mask |= uint64_t{1} << (sig - 1);
    struct sigaction action;
    if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
      ignored_mask |= uint64_t{1} << (sig - 1);
    }
  }
  char lines[80];
  std::snprintf(lines, sizeof lines, "SigBlk:\t%016llx\nSigIgn:\t%016llx\n",
                static_cast<unsigned long long>(blocked_mask),
                static_cast<unsigned long long>(ignored_mask));
  return lines;
}

// Resource limits, umask, process group, session, controlling terminal and the blocking mode
// of the standard descriptors, as the state record describes them.
std::string ProcessState() {
  std::string state;
  const std::pair<int, const char*> kLimits[] = {
      {RLIMIT_NOFILE, "NOFILE"}, {RLIMIT_FSIZE, "FSIZE"}, {RLIMIT_AS, "AS"}, {RLIMIT_CORE, "CORE"}};
  for (const auto& [resource, name] : kLimits) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0) {
      Fail(kRecordFailed, std::string("getrlimit ") + name + ": " + std::strerror(errno));
    }
    state += "limit " + std::to_string(resource) + " " + std::to_string(limit.rlim_cur) + " " +
             std::to_string(limit.rlim_max) + "\n";
  }
  const mode_t mask = umask(0);
  umask(mask);
  char octal[16];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mask));
  state += std::string("umask ") + octal + "\n";
  int error_number = 0;
  state += "group " + std::to_string(getpgrp()) + "\n";
  state += "session " + std::to_string(getsid(0)) + "\n";
  // /proc/self/stat: "pid (comm) state ppid pgrp session tty_nr ...", comm may hold spaces.
  std::string stat;
  if (ReadWholeFile("/proc/self/stat", stat, error_number)) {
    const size_t paren = stat.rfind(')');
    std::istringstream fields(paren == std::string::npos ? "" : stat.substr(paren + 1));
    std::string skip;
    long terminal = 0;
    if (fields >> skip >> skip >> skip >> skip >> terminal) {
      state += "terminal " + std::to_string(terminal) + "\n";
    }
  }
  for (int fd = 0; fd <= 2; ++fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
      state += "nonblocking " + std::to_string(fd) + "\n";
    }
  }
  return state;
}

void Record(const std::string& dir, int argc, char** argv) {
  std::string environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.append(*entry).push_back('\0');
  }
  WriteRecordFile(dir, "environ", environment);
  WriteRecordFile(dir, "fds", DescribeDescriptors("/proc/self/fd"));
  WriteRecordFile(dir, "parent_fds",
                  DescribeDescriptors("/proc/" + std::to_string(getppid()) + "/fd"));
  WriteRecordFile(dir, "signals", SignalLines());
  WriteRecordFile(dir, "state", ProcessState());
  char cwd[4096];
  WriteRecordFile(dir, "cwd", getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?");

  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-F") != 0) continue;
    std::string message;
    int error_number = 0;
    struct stat info;
    if (ReadWholeFile(argv[i + 1], message, error_number) && stat(argv[i + 1], &info) != 0) {
      error_number = errno;
    }
    if (error_number != 0) {
      WriteRecordFile(dir, "message_error", std::strerror(error_number));
    } else {
      WriteRecordFile(dir, "message", message);
      char mode[16];
      std::snprintf(mode, sizeof mode, "%o\n", static_cast<unsigned>(info.st_mode & 07777));
      WriteRecordFile(dir, "message_mode", mode);
    }
    break;
  }

  std::string arguments;
  for (int i = 0; i < argc; ++i) arguments.append(argv[i]).push_back('\0');
  WriteRecordFile(dir, "argv", arguments);
}

int SignalNumber(const std::string& name) {
  static const std::pair<const char*, int> kNames[] = {
      {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"ILL", SIGILL},
      {"TRAP", SIGTRAP}, {"ABRT", SIGABRT}, {"BUS", SIGBUS},   {"FPE", SIGFPE},
      {"KILL", SIGKILL}, {"USR1", SIGUSR1}, {"SEGV", SIGSEGV}, {"USR2", SIGUSR2},
      {"PIPE", SIGPIPE}, {"ALRM", SIGALRM}, {"TERM", SIGTERM}, {"SYS", SIGSYS},
  };
  for (const auto& [text, number] : kNames) {
    if (name == text) return number;
  }
  char* end = nullptr;
  const long number = std::strtol(name.c_str(), &end, 10);
  if (name.empty() || *end != '\0' || number <= 0 || number >= NSIG) {
    Fail(kBadAction, "unknown signal " + name);
  }
  return static_cast<int>(number);
}

[[noreturn]] void DieBy(int sig, bool allow_core) {
  if (allow_core) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_CORE, &limit) == 0) {
      limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_CORE, &limit);
    }
#ifdef FAKE_GIT_HAVE_PRCTL
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
#endif
  } else {
    // Either alone is not enough everywhere: a core pattern that pipes to a program ignores
    // RLIMIT_CORE, and the dumpable flag is the kernel's first check.
    const struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
#ifdef FAKE_GIT_HAVE_PRCTL
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
  }
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(kSurvived);
}

void SleepMilliseconds(long milliseconds) {
  struct timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

long Number(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0) Fail(kBadAction, "bad number " + text);
  return value;
}

void Perform(const std::string& action) {
  const size_t colon = action.find(':');
  const std::string verb = action.substr(0, colon);
  const std::string argument = colon == std::string::npos ? "" : action.substr(colon + 1);
  if (verb == "out") {
    WriteStream(STDOUT_FILENO, fake_git::Decode(argument));
  } else if (verb == "err") {
    WriteStream(STDERR_FILENO, fake_git::Decode(argument));
  } else if (verb == "outbytes") {
    // In pieces of whole patterns, so that hundreds of megabytes need no buffer of that size.
    const std::string piece = fake_git::PatternBytes(fake_git::kPattern.size() * 1024);
    for (size_t left = static_cast<size_t>(Number(argument)); left > 0;) {
      const size_t n = std::min(left, piece.size());
      WriteStream(STDOUT_FILENO, std::string_view(piece).substr(0, n));
      left -= n;
    }
  } else if (verb == "sleep") {
    SleepMilliseconds(Number(argument));
  } else if (verb == "exit") {
    _exit(static_cast<int>(Number(argument)));
  } else if (verb == "kill" || verb == "killcore") {
    DieBy(SignalNumber(argument), verb == "killcore");
  } else if (verb == "background") {
    const size_t second = argument.find(':');
    const long milliseconds = Number(argument.substr(0, second));
    const std::string text =
        second == std::string::npos ? "" : fake_git::Decode(argument.substr(second + 1));
    const pid_t pid = fork();
    if (pid < 0) Fail(kBadAction, "fork: " + std::string(std::strerror(errno)));
    if (pid == 0) {
      SleepMilliseconds(milliseconds);
      WriteStream(STDOUT_FILENO, text);
      _exit(0);
    }
  } else if (verb == "ready") {
    const std::string path = fake_git::Decode(argument);
    int fd;
    do {
      fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(kBadAction, "open " + path + ": " + std::strerror(errno));
    WriteStream(fd, std::to_string(getpid()) + "\n");
    close(fd);
  } else if (verb == "hold") {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    int received = 0;
    while (sigwait(&usr1, &received) != 0) {
    }
  } else if (verb == "close") {
    close(static_cast<int>(Number(argument)));
  } else if (verb == "message-to-dir") {
    if (g_message_path == nullptr) Fail(kBadAction, "message-to-dir: no -F argument");
    if (unlink(g_message_path) != 0 || mkdir(g_message_path, 0700) != 0) {
      Fail(kBadAction, std::string("message-to-dir ") + g_message_path + ": " +
                           std::strerror(errno));
    }
  } else {
    Fail(kBadAction, "unknown action " + action);
  }
}

}  // namespace

// "git rev-parse --git-path <name> ...": prints FAKE_GIT_DIR/<name> and a line feed, then the
// value of FAKE_GIT_HEAD and a line feed and exits 0, or, with FAKE_GIT_HEAD unset or empty
// (a branch without commits), exits 1 after the path. Without FAKE_GIT_DIR it answers as
// outside a repository. Its arguments go to rev_parse_argv in the record directory; the
// record of the commit is left as it is.
int RevParse(int argc, char** argv) {
  const char* record_dir = std::getenv(fake_git::kRecordVariable);
  if (record_dir != nullptr && *record_dir != '\0') {
    std::string arguments;
    for (int i = 0; i < argc; ++i) arguments.append(argv[i]).push_back('\0');
    WriteRecordFile(record_dir, "rev_parse_argv", arguments);
  }
  const char* git_dir = std::getenv(fake_git::kGitDirVariable);
  if (git_dir == nullptr || *git_dir == '\0') {
    WriteStream(STDERR_FILENO,
                "fatal: not a git repository (or any of the parent directories): .git\n");
    return 128;
  }
  const char* name = argc > 3 ? argv[3] : "";
  WriteStream(STDOUT_FILENO, std::string(git_dir) + "/" + name + "\n");
  const char* head = std::getenv(fake_git::kHeadVariable);
  if (head == nullptr || *head == '\0') return 1;
  WriteStream(STDOUT_FILENO, std::string(head) + "\n");
  return 0;
}

// Does the actions listed in the variable named, in order.
void PerformAll(const char* variable) {
  const char* actions = std::getenv(variable);
  std::string_view rest = actions == nullptr ? "" : actions;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    Perform(std::string(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

void BlockUsr1() {
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, nullptr);
}

int main(int argc, char** argv) {
  // The checks ccommit makes before the questions on a terminal record nothing. The first
  // answers that it cannot tell; the second does FAKE_GIT_CHECK_ACTIONS.
  if (argc > 2 && std::strcmp(argv[1], "rev-parse") == 0 &&
      std::strcmp(argv[2], "--is-inside-work-tree") == 0) {
    return 2;
  }
  if (argc > 1 && std::strcmp(argv[1], "--no-optional-locks") == 0) {
    BlockUsr1();
    PerformAll(fake_git::kCheckActionsVariable);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "rev-parse") == 0) return RevParse(argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-F") == 0) g_message_path = argv[i + 1];
  }
  // SIGUSR1 ends "hold"; it is blocked from the start so that one sent as soon as "ready"
  // has been answered waits for sigwait. The mask is recorded before this change.
  const char* record_dir = std::getenv(fake_git::kRecordVariable);
  if (record_dir != nullptr && *record_dir != '\0') Record(record_dir, argc, argv);

  BlockUsr1();
  PerformAll(fake_git::kActionsVariable);
  return 0;
}
