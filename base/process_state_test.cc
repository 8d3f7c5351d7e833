/*
 * Exercises process-wide start-up and signal handling in forked children, so that the test process
 * keeps its own descriptors and signal actions. A body returns its complaints as text, which
 * InChild carries back over a pipe along with the wait status. The parent then expects no text, or
 * death by a particular signal. Checks inside a body are reported as text because a gtest failure
 * recorded in the child would be lost when it exits.
 */
#include "base/process_state.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// What a child process found wrong, and how it ended. The body runs in a child made by fork, so
// that the state it changes (descriptors, signal actions, the mask, the settled flag) is its
// own; it gives its complaints, one a line, or nothing.
struct ChildOutcome {
  std::string complaints;
  int wait_status = 0;
};

ChildOutcome InChild(const std::function<std::string()>& body) {
  ChildOutcome outcome;
  int ends[2];
  if (pipe(ends) != 0) {
    outcome.complaints = "pipe failed";
    return outcome;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    const std::string complaints = body();
    // Descriptor numbers may have changed in the body; the pipe's end has not.
    (void)!write(ends[1], complaints.data(), complaints.size());
    // _exit skips the exit handlers and the flushing of stdio buffers that fork copied from the
    // parent, which would otherwise happen twice.
    _exit(0);
  }
  // The parent must give up its copy of the writing end, since read reports end of input only when
  // no writer is left. A child killed by a signal closes its copy too, so the loop below still
  // ends.
  close(ends[1]);
  char chunk[512];
  ssize_t n;
  while ((n = read(ends[0], chunk, sizeof chunk)) > 0) outcome.complaints.append(chunk, n);
  close(ends[0]);
  // Waiting comes after draining: a child blocked on a full pipe would never exit.
  waitpid(pid, &outcome.wait_status, 0);
  return outcome;
}

// Prepares a starting state without SetSignalAction, which is itself under test here.
void SetAction(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Gives the handler now in force; with a null new action, sigaction only queries.
void (*ActionOf(int signal_number))(int) {
  struct sigaction current;
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler;
}

TEST(SettleInheritedState, OpensNullOnMissingStandardDescriptorsAndIgnoresSigxfsz) {
  struct Case {
    std::string name;
    std::vector<int> closed;
    bool sigxfsz_ignored;
  };
  const Case cases[] = {
      {"nothing missing", {}, false},
      {"standard input missing", {0}, false},
      {"standard output and error missing, SIGXFSZ ignored", {1, 2}, true},
      {"all three missing", {0, 1, 2}, false},
      {"standard error missing, SIGXFSZ ignored", {2}, true},
  };
  struct stat null_device;
  ASSERT_EQ(stat("/dev/null", &null_device), 0);
  for (const Case& c : cases) {
    const ChildOutcome outcome = InChild([&]() -> std::string {
      std::string complaints;
      // Device and inode numbers identify what each descriptor referred to, so a replacement can
      // be told from the original later.
      struct stat before[3];
      for (int fd = 0; fd <= 2; ++fd) {
        if (fstat(fd, &before[fd]) != 0) return "descriptor " + std::to_string(fd) + " not open";
      }
      SetAction(SIGXFSZ, c.sigxfsz_ignored ? SIG_IGN : SIG_DFL);
      for (int fd : c.closed) close(fd);
      if (InheritedStateSettled()) complaints += "settled before it ran\n";
      SettleInheritedState();
      if (!InheritedStateSettled()) complaints += "not settled after it ran\n";
      for (int fd = 0; fd <= 2; ++fd) {
        const std::string name = "descriptor " + std::to_string(fd);
        struct stat now;
        if (fstat(fd, &now) != 0) {
          complaints += name + " not open\n";
          continue;
        }
        const bool was_closed =
            std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end();
        if (!was_closed) {
          if (now.st_dev != before[fd].st_dev || now.st_ino != before[fd].st_ino) {
            complaints += name + " replaced although it was open\n";
          }
          continue;
        }
        // st_rdev identifies the device itself, whereas st_dev would only name the file system
        // that holds its node.
        if (!S_ISCHR(now.st_mode) || now.st_rdev != null_device.st_rdev) {
          complaints += name + " not /dev/null\n";
        }
        // The access mode is a value and not a single flag, so it is masked out and compared as a
        // whole.
        const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
        if (mode != (fd == 0 ? O_RDONLY : O_WRONLY)) {
          complaints += name + " opened for the wrong direction\n";
        }
        if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) complaints += name + " not close-on-exec\n";
      }
      if (ActionOf(SIGXFSZ) != SIG_IGN) complaints += "SIGXFSZ not ignored\n";
      // By now the action is SIG_IGN in every case, so only the value saved during the call can
      // tell the cases apart.
      if (FileSizeSignalIgnoredAtStart() != c.sigxfsz_ignored) {
        complaints += "SIGXFSZ at start remembered wrongly\n";
      }
      return complaints;
    });
    EXPECT_EQ(outcome.complaints, "") << c.name;
    EXPECT_TRUE(WIFEXITED(outcome.wait_status) && WEXITSTATUS(outcome.wait_status) == 0) << c.name;
  }
}

