// What a parent can hand ccommit, one end-to-end case each: signals ignored or blocked at
// start, a umask, resource limits (open files, file size, address space, core size), a new
// session without a controlling terminal, non-blocking standard descriptors. Each case checks
// ccommit's output and exit status exactly, the message git read, what git started with
// (signal mask and dispositions, limits, umask, process group, session, terminal,
// descriptors), and that the temporary directory is empty afterwards.
//
// Descriptors closed at start and signals sent while git runs have tests of their own
// (GitRunTest, FaultsTest, QuestionnaireTest, SignalsTest).

#include <dirent.h>
#include <elf.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"

namespace e2e {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr rlim_t kMiB = rlim_t{1} << 20;
constexpr int kRecordedLimits[] = {RLIMIT_NOFILE, RLIMIT_FSIZE, RLIMIT_AS, RLIMIT_CORE};

const std::string kCommitted = "[main 1a2b3c4] feat(scope): subject\n";

// Whether the program at path is started through a dynamic loader (has a PT_INTERP header).
bool DynamicallyLinked(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr header;
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64) {
    return false;
  }
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr program_header;
    in.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
    if (!in.read(reinterpret_cast<char*>(&program_header), sizeof program_header)) return false;
    if (program_header.p_type == PT_INTERP) return true;
  }
  return false;
}

uint64_t Mask(const std::vector<int>& signals) {
  uint64_t mask = 0;
  for (const int sig : signals) mask |= uint64_t{1} << (sig - 1);
  return mask;
}

