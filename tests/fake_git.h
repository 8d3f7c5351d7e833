// A stand-in for git, built as the program fake_git (tests/fake_git.cc), and the helpers that
// tests use to script it and to read back what it saw.
//
// Install it as a file named "git" in a directory on PATH (Sandbox in harness.h does this).
// Everything it does is controlled by environment variables:
//
//   FAKE_GIT_RECORD=<dir>   Before anything else it writes into <dir>:
//     argv          every argument, argv[0] included, each followed by a NUL byte
//     environ       every environment entry, verbatim and in order, each followed by a NUL
//     fds           "<n> <target>\n" for each of its open descriptors (readlink of
//                   /proc/self/fd/<n>), sorted by number
//     parent_fds    the same for its parent process (ccommit)
//     signals       the SigBlk: and SigIgn: lines of /proc/self/status (caught signals are
//                   not recorded: exec sets every handled signal back to its default)
//     state         one line per item, in decimal unless said otherwise:
//                     limit <resource> <soft> <hard>   getrlimit of RLIMIT_NOFILE, RLIMIT_FSIZE,
//                                                      RLIMIT_AS and RLIMIT_CORE
//                     umask <octal>                    the Umask: line of /proc/self/status
//                     group <pgid>, session <sid>      getpgrp(), getsid(0)
//                     terminal <tty_nr>                the controlling terminal's device
//                                                      number from /proc/self/stat, 0 for none
//                     nonblocking <fd>                 each of descriptors 0 to 2 in
//                                                      non-blocking mode
//     cwd           its working directory
//     message       a byte-exact copy of the file named after -F (only if -F was given)
//     message_mode  the permission bits of that file in octal, e.g. "600\n"
//     message_error the reason when the file could not be read (then no message)
//   The file argv is written last, so its presence means the record is complete.
//
//   FAKE_GIT_ACTIONS=<action>,<action>,...   Done in order after recording; then exit 0.
//     out:<text>         write <text> to standard output
//     err:<text>         write <text> to standard error
//     outbytes:<n>       write n bytes of a fixed printable pattern to standard output
//     sleep:<ms>         sleep
//     exit:<n>           exit with status n
//     kill:<sig>         die by signal <sig> (a name such as SEGV, or a number) with core
//                        dumps disabled (RLIMIT_CORE 0, not dumpable), so that the system
//                        never reports a core dump
//     killcore:<sig>     the same with core dumps allowed as far as the hard limit permits
//     background:<ms>:<text>  leave a child that keeps standard output and error open,
//                        sleeps <ms>, writes <text> to standard output and exits
//     ready:<fifo>       write its process id and a line feed to the FIFO at path <fifo>
//     hold               wait until it receives SIGUSR1 (blocked from the start, so a
//                        SIGUSR1 sent after "ready" is never lost)
//     close:<fd>         close a descriptor
//     message-to-dir     remove the file named after -F and put an empty directory of the
//                        same name in its place
//   <text> and <fifo> are percent-encoded (%XX for any byte); Encode() below does it.
//
//   "git rev-parse --git-path <name> --verify -q HEAD", which ccommit runs to find where a
//   refused message is kept, does none of the above: it writes its arguments to
//   <record dir>/rev_parse_argv (NUL after each) and answers from two variables:
//     FAKE_GIT_DIR=<dir>    prints <dir>/<name>; unset: answers as outside a repository
//                           ("fatal: not a git repository ...", status 128)
//     FAKE_GIT_HEAD=<name>  prints it on the next line and exits 0; unset or empty: exits 1,
//                           as on a branch without commits
//
//   The two checks ccommit starts before the questions when standard input is a terminal,
//   "git rev-parse --is-inside-work-tree ..." and "git --no-optional-locks diff ...", record
//   nothing. The first exits 2 without output, an answer that tells nothing; the second does
//   the actions of FAKE_GIT_CHECK_ACTIONS (for example ready and hold), then exits 0.
#ifndef CCOMMIT_TESTS_FAKE_GIT_H_
#define CCOMMIT_TESTS_FAKE_GIT_H_

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fake_git {

inline constexpr char kRecordVariable[] = "FAKE_GIT_RECORD";
inline constexpr char kActionsVariable[] = "FAKE_GIT_ACTIONS";
inline constexpr char kGitDirVariable[] = "FAKE_GIT_DIR";
inline constexpr char kHeadVariable[] = "FAKE_GIT_HEAD";
inline constexpr char kCheckActionsVariable[] = "FAKE_GIT_CHECK_ACTIONS";

// Percent-encodes every byte that is not an ASCII letter or digit.
std::string Encode(std::string_view text);
// Reverses Encode (a '%' not followed by two hexadecimal digits stays as it is).
std::string Decode(std::string_view text);

// Action builders; join them with Actions().
std::string Out(std::string_view text);
std::string Err(std::string_view text);
std::string OutBytes(size_t count);
std::string Exit(int status);
std::string Kill(std::string_view signal);
std::string KillCore(std::string_view signal);
std::string Background(int milliseconds, std::string_view text);
std::string Sleep(int milliseconds);
std::string Ready(std::string_view fifo);
std::string Hold();
std::string MessageToDir();
std::string Actions(const std::vector<std::string>& actions);

// The pattern that outbytes writes: byte i is kPattern[i % kPattern.size()].
inline constexpr std::string_view kPattern = "abcdefghijklmnopqrstuvwxyz0123456789\n";
std::string PatternBytes(size_t count);

// What one run of the fake recorded.
struct Record {
  bool ran = false;  // the record is complete
  std::vector<std::string> argv;
  std::vector<std::string> environ;
  // Descriptors and terminal come from /proc; false where the system has none.
  bool descriptors_known = true;
  std::map<int, std::string> fds;
  std::map<int, std::string> parent_fds;
  uint64_t blocked = 0;  // SigBlk
  uint64_t ignored = 0;  // SigIgn
  std::map<int, std::pair<uint64_t, uint64_t>> limits;  // resource: soft and hard limit
  int umask = -1;                                       // -1 where the kernel does not show it
  long group = -1;
  long session = -1;
  long terminal = -1;
  std::set<int> nonblocking;  // which of descriptors 0 to 2 are in non-blocking mode
  std::string cwd;
  std::optional<std::string> message;
  int message_mode = -1;
  std::string message_error;
  // The arguments of the last "git rev-parse" run, argv[0] included (empty if none ran).
  std::vector<std::string> rev_parse_argv;

  // Whether signal number sig is set in a /proc/self/status mask.
  static bool Has(uint64_t mask, int sig) { return (mask >> (sig - 1)) & 1; }
};

// Reads the record written into dir. A missing record gives ran == false.
Record ReadRecord(const std::string& dir);

}  // namespace fake_git

#endif  // CCOMMIT_TESTS_FAKE_GIT_H_
