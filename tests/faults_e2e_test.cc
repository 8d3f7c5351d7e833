// ccommit under faults, seen from the user and from the fake git: a temporary directory on a
// full, inode-less or read-only file system or one that cannot be reached, standard output
// on a full file system or closed alone, git writing hundreds of megabytes or only white
// space, answers with NUL bytes, broken UTF-8, lone carriage returns or 64 MiB in one line,
// input that ends at each optional question, PATH entries that cannot be searched, and
// standard descriptors inherited in non-blocking mode.
// Every case checks the exact output and exit status, and that no git_commit_* file is left.

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"

namespace e2e {
namespace {

using namespace std::string_literals;  // "..."s and "..."sv keep NUL bytes
using namespace std::string_view_literals;

std::vector<std::string> With(std::vector<std::string> env, std::string_view name,
                              const std::string& value) {
  std::erase_if(env, [&](const std::string& entry) {
    return entry.substr(0, entry.find('=')) == name;
  });
  env.push_back(std::string(name) + "=" + value);
  return env;
}

bool IsRoot() { return geteuid() == 0; }

// Gives a directory a mode for its lifetime, then mode 0755 back, so that the sandbox can be
// removed however the test ends.
class DirectoryMode {
 public:
  DirectoryMode(std::string path, mode_t mode) : path_(std::move(path)) {
    chmod(path_.c_str(), mode);
  }
  ~DirectoryMode() { chmod(path_.c_str(), 0755); }
  DirectoryMode(const DirectoryMode&) = delete;
  DirectoryMode& operator=(const DirectoryMode&) = delete;

 private:
  std::string path_;
};

void PrintSkipped(std::string_view what, std::string_view reason) {
  std::cout << "[ SKIPPED  ] " << what << ": " << reason << "\n";
}

constexpr Input kFileAndPipe[] = {Input::kFile, Input::kPipe};

const char* Name(Input kind) { return kind == Input::kPipe ? "pipe" : "file"; }

class FaultsTest : public E2ETest {
 protected:
  Result Run(const Command& command) {
    sandbox_.ClearRecord();
    return RunCommand(command);
  }

  Command Answered(const std::string& actions = "") const {
    return sandbox_.Ccommit({}, std::string(kMinimalAnswers), actions);
  }

  // The whole session was shown, then the failure line of an operation on a message file in
  // dir; exit 1, git not run.
  void ExpectFailure(const Result& result, std::string_view operation, std::string_view dir,
                     std::string_view reason) {
    EXPECT_EQ(result.Describe(), "exit 1");
    EXPECT_EQ(result.err, "");
    ASSERT_TRUE(result.out.starts_with(SessionAsked())) << result.out;
    EXPECT_TRUE(IsFailureLine(std::string_view(result.out).substr(SessionAsked().size()),
                              operation, dir, reason));
    EXPECT_FALSE(sandbox_.Record().ran) << "git was run";
  }
};

// ---------------------------------------------------------------------------------------
// The temporary directory on a file system that is full, out of inodes or read-only, and
// standard output on a full one. Each case mounts a small tmpfs of its own; this needs the
// right to mount (root, as in CI), and without it the test is skipped with the reason.

// Mounts made here live in a mount namespace of the test process's own where possible, so
// that a test process that dies before its teardown leaves no mount on the machine.
void EnterOwnMountNamespace() {
  static const bool entered = [] {
    if (unshare(CLONE_NEWNS) != 0) return false;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  (void)entered;
}

// Writes 4096-byte blocks into dir/filler until the file system has no block left.
void FillBlocks(const std::string& dir) {
  const std::string path = dir + "/filler";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
  const std::string block(4096, 'f');
  ssize_t n;
  do {
    n = write(fd, block.data(), block.size());
  } while (n > 0);
  const int error_number = errno;
  close(fd);
  ASSERT_EQ(error_number, ENOSPC) << "filling " << dir;
}

// Creates empty files in dir until the file system has no inode left.
void FillInodes(const std::string& dir) {
  for (int i = 0;; ++i) {
    const std::string path = dir + "/inode-" + std::to_string(i);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      ASSERT_EQ(errno, ENOSPC) << path << ": " << std::strerror(errno);
      return;
    }
    close(fd);
  }
}

class FileSystemFaultsTest : public FaultsTest {
 protected:
  void SetUp() override {
    EnterOwnMountNamespace();
    mount_point_ = sandbox_.Path("fs");
    sandbox_.MakeDir("fs");
  }