// The controlling terminal of this test process (tty_nr of /proc/self/stat, 0 for none).
long OwnTerminal() {
  std::ifstream in("/proc/self/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string skip;
  long terminal = -1;
  fields >> skip >> skip >> skip >> skip >> terminal;
  return terminal;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return {"cannot list " + dir};
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(stream);
  return names;
}

struct Case {
  const char* name;
  // What the parent hands ccommit.
  std::vector<int> ignored = {};
  std::vector<int> blocked = {};
  mode_t umask = 022;
  std::vector<std::pair<int, rlim_t>> limits = {};
  bool new_session = false;
  bool nonblocking = false;
  Input stdin_kind = Input::kFile;
  std::string input = std::string(kMinimalAnswers);
  std::vector<std::string> git_actions = {fake_git::Out(kCommitted)};
  // What ccommit shows after the questions, and its exit status: git's output, or one
  // failure line; a failure on the message file is given as {operation, reason} instead.
  std::string shown = kCommitted;
  std::pair<std::string, std::string> file_failure = {};
  int status = 0;
  // Whether git runs, what it reads and what it starts with.
  bool git_runs = true;
  std::string message = std::string(kMinimalMessage);
  std::vector<int> git_ignored = {};
};

class ParentStateTest : public E2ETest {
 protected:
  void SetUp() override {
    sandbox_.MakeDir("tmp");
    tmpdir_ = sandbox_.Path("tmp");
    for (const int resource : kRecordedLimits) {
      struct rlimit limit;
      ASSERT_EQ(getrlimit(resource, &limit), 0);
      own_limits_[resource] = {limit.rlim_cur, limit.rlim_max};
    }
  }

  // Whether a case cannot be run here; if so, says why.
  static bool Skipped(const Case& c) {
    if (!c.limits.empty() && SkippedUnderWrapper(c.name, "resource limits on ccommit alone")) {
      return true;
    }
    for (const auto& [resource, value] : c.limits) {
      if ((resource == RLIMIT_AS || resource == RLIMIT_NOFILE) &&
          SkippedUnderQemu(c.name, kQemuLimits)) {
        return true;
      }
      if (resource == RLIMIT_AS && kAddressSanitizer) {
        std::cout << "[ SKIPPED  ] " << c.name
                  << ": AddressSanitizer needs more address space than the limit\n";
        return true;
      }
      if (resource == RLIMIT_NOFILE && value <= 4 && kAddressSanitizer) {
        // UndefinedBehaviorSanitizer, built in with AddressSanitizer, checks the object of a
        // virtual call by writing its memory into a pipe of its own; without two free
        // descriptors it takes every such object for a bad one.
        std::cout << "[ SKIPPED  ] " << c.name
                  << ": the sanitizers' check of a virtual call needs two free descriptors\n";
        return true;
      }
      static const bool dynamic = DynamicallyLinked(CcommitPath());
      if (resource == RLIMIT_NOFILE && value <= 3 && dynamic) {
        std::cout << "[ SKIPPED  ] " << c.name
                  << ": this ccommit is linked dynamically, and its loader needs a free "
                     "descriptor to open the libraries\n";
        return true;
      }
    }
    return false;
  }

  // Runs ccommit as the case's parent would; gives its process id too.
  Result Run(const Case& c, pid_t& pid) {
    Command command = sandbox_.Ccommit({}, c.input, fake_git::Actions(c.git_actions));
    for (std::string& entry : command.env) {
      if (entry.starts_with("TMPDIR=")) entry = "TMPDIR=" + tmpdir_;
    }
    command.ignored_signals = c.ignored;
    command.blocked_signals = c.blocked;
    command.umask = c.umask;
    command.limits = c.limits;
    command.new_session = c.new_session;
    command.nonblocking = c.nonblocking;
    command.stdin_kind = c.stdin_kind;
    sandbox_.ClearRecord();
    Process process(command);
    pid = process.pid();
    return process.Wait();
  }

  // Checks that the temporary directory is empty, and empties it for the next case.
  void ExpectNothingLeft() {
    const std::vector<std::string> left = Entries(tmpdir_);
    EXPECT_EQ(left, std::vector<std::string>{}) << "left in the temporary directory";
    for (const std::string& name : left) {
      const std::string path = tmpdir_ + "/" + name;
      if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
  }

  // Runs one case and checks everything it states.
  void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    if (Skipped(c)) return;
    pid_t pid = -1;
    const Result result = Run(c, pid);

    EXPECT_EQ(result.Describe(), "exit " + std::to_string(c.status));
    EXPECT_EQ(result.err, "");
    ASSERT_TRUE(result.out.starts_with(SessionAsked())) << result.out.substr(0, 4096);
    const std::string_view shown = std::string_view(result.out).substr(SessionAsked().size());
    if (c.file_failure.first.empty()) {
      EXPECT_TRUE(shown == c.shown) << "shown: " << shown.substr(0, 4096);
    } else {
      EXPECT_TRUE(IsFailureLine(shown, c.file_failure.first, tmpdir_, c.file_failure.second));
    }
    ExpectNothingLeft();

    const fake_git::Record record = sandbox_.Record();
    ASSERT_EQ(record.ran, c.git_runs);
    if (!c.git_runs) return;
    EXPECT_TRUE(record.message == c.message) << "message of " << record.message->size()
                                             << " bytes: " << record.message->substr(0, 200);
    EXPECT_EQ(record.message_mode, 0600 & ~static_cast<int>(c.umask));
    EXPECT_EQ(record.blocked, 0u) << "git's signal mask";
    if (c.ignored.empty() || !SkippedUnderQemu("signals ignored by git", kQemuIgnoredSignals)) {
      EXPECT_EQ(record.ignored, Mask(c.git_ignored)) << "signals ignored by git";
    }
    EXPECT_EQ(record.group, pid) << "git stays in ccommit's process group";
    EXPECT_EQ(record.session, c.new_session ? pid : getsid(0));
    if (!SkippedWithoutProc(record, "git's controlling terminal")) {
      EXPECT_EQ(record.terminal, c.new_session ? 0 : OwnTerminal());
    }
    EXPECT_EQ(record.umask, static_cast<int>(c.umask));
    EXPECT_EQ(record.nonblocking, std::set<int>{}) << "git's standard descriptors block";
    if (!Wrapper().empty()) return;  // the wrapper's own limits and log files reach git
    std::map<int, std::pair<uint64_t, uint64_t>> limits = own_limits_;
    for (const auto& [resource, value] : c.limits) limits[resource] = {value, value};
    EXPECT_EQ(record.limits, limits) << "git's limits";
    if (SkippedWithoutProc(record, "git's descriptors")) return;
    ASSERT_EQ(record.fds.size(), 3u) << testing::PrintToString(record.fds);
    EXPECT_EQ(record.fds.at(0), "/dev/null");
    EXPECT_TRUE(record.fds.at(1).starts_with("pipe:[")) << record.fds.at(1);
    EXPECT_EQ(record.fds.at(2), record.fds.at(1));
  }

  std::string tmpdir_;
  std::map<int, std::pair<uint64_t, uint64_t>> own_limits_;
};

TEST_F(ParentStateTest, CcommitCommitsOrFailsCleanlyAndGitStartsClean) {
  using fake_git::Exit;
  using fake_git::Out;
  // A body of 1 MiB read from a non-blocking pipe, and 1 MiB of git's output written to one.
  std::string body;
  while (body.size() < kMiB) body += "汉字 body ";
  body += "end";
  const std::string git_output = fake_git::PatternBytes(kMiB);
  const std::string shown_output = git_output.substr(0, git_output.find_last_not_of('\n') + 1);

  const std::vector<int> all = {SIGCHLD, SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
  const std::pair<std::string, std::string> too_large = {"write", "file too large"};
  const std::vector<Case> cases = {
      {.name = "nothing unusual"},
      // Waiting for git works, and git's status comes through.
      {.name = "SIGCHLD ignored",
       .ignored = {SIGCHLD},
       .git_actions = {Out("done\n"), Exit(3)},
       .shown = "done\n",
       .status = 3},
      {.name = "SIGPIPE ignored", .ignored = {SIGPIPE}, .git_ignored = {SIGPIPE}},
      {.name = "SIGINT, SIGTERM and SIGHUP ignored",
       .ignored = {SIGINT, SIGTERM, SIGHUP},
       .git_ignored = {SIGINT, SIGTERM, SIGHUP}},
      {.name = "SIGXFSZ ignored", .ignored = {SIGXFSZ}, .git_ignored = {SIGXFSZ}},
      {.name = "all of these ignored",
       .ignored = all,
       .git_actions = {Out("done\n"), Exit(3)},
       .shown = "done\n",
       .status = 3,
       .git_ignored = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}},
      {.name = "all of these and SIGUSR2 blocked",
       .blocked = {SIGCHLD, SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGUSR2},
       .git_actions = {Out("done\n"), Exit(3)},
       .shown = "done\n",
       .status = 3},
      {.name = "umask 000", .umask = 0},
      {.name = "umask 077", .umask = 077},
      // Descriptors 0 to 2 are open; the message file would be 3, /dev/null for git 4, the
      // pipe for git's output 5 and 6, the pipe that reports a failed exec 7 and 8.
      {.name = "open-file limit 3",
       .limits = {{RLIMIT_NOFILE, 3}},
       .file_failure = {"open", "too many open files"},
       .status = 1,
       .git_runs = false},
      {.name = "open-file limit 4",
       .limits = {{RLIMIT_NOFILE, 4}},
       .shown = "open /dev/null: too many open files\n",
       .status = 1,
       .git_runs = false},
      {.name = "open-file limit 6",
       .limits = {{RLIMIT_NOFILE, 6}},
       .shown = "pipe2: too many open files\n",
       .status = 1,
       .git_runs = false},
      {.name = "open-file limit 8",
       .limits = {{RLIMIT_NOFILE, 8}},
       .shown = "pipe2: too many open files\n",
       .status = 1,
       .git_runs = false},
      {.name = "open-file limit 9", .limits = {{RLIMIT_NOFILE, 9}}},
      // The message is 22 bytes long.
      {.name = "file-size limit 0",
       .limits = {{RLIMIT_FSIZE, 0}},
       .file_failure = too_large,
       .status = 1,
       .git_runs = false},
      {.name = "file-size limit smaller than the message",
       .limits = {{RLIMIT_FSIZE, 10}},
       .file_failure = too_large,
       .status = 1,
       .git_runs = false},
      {.name = "file-size limit smaller than the message, SIGXFSZ ignored",
       .ignored = {SIGXFSZ},
       .limits = {{RLIMIT_FSIZE, 10}},
       .file_failure = too_large,
       .status = 1,
       .git_runs = false},
      {.name = "file-size limit smaller than the message, SIGXFSZ blocked",
       .blocked = {SIGXFSZ},
       .limits = {{RLIMIT_FSIZE, 10}},
       .file_failure = too_large,
       .status = 1,
       .git_runs = false},
      {.name = "file-size limit 4096", .limits = {{RLIMIT_FSIZE, 4096}}},
      {.name = "address space of 16 MiB", .limits = {{RLIMIT_AS, 16 * kMiB}}},
      {.name = "core-file limit 0", .limits = {{RLIMIT_CORE, 0}}},
      {.name = "a new session without a controlling terminal", .new_session = true},
      {.name = "non-blocking standard descriptors, input from a pipe",
       .nonblocking = true,
       .stdin_kind = Input::kPipe,
       .input = "1\nscope\nsubject\n" + body + "\n\n\n",
       .git_actions = {fake_git::OutBytes(kMiB)},
       .shown = shown_output + "\n",
       .message = "feat(scope): subject\n\n" + body + "\n\n"},
      {.name = "all of it at once",
       .ignored = all,
       .blocked = {SIGUSR2},
       .umask = 077,
       .limits = {{RLIMIT_NOFILE, 16},
                  {RLIMIT_FSIZE, 4096},
                  {RLIMIT_AS, 16 * kMiB},
                  {RLIMIT_CORE, 0}},
       .new_session = true,
       .nonblocking = true,
       .git_ignored = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}},
  };
  for (const Case& c : cases) Check(c);
}

