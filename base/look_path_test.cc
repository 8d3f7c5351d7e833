/*
 * Covers the textual cleaning of paths with a table, and the search with real directory trees
 * under /tmp. The fixture makes a fresh tree for each test and deletes it afterwards, and the
 * helpers fill it with directories and small scripts of chosen permissions. The searches get their
 * list as an argument, so the PATH of the test process plays no part.
 */
#include "base/look_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// For "a/b/../../..", two ".." elements remove "b" and "a", and the third has nothing left to
// remove, so it stays.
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
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/ccommit-lookpath-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Dir(const std::string& name) {
    fs::create_directories(root_ / name);
    return (root_ / name).string();
  }
  // Takes a path relative to root_, whose directory must exist already. Setting the permissions
  // explicitly keeps the umask from affecting the result.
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
  // stat follows the link and fails, so this candidate is passed over like a missing file.
  fs::create_symlink(root_ / "nowhere", root_ / "c" / "git");
  const std::string good = Dir("d");
  File("d/git", fs::perms::owner_all);
  const std::string later = Dir("e");
  File("e/git", fs::perms::owner_all);

  // The "x" directory does not exist, yet the entry matches, because "/./x/.." is cleaned away
  // before the file system is asked.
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
  // The result names the link and not its target: cleaning works on text and resolves no links.
  EXPECT_EQ(found.value(), linked + "/git");
}

TEST_F(LookPathTest, FailsWhenNothingOrOnlySomethingRelativeIsFound) {
  const std::string good = Dir("d");
  File("d/git", fs::perms::owner_all);
  const std::string not_found = "exec: \"git\": executable file not found in $PATH";
  const std::string relative =
      "exec: \"git\": cannot run executable found relative to current directory";

  const fs::path saved = fs::current_path();
  // From inside "d", the entries ".", "" and "../d" all lead to the executable git there, so these
  // cases fail for being relative and not for finding nothing.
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
  // The current directory belongs to the whole process, so it is put back before TearDown deletes
  // the tree.
  fs::current_path(saved);
}

}  // namespace
