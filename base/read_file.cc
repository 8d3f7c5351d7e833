#include "base/read_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "base/fd_io.h"
#include "base/retry.h"
#include "base/sys_text.h"

namespace {

constexpr size_t kFirstChunk = 64 * 1024;

Expected<std::string> ReadOrThrow(int fd, const std::string& name) {
  std::string data;
  // A regular file says its size, so the whole of it is read into one allocation.
  struct stat info;
  size_t expected = kFirstChunk;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    expected = static_cast<size_t>(info.st_size) + 1;  // + 1 to see the end at once
  }
  data.resize(expected);
  size_t size = 0;
  for (;;) {
    if (size == data.size()) data.resize(data.size() * 2);
    int error_number = 0;
    const long n = ReadSomeOrErrno(fd, data.data() + size, data.size() - size, &error_number);
    if (n < 0) return Error::Failure("read " + name + ": " + ErrnoText(error_number));
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  data.resize(size);
  return data;
}

}  // namespace

Expected<std::string> ReadToEnd(int fd, const std::string& name) {
  return UnlessOutOfMemory("read " + name, [&] { return ReadOrThrow(fd, name); });
}

Expected<std::string> ReadFile(const std::string& path) {
  const int fd = RetryOnInterrupt([&path] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return Error::Failure("open " + path + ": " + ErrnoText(errno));
  Expected<std::string> data = ReadToEnd(fd, path);
  close(fd);
  return data;
}
