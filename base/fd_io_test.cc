#include "base/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

// A non-blocking pipe takes at most its capacity per write and then answers EAGAIN:
// everything still arrives, in order, while a slow reader drains it.
TEST(WriteAll, DeliversEverythingThroughANonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
  std::string data(3 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  std::string received;
  std::thread reader([&] {
    char chunk[1000];
    for (;;) {
      Expected<size_t> n = ReadSome(ends[0], chunk, sizeof chunk);
      if (!n.ok() || n.value() == 0) break;
      received.append(chunk, n.value());
    }
  });
  EXPECT_FALSE(WriteAll(ends[1], data, "pipe").failed());
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(received == data) << received.size() << " of " << data.size() << " bytes";
}

TEST(WriteAll, NamesTheFileAndTheErrorWhenItFails) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const Error failure = WriteAll(ends[0], "x", "/tmp/git_commit_1");  // the reading end
  close(ends[0]);
  close(ends[1]);
  ASSERT_TRUE(failure.failed());
  EXPECT_EQ(failure.text(), "write /tmp/git_commit_1: bad file descriptor");
}

// Some systems refuse a single read or write of more than INT_MAX bytes; no call asks for
// more than kMaxIoSize.
TEST(ReadSome, AsksForAtMostTheCappedSizeAtOnce) {
  char name[] = "/tmp/ccommit-fd-io-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  const std::string data(kMaxIoSize + 4096, 'z');
  ASSERT_FALSE(WriteAll(fd, data, name).failed());
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  std::string buffer(data.size(), '\0');
  Expected<size_t> n = ReadSome(fd, buffer.data(), buffer.size());
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n.value(), kMaxIoSize);
  close(fd);
}

}  // namespace
