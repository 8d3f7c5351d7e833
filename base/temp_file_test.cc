/*
 * Runs TempFile against the real file system: how names are built, how a file is created, written
 * and removed, and what happens when names are taken or the directory is absent. The fixture gives
 * a test a fresh directory, and tests that need known names pass ForcedNumber to Create after
 * loading its globals with ForceNumbers. Each file is removed before the next is created, because
 * only one TempFile may exist at a time. Open descriptors are found through /proc/self/fd, so that
 * part needs a system with such a directory.
 */
#include "base/temp_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(TempPath, JoinsDirectoryPrefixAndNumber) {
  EXPECT_EQ(TempDirectory(nullptr), "/tmp");
  EXPECT_EQ(TempDirectory(""), "/tmp");
  EXPECT_EQ(TempDirectory("rel/../dir"), "rel/../dir");
  EXPECT_EQ(TempPath("/tmp", "git_commit_", "42"), "/tmp/git_commit_42");
  EXPECT_EQ(TempPath("/var/tmp/", "git_commit_", "0"), "/var/tmp/git_commit_0");
  // The directory already ends in a slash, so none is added, and the doubled one is kept: paths
  // are joined as text, not normalised.
  EXPECT_EQ(TempPath("//", "git_commit_", "1"), "//git_commit_1");
  // The same call shape gives Create the name pattern in its "createtemp" failure.
  EXPECT_EQ(TempPath("rel", "git_commit_", "*"), "rel/git_commit_*");
}

// A directory of its own for a test, removed with everything in it afterwards.
class TempFileTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place, so the pattern must be a writable array, and dir_ is set
  // only once the directory exists.
  void SetUp() override {
    char pattern[] = "/tmp/ccommit-temp-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Must match the name Create builds from the prefix "git_commit_" and a decimal number: Name(9)
  // ends in "/git_commit_9".
  std::string Name(uint32_t number) const { return dir_ + "/git_commit_" + std::to_string(number); }

  std::string dir_;
};

// A file that cannot be opened reads as "", so a match with non-empty text also shows that the
// file exists.
std::string Content(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The descriptors of this process that are open on path.
std::vector<int> DescriptorsOn(const std::string& path) {
  std::vector<int> fds;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error_code overload keeps an unreadable link from throwing; such an entry is skipped.
    // The match is with the link's text, so path must be absolute.
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target == path) fds.push_back(std::stoi(entry.path().filename().string()));
  }
  return fds;
}

// Forced names: the number source gives g_numbers in turn, then its last entry for ever, and
// counts its calls.
std::vector<uint32_t> g_numbers;
// Both the count of calls and the index of the next number, so a test can read it to learn how
// many names were tried.
int g_calls = 0;

uint32_t ForcedNumber() {
  // With {100, 101} the calls give 100, 101, 101 and so on. g_numbers must not be empty, or size()
  // - 1 wraps around and the index runs past the end.
  const size_t at = std::min(static_cast<size_t>(g_calls), g_numbers.size() - 1);
  ++g_calls;
  return g_numbers[at];
}

// Resetting the count makes the next Create start at the first number again; without it a later
// case would begin further into the list.
void ForceNumbers(std::vector<uint32_t> numbers) {
  g_numbers = std::move(numbers);
  g_calls = 0;
}

