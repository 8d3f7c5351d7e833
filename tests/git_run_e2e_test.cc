// How ccommit runs git, seen from the fake git and from the user: the message file (name,
// place, mode, contents), git's descriptors and environment, git's output and exit, git
// ended by a signal, finding git on PATH, and a temporary directory that cannot be used.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/platform.h"
#include "e2e_texts.h"
#include "harness.h"

namespace e2e {
namespace {

// Puts a backslash before each character of kSpecial, so that a sandbox path can be pasted into a
// std::regex and match only itself: "/tmp/a.b" becomes "/tmp/a\.b". Without it a dot in the path
// would match any character.
std::string RegexEscape(std::string_view text) {
  static const std::string kSpecial = R"(\^$.|?*+()[]{})";
  std::string escaped;
  for (const char c : text) {
    if (kSpecial.find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Uses lstat, not stat, so a symbolic link counts as present even when its target is missing.
// Every failure of lstat reads as absent, not just a missing path.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The environment of a sandbox run with every entry named `name` removed.
std::vector<std::string> Without(std::vector<std::string> env, std::string_view name) {
  // The name is compared whole, up to the first '='. An entry without '=' is all name, because
  // find gives npos and substr then takes the entire string. Removing "PATH" therefore drops
  // "PATH=/bin" and a bare "PATH", but keeps "PATHS=x".
  std::erase_if(env, [&](const std::string& entry) {
    return entry.substr(0, entry.find('=')) == name;
  });
  return env;
}

class GitRunTest : public E2ETest {
 protected:
  // Clears the record before each run. Tests here run ccommit many times in one sandbox, and a
  // record left by an earlier case would satisfy a check that git ran, or break a check that it
  // did not.
  Result RunWith(Command command) {
    sandbox_.ClearRecord();
    return RunCommand(command);
  }
  // Only builds the command; nothing runs until RunWith. Tests change its umask, environment,
  // directory or descriptors in between. With these answers the message that git finds is
  // kMinimalMessage.
  Command Answered(const std::string& actions = "") const {
    return sandbox_.Ccommit({}, std::string(kMinimalAnswers), actions);
  }
};

TEST_F(GitRunTest, MessageFileIsPrivateAndOnlyTheUmaskCanNarrowIt) {
  struct ModeCase {
    mode_t umask;
    int mode;
  };
  // The expected mode is 0600 & ~umask. 022, 077 and 027 clear no owner bits, so 0600 stays; 0277
  // clears owner write (0200) and leaves 0400. Umask 0 shows that the file is closed to group and
  // others without help from the umask.
  for (const ModeCase c : {ModeCase{022, 0600}, ModeCase{0, 0600}, ModeCase{077, 0600},
                           ModeCase{027, 0600}, ModeCase{0277, 0400}}) {
    // std::to_string prints decimal, so umask 022 shows up in a failure as "umask 18".
    SCOPED_TRACE("umask " + std::to_string(c.umask));
    Command command = Answered();
    command.umask = c.umask;
    const Result result = RunWith(command);
    EXPECT_EQ(result.Describe(), "exit 0");
    const fake_git::Record record = sandbox_.Record();
    // Stops the test here if the fake did not run, since the other fields of the record would then
    // say nothing about ccommit.
    ASSERT_TRUE(record.ran);
    EXPECT_EQ(record.message_error, "");
    EXPECT_EQ(record.message_mode, c.mode);
    EXPECT_EQ(record.message, std::string(kMinimalMessage));
  }
}

// ccommit removes the message file by its path, with unlink and, when that fails, rmdir: an
// empty directory that git leaves in the file's place goes too.
TEST_F(GitRunTest, EmptyDirectoryInPlaceOfTheMessageFileIsRemovedAsWell) {
  const Result result = RunWith(
      Answered(fake_git::Actions({fake_git::MessageToDir(), fake_git::Out("done\n")})));
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.out, SessionAsked() + "done\n");
  const fake_git::Record record = sandbox_.Record();
  ASSERT_TRUE(record.ran);
  EXPECT_EQ(record.message, std::string(kMinimalMessage));
  // The last argument given to git is the path of the message file, which saves the test from
  // having to know the random number in its name. Exists would report a file, a directory or a
  // link left there.
  EXPECT_FALSE(Exists(record.argv.back())) << record.argv.back() << " is left behind";
}

// git gets exactly three descriptors: /dev/null to read, and one pipe for both outputs that
// is not ccommit's own output. ccommit keeps the message file off descriptors 0 to 2, also
// when it was started without them.
TEST_F(GitRunTest, GitGetsOnlyNullInputAndOnePipeForBothOutputs) {
  struct DescriptorCase {
    const char* name;
    Output stdout_kind;
    Output stderr_kind;
  };
  const DescriptorCase cases[] = {
      {"all standard descriptors open", Output::kCapture, Output::kCapture},
      {"started without descriptors 1 and 2", Output::kClosed, Output::kClosed},
      {"started without descriptor 2", Output::kCapture, Output::kClosed},
  };
  for (const DescriptorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases with descriptor 2 closed need it to be free when ccommit starts. Where a wrapper
    // prevents that, only the case with all descriptors open remains.
    if (c.stderr_kind == Output::kClosed &&
        SkippedUnderWrapper(c.name, "descriptor 2 free at start")) {
      continue;
    }
    Command command = Answered(fake_git::Actions({fake_git::Out("done\n")}));
    command.stdout_kind = c.stdout_kind;
    command.stderr_kind = c.stderr_kind;
    const Result result = RunWith(command);
    EXPECT_EQ(result.Describe(), "exit 0");
    // Not const, because operator[] on parent_fds below may insert. A descriptor missing there
    // yields an empty string, which fails the comparison with "/dev/null" instead of throwing.
    fake_git::Record record = sandbox_.Record();
    ASSERT_TRUE(record.ran);
    // Returns rather than continues: all the remaining checks of a case rest on the recorded
    // descriptors.
    if (SkippedWithoutProc(record, "git's descriptors")) return;
    // An exact count, so a descriptor that leaks into git, such as the one of the message file,
    // makes a fourth entry and fails here.
    ASSERT_EQ(record.fds.size(), 3u) << "git's descriptors: " << testing::PrintToString(record.fds);
    EXPECT_EQ(record.fds.at(0), "/dev/null");
    // A pipe appears as "pipe:[number]", and the number identifies it. Equal text on 1 and 2
    // therefore means one shared pipe, which is what keeps git's two streams in the order written;
    // different text from ccommit's own descriptor 1 means another pipe or no pipe at all.
    EXPECT_TRUE(record.fds.at(1).starts_with("pipe:[")) << record.fds.at(1);
    EXPECT_EQ(record.fds.at(2), record.fds.at(1));
    EXPECT_NE(record.fds.at(1), record.parent_fds[1]);

    const std::string path = record.argv.back();
    // ccommit still has the message file open while git runs, so its descriptor is found by
    // comparing targets with the path that git was given. If none matches, -1 remains and fails
    // the check for 3 or more.
    int message_fd = -1;
    for (const auto& [fd, target] : record.parent_fds) {
      if (target == path) message_fd = fd;
    }
    EXPECT_GE(message_fd, 3) << "ccommit's descriptors: "
                             << testing::PrintToString(record.parent_fds);
    // A new descriptor takes the lowest free number. If 1 and 2 were left free, a file opened
    // later could land there and receive ccommit's own output, so both must be occupied by
    // /dev/null.
    if (c.stdout_kind == Output::kClosed) {
      EXPECT_EQ(record.parent_fds[1], "/dev/null");
    } else {
      EXPECT_EQ(result.out, SessionAsked() + "done\n");
    }
    if (c.stderr_kind == Output::kClosed) {
      EXPECT_EQ(record.parent_fds[2], "/dev/null");
    }
  }
}

TEST_F(GitRunTest, MessageFileIsNamedAfterTmpdirAndARandomNumber) {
  sandbox_.MakeDir("sub");
  sandbox_.MakeDir("first");
  sandbox_.MakeDir("second");
  const std::string& root = sandbox_.root();
  struct PathCase {
    const char* name;
    std::vector<std::string> tmpdir_entries;
    std::string directory_prefix;  // the path before the number
    bool raw_environment = false;  // duplicate entries must reach ccommit
  };
  // The path is TMPDIR, a slash unless TMPDIR already ends in one, then git_commit_ and the
  // number. Nothing is cleaned up: two final slashes and dot elements stay as given. An empty or
  // absent TMPDIR means /tmp. Of two entries the first decides, even when it is empty, so
  // "TMPDIR=" followed by a real directory still gives /tmp.
  const std::vector<PathCase> cases = {
      {"plain directory", {"TMPDIR=" + root}, root + "/git_commit_"},
      {"ending in a slash", {"TMPDIR=" + root + "/"}, root + "/git_commit_"},
      {"ending in two slashes", {"TMPDIR=" + root + "//"}, root + "//git_commit_"},
      {"with dot elements", {"TMPDIR=" + root + "/./sub/.."}, root + "/./sub/../git_commit_"},
      {"empty", {"TMPDIR="}, "/tmp/git_commit_"},
      {"absent", {}, "/tmp/git_commit_"},
      {"relative", {"TMPDIR=sub"}, "sub/git_commit_"},
      {"relative with dot elements", {"TMPDIR=./sub/../sub/"}, "./sub/../sub/git_commit_"},
      {"given twice", {"TMPDIR=" + root + "/first", "TMPDIR=" + root + "/second"},
       root + "/first/git_commit_", true},
      {"given twice, first empty", {"TMPDIR=", "TMPDIR=" + root + "/second"}, "/tmp/git_commit_",
       true},
  };
  std::set<std::string> numbers;
  // Counts the cases that really ran. Some may be skipped, so the size of the case list would be
  // the wrong number to compare with at the end.
  size_t runs = 0;
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.raw_environment && (SkippedUnderWrapper(c.name, "the environment passed on as given") ||
                              SkippedUnderQemu(c.name, kQemuEnvironment))) {
      continue;
    }
    ++runs;
    Command command = Answered();
    // The sandbox's own TMPDIR entry has to go first; otherwise it would come before the entries
    // of the case and win, and the "absent" case could not be made.
    command.env = Without(command.env, "TMPDIR");
    command.env.insert(command.env.end(), c.tmpdir_entries.begin(), c.tmpdir_entries.end());
    const Result result = RunWith(command);
    EXPECT_EQ(result.Describe(), "exit 0");
    const fake_git::Record record = sandbox_.Record();
    ASSERT_TRUE(record.ran);
    EXPECT_EQ(record.message, std::string(kMinimalMessage)) << record.message_error;
    const std::string path = record.argv.back();
    std::smatch match;
    // The number is decimal without leading zeros. Ten digits can still exceed 32 bits, for
    // instance 9999999999, hence the separate range check below; stoull cannot overflow on so few
    // digits.
    ASSERT_TRUE(std::regex_match(path, match,
                                 std::regex(RegexEscape(c.directory_prefix) + "(0|[1-9][0-9]{0,9})")))
        << path;
    EXPECT_LE(std::stoull(match[1]), 4294967295ull) << path;
    numbers.insert(match[1]);
    // A relative TMPDIR is resolved against ccommit's working directory, the sandbox root, while
    // the test itself may run elsewhere.
    const std::string absolute = path.front() == '/' ? path : root + "/" + path;
    EXPECT_FALSE(Exists(absolute)) << absolute << " is left behind";
    EXPECT_EQ(sandbox_.MessageFiles(root + "/sub"), std::vector<std::string>{});
    EXPECT_EQ(sandbox_.MessageFiles(root + "/first"), std::vector<std::string>{});
  }
  // Ten runs make 45 pairs. If the numbers are spread evenly over 32 bits, a repeat by pure chance
  // happens about once in a hundred million test runs.
  EXPECT_EQ(numbers.size(), runs) << "the random numbers repeat";
}

// git's environment is ccommit's own without empty entries and without later entries whose
// name repeats an earlier one; nothing is added. The entries are given raw to execve, so the
// duplicates really reach ccommit.
TEST_F(GitRunTest, GitsEnvironmentDropsDuplicatesAndEmptyEntriesAndAddsNothing) {
  // The name ends at the first '=', so "=v" and "=w" share the empty name and "=w" goes, while "C"
  // without '=' has the name C and displaces "C=y". "B=" stays: an empty value is not an empty
  // entry. The first PATH, TMPDIR and record variable must be the real ones, or the fake would not
  // be found or could not record the run.
  const std::vector<std::string> given = {
      "A=1",
      "",
      "A=2",
      "B=",
      "B=x",
      "=v",
      "=w",
      "C",
      "C=y",
      "PATH=" + sandbox_.bin(),
      "TMPDIR=" + sandbox_.root(),
      std::string(fake_git::kRecordVariable) + "=" + sandbox_.record_dir(),
      "PWD=/not/the/working/directory",
      "PATH=/nowhere",
      "",
      "TMPDIR=/nowhere",
      "LANG=C.UTF-8",
      "LANG=zh_CN.UTF-8",
      "A=3",
  };
  const std::vector<std::string> expected = {
      "A=1",
      "B=",
      "=v",
      "C",
      "PATH=" + sandbox_.bin(),
      "TMPDIR=" + sandbox_.root(),
      std::string(fake_git::kRecordVariable) + "=" + sandbox_.record_dir(),
      "PWD=/not/the/working/directory",
      "LANG=C.UTF-8",
  };
  if (SkippedUnderWrapper("environment", "the environment passed on as given")) GTEST_SKIP();
  if (SkippedUnderQemu("environment", kQemuEnvironment)) GTEST_SKIP() << kQemuEnvironment;
  Command command = Answered();
  command.env = given;
  const Result result = RunWith(command);
  EXPECT_EQ(result.Describe(), "exit 0");
  const fake_git::Record record = sandbox_.Record();
  ASSERT_TRUE(record.ran);
  // Compares order as well as content: the entries that remain keep their original sequence.
  EXPECT_EQ(record.environ, expected);
  // The false PWD is passed on as it stands and does not influence where git runs.
  EXPECT_EQ(record.cwd, sandbox_.root());
  EXPECT_TRUE(record.argv.back().starts_with(sandbox_.root() + "/git_commit_"));
}

// The actions are carried out by the fake git in the order listed; without an Exit among them the
// expected status is 0.
struct OutputCase {
  const char* name;
  std::vector<std::string> actions;
  std::string shown;  // what follows the questions on standard output
  int status;
};

TEST_F(GitRunTest, GitsOutputIsTrimmedAndItsExitStatusPassedOn) {
  using namespace fake_git;
  // ccommit trims the combined output once, as a whole, and then prints it with one newline. That
  // is why empty or blank output shows as "\n", and why blanks inside, such as those before
  // "second", survive. White space includes multi-byte UTF-8 characters, whereas invalid bytes are
  // kept. A child holding the pipe delays the end of the output, so "late" is still gathered after
  // git has exited.
  const std::vector<OutputCase> cases = {
      {"both streams in the order written",
       {Out("one\n"), Err("two\n"), Out("three\n"), Err("four")},
       "one\ntwo\nthree\nfour\n", 0},
      {"white space trimmed at both ends",
       {Out(" \t\r\n\xe3\x80\x80\xc2\xa0\xc2\x85\xe2\x80\xa8\xe1\x9a\x80hello  world\xe2\x80\x89\n"),
        Err("\xe2\x81\x9f\n\v\f ")},
       "hello  world\n", 0},
      {"inner lines kept", {Out("\n\n  first\n\n second  \n\n")}, "first\n\n second\n", 0},
      {"characters that are not white space kept",
       {Out("\xe2\x80\x8bx\xef\xbb\xbf")}, "\xe2\x80\x8bx\xef\xbb\xbf\n", 0},
      {"bytes that are not UTF-8 kept", {Out("\xff\n"), Err("\xc2")}, "\xff\n\xc2\n", 0},
      {"empty output", {}, "\n", 0},
      {"white space only", {Out(" \n\t\xe3\x80\x80\n"), Err("\r\n")}, "\n", 0},
      {"nothing to commit",
       {Out("On branch main\nnothing to commit, working tree clean\n"), Exit(1)},
       "On branch main\nnothing to commit, working tree clean\n", 1},
      {"an error on standard error",
       {Err("fatal: not a git repository (or any of the parent directories): .git\n"), Exit(128)},
       "fatal: not a git repository (or any of the parent directories): .git\n", 128},
      {"status 2 without output", {Exit(2)}, "\n", 2},
      {"status 255", {Out("x"), Exit(255)}, "x\n", 255},
      {"the words exit status in git's output", {Out("exit status 3\n")}, "exit status 3\n", 0},
      {"a child that holds the pipe after git has ended",
       {Out("early\n"), Background(300, "late\n")}, "early\nlate\n", 0},
      {"a child that holds the pipe, and status 3", {Background(300, "late\n"), Exit(3)},
       "late\n", 3},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = RunWith(Answered(Actions(c.actions)));
    EXPECT_EQ(result.Describe(), "exit " + std::to_string(c.status));
    EXPECT_EQ(result.out, SessionAsked() + c.shown);
    // What git writes to standard error comes out on ccommit's standard output, so nothing may
    // appear here, even in the "fatal:" case.
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(sandbox_.Record().ran);
  }
}

TEST_F(GitRunTest, LargeOutputIsGatheredWhole) {
  // 1048581 bytes, far more than a pipe holds by default, so git can finish only if ccommit reads
  // while git is still running. The extra 5 keep the size from being a multiple of a usual buffer
  // size, which makes the last read a partial one.
  const size_t size = (size_t{1} << 20) + 5;
  const Result result = RunWith(Answered(fake_git::Actions({fake_git::OutBytes(size)})));
  EXPECT_EQ(result.Describe(), "exit 0");
  std::string expected = fake_git::PatternBytes(size);
  while (expected.back() == '\n') expected.pop_back();
  expected = SessionAsked() + expected + "\n";
  // The sizes are compared first for a readable failure; EXPECT_TRUE then avoids printing a
  // megabyte of text twice.
  EXPECT_EQ(result.out.size(), expected.size());
  EXPECT_TRUE(result.out == expected) << "the output differs from git's";
}

TEST_F(GitRunTest, GitEndedByASignalIsAFailureAndItsOutputIsDropped) {
  struct SignalCase {
    const char* signal;
    const char* name;
  };
  // A signal without a name of its own is shown by number, as with 40. The texts for SEGV, ABRT,
  // BUS and QUIT carry no core dump note, although these signals dump core by default, so these
  // cases rely on Kill ending the fake without a dump.
  const SignalCase cases[] = {
      {"KILL", "killed"},      {"SEGV", "segmentation fault"}, {"ABRT", "abort trap"},
      {"TERM", "terminated"},  {"INT", "interrupt"},           {"HUP", "hangup"},
      {"QUIT", "quit"},        {"BUS", "bus error"},           {"PIPE", "broken pipe"},
      {"40", "signal 40"},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.signal);
    const Result result = RunWith(Answered(fake_git::Actions(
        {fake_git::Out("partial output\n"), fake_git::Err("more\n"), fake_git::Kill(c.signal)})));
    // The status is a plain 1, not the 128 plus signal number that shells use, and neither
    // "partial output" nor "more" may appear.
    EXPECT_EQ(result.Describe(), "exit 1");
    EXPECT_EQ(result.out, SessionAsked() + "signal: " + c.name + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(sandbox_.Record().ran);
  }
}

// " (core dumped)" follows the name exactly when the system reports a core dump. Whether it
// does depends on the machine's limits and core pattern, so the fake is first run alone under
// the same limits to learn it.
TEST_F(GitRunTest, CoreDumpIsReportedWhenTheSystemReportsIt) {
  Command probe;
  probe.program = FakeGitPath();
  // The fake gets its actions directly, with no ccommit in between, and no record variable, as
  // only the way it ends matters here.
  probe.env = {std::string(fake_git::kActionsVariable) + "=" + fake_git::KillCore("SEGV")};
  probe.cwd = sandbox_.root();
  probe.stdin_kind = Input::kNull;
  // Run without any wrapper, so that the signal and the core dump flag are those of the fake
  // itself.
  probe.wrapped = false;
  const Result alone = RunCommand(probe);
  ASSERT_EQ(alone.Describe(), "signal " + std::to_string(SIGSEGV));
  std::cout << "this system " << (alone.core_dumped ? "reports" : "does not report")
            << " core dumps here\n";
  // A build for a system without WCOREDUMP cannot tell, and never says so.
  const bool reported = alone.core_dumped && CCOMMIT_HAVE_WCOREDUMP;

  const Result result =
      RunWith(Answered(fake_git::Actions({fake_git::KillCore("SEGV")})));
  EXPECT_EQ(result.Describe(), "exit 1");
  EXPECT_EQ(result.out, SessionAsked() + "signal: segmentation fault" +
                            (reported ? " (core dumped)" : "") + "\n");
}

// One lookup of git. When failure is set, ccommit must print that line after the questions, exit
// with 1 and leave git unrun; when it is empty, the fake git must run and succeed.
struct PathCase {
  const char* name;
  std::vector<std::string> path_entries;  // PATH entries of the environment, if any
  std::string cwd;                        // relative to the sandbox
  std::string failure;                    // the line printed; empty when git runs
  const char* needs = nullptr;            // a condition that a wrapper cannot give
  std::string_view qemu_reason = {};      // why qemu-user cannot give it either
};

TEST_F(GitRunTest, GitIsLookedUpOnPath) {
  const std::string& root = sandbox_.root();
  const std::string bin = sandbox_.bin();
  const std::string nowhere = root + "/nowhere";
  sandbox_.MakeDir("here");
  sandbox_.InstallFakeGit("here");
  sandbox_.MakeDir("d_dir");
  // A directory normally has execute bits, so the search must also check that a candidate is not a
  // directory. d_dirlink below repeats this through a symbolic link.
  sandbox_.MakeDir("d_dir/git");
  sandbox_.MakeDir("d_noexec");
  sandbox_.WriteFile("d_noexec/git", "#!/bin/sh\nexit 9\n", 0644);
  sandbox_.MakeDir("d_dangling");
  sandbox_.Symlink(root + "/no-such-file", "d_dangling/git");
  sandbox_.MakeDir("d_dirlink");
  sandbox_.Symlink(root + "/d_dir/git", "d_dirlink/git");
  sandbox_.MakeDir("junk");
  // Executable by its mode, but neither a binary nor a script with "#!", so the system refuses it
  // with "exec format error". A shell would run such a file itself; ccommit must not.
  sandbox_.WriteFile("junk/git", "echo this is not a program\n", 0755);
  // The failure line for this directory contains the words "exit status 1" although git never ran,
  // so it must be printed like any other failure.
  sandbox_.MakeDir("exit status 1");
  sandbox_.WriteFile("exit status 1/git", "echo this is not a program\n", 0755);
  sandbox_.MakeDir("script");
  sandbox_.WriteFile("script/git", "#!/bin/sh\nprintf 'from a script\\n'\n", 0755);
  // A named pipe with execute bits passes the search, but the system refuses to execute it.
  sandbox_.MakeDir("fifo");
  // Sets the execute bits explicitly, since chmod, unlike the creation of a file, is not subject
  // to the umask.
  chmod(sandbox_.MakeFifo("fifo/git").c_str(), 0755);
  // A program that is open for writing cannot be executed: "text file busy".
  sandbox_.MakeDir("busy");
  sandbox_.WriteFile("busy/git", "#!/bin/sh\nexit 0\n", 0755);
  // The descriptor must stay open until all cases have run, because the file is busy only as long
  // as someone holds it open for writing. O_CLOEXEC keeps it out of the programs that the test
  // starts.
  const int busy_fd = open((root + "/busy/git").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(busy_fd, 0);

  const std::string not_found = "exec: \"git\": executable file not found in $PATH";
  const std::string relative =
      "exec: \"git\": cannot run executable found relative to current directory";
  // Each of these four candidates must be passed over without ending the search: followed by bin,
  // the same list finds the fake git.
  const std::string skipped = root + "/d_dir:" + root + "/d_noexec:" + root + "/d_dangling:" +
                              root + "/d_dirlink";
  const std::string junk = "fork/exec " + root + "/junk/git: exec format error";
  const char* const kRaw = "the environment passed on as given";
  // valgrind opens a program to load it before the system is asked to execute it (so a named
  // pipe blocks it) and cannot go on after an exec the system refused.
  const char* const kLoads = "an exec that only the system refuses";
  // An empty entry means the current directory, so nowhere::bin run in "here" finds here/git first
  // and fails as relative instead of going on to bin. Likewise the first usable candidate is
  // final: junk is not skipped in favour of bin when its execution fails. Paths are cleaned as
  // text, so "//./junk/sub/..//" becomes "/junk" even though junk/sub does not exist. Without PATH
  // no default directories are searched.
  const std::vector<PathCase> cases = {
      {"PATH absent", {}, "", not_found},
      {"PATH empty", {"PATH="}, "", not_found},
      {"a directory without git", {"PATH=" + nowhere}, "", not_found},
      {"only unusable candidates", {"PATH=" + skipped}, "", not_found},
      {"unusable candidates skipped", {"PATH=" + skipped + ":" + bin}, "", ""},
      {"the first PATH counts", {"PATH=" + nowhere, "PATH=" + bin}, "", not_found, kRaw,
       kQemuEnvironment},
      {"dot", {"PATH=."}, "here", relative},
      {"leading empty entry", {"PATH=:" + nowhere}, "here", relative},
      {"trailing empty entry", {"PATH=" + nowhere + ":"}, "here", relative},
      {"empty entry before an absolute match", {"PATH=" + nowhere + "::" + bin}, "here", relative},
      {"relative entry", {"PATH=here"}, "", relative},
      {"relative entry with dot elements", {"PATH=./here/../here/"}, "", relative},
      {"dot without a match there", {"PATH=.:" + bin}, "", ""},
      {"not a program", {"PATH=" + root + "/junk:" + bin}, "", junk},
      {"cleaned lexically", {"PATH=" + root + "//./junk/sub/..//"}, "", junk},
      {"a directory named exit status",
       {"PATH=" + root + "/exit status 1"},
       "",
       "fork/exec " + root + "/exit status 1/git: exec format error"},
      {"a named pipe", {"PATH=" + root + "/fifo"}, "", "fork/exec " + root + "/fifo/git: permission denied",
       kLoads},
      {"a busy program", {"PATH=" + root + "/busy"}, "", "fork/exec " + root + "/busy/git: text file busy",
       kLoads},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs != nullptr && SkippedUnderWrapper(c.name, c.needs)) continue;
    if (!c.qemu_reason.empty() && SkippedUnderQemu(c.name, c.qemu_reason)) continue;
    Command command = Answered();
    // All PATH entries of the sandbox are removed before those of the case are added; an earlier
    // one left in place would be the one that counts.
    command.env = Without(command.env, "PATH");
    command.env.insert(command.env.end(), c.path_entries.begin(), c.path_entries.end());
    command.cwd = sandbox_.Path(c.cwd);
    const Result result = RunWith(command);
    EXPECT_EQ(result.err, "");
    if (c.failure.empty()) {
      EXPECT_EQ(result.Describe(), "exit 0");
      // The fake was given no actions and prints nothing, which leaves the single newline that
      // ccommit adds.
      EXPECT_EQ(result.out, SessionAsked() + "\n");
      EXPECT_TRUE(sandbox_.Record().ran);
    } else {
      EXPECT_EQ(result.Describe(), "exit 1");
      EXPECT_EQ(result.out, SessionAsked() + c.failure + "\n");
      EXPECT_FALSE(sandbox_.Record().ran);
    }
  }
  close(busy_fd);

  SCOPED_TRACE("a script with #!");
  Command command = Answered();
  command.env = Without(command.env, "PATH");
  // The script is not the fake git and leaves no record, so its output is the proof that it ran.
  // Its interpreter is named by an absolute path and is found although PATH holds nothing else.
  command.env.push_back("PATH=" + root + "/script");
  const Result result = RunWith(command);
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.out, SessionAsked() + "from a script\n");
}

TEST_F(GitRunTest, UnusableTemporaryDirectoryIsReportedAndGitNotRun) {
  if (SkippedUnderWrapper("unusable TMPDIR", "no use of TMPDIR by the wrapper")) GTEST_SKIP();
  const std::string& root = sandbox_.root();
  sandbox_.WriteFile("a-file", "");
  struct TmpdirCase {
    std::string tmpdir;
    std::string failure_pattern;
  };
  const std::string number = "(0|[1-9][0-9]{0,9})";
  // The path in the message shows the same joining as above: "/missing" and "/missing/" give one
  // text. A missing directory and a regular file used as a directory are reported differently, and
  // "a-file/deeper" fails at a-file already, hence "not a directory".
  const std::vector<TmpdirCase> cases = {
      {root + "/missing",
       RegexEscape("open " + root + "/missing/git_commit_") + number +
           ": no such file or directory\n"},
      {root + "/missing/",
       RegexEscape("open " + root + "/missing/git_commit_") + number +
           ": no such file or directory\n"},
      {root + "/a-file",
       RegexEscape("open " + root + "/a-file/git_commit_") + number + ": not a directory\n"},
      {root + "/a-file/deeper",
       RegexEscape("open " + root + "/a-file/deeper/git_commit_") + number +
           ": not a directory\n"},
  };
  for (const TmpdirCase& c : cases) {
    SCOPED_TRACE("TMPDIR=" + c.tmpdir);
    Command command = Answered();
    command.env = Without(command.env, "TMPDIR");
    command.env.push_back("TMPDIR=" + c.tmpdir);
    const Result result = RunWith(command);
    EXPECT_EQ(result.Describe(), "exit 1");
    // Must be an ASSERT: substr below throws if the output is shorter than the questions.
    ASSERT_TRUE(result.out.starts_with(SessionAsked())) << result.out;
    const std::string failure = result.out.substr(SessionAsked().size());
    // regex_match has to cover the whole remainder, so any further output after the failure line
    // fails too.
    EXPECT_TRUE(std::regex_match(failure, std::regex(c.failure_pattern))) << failure;
    EXPECT_EQ(result.err, "");
    // The message file is created before git is started, so a failure to open it must leave git
    // unrun.
    EXPECT_FALSE(sandbox_.Record().ran);
  }
}

}  // namespace
}  // namespace e2e