  void TearDown() override {
    Unmount();
    FaultsTest::TearDown();
  }

  // Mounts a new tmpfs on mount_point_; gives an empty text, or why it cannot be mounted.
  std::string Mount(unsigned long flags, const std::string& options) {
    Unmount();
    if (mount("tmpfs", mount_point_.c_str(), "tmpfs", flags, options.c_str()) != 0) {
      return std::string("mount -t tmpfs -o ") + options + " " + mount_point_ + ": " +
             std::strerror(errno);
    }
    mounted_ = true;
    return "";
  }

  // Checks that nothing is left on the mounted file system, then unmounts it.
  void Unmount() {
    if (!mounted_) return;
    EXPECT_EQ(sandbox_.MessageFiles(mount_point_), std::vector<std::string>{})
        << "message files left in " << mount_point_;
    if (umount2(mount_point_.c_str(), 0) != 0) umount2(mount_point_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

  std::string mount_point_;
  bool mounted_ = false;
};

enum class Fill { kNothing, kBlocks, kInodes };

struct FileSystemCase {
  const char* name;
  unsigned long flags;
  std::string options;
  Fill fill;
  size_t body_size;       // a body answer of this many bytes (0: none)
  std::string operation;  // "open" or "write"
  std::string reason;
};

TEST_F(FileSystemFaultsTest, TemporaryDirectoryThatCannotTakeTheFileIsReportedAndGitNotRun) {
  if (SkippedUnderWrapper("TMPDIR on a full file system", "no use of TMPDIR by the wrapper")) {
    GTEST_SKIP();
  }
  const std::vector<FileSystemCase> cases = {
      {"no block left", 0, "size=64k", Fill::kBlocks, 0, "write", "no space left on device"},
      // The first write takes what room there is, the next one fails.
      {"less room than the message", 0, "size=64k", Fill::kNothing, 256 * 1024, "write",
       "no space left on device"},
      {"no inode left", 0, "size=64k,nr_inodes=8", Fill::kInodes, 0, "open",
       "no space left on device"},
      {"read-only", MS_RDONLY, "size=64k", Fill::kNothing, 0, "open", "read-only file system"},
  };
  for (const FileSystemCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (const std::string refused = Mount(c.flags, c.options); !refused.empty()) {
      PrintSkipped("file system faults", "cannot mount a tmpfs here: " + refused);
      GTEST_SKIP() << refused;
    }
    if (c.fill == Fill::kBlocks) {
      ASSERT_NO_FATAL_FAILURE(FillBlocks(mount_point_));
    } else if (c.fill == Fill::kInodes) {
      ASSERT_NO_FATAL_FAILURE(FillInodes(mount_point_));
    }
    const std::string input = "1\nscope\nsubject\n" + std::string(c.body_size, 'b') + "\n\n\n";
    Command command = sandbox_.Ccommit({}, input);
    command.env = With(command.env, "TMPDIR", mount_point_);
    ExpectFailure(Run(command), c.operation, mount_point_, c.reason);
    Unmount();
  }
}

// Writes to standard output that fail are ignored: the session goes on unseen and the commit
// is made with the message intact.
TEST_F(FileSystemFaultsTest, StandardOutputOnAFullFileSystemLosesTheTextButNotTheCommit) {
  if (const std::string refused = Mount(0, "size=64k"); !refused.empty()) {
    PrintSkipped("standard output on a full file system", "cannot mount a tmpfs here: " + refused);
    GTEST_SKIP() << refused;
  }
  ASSERT_NO_FATAL_FAILURE(FillBlocks(mount_point_));
  Command command = Answered(fake_git::Actions({fake_git::Out("[main 1a2b3c4] done\n")}));
  command.stdout_kind = Output::kFile;
  command.output_file = mount_point_ + "/shown";
  const Result result = Run(command);
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.err, "");
  struct stat info;
  ASSERT_EQ(stat(command.output_file.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
  const fake_git::Record record = sandbox_.Record();
  ASSERT_TRUE(record.ran);
  EXPECT_EQ(record.message, std::string(kMinimalMessage));
}

// ---------------------------------------------------------------------------------------
// TMPDIR that names something the file cannot be created in.

struct TmpdirCase {
  const char* name;
  std::string tmpdir;
  std::string reason;
  bool needs_non_root = false;  // root passes permission checks
};

TEST_F(FaultsTest, TemporaryDirectoryThatCannotBeReachedIsReportedAndGitNotRun) {
  if (SkippedUnderWrapper("unusable TMPDIR", "no use of TMPDIR by the wrapper")) GTEST_SKIP();
  const std::string& root = sandbox_.root();
  sandbox_.Symlink(root + "/nothing-here", "dangling");
  sandbox_.Symlink(root + "/loop", "loop");
  sandbox_.MakeDir("locked");
  const DirectoryMode locked(sandbox_.Path("locked"), 0555);
  // A directory that itself can be used, but whose file's path is longer than the system
  // allows (4096 bytes with the final NUL).
  std::string deep = root;
  while (deep.size() < 4084) deep += "/.";
  ASSERT_EQ(access(deep.c_str(), W_OK), 0) << std::strerror(errno);

  const std::vector<TmpdirCase> cases = {
      {"a dangling symbolic link", root + "/dangling", "no such file or directory"},
      {"a symbolic link to itself", root + "/loop", "too many levels of symbolic links"},
      {"a name longer than a file name may be", root + "/" + std::string(300, 'n'),
       "file name too long"},
      {"the file's path longer than a path may be", deep, "file name too long"},
      {"a directory without write permission", root + "/locked", "permission denied", true},
  };
  for (const TmpdirCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_non_root && IsRoot()) {
      PrintSkipped(c.name, "root may write anywhere; the read-only file system case stands in");
      continue;
    }
    Command command = Answered();
    command.env = With(command.env, "TMPDIR", c.tmpdir);
    ExpectFailure(Run(command), "open", c.tmpdir, c.reason);
  }
}

// ---------------------------------------------------------------------------------------
// Standard output closed at start, descriptors 0 and 2 open: the message file still does
// not land on descriptor 1, where the prompts would be written into it.

TEST_F(FaultsTest, StandardOutputClosedAloneStaysOffTheMessageFile) {
  if (SkippedUnderWrapper("standard output closed", "descriptor 1 free at start")) GTEST_SKIP();
  Command command = Answered(fake_git::Actions({fake_git::Out("done\n")}));
  command.stdout_kind = Output::kClosed;
  const Result result = Run(command);
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.err, "");
  const fake_git::Record record = sandbox_.Record();
  ASSERT_TRUE(record.ran);
  EXPECT_EQ(record.message, std::string(kMinimalMessage));
  if (SkippedWithoutProc(record, "ccommit's descriptors")) return;
  EXPECT_EQ(record.parent_fds.at(1), "/dev/null");
  int message_fd = -1;
  for (const auto& [fd, target] : record.parent_fds) {
    if (target == record.argv.back()) message_fd = fd;
  }
  EXPECT_GE(message_fd, 3) << testing::PrintToString(record.parent_fds);
}

// ---------------------------------------------------------------------------------------
// git's output: hundreds of megabytes, or nothing but white space.

TEST_F(FaultsTest, HundredsOfMegabytesFromGitArePrintedWholeWithGitsStatus) {
  using namespace fake_git;
  // Under a wrapper such as valgrind 300 MB take minutes; the way through the growing buffer
  // is the same with fewer.
  const size_t kSize = Wrapper().empty() ? 300'000'000 : 16'000'000;
  if (!Wrapper().empty()) {
    std::cout << "under CCOMMIT_TEST_WRAPPER git writes " << kSize << " bytes, not 300 MB\n";
  }
  Command command = Answered(
      Actions({Out("\n \t\xe3\x80\x80"), OutBytes(kSize), Out(" \r\n\n"), Exit(3)}));
  command.stdout_kind = Output::kFile;
  command.output_file = sandbox_.Path("shown");
  const Result result = Run(command);
  EXPECT_EQ(result.Describe(), "exit 3");
  EXPECT_EQ(result.err, "");

  // What is shown: the session, git's bytes without the white space at either end, a line feed.
  size_t kept = kSize;
  while (kPattern[(kept - 1) % kPattern.size()] == '\n') --kept;
  const std::string session = SessionAsked();
  struct stat info;
  ASSERT_EQ(stat(command.output_file.c_str(), &info), 0);
  ASSERT_EQ(static_cast<size_t>(info.st_size), session.size() + kept + 1);

  // Compared piece by piece, without a second copy of the whole output.
  const int fd = open(command.output_file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string head(session.size(), '\0');
  ASSERT_EQ(read(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  EXPECT_EQ(head, session);
  const std::string pattern = PatternBytes(kPattern.size() * 32768);  // whole patterns
  std::string chunk(pattern.size(), '\0');
  size_t at = 0;
  while (at < kept) {
    const size_t want = std::min(chunk.size(), kept - at);
    ASSERT_EQ(read(fd, chunk.data(), want), static_cast<ssize_t>(want)) << "at " << at;
    ASSERT_EQ(std::string_view(chunk).substr(0, want), std::string_view(pattern).substr(0, want))
        << "git's output differs in the " << want << " bytes from " << at;
    at += want;
  }
  char last[2];
  EXPECT_EQ(read(fd, last, sizeof last), 1);
  EXPECT_EQ(last[0], '\n');
  close(fd);
  unlink(command.output_file.c_str());
}

struct WhiteOutputCase {
  const char* name;
  std::vector<std::string> actions;
  int status;
};

TEST_F(FaultsTest, GitOutputOfWhiteSpaceOnlyShowsALoneLineFeed) {
  using namespace fake_git;
  std::string white;
  while (white.size() < 16 * 1024) white += " \t\n\r\v\f";
  const std::vector<WhiteOutputCase> cases = {
      {"a lone line feed", {Out("\n")}, 0},
      {"a lone line feed and status 1", {Out("\n"), Exit(1)}, 1},
      {"16 KiB of white space on each stream", {Out(white), Err(white)}, 0},
  };
  for (const WhiteOutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Run(Answered(Actions(c.actions)));
    EXPECT_EQ(result.Describe(), "exit " + std::to_string(c.status));
    EXPECT_EQ(result.out, SessionAsked() + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(sandbox_.Record().ran);
  }
}

// ---------------------------------------------------------------------------------------
// Standard descriptors inherited in non-blocking mode: a read that finds nothing typed yet
// and a write that finds the pipe full wait instead of failing, and no byte is lost or
// written twice.

TEST_F(FaultsTest, NonBlockingStandardDescriptorsLoseNothing) {
  const size_t size = (size_t{1} << 20) + 5;  // far more than a pipe holds
  Command command = sandbox_.Ccommit({}, "", fake_git::Actions({fake_git::OutBytes(size)}));
  command.stdin_kind = Input::kTerminal;
  command.nonblocking = true;
  sandbox_.ClearRecord();
  Process ccommit(command);
  // Each answer is typed once its prompt is shown, when ccommit is already reading.
  const std::pair<std::string_view, std::string_view> answers[] = {
      {kTypePrompt, "1\n"},   {kScopePrompt, "scope\n"}, {kSubjectPrompt, "subject\n"},
      {kBodyPrompt, "\n"},    {kBreakingPrompt, "\n"},  {kClosesPrompt, "\n"},
  };
  for (const auto& [prompt, answer] : answers) {
    ASSERT_TRUE(ccommit.WaitForOutput(prompt)) << ccommit.out();
    ccommit.Type(answer);
  }
  const Result result = ccommit.Wait();
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.err, "");
  std::string expected = fake_git::PatternBytes(size);
  while (expected.back() == '\n') expected.pop_back();
  expected = SessionAsked() + expected + "\n";
  EXPECT_EQ(result.out.size(), expected.size());
  EXPECT_TRUE(result.out == expected) << "the output differs from the session and git's output";
  EXPECT_EQ(sandbox_.Record().message, std::string(kMinimalMessage));
}

// ---------------------------------------------------------------------------------------
// Answers: hostile bytes, a line of 64 MiB, and input that ends at an optional question.

struct AnswerCase {
  const char* name;
  std::string input;
  std::string shown;  // everything on standard output (git prints nothing)
  std::string message;
};

// Runs every case with its answers from a file and from a pipe: each must commit, show the
// expected session and hand git the expected message, with git's standard input on /dev/null.
void ExpectCommitted(const Sandbox& sandbox, const std::vector<AnswerCase>& cases,
                     const std::string& actions) {
  for (const AnswerCase& c : cases) {
    for (const Input kind : kFileAndPipe) {
      SCOPED_TRACE(std::string(c.name) + ", input from a " + Name(kind));
      Command command = sandbox.Ccommit({}, c.input, actions);
      command.stdin_kind = kind;
      sandbox.ClearRecord();
      const Result result = RunCommand(command);
      EXPECT_EQ(result.Describe(), "exit 0");
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.out, c.shown);
      const fake_git::Record record = sandbox.Record();
      ASSERT_TRUE(record.ran);
      EXPECT_EQ(record.message, c.message);
      if (!SkippedWithoutProc(record, "git's standard input")) {
        EXPECT_EQ(record.fds.at(0), "/dev/null");
      }
    }
  }
}

TEST_F(FaultsTest, NulBytesBrokenUtf8AndLoneCarriageReturnsReachTheMessageByteForByte) {
  const std::string session = SessionAsked() + "\n";
  const std::string type_again = TypeAsked() + TypeAsked() + RestAsked() + "\n";
  const std::vector<AnswerCase> cases = {
      {"NUL bytes inside and at the ends", "1\n\0\n\0sub\0ject\0\n \0 \n \0\0\n\0#1\0"s, session,
       "feat(\0): \0sub\0ject\0\n\n\0\n\nBREAKING CHANGE: \0\0\n\nCloses fix \0#1\0"s},
      {"a NUL byte after the type number", "1\0\n1\np\ns\n"s, type_again, "feat(p): s\n\n"},
      {"a cut ideographic space at both ends",
       "1\n\xe3\x80scope\xe3\x80\n \xe3\x80 \n\n\n\n", session,
       "feat(\xe3\x80scope\xe3\x80): \xe3\x80\n\n"},
      {"overlong, surrogate and too large forms of white space",
       "1\n\xc0\xa0x\xe0\x80\xa0\n\xed\xa0\x80s\xf4\x90\x80\x80\n\xe3\x80\x80\x80\n\n\n",
       session,
       // U+3000 at the start of the body is white space; the stray byte after it is not.
       "feat(\xc0\xa0x\xe0\x80\xa0): \xed\xa0\x80s\xf4\x90\x80\x80\n\n\x80\n\n"},
      {"a stray byte next to white space at the end",
       "1\nx\x80\xe3\x80\x80\ny\xe3\x80\x80\x80\n\n\n\n", session,
       "feat(x\x80): y\xe3\x80\x80\x80\n\n"},
      {"a lone lead byte before the line feed", "1\n\xe3\n\xc2\n\n\n\n", session,
       "feat(\xe3): \xc2\n\n"},
      {"carriage returns inside lines kept, at the ends removed",
       "1\na\rb\n\rone\r two\r\r\n\r\rbody\rmore\r\r\n\r\n\r#1\r\r", session,
       "feat(a\rb): one\r two\n\nbody\rmore\n\nCloses fix #1"},
      {"a carriage return alone does not end a line", "1\rp\rs\n1\np\ns\n", type_again,
       "feat(p): s\n\n"},
  };
  ExpectCommitted(sandbox_, cases, "");
}

// One piped answer of 64 MiB, with multi-byte characters, NUL bytes and carriage returns
// across the 4096-byte boundaries of the reader and white space around it, becomes the body
// whole.
TEST_F(FaultsTest, BodyOf64MiBInOneLineReachesTheMessageWhole) {
  constexpr size_t kBodySize = size_t{64} << 20;
  constexpr std::string_view kUnit = "汉字 a\0b\r\t"sv;  // 12 bytes: runs across the boundaries
  const std::string head = "1\nscope\nsubject\n  ";
  std::string input;
  input.reserve(head.size() + kBodySize + 16);
  input += head;
  while (input.size() - head.size() + kUnit.size() + 3 <= kBodySize) input += kUnit;
  input.append(kBodySize - 3 - (input.size() - head.size()), 'x');
  input += "end";
  input += " \t\r\n\n\n";
  const std::string header = "feat(scope): subject\n\n";

  Command command = sandbox_.Ccommit({}, std::move(input));
  command.stdin_kind = Input::kPipe;
  const Result result = Run(command);
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.out, SessionAsked() + "\n");
  const fake_git::Record record = sandbox_.Record();
  ASSERT_TRUE(record.ran);
  ASSERT_TRUE(record.message.has_value()) << record.message_error;
  const std::string_view message = *record.message;
  const std::string_view body = std::string_view(command.input).substr(head.size(), kBodySize);
  ASSERT_EQ(message.size(), header.size() + kBodySize + 2);
  EXPECT_EQ(message.substr(0, header.size()), header);
  EXPECT_TRUE(message.substr(header.size(), kBodySize) == body) << "the body differs";
  EXPECT_EQ(message.substr(header.size() + kBodySize), "\n\n");
}

// Input that ends at the body question is covered with the message layout; here it ends at
// each of the two later ones, and inside a line.
TEST_F(FaultsTest, InputEndingAtAnOptionalQuestionLeavesTheRestAbsentAndCommits) {
  const std::string session = SessionAsked() + "\n";
  const std::vector<AnswerCase> cases = {
      {"at the breaking-change question", "1\np\ns\nbody\n", session, "feat(p): s\n\nbody\n\n"},
      {"inside the breaking-change line", "1\np\ns\nbody\nbreak", session,
       "feat(p): s\n\nbody\n\nBREAKING CHANGE: break\n\n"},
      {"at the closed-issues question", "1\np\ns\n\nbreak\n", session,
       "feat(p): s\n\nBREAKING CHANGE: break\n\n"},
      {"inside the body line, after white space only", "1\np\ns\n \t\r", session,
       "feat(p): s\n\n"},
  };
  ExpectCommitted(sandbox_, cases, fake_git::Actions({fake_git::Exit(0)}));
}

// ---------------------------------------------------------------------------------------
// PATH entries that cannot be searched are skipped; a relative match refuses even when an
// absolute one follows, and an absolute match is taken even when a relative one follows.

struct PathCase {
  const char* name;
  std::string path;
  std::string failure;  // the line printed; empty when git runs
  bool needs_non_root = false;
};

TEST_F(FaultsTest, PathEntriesThatCannotBeSearchedAreSkipped) {
  const std::string& root = sandbox_.root();
  const std::string bin = sandbox_.bin();
  sandbox_.WriteFile("a-file", "");
  sandbox_.Symlink(root + "/loop", "loop");
  sandbox_.MakeDir("git-loop");
  sandbox_.Symlink(root + "/git-loop/git", "git-loop/git");
  sandbox_.MakeDir("here");
  sandbox_.InstallFakeGit("here");
  sandbox_.MakeDir("locked");
  sandbox_.InstallFakeGit("locked");
  const DirectoryMode locked(sandbox_.Path("locked"), 0);

  const std::string not_found = "exec: \"git\": executable file not found in $PATH\n";
  const std::string relative =
      "exec: \"git\": cannot run executable found relative to current directory\n";
  const std::string too_long = root + "/" + std::string(300, 'n');
  const std::vector<PathCase> cases = {
      {"an entry below a regular file", root + "/a-file/bin", not_found},
      {"an entry below a regular file, then git", root + "/a-file/bin:" + bin, ""},
      {"an entry with a name too long", too_long, not_found},
      {"an entry with a name too long, then git", too_long + ":" + bin, ""},
      {"an entry that is a symbolic link to itself", root + "/loop", not_found},
      {"an entry that is a symbolic link to itself, then git", root + "/loop:" + bin, ""},
      {"git a symbolic link to itself, then git", root + "/git-loop:" + bin, ""},
      {"a directory that cannot be searched", root + "/locked", not_found, true},
      {"a directory that cannot be searched, then git", root + "/locked:" + bin, "", true},
      {"a relative entry before an absolute one", "here:" + bin, relative},
      {"an absolute entry before a relative one", bin + ":here", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_non_root && IsRoot()) {
      PrintSkipped(c.name, "root may search any directory");
      continue;
    }
    Command command = Answered(fake_git::Actions({fake_git::Out("ran\n")}));
    command.env = With(command.env, "PATH", c.path);
    const Result result = Run(command);
    EXPECT_EQ(result.err, "");
    if (c.failure.empty()) {
      EXPECT_EQ(result.Describe(), "exit 0");
      EXPECT_EQ(result.out, SessionAsked() + "ran\n");
      EXPECT_TRUE(sandbox_.Record().ran);
    } else {
      EXPECT_EQ(result.Describe(), "exit 1");
      EXPECT_EQ(result.out, SessionAsked() + c.failure);
      EXPECT_FALSE(sandbox_.Record().ran);
    }
  }
}

}  // namespace
}  // namespace e2e
