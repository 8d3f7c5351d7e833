#include "base/temp_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "base/platform.h"  // says which system interfaces exist

#if CCOMMIT_HAVE_SYS_RANDOM_H
#include <sys/random.h>
#endif

#include <atomic>
#include <ctime>

#include "base/fd_io.h"
#include "base/process_state.h"
#include "base/retry.h"
#include "base/signal_handlers.h"
#include "base/sys_text.h"

namespace {

// Fills seed from the system's entropy source; gives false if there is none.
bool ReadEntropy(uint64_t& seed) {
#if CCOMMIT_HAVE_GETENTROPY
  return getentropy(&seed, sizeof seed) == 0;
#else
  const SysResult fd =
      RetryOnInterrupt([] { return open("/dev/urandom", O_RDONLY | O_CLOEXEC); });
  if (fd.failed()) return false;
  const SysResult got = ReadUpTo(static_cast<int>(fd.value), reinterpret_cast<char*>(&seed),
                                 sizeof seed);
  close(static_cast<int>(fd.value));
  return !got.failed() && got.value == static_cast<long>(sizeof seed);
#endif
}

// While the file exists, SIGINT, SIGTERM and SIGHUP remove it and then end the
// process by the same signal. A signal that is ignored stays ignored.
std::atomic<const char*> g_live_path{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);
SignalHandlers g_handlers;

void RemovePath(const char* path) {
  if (!RetryOnInterrupt([path] { return unlink(path); }).failed()) return;
  (void)RetryOnInterrupt([path] { return rmdir(path); });
}

extern "C" void OnFatalSignal(int signal_number) {
  if (const char* path = g_live_path.exchange(nullptr)) RemovePath(path);
  DieBySignal(signal_number);
}

sigset_t FatalSet() { return SignalSet({SIGINT, SIGTERM, SIGHUP}); }

// Holds SIGINT, SIGTERM and SIGHUP back for its lifetime, so that the file and the record of
// it change together.
class FatalSignalsBlocked {
 public:
  FatalSignalsBlocked() {
    sigset_t set = FatalSet();
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~FatalSignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

void InstallHandlers() { g_handlers.Install({SIGINT, SIGTERM, SIGHUP}, OnFatalSignal, FatalSet()); }

void RestoreHandlers() { g_handlers.Restore(); }

}  // namespace

// SplitMix64 over a state seeded once from the system's entropy; each number is the high
// half of the next output. The names need only differ from run to run and from one another
// (O_EXCL catches a clash all the same); seeding takes one call for 8 bytes instead of the
// 624 words a Mersenne Twister fills at every start.
uint32_t RandomNumber() {
  static uint64_t state = [] {
    uint64_t seed = 0;
    if (!ReadEntropy(seed)) {
      seed = (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(time(nullptr));
    }
    return seed;
  }();
  state += 0x9e3779b97f4a7c15;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  z ^= z >> 31;
  return static_cast<uint32_t>(z >> 32);
}

std::string TempDirectory(const char* tmpdir_value) {
  if (tmpdir_value == nullptr || *tmpdir_value == '\0') return "/tmp";
  return tmpdir_value;
}

std::string TempPath(std::string_view directory, std::string_view prefix, std::string_view suffix) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path.append(prefix).append(suffix);
  return path;
}

Expected<std::unique_ptr<TempFile>> TempFile::Create(const std::string& directory,
                                                     std::string_view prefix, NumberSource next) {
  // Everything that can run out of memory comes before the file exists or a handler is
  // installed: the object here, each name before its open. Once open has created the file,
  // nothing allocates until Create returns, so no failure can leave the file, its descriptor
  // or the handlers behind.
  std::unique_ptr<TempFile> file(new TempFile(std::string(), -1));
  // The signals that remove the file stay blocked from before it exists until its handlers
  // are in place; one that arrives meanwhile is delivered to them when the block ends.
  FatalSignalsBlocked blocked;
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string path = TempPath(directory, prefix, std::to_string(next()));
    const SysResult fd = RetryOnInterrupt(
        [&path] { return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
    if (!fd.failed()) {
      file->path_ = std::move(path);
      file->fd_ = static_cast<int>(fd.value);
      g_live_path.store(file->path_.c_str());
      InstallHandlers();
      return file;
    }
    if (fd.error != EEXIST) return Error::Failure("open " + path + ": " + ErrnoText(fd.error));
  }
  return Error::Failure("createtemp " + TempPath(directory, prefix, "*") + ": file already exists");
}

Error TempFile::Write(std::string_view text) { return WriteAll(fd_, text, path_); }

void TempFile::Remove() {
  if (fd_ < 0) return;
  {
    FatalSignalsBlocked blocked;
    close(fd_);
    fd_ = -1;
    g_live_path.store(nullptr);
    RemovePath(path_.c_str());
  }
  // A signal that arrived during the removal has been delivered by now, to the handler that
  // ends the process; only then do the previous handlers come back.
  RestoreHandlers();
}
