#include "commit/temp_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <random>

#include "base/io.h"
#include "commit/sys_text.h"

namespace {

// A generator seeded from system entropy once per process.
uint32_t RandomNumber() {
  static std::mt19937 generator = [] {
    uint32_t seed[8] = {};
    if (getentropy(seed, sizeof seed) != 0) {
      seed[0] = static_cast<uint32_t>(getpid());
      seed[1] = static_cast<uint32_t>(time(nullptr));
    }
    std::seed_seq sequence(std::begin(seed), std::end(seed));
    return std::mt19937(sequence);
  }();
  return static_cast<uint32_t>(generator());
}

// While the message file exists, SIGINT, SIGTERM and SIGHUP remove it and then end the
// process by the same signal. A signal that is ignored stays ignored.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

std::atomic<const char*> g_live_path{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);
struct sigaction g_previous[kFatalCount];
bool g_installed[kFatalCount];

void RemovePath(const char* path) {
  int result;
  do {
    result = unlink(path);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  do {
    result = rmdir(path);
  } while (result != 0 && errno == EINTR);
}

extern "C" void OnFatalSignal(int signal_number) {
  if (const char* path = g_live_path.exchange(nullptr)) RemovePath(path);
  DieBySignal(signal_number);
}

sigset_t FatalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kFatalSignals) sigaddset(&set, signal_number);
  return set;
}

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

void InstallHandlers() {
  for (size_t i = 0; i < kFatalCount; ++i) {
    g_installed[i] = false;
    if (sigaction(kFatalSignals[i], nullptr, &g_previous[i]) != 0) continue;
    if (g_previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    action.sa_mask = FatalSet();
    g_installed[i] = sigaction(kFatalSignals[i], &action, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (size_t i = 0; i < kFatalCount; ++i) {
    if (g_installed[i]) sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

}  // namespace

std::string TempDirectory(const char* tmpdir_value) {
  if (tmpdir_value == nullptr || *tmpdir_value == '\0') return "/tmp";
  return tmpdir_value;
}

std::string TempPath(std::string_view directory, std::string_view suffix) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path.append(kTempPrefix).append(suffix);
  return path;
}

sigset_t MessageFile::HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (size_t i = 0; i < kFatalCount; ++i) {
    if (g_installed[i]) sigaddset(&set, kFatalSignals[i]);
  }
  return set;
}

Expected<std::unique_ptr<MessageFile>> MessageFile::Create(const std::string& directory) {
  FatalSignalsBlocked blocked;
  InstallHandlers();
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string path = TempPath(directory, std::to_string(RandomNumber()));
    int fd;
    do {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      std::unique_ptr<MessageFile> file(new MessageFile(std::move(path), fd));
      g_live_path.store(file->path_.c_str());
      return file;
    }
    if (errno != EEXIST) {
      const int error_number = errno;
      RestoreHandlers();
      return Error::Failure("open " + path + ": " + ErrnoText(error_number));
    }
  }
  RestoreHandlers();
  return Error::Failure("createtemp " + TempPath(directory, "*") + ": file already exists");
}

Error MessageFile::Write(std::string_view message) {
  if (const int error_number = WriteAll(fd_, message)) {
    return Error::Failure("write " + path_ + ": " + ErrnoText(error_number));
  }
  return Error();
}

void MessageFile::Remove() {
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
