/*
 * Reads a descriptor or a named file whole into a string. Both functions that take a path open it,
 * read through ReadToEnd and close it before the result is used, so a failed read leaves no
 * descriptor open. ReadToEnd itself leaves the descriptor open for its caller.
 */
#include "base/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    // A 100-byte file gets 101 bytes: the first full read leaves one byte of room, so the next can
    // return 0 without the buffer doubling.
    expected = static_cast<size_t>(info.st_size) + 1;  // + 1 to see the end at once
  }
  data.resize(expected);
  size_t size = 0;
  for (;;) {
    // A full buffer has to grow first, because a read of 0 bytes returns 0 and would pass for end
    // of input.
    if (size == data.size()) data.resize(data.size() * 2);
    const SysResult n = ReadSomeOrErrno(fd, data.data() + size, data.size() - size);
    if (n.failed()) return Error::Failure("read " + name + ": " + ErrnoText(n.error));
    if (n.value == 0) break;
    size += static_cast<size_t>(n.value);
  }
  data.resize(size);
  return data;
}

}  // namespace

Expected<std::string> ReadToEnd(int fd, const std::string& name) {
  return UnlessOutOfMemory("read " + name, [&] { return ReadOrThrow(fd, name); });
}

Expected<std::optional<std::string>> ReadFileIfExists(const std::string& path) {
  const SysResult opened =
      RetryOnInterrupt([&path] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (opened.failed()) {
    // ENOTDIR means that a parent in the path is not a directory, so the file cannot exist either.
    if (opened.error == ENOENT || opened.error == ENOTDIR) return std::optional<std::string>();
    return Error::Failure("open " + path + ": " + ErrnoText(opened.error));
  }
  const int fd = static_cast<int>(opened.value);
  Expected<std::string> data = ReadToEnd(fd, path);
  close(fd);
  if (!data.ok()) return data.error();
  return std::optional<std::string>(std::move(data.value()));
}

Expected<std::string> ReadFile(const std::string& path) {
  const SysResult opened =
      RetryOnInterrupt([&path] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (opened.failed()) return Error::Failure("open " + path + ": " + ErrnoText(opened.error));
  const int fd = static_cast<int>(opened.value);
  Expected<std::string> data = ReadToEnd(fd, path);
  close(fd);
  return data;
}
