#include "base/safe_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Removes a name in a directory when it goes out of scope, unless released first.
class FreshName {
 public:
  FreshName(int dir, const std::string& name) : dir_(dir), name_(name) {}
  FreshName(const FreshName&) = delete;
  FreshName& operator=(const FreshName&) = delete;
  ~FreshName() {
    if (dir_ >= 0) (void)RetryOnInterrupt([this] { return unlinkat(dir_, name_.c_str(), 0); });
  }
  void Release() { dir_ = -1; }

 private:
  int dir_;
  const std::string& name_;
};

// The directory part of path ("." when it has none) and its last part.
std::pair<std::string, std::string> Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

Error MakeDirectory(const std::string& path, unsigned mode) {
  const SysResult made =
      RetryOnInterrupt([&] { return mkdir(path.c_str(), static_cast<mode_t>(mode)); });
  if (!made.failed() || made.error == EEXIST) return Error();
  return SystemFailure("mkdir", path, made.error);
}

Error MakePrivateDirectory(const std::string& path) { return MakeDirectory(path, 0700); }

Error ReplaceFile(const std::string& path, std::string_view content, NumberSource next,
                  FileMode mode) {
  // Named references, not a structured binding: lambdas below capture them.
  const std::pair<std::string, std::string> parts = Split(path);
  const std::string& directory = parts.first;
  const std::string& name = parts.second;
  FatalSignalsHeld held;
  const SysResult opened_dir = RetryOnInterrupt([&] {
    return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  });
  if (opened_dir.failed()) return SystemFailure("open", directory, opened_dir.error);
  const Descriptor dir(static_cast<int>(opened_dir.value));

  std::string fresh;
  SysResult opened = {-1, EEXIST};
  for (int attempt = 0; attempt < kTempAttempts && opened.error == EEXIST; ++attempt) {
    fresh = name + "." + std::to_string(next());
    opened = RetryOnInterrupt([&] {
      return openat(dir.get(), fresh.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
  }
  if (opened.failed()) return SystemFailure("open", directory + "/" + fresh, opened.error);
  const Descriptor file(static_cast<int>(opened.value));
  // From here on every way out but the rename removes the fresh name, running out of memory
  // included.
  FreshName unless_renamed(dir.get(), fresh);
  const std::string fresh_path = directory + "/" + fresh;

  Error failure;
  if (mode == FileMode::kExecutable) {
    if (const SysResult changed = RetryOnInterrupt([&] { return fchmod(file.get(), 0755); });
        changed.failed()) {
      failure = SystemFailure("chmod", fresh_path, changed.error);
    }
  }
  if (!failure) failure = WriteAll(file.get(), content, fresh_path);
  if (!failure) {
    if (const SysResult synced = RetryOnInterrupt([&] { return fsync(file.get()); });
        synced.failed()) {
      failure = SystemFailure("fsync", fresh_path, synced.error);
    }
  }
  if (!failure) {
    if (const SysResult renamed = RetryOnInterrupt([&] {
          return renameat(dir.get(), fresh.c_str(), dir.get(), name.c_str());
        });
        renamed.failed()) {
      failure = SystemFailure("rename", fresh_path, renamed.error);
    }
  }
  if (failure) return failure;
  unless_renamed.Release();
  // The new name is on the disk once the directory is. A file system that cannot sync a
  // directory says EINVAL, which is no failure; any other error is, although the rename has
  // happened: the new content may not outlive a crash.
  const SysResult synced_dir = RetryOnInterrupt([&] { return fsync(dir.get()); });
  if (synced_dir.failed() && synced_dir.error != EINVAL) {
    return SystemFailure("fsync", directory, synced_dir.error);
  }
  return Error();
}

Expected<std::optional<std::string>> ReadFileIfAny(const std::string& path, size_t max_size,
                                                   Links links) {
  const int no_follow = links == Links::kRefuse ? O_NOFOLLOW : 0;
  const SysResult opened = RetryOnInterrupt([&] {
    return open(path.c_str(), O_RDONLY | no_follow | O_NONBLOCK | O_CLOEXEC);
  });
  if (opened.failed()) {
    if (opened.error == ENOENT) return std::optional<std::string>();
    return SystemFailure("open", path, opened.error);
  }
  const Descriptor file(static_cast<int>(opened.value));
  struct stat status;
  if (fstat(file.get(), &status) != 0) return SystemFailure("read", path, errno);
  if (!S_ISREG(status.st_mode)) return Error::Failure("read " + path + ": not a regular file");
  const Error too_large = Error::Failure("read " + path + ": file too large");
  if (static_cast<uintmax_t>(status.st_size) > max_size) return too_large;
  // Read straight into the text, sized by the file and one byte more to see its end at once:
  // no buffer on the stack, whose pages every call would touch, the many that find no file
  // included.
  std::string text(static_cast<size_t>(status.st_size) + 1, '\0');
  size_t size = 0;
  for (;;) {
    if (size == text.size()) {
      // The file has grown since it was measured.
      if (size > max_size) return too_large;
      text.resize(std::min(max_size + 1, 2 * size));
    }
    Expected<size_t> got = ReadSome(file.get(), text.data() + size, text.size() - size);
    if (!got.ok()) {
      // "read: <error>" becomes "read <path>: <error>".
      const std::string& text_of_failure = got.error().text();
      return Error::Failure("read " + path + text_of_failure.substr(text_of_failure.find(':')));
    }
    if (got.value() == 0) break;
    size += got.value();
  }
  if (size > max_size) return too_large;
  text.resize(size);
  return std::optional<std::string>(std::move(text));
}

Error RemoveFile(const std::string& path) {
  const SysResult removed = RetryOnInterrupt([&] { return unlink(path.c_str()); });
  if (!removed.failed()) return Error();
  return SystemFailure("remove", path, removed.error);
}