TEST_F(TempFileTest, IsPrivateCloseOnExecAndGoneAfterRemove) {
  // The mask belongs to the whole process, so it is put back before any assertion can leave the
  // test. A mask of 077 would turn even a requested 0666 into 0600 and hide the difference.
  const mode_t saved_umask = umask(0);  // so that the mode asked for is the mode given
  Expected<std::unique_ptr<TempFile>> created = TempFile::Create(dir_, "git_commit_");
  umask(saved_umask);
  ASSERT_TRUE(created.ok()) << created.error().text();
  TempFile& file = *created.value();
  const std::string prefix = dir_ + "/git_commit_";
  ASSERT_EQ(file.path().compare(0, prefix.size(), prefix), 0);
  const std::string number = file.path().substr(prefix.size());
  ASSERT_FALSE(number.empty());
  // The largest 32-bit number, 4294967295, has 10 digits.
  EXPECT_LE(number.size(), 10u);
  EXPECT_TRUE(number == "0" || number[0] != '0') << number;
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;

  struct stat info;
  // lstat looks at the name itself, so a symbolic link there would not pass as a regular file.
  ASSERT_EQ(lstat(file.path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // 07777 takes in the set-user-ID, set-group-ID and sticky bits besides the nine permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  const std::vector<int> fds = DescriptorsOn(file.path());
  // Must be an ASSERT: the lines below index fds[0].
  ASSERT_EQ(fds.size(), 1u) << "descriptors open on the file";
  EXPECT_EQ(fcntl(fds[0], F_GETFD), FD_CLOEXEC) << "descriptor flags";
  const int status_flags = fcntl(fds[0], F_GETFL);
  EXPECT_EQ(status_flags & O_ACCMODE, O_RDWR);
  EXPECT_EQ(status_flags & O_NONBLOCK, 0);

  EXPECT_FALSE(file.Write("feat(x): y\n\n").failed());
  // Read through a second descriptor while the first is still open, so the text must have reached
  // the file by the time Write returns.
  EXPECT_EQ(Content(file.path()), "feat(x): y\n\n");

  const std::string path = file.path();
  file.Remove();
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  EXPECT_EQ(DescriptorsOn(path), std::vector<int>{});
}

// Whatever stands at a chosen name is left alone, never opened, written or followed, and the
// next number is taken.
TEST_F(TempFileTest, NeverOpensOrFollowsWhatIsAlreadyAtTheName) {
  // A second directory beside dir_ holds the link targets, so that anything done through a planted
  // link shows up there.
  char pattern[] = "/tmp/ccommit-outside-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string outside = pattern;
  const std::string target = outside + "/target";
  const std::string absent = outside + "/absent";
  std::ofstream(target) << "outside\n";

  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;
  };
  const Case cases[] = {
      {"a regular file", [](const std::string& at) { std::ofstream(at) << "planted\n"; }},
      {"a symbolic link to a file elsewhere",
       [&](const std::string& at) { fs::create_symlink(target, at); }},
      {"a dangling symbolic link to a name elsewhere",
       [&](const std::string& at) { fs::create_symlink(absent, at); }},
      {"a symbolic link to a directory elsewhere",
       [&](const std::string& at) { fs::create_directory_symlink(outside, at); }},
      {"an empty directory", [](const std::string& at) { fs::create_directory(at); }},
  };
  // Each case uses a pair of numbers, the first planted and the second free: 100 and 101, then 200
  // and 201, up to 500 and 501. The step keeps the entries left by earlier cases out of the way.
  uint32_t first = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string taken = Name(first);
    c.plant(taken);
    // symlink_status describes the link and not its target, here and in the checks below, so a
    // replaced link would be noticed.
    const fs::file_status before = fs::symlink_status(taken);
    ForceNumbers({first, first + 1});
    Expected<std::unique_ptr<TempFile>> created =
        TempFile::Create(dir_, "git_commit_", ForcedNumber);
    ASSERT_TRUE(created.ok()) << created.error().text();
    EXPECT_EQ(created.value()->path(), Name(first + 1));
    // One call for the taken name, refused with EEXIST, and one for the free name.
    EXPECT_EQ(g_calls, 2);
    EXPECT_FALSE(created.value()->Write("message\n").failed());
    created.value()->Remove();

    EXPECT_EQ(fs::symlink_status(taken).type(), before.type());
    EXPECT_EQ(fs::symlink_status(taken).permissions(), before.permissions());
    // Only the first case plants a regular file; a link to one has the type of a link and is
    // skipped here.
    if (fs::is_regular_file(fs::symlink_status(taken))) {
      EXPECT_EQ(Content(taken), "planted\n");
    }
    EXPECT_EQ(Content(target), "outside\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(absent))) << "created through the link";
    // Only "target" may be there: a file made through the directory link would raise the count to
    // 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    first += 100;
  }
  fs::remove_all(outside);
}

// Exactly kTempAttempts names are tried: a free name at the last attempt is taken, and when
// that one is taken too, creation fails with the pattern of the names and leaves the signal
// handlers as they were.
TEST_F(TempFileTest, TriesTenThousandNamesThenGivesUp) {
  std::ofstream(Name(9)) << "planted\n";
  for (const bool last_free : {true, false}) {
    SCOPED_TRACE(last_free ? "the last name free" : "every name taken");
    // Every number is 9, the planted name. With the last one set to 10, attempts 1 to 9999 fail
    // and attempt 10000 succeeds.
    std::vector<uint32_t> numbers(kTempAttempts, 9);
    if (last_free) numbers.back() = 10;
    ForceNumbers(numbers);
    Expected<std::unique_ptr<TempFile>> created =
        TempFile::Create(dir_, "git_commit_", ForcedNumber);
    EXPECT_EQ(g_calls, kTempAttempts);
    if (last_free) {
      ASSERT_TRUE(created.ok()) << created.error().text();
      EXPECT_EQ(created.value()->path(), Name(10));
      created.value()->Remove();
    } else {
      ASSERT_FALSE(created.ok());
      EXPECT_EQ(created.error().text(),
                "createtemp " + dir_ + "/git_commit_*: file already exists");
      struct sigaction action;
      // A null new action only queries the current one. The round before installed handlers and
      // removed its file, so SIG_DFL here also shows that they were taken out again.
      ASSERT_EQ(sigaction(SIGINT, nullptr, &action), 0);
      EXPECT_EQ(action.sa_handler, SIG_DFL) << "the handler is left installed";
    }
    EXPECT_EQ(Content(Name(9)), "planted\n");
    // Only the planted file is left in either round; the file created as number 10 is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }
}

// The file is removed by its path: unlink, and when that fails, rmdir, so that an empty
// directory put in its place goes too; nothing else is removed.
TEST_F(TempFileTest, RemovalUnlinksAndFallsBackToRmdir) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> replace;  // what is put at the path
    bool gone;
  };
  const Case cases[] = {
      {"the file itself", [](const std::string&) {}, true},
      {"another file", [](const std::string& at) { fs::remove(at); std::ofstream(at) << "x"; },
       true},
      {"an empty directory",
       [](const std::string& at) { fs::remove(at); fs::create_directory(at); }, true},
      {"a directory that is not empty",
       [](const std::string& at) {
         // The name is freed while the TempFile still has its descriptor open. unlink then fails
         // on the directory put there, and rmdir fails because of the file inside, so the
         // directory stays.
         fs::remove(at);
         fs::create_directory(at);
         std::ofstream(at + "/kept") << "kept\n";
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expected<std::unique_ptr<TempFile>> created = TempFile::Create(dir_, "git_commit_");
    ASSERT_TRUE(created.ok()) << created.error().text();
    const std::string path = created.value()->path();
    // Swapped between Create and Remove, since removal goes by path and acts on whatever stands
    // there by then.
    c.replace(path);
    created.value()->Remove();
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.gone);
    if (!c.gone) {
      EXPECT_EQ(Content(path + "/kept"), "kept\n");
      fs::remove_all(path);
    }
  }
}

// ENOENT is not EEXIST, so Create returns at the first attempt instead of trying further numbers.
TEST(TempFile, ReportsTheFailedOpen) {
  Expected<std::unique_ptr<TempFile>> missing = TempFile::Create("/nonexistent/dir", "git_commit_");
  ASSERT_FALSE(missing.ok());
  // rfind with position 0 can match only at the start, so this is a prefix test; the random number
  // after the prefix is left out of the comparison.
  EXPECT_EQ(missing.error().text().rfind("open /nonexistent/dir/git_commit_", 0), 0u);
  const std::string& text = missing.error().text();
  // The path holds no ": ", so the first one found is the separator before the error text.
  EXPECT_EQ(text.substr(text.find(": ")), ": no such file or directory");
}

}  // namespace
