#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commit/commit.h"
#include "commit/git_path.h"
#include "commit/run.h"
#include "commit/sys_text.h"
#include "commit/temp_file.h"

namespace {

namespace fs = std::filesystem;

TEST(CleanPath, RemovesRedundantElementsLexically) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"", "."},
      {"./git", "git"},
      {"git", "git"},
      {"/usr/bin/git", "/usr/bin/git"},
      {"/usr//bin///git", "/usr/bin/git"},
      {"/usr/./bin/./git", "/usr/bin/git"},
      {"/usr/lib/../bin/git", "/usr/bin/git"},
      {"/../git", "/git"},
      {"/..", "/"},
      {"/", "/"},
      {"../git", "../git"},
      {"../../a/../git", "../../git"},
      {"a/b/../../..", ".."},
      {"bin/", "bin"},
      {"a/./../.", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanPath(c.input), c.expected) << c.input;
}

// A directory tree for PATH searches, removed afterwards.
class LookPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ccommit-lookpath-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Dir(const std::string& name) {
    fs::create_directories(root_ / name);
    return (root_ / name).string();
  }
  void File(const std::string& path, fs::perms perms) {
    std::ofstream(root_ / path) << "#!/bin/sh\n";
    fs::permissions(root_ / path, perms);
  }

  fs::path root_;
};

TEST_F(LookPathTest, TakesTheFirstExecutableFileAndSkipsTheRest) {
  const std::string dir_git = Dir("a");
  fs::create_directory(root_ / "a" / "git");  // a directory is not a program
  const std::string plain = Dir("b");
  File("b/git", fs::perms::owner_read | fs::perms::owner_write);  // not executable
  const std::string dangling = Dir("c");
  fs::create_symlink(root_ / "nowhere", root_ / "c" / "git");
  const std::string good = Dir("d");
  File("d/git", fs::perms::owner_all);
  const std::string later = Dir("e");
  File("e/git", fs::perms::owner_all);

  const std::string path = "/nonexistent:" + dir_git + ":" + plain + ":" + dangling + ":" +
                           good + "/./x/..:" + later;
  Expected<std::string> found = LookPath("git", path.c_str());
  ASSERT_TRUE(found.ok()) << found.error().text();
  EXPECT_EQ(found.value(), good + "/git");
}

TEST_F(LookPathTest, FollowsSymbolicLinks) {
  const std::string real = Dir("real");
  File("real/git", fs::perms::owner_all);
  const std::string linked = Dir("linked");
  fs::create_symlink(root_ / "real" / "git", root_ / "linked" / "git");
  Expected<std::string> found = LookPath("git", linked.c_str());
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value(), linked + "/git");
}

TEST_F(LookPathTest, FailsWhenNothingOrOnlySomethingRelativeIsFound) {
  const std::string good = Dir("d");
  File("d/git", fs::perms::owner_all);
  const std::string not_found = "exec: \"git\": executable file not found in $PATH";
  const std::string relative =
      "exec: \"git\": cannot run executable found relative to current directory";

  const fs::path saved = fs::current_path();
  fs::current_path(good);
  struct Case {
    const char* name;
    const char* path;
    std::string expected;
  };
  const std::string dot_first = ".:" + good;
  const std::string empty_first = ":" + good;
  const std::string empty_last = "/nonexistent:";
  const std::string relative_dir = "../d";
  const Case cases[] = {
      {"unset", nullptr, not_found},
      {"empty", "", not_found},
      {"missing directory", "/nonexistent", not_found},
      {"dot before an absolute match", dot_first.c_str(), relative},
      {"empty entry before an absolute match", empty_first.c_str(), relative},
      {"trailing empty entry", empty_last.c_str(), relative},
      {"relative directory", relative_dir.c_str(), relative},
  };
  for (const Case& c : cases) {
    Expected<std::string> found = LookPath("git", c.path);
    ASSERT_FALSE(found.ok()) << c.name;
    EXPECT_EQ(found.error().text(), c.expected) << c.name;
  }
  fs::current_path(saved);
}

TEST(TempPath, JoinsDirectoryPrefixAndNumber) {
  EXPECT_EQ(TempDirectory(nullptr), "/tmp");
  EXPECT_EQ(TempDirectory(""), "/tmp");
  EXPECT_EQ(TempDirectory("rel/../dir"), "rel/../dir");
  EXPECT_EQ(TempPath("/tmp", "42"), "/tmp/git_commit_42");
  EXPECT_EQ(TempPath("/var/tmp/", "0"), "/var/tmp/git_commit_0");
  EXPECT_EQ(TempPath("//", "1"), "//git_commit_1");
  EXPECT_EQ(TempPath("rel", "*"), "rel/git_commit_*");
}

TEST(MessageFile, IsPrivateCloseOnExecAndGoneAfterRemove) {
  char pattern[] = "/tmp/ccommit-temp-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  Expected<std::unique_ptr<MessageFile>> created = MessageFile::Create(pattern);
  ASSERT_TRUE(created.ok()) << created.error().text();
  MessageFile& file = *created.value();
  const std::string prefix = std::string(pattern) + "/git_commit_";
  ASSERT_EQ(file.path().compare(0, prefix.size(), prefix), 0);
  const std::string number = file.path().substr(prefix.size());
  ASSERT_FALSE(number.empty());
  EXPECT_LE(number.size(), 10u);
  EXPECT_TRUE(number == "0" || number[0] != '0') << number;
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;

  struct stat info;
  ASSERT_EQ(stat(file.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);

  EXPECT_FALSE(file.Write("feat(x): y\n\n").failed());
  std::ifstream in(file.path());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "feat(x): y\n\n");

  const std::string path = file.path();
  file.Remove();
  EXPECT_FALSE(fs::exists(path));
  rmdir(pattern);
}

