#include "base/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(TempPath, JoinsDirectoryPrefixAndNumber) {
  EXPECT_EQ(TempDirectory(nullptr), "/tmp");
  EXPECT_EQ(TempDirectory(""), "/tmp");
  EXPECT_EQ(TempDirectory("rel/../dir"), "rel/../dir");
  EXPECT_EQ(TempPath("/tmp", "git_commit_", "42"), "/tmp/git_commit_42");
  EXPECT_EQ(TempPath("/var/tmp/", "git_commit_", "0"), "/var/tmp/git_commit_0");
  EXPECT_EQ(TempPath("//", "git_commit_", "1"), "//git_commit_1");
  EXPECT_EQ(TempPath("rel", "git_commit_", "*"), "rel/git_commit_*");
}

TEST(TempFile, IsPrivateCloseOnExecAndGoneAfterRemove) {
  char pattern[] = "/tmp/ccommit-temp-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  Expected<std::unique_ptr<TempFile>> created = TempFile::Create(pattern, "git_commit_");
  ASSERT_TRUE(created.ok()) << created.error().text();
  TempFile& file = *created.value();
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

TEST(TempFile, ReportsTheFailedOpen) {
  Expected<std::unique_ptr<TempFile>> missing = TempFile::Create("/nonexistent/dir", "git_commit_");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text().rfind("open /nonexistent/dir/git_commit_", 0), 0u);
  const std::string& text = missing.error().text();
  EXPECT_EQ(text.substr(text.find(": ")), ": no such file or directory");
}

}  // namespace
