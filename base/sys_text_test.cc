#include "base/sys_text.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

namespace {

TEST(SystemTexts, ComeFromTheFixedTables) {
  EXPECT_EQ(ErrnoText(ENOENT), "no such file or directory");
  EXPECT_EQ(ErrnoText(EACCES), "permission denied");
  EXPECT_EQ(ErrnoText(ENOEXEC), "exec format error");
  EXPECT_EQ(ErrnoText(EDQUOT), "disc quota exceeded");
  EXPECT_EQ(ErrnoText(ENOSPC), "no space left on device");
  EXPECT_EQ(ErrnoText(EROFS), "read-only file system");
  EXPECT_EQ(ErrnoText(EEXIST), "file exists");
  EXPECT_EQ(ErrnoText(4095), "errno 4095");
  EXPECT_EQ(SignalName(SIGINT), "interrupt");
  EXPECT_EQ(SignalName(SIGABRT), "abort trap");
  EXPECT_EQ(SignalName(SIGKILL), "killed");
  EXPECT_EQ(SignalName(SIGSEGV), "segmentation fault");
  EXPECT_EQ(SignalName(SIGPIPE), "broken pipe");
  EXPECT_EQ(SignalName(SIGTERM), "terminated");
#ifdef SIGRTMIN
  EXPECT_EQ(SignalName(SIGRTMIN + 1), "signal " + std::to_string(SIGRTMIN + 1));
#endif
}

}  // namespace
