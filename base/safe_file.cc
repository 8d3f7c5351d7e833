#include "base/safe_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "base/fd_io.h"
#include "base/retry.h"
#include "base/sys_text.h"

namespace {

Error SystemFailure(std::string_view operation, std::string_view name, int error_number) {
  return Error::Failure(std::string(operation) + " " + std::string(name) + ": " +
                        ErrnoText(error_number));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Holds SIGINT, SIGTERM and SIGHUP back for its lifetime; one that arrives meanwhile is
// delivered when it ends.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~FatalSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// The directory part of path ("." when it has none) and its last part.
std::pair<std::string, std::string> Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

Error MakePrivateDirectory(const std::string& path) {
  if (RetryOnInterrupt([&] { return mkdir(path.c_str(), 0700); }) == 0 || errno == EEXIST) {
    return Error();
  }
  return SystemFailure("mkdir", path, errno);
}

Error ReplaceFile(const std::string& path, std::string_view content, NumberSource next) {
  // Named references, not a structured binding: lambdas below capture them.
  const std::pair<std::string, std::string> parts = Split(path);
  const std::string& directory = parts.first;
  const std::string& name = parts.second;
  FatalSignalsHeld held;
  const Descriptor dir(RetryOnInterrupt([&] {
    return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }));
  if (dir.get() < 0) return SystemFailure("open", directory, errno);

  std::string fresh;
  int fd = -1;
  for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
    fresh = name + "." + std::to_string(next());
    fd = RetryOnInterrupt([&] {
      return openat(dir.get(), fresh.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd < 0 && errno != EEXIST) break;
  }
  const std::string fresh_path = directory + "/" + fresh;
  if (fd < 0) return SystemFailure("open", fresh_path, errno);
  const Descriptor file(fd);

  Error failure = WriteAll(file.get(), content, fresh_path);
  if (!failure && RetryOnInterrupt([&] { return fsync(file.get()); }) != 0) {
    failure = SystemFailure("fsync", fresh_path, errno);
  }
  if (!failure && RetryOnInterrupt([&] {
        return renameat(dir.get(), fresh.c_str(), dir.get(), name.c_str());
      }) != 0) {
    failure = SystemFailure("rename", fresh_path, errno);
  }
  if (failure) {
    unlinkat(dir.get(), fresh.c_str(), 0);
    return failure;
  }
  // The new name is on the disk once the directory is; some file systems cannot sync a
  // directory, and the rename has happened either way.
  RetryOnInterrupt([&] { return fsync(dir.get()); });
  return Error();
}

Expected<std::optional<std::string>> ReadFileIfAny(const std::string& path) {
  const Descriptor file(RetryOnInterrupt([&] {
    return open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return SystemFailure("open", path, errno);
  }
  struct stat status;
  if (fstat(file.get(), &status) != 0) return SystemFailure("read", path, errno);
  if (!S_ISREG(status.st_mode)) return Error::Failure("read " + path + ": not a regular file");
  std::string text;
  char buffer[8192];
  for (;;) {
    Expected<size_t> got = ReadSome(file.get(), buffer, sizeof buffer);
    if (!got.ok()) {
      // "read: <error>" becomes "read <path>: <error>".
      const std::string& text_of_failure = got.error().text();
      return Error::Failure("read " + path + text_of_failure.substr(text_of_failure.find(':')));
    }
    if (got.value() == 0) return std::optional<std::string>(std::move(text));
    text.append(buffer, got.value());
  }
}

Error RemoveFile(const std::string& path) {
  if (RetryOnInterrupt([&] { return unlink(path.c_str()); }) == 0) return Error();
  return SystemFailure("remove", path, errno);
}