// Too little address space for the work: ccommit stops with one line "<operation>: cannot
// allocate memory", exit 1, and leaves nothing behind; it never crashes. (With the same limit
// and ordinary answers it commits: see the table above.)
// Memory that runs out before git starts ends the run with one failure line and exit 1; once
// git has started, git's output is read to its end all the same (what did not fit dropped),
// what was gathered is shown, then the failure line, and the exit status is git's.
TEST_F(ParentStateTest, TooLittleAddressSpaceGivesOneFailureLineNeverACrash) {
  constexpr rlim_t kLimit = 16 * kMiB;
  const Case cases[] = {
      {.name = "git's output twice the limit, git exits 3",
       .limits = {{RLIMIT_AS, kLimit}},
       .git_actions = {fake_git::OutBytes(2 * kLimit), fake_git::Exit(3)},
       .status = 3},
      {.name = "an answer one and a half times the limit",
       .limits = {{RLIMIT_AS, kLimit}},
       .input = "1\nscope\nsubject\n" + std::string(kLimit + kLimit / 2, 'b') + "\n\n\n",
       .status = 1,
       .git_runs = false},
  };
  std::string pattern = fake_git::PatternBytes(2 * kLimit);
  while (!pattern.empty() && pattern.back() == '\n') pattern.pop_back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (Skipped(c)) continue;
    pid_t pid = -1;
    const Result result = Run(c, pid);
    EXPECT_EQ(result.Describe(), "exit " + std::to_string(c.status));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(sandbox_.Record().ran, c.git_runs);
    ExpectNothingLeft();
    if (c.git_runs) {
      ASSERT_TRUE(result.out.starts_with(SessionAsked())) << result.out.substr(0, 4096);
      EXPECT_TRUE(IsCutShortGitOutput(std::string_view(result.out).substr(SessionAsked().size()),
                                      pattern + "\n"));
      // Far more than nothing came through before memory ran out.
      EXPECT_GT(result.out.size(), SessionAsked().size() + kMiB);
    } else {
      EXPECT_TRUE(result.out == TypeAsked() + Asked(kScopePrompt) + Asked(kSubjectPrompt) +
                                    Asked(kBodyPrompt) + "read: cannot allocate memory\n")
          << result.out.substr(0, 4096);
    }
  }
}

}  // namespace
}  // namespace e2e
