/*
 * Enters a directory whose path exceeds 400 bytes, forcing the 256-byte buffer to double, and
 * compares the answer.
 */
#include "base/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PathsTest, CurrentDirectoryIsWhereTheProcessIsHoweverLongItsName) {
  char pattern[] = "/tmp/ccommit-paths-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // getcwd gives a path without symbolic links, so the expected one is made canonical in case /tmp
  // is a link.
  const std::string dir = fs::canonical(pattern).string();
  // A directory name longer than the first guess of the buffer.
  const std::string deep = dir + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
  fs::create_directories(deep);
  const fs::path before = fs::current_path();

  ASSERT_EQ(chdir(deep.c_str()), 0);
  const Expected<std::string> here = CurrentDirectory();
  ASSERT_EQ(chdir(before.c_str()), 0);
  ASSERT_TRUE(here.ok());
  EXPECT_EQ(here.value(), deep);

  fs::remove_all(dir);
}

}  // namespace
