/*
 * Exercises directory creation and the replacing, reading and removal of files on a real file
 * system, checking what is left on the disk as well as the failure texts. Each test gets a fresh
 * directory under /tmp from SetUp, and TearDown deletes it with its contents. The helpers prepare
 * and inspect files through the standard library and lstat instead of the functions under test, so
 * a fault there cannot hide itself. An Error is true when it holds a failure, so EXPECT_FALSE
 * around a call means that it succeeded.
 */
#include "base/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/ccommit-safe-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The names in the directory.
  std::set<std::string> Names() const {
    // A set makes comparisons independent of the order in which the directory is listed.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string dir_;
};

// Gives an empty string for a file that cannot be opened too, so a test expecting empty content
// needs another check that the file exists.
std::string Content(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// lstat describes a symbolic link itself, so S_ISREG on the result tells a real file from a link
// to one. The file type bits are included, hence the 07777 masks in the callers; a missing name
// gives 0.
mode_t Mode(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// A fixed number makes the fresh name, and so the failure text, predictable.
uint32_t FortyTwo() { return 42; }

TEST_F(SafeFileTest, MakePrivateDirectoryCreatesItOnceWithMode0700) {
  const mode_t old_umask = umask(022);
  EXPECT_FALSE(MakePrivateDirectory(Path("kept")));
  EXPECT_EQ(Mode(Path("kept")) & 07777, 0700u);
  EXPECT_FALSE(MakePrivateDirectory(Path("kept")));  // already there
  // A missing parent gives ENOENT; only EEXIST counts as success.
  const Error missing = MakePrivateDirectory(Path("no/such"));
  EXPECT_EQ(missing.text(), "mkdir " + Path("no/such") + ": no such file or directory");
  umask(old_umask);
}

TEST_F(SafeFileTest, ReplaceFileWritesAPrivateFileWholeAndLeavesNoOtherName) {
  // With no umask to take bits away, 0600 can only come from the mode given at creation.
  const mode_t old_umask = umask(0);
  const std::string path = Path("MESSAGE");
  struct Case {
    std::string content;
  };
  // Longer over shorter and then empty over longer would show any remains of the old content.
  for (const Case& c : {Case{"first\n"}, Case{"second, longer than the first\n"}, Case{""},
                        Case{std::string(100000, 'x')}}) {
    ASSERT_FALSE(ReplaceFile(path, c.content)) << c.content.size();
    EXPECT_EQ(Content(path), c.content);
    EXPECT_EQ(Mode(path) & 07777, 0600u);
    EXPECT_EQ(Names(), std::set<std::string>{"MESSAGE"});
  }
  umask(old_umask);
}

// A hook git must run gets exactly 0755 whatever the umask, replacing a file of another mode.
TEST_F(SafeFileTest, ReplaceFileMakesAnExecutableFileWithMode0755WhateverTheUmask) {
  const std::string path = Path("commit-msg");
  Write(path, "old\n");
  // Under 0777 the fresh file starts with no permission bits at all; writing still works through
  // the descriptor already open, and fchmod disregards the umask.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0777}}) {
    const mode_t old_umask = umask(mask);
    ASSERT_FALSE(ReplaceFile(path, "#!/bin/sh\n", RandomNumber, FileMode::kExecutable));
    umask(old_umask);
    EXPECT_EQ(Content(path), "#!/bin/sh\n");
    EXPECT_EQ(Mode(path) & 07777, 0755u) << mask;
    EXPECT_EQ(Names(), std::set<std::string>{"commit-msg"});
  }
}

TEST_F(SafeFileTest, ReplaceFileReplacesASymbolicLinkInsteadOfFollowingIt) {
  Write(Path("victim"), "precious\n");
  // An absolute target, a relative one and a dangling one; following the last would create
  // "absent".
  for (const std::string& target : {Path("victim"), std::string("victim"), Path("absent")}) {
    fs::remove(Path("MESSAGE"));
    fs::create_symlink(target, Path("MESSAGE"));
    ASSERT_FALSE(ReplaceFile(Path("MESSAGE"), "message\n"));
    EXPECT_TRUE(S_ISREG(Mode(Path("MESSAGE"))));
    EXPECT_EQ(Content(Path("MESSAGE")), "message\n");
    EXPECT_EQ(Content(Path("victim")), "precious\n");
    EXPECT_FALSE(fs::exists(Path("absent")));
  }
}

TEST_F(SafeFileTest, ReplaceFileRefusesADirectoryThatIsASymbolicLink) {
  fs::create_directory(Path("real"));
  fs::create_directory_symlink(Path("real"), Path("link"));
  // Only the start of the text is compared, because opening a link with both O_DIRECTORY and
  // O_NOFOLLOW may give ENOTDIR or ELOOP, depending on the system.
  const Error failure = ReplaceFile(Path("link/MESSAGE"), "message\n");
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure.text().starts_with("open " + Path("link") + ": ")) << failure.text();
  EXPECT_TRUE(fs::is_empty(Path("real")));
}