TEST(SetSignalAction, SetsTheActionWithAnEmptyMaskOrGivesTheErrno) {
  const ChildOutcome outcome = InChild([]() -> std::string {
    std::string complaints;
    for (void (*handler)(int) : {SIG_IGN, SIG_DFL}) {
      sigset_t mask;
      sigfillset(&mask);
      // Each pass starts from a full mask, so an empty one must come from the call under test. In
      // the SIG_DFL pass the handler is already the wanted one, and the mask check alone shows
      // that the call took effect.
      struct sigaction filled = {};
      filled.sa_handler = SIG_DFL;
      filled.sa_mask = mask;
      sigaction(SIGUSR1, &filled, nullptr);
      const SysResult set = SetSignalAction(SIGUSR1, handler);
      if (set.failed()) complaints += "failed for SIGUSR1\n";
      struct sigaction current;
      sigaction(SIGUSR1, nullptr, &current);
      if (current.sa_handler != handler) complaints += "action not set\n";
      if (sigismember(&current.sa_mask, SIGUSR2)) complaints += "mask not emptied\n";
    }
    // The action of SIGKILL cannot be changed, which makes it a dependable way to get EINVAL.
    const SysResult refused = SetSignalAction(SIGKILL, SIG_IGN);
    if (!refused.failed() || refused.error != EINVAL) complaints += "SIGKILL not refused\n";
    return complaints;
  });
  EXPECT_EQ(outcome.complaints, "");
}

// If this handler ran, the child would exit normally with status 3 and the WIFSIGNALED check would
// fail.
extern "C" void ExitThree(int) { _exit(3); }

TEST(DieBySignal, EndsByTheSignalWhateverItsActionOrMask) {
  struct Case {
    std::string name;
    int signal_number;
    void (*action)(int);
    bool blocked;
  };
  const Case cases[] = {
      {"SIGPIPE ignored", SIGPIPE, SIG_IGN, false},
      {"SIGTERM blocked", SIGTERM, SIG_DFL, true},
      {"SIGINT handled", SIGINT, ExitThree, false},
      {"SIGHUP ignored and blocked", SIGHUP, SIG_IGN, true},
  };
  for (const Case& c : cases) {
    const ChildOutcome outcome = InChild([&]() -> std::string {
      SetAction(c.signal_number, c.action);
      if (c.blocked) {
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, c.signal_number);
        // Raised while still blocked, a signal would only become pending, and DieBySignal would
        // fall through to _exit, giving status 143 for SIGTERM (128 + 15) instead of a death by
        // signal.
        sigprocmask(SIG_BLOCK, &only, nullptr);
      }
      // This does not return, so the body needs no return value and InChild writes no complaints.
      DieBySignal(c.signal_number);
    });
    EXPECT_TRUE(WIFSIGNALED(outcome.wait_status) &&
                WTERMSIG(outcome.wait_status) == c.signal_number)
        << c.name << ": wait status " << outcome.wait_status;
  }
}

}  // namespace