TEST(MessageFile, ReportsTheFailedOpen) {
  Expected<std::unique_ptr<MessageFile>> missing = MessageFile::Create("/nonexistent/dir");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text().rfind("open /nonexistent/dir/git_commit_", 0), 0u);
  const std::string& text = missing.error().text();
  EXPECT_EQ(text.substr(text.find(": ")), ": no such file or directory");
}

TEST(GitArguments, AmendComesBeforeSign) {
  using V = std::vector<std::string>;
  EXPECT_EQ(GitArguments(false, false, "/tmp/m"), (V{"commit", "-F", "/tmp/m"}));
  EXPECT_EQ(GitArguments(true, true, "/tmp/m"), (V{"commit", "--amend", "-S", "-F", "/tmp/m"}));
  EXPECT_EQ(GitArguments(false, true, "/tmp/m"), (V{"commit", "-S", "-F", "/tmp/m"}));
}

TEST(ChildEnvironment, DropsRepeatedNamesAndEmptyEntries) {
  const char* environment[] = {"A=1", "", "B=2", "A=3", "C", "C=4", "=x", "=y", "B=", nullptr};
  std::vector<const char*> kept = ChildEnvironment(environment);
  ASSERT_EQ(kept.back(), nullptr);
  kept.pop_back();
  std::vector<std::string> texts(kept.begin(), kept.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"A=1", "B=2", "C", "=x"}));
}

// Every entry of both tables, so that a swapped, misspelt, missing or wrongly keyed entry
// fails; numbers without an entry fall back to the number.
TEST(SystemTexts, ComeFromTheFixedTables) {
  struct Case {
    int number;
    std::string text;
  };
  const Case errno_texts[] = {
      {EPERM, "operation not permitted"},
      {ENOENT, "no such file or directory"},
      {ESRCH, "no such process"},
      {EINTR, "interrupted system call"},
      {EIO, "input/output error"},
      {ENXIO, "device not configured"},
      {E2BIG, "argument list too long"},
      {ENOEXEC, "exec format error"},
      {EBADF, "bad file descriptor"},
      {ECHILD, "no child processes"},
      {EAGAIN, "resource temporarily unavailable"},
      {ENOMEM, "cannot allocate memory"},
      {EACCES, "permission denied"},
      {EFAULT, "bad address"},
      {EBUSY, "device busy"},
      {EEXIST, "file exists"},
      {EXDEV, "cross-device link"},
      {ENODEV, "operation not supported by device"},
      {ENOTDIR, "not a directory"},
      {EISDIR, "is a directory"},
      {EINVAL, "invalid argument"},
      {ENFILE, "too many open files in system"},
      {EMFILE, "too many open files"},
      {ENOTTY, "inappropriate ioctl for device"},
      {ETXTBSY, "text file busy"},
      {EFBIG, "file too large"},
      {ENOSPC, "no space left on device"},
      {ESPIPE, "illegal seek"},
      {EROFS, "read-only file system"},
      {EMLINK, "too many links"},
      {EPIPE, "broken pipe"},
      {ELOOP, "too many levels of symbolic links"},
      {ENAMETOOLONG, "file name too long"},
      {ENOTEMPTY, "directory not empty"},
      {EDQUOT, "disc quota exceeded"},
      {ENOSYS, "function not implemented"},
      {EOVERFLOW, "value too large to be stored in data type"},
      {0, "errno 0"},
      {EDOM, "errno " + std::to_string(EDOM)},
      {4095, "errno 4095"},
  };
  for (const Case& c : errno_texts) EXPECT_EQ(ErrnoText(c.number), c.text) << c.number;
  const Case signal_names[] = {
      {SIGHUP, "hangup"},
      {SIGINT, "interrupt"},
      {SIGQUIT, "quit"},
      {SIGILL, "illegal instruction"},
      {SIGTRAP, "trace/BPT trap"},
      {SIGABRT, "abort trap"},
      {SIGBUS, "bus error"},
      {SIGFPE, "floating point exception"},
      {SIGKILL, "killed"},
      {SIGUSR1, "user defined signal 1"},
      {SIGSEGV, "segmentation fault"},
      {SIGUSR2, "user defined signal 2"},
      {SIGPIPE, "broken pipe"},
      {SIGALRM, "alarm clock"},
      {SIGTERM, "terminated"},
      {SIGCHLD, "child exited"},
      {SIGCONT, "continued"},
      {SIGSTOP, "suspended (signal)"},
      {SIGTSTP, "suspended"},
      {SIGTTIN, "stopped (tty input)"},
      {SIGTTOU, "stopped (tty output)"},
      {SIGURG, "urgent I/O condition"},
      {SIGXCPU, "cputime limit exceeded"},
      {SIGXFSZ, "filesize limit exceeded"},
      {SIGVTALRM, "virtual timer expired"},
      {SIGPROF, "profiling timer expired"},
      {SIGWINCH, "window size changes"},
      {SIGIO, "I/O possible"},
      {SIGSYS, "bad system call"},
      {0, "signal 0"},
      {SIGRTMIN + 1, "signal " + std::to_string(SIGRTMIN + 1)},
  };
  for (const Case& c : signal_names) EXPECT_EQ(SignalName(c.number), c.text) << c.number;
}

}  // namespace