TEST_F(SafeFileTest, ReplaceFileTriesAnotherFreshNameWhenOneIsTaken) {
  Write(Path("MESSAGE.42"), "someone else's\n");
  // NumberSource is a plain function pointer, which a capturing lambda cannot become, so the
  // counter is static; it is reset for repeated runs in one process.
  static int calls = 0;
  calls = 0;
  // 42 meets the existing file and gives EEXIST, so the second attempt creates MESSAGE.43, which
  // the rename then consumes.
  const NumberSource first_taken = [] { return ++calls == 1 ? uint32_t{42} : uint32_t{43}; };
  ASSERT_FALSE(ReplaceFile(Path("MESSAGE"), "message\n", first_taken));
  EXPECT_EQ(Content(Path("MESSAGE")), "message\n");
  EXPECT_EQ(Content(Path("MESSAGE.42")), "someone else's\n");
  EXPECT_EQ(Names(), (std::set<std::string>{"MESSAGE", "MESSAGE.42"}));
}

// A write that fails part-way (here through a file-size limit, as a full disk would) leaves
// the old file as it was and no fresh name behind. Run in a child, whose limit ends with it.
TEST_F(SafeFileTest, AFailedWriteLeavesTheOldFileIntact) {
  Write(Path("MESSAGE"), "old message\n");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Left at its default action, SIGXFSZ would kill the child before write could report EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const Error failure = ReplaceFile(Path("MESSAGE"), std::string(5000, 'n'), FortyTwo);
    // The verdict travels in the exit status, since expectations recorded in the child would not
    // reach the parent. _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(failure.text() == "write " + Path("MESSAGE.42") + ": file too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Content(Path("MESSAGE")), "old message\n");
  EXPECT_EQ(Names(), std::set<std::string>{"MESSAGE"});
}

TEST_F(SafeFileTest, ReadFileIfAnyReadsOnlyARegularFileAtTheName) {
  Write(Path("regular"), "text\nmore");
  Write(Path("victim"), "precious\n");
  fs::create_symlink(Path("victim"), Path("link"));
  fs::create_directory(Path("dir"));
  // No writer ever opens this pipe, so a blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);

  Expected<std::optional<std::string>> regular = ReadFileIfAny(Path("regular"));
  ASSERT_TRUE(regular.ok());
  EXPECT_EQ(regular.value(), std::optional<std::string>("text\nmore"));
  Expected<std::optional<std::string>> absent = ReadFileIfAny(Path("absent"));
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent.value().has_value());
  // The text is 4 + 1 + 4 = 9 bytes, exactly the cap, which is still allowed.
  Expected<std::optional<std::string>> at_limit = ReadFileIfAny(Path("regular"), 9);
  ASSERT_TRUE(at_limit.ok());
  EXPECT_EQ(at_limit.value(), std::optional<std::string>("text\nmore"));

  struct Case {
    std::string name;
    std::string failure;
  };
  const Case cases[] = {
      {"link", "open " + Path("link") + ": too many levels of symbolic links"},
      {"dir", "read " + Path("dir") + ": not a regular file"},
      {"fifo", "read " + Path("fifo") + ": not a regular file"},
      {"regular", "read " + Path("regular") + ": file too large"},
  };
  for (const Case& c : cases) {
    // A cap of 8 is one byte too few for "regular"; the others are refused before their size is
    // looked at.
    Expected<std::optional<std::string>> got = ReadFileIfAny(Path(c.name), 8);
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error().text(), c.failure);
  }
}

TEST_F(SafeFileTest, ReadFileIfAnyFollowsALinkOnlyWhenAsked) {
  Write(Path("regular"), "0123456789");
  fs::create_symlink(Path("regular"), Path("link"));
  Expected<std::optional<std::string>> followed = ReadFileIfAny(Path("link"), 10, Links::kFollow);
  ASSERT_TRUE(followed.ok()) << followed.error().text();
  EXPECT_EQ(followed.value(), std::optional<std::string>("0123456789"));
  // The cap holds for what the link names.
  Expected<std::optional<std::string>> over = ReadFileIfAny(Path("link"), 9, Links::kFollow);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().text(), "read " + Path("link") + ": file too large");
}

// A file that holds more than its size said when it was opened (as /proc's files do, which say
// 0) is read whole, and still within the cap.
TEST_F(SafeFileTest, ReadFileIfAnyReadsAFileLongerThanItsSizeSaid) {
  const std::string status_file = "/proc/self/status";
  if (!fs::exists(status_file)) GTEST_SKIP() << "no " << status_file << " on this system";
  Expected<std::optional<std::string>> whole = ReadFileIfAny(status_file, 1 << 20, Links::kFollow);
  ASSERT_TRUE(whole.ok()) << whole.error().text();
  ASSERT_TRUE(whole.value());
  EXPECT_TRUE(whole.value()->starts_with("Name:")) << *whole.value();
  EXPECT_GT(whole.value()->size(), 64u);
  // The buffer starts at one byte for a stated size of 0 and doubles up to 64, then grows to 65
  // only: that one extra byte proves the file too large.
  Expected<std::optional<std::string>> over = ReadFileIfAny(status_file, 64, Links::kFollow);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().text(), "read " + status_file + ": file too large");
}

TEST_F(SafeFileTest, RemoveFileRemovesALinkNotItsTarget) {
  Write(Path("victim"), "precious\n");
  fs::create_symlink(Path("victim"), Path("link"));
  EXPECT_FALSE(RemoveFile(Path("link")));
  EXPECT_EQ(Names(), std::set<std::string>{"victim"});
  // Unlike reading, removing a name that does not exist is a failure.
  EXPECT_EQ(RemoveFile(Path("link")).text(),
            "remove " + Path("link") + ": no such file or directory");
}

}  // namespace
