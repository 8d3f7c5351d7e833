// Allocation-failure sweep, in the manner of SQLite's out-of-memory tests.
//
// ccommit_failing_alloc is ccommit built from the same sources with tests/failing_allocator.cc
// linked in: it counts every allocation (operator new in all its forms, and ResizeBlock, the one
// raw allocation) and fails the ones CCOMMIT_TEST_FAIL_ALLOC names. Each session below is run
// once cleanly, which gives its number of allocations N, and then 2N times: once for every n
// from 1 to N with only the n-th allocation failing, and once for every n with every allocation
// from the n-th on failing.
//
// Every run must end by itself (no signal, no abort, no hang) with no git_commit_* file left,
// and either
//   - exactly as the clean run did (the failure came too late to matter, or was survived), or
//   - before git started: exit 1, nothing on standard error, the clean run's output up to the
//     start of a line and then one line "<operation>: cannot allocate memory", no commit; or
//   - after git started: git's exit status, the clean run's commit, and git's output as far
//     as it was gathered followed by "read: cannot allocate memory".
//
// Skipped, with the reason printed, under the sanitizers (their run time brings an allocator
// of its own) and under qemu-user (each of the runs would start the emulator twice).

#include <dirent.h>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"
#include "sessions.h"

#if defined(__SANITIZE_ADDRESS__)
#define CCOMMIT_ALLOC_SWEEP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define CCOMMIT_ALLOC_SWEEP_SANITIZED 1
#endif
#endif

namespace e2e {
namespace {

constexpr std::string_view kOutOfMemory = ": cannot allocate memory\n";

// A session run by the failing build, with arguments of its own.
class Sweeper {
 public:
  Sweeper(const Sandbox& sandbox, Session& session, std::vector<std::string> args)
      : sandbox_(sandbox), session_(session), args_(std::move(args)) {}

  // The session's command for the failing build: fail is "" (none), "n" or "n+".
  Command Failing(const std::string& fail) const {
    Command command = session_.Ccommit();
    command.program = CCOMMIT_FAILING_ALLOC_BINARY;
    command.args = args_;
    command.wrapped = false;
    command.env.push_back("CCOMMIT_TEST_ALLOC_REPORT=" + Report());
    if (!fail.empty()) command.env.push_back("CCOMMIT_TEST_FAIL_ALLOC=" + fail);
    return command;
  }

  // The session's command for the shipped build.
  Command Shipped() const {
    Command command = session_.Ccommit();
    command.args = args_;
    command.wrapped = false;
    return command;
  }

  // The report of the last run of the failing build: allocations made and failed.
  std::optional<std::pair<long, long>> TakeReport() const {
    std::istringstream in(ReadWhole(Report()));
    unlink(Report().c_str());
    long made = -1;
    long failed = -1;
    if (!(in >> made >> failed)) return std::nullopt;
    return std::make_pair(made, failed);
  }

  Session& session() const { return session_; }

 private:
  std::string Report() const { return sandbox_.Path("allocation-report"); }

  const Sandbox& sandbox_;
  Session& session_;
  std::vector<std::string> args_;
};

// Why a run is wrong, or an empty text. asked is what ccommit shows before git's output.
std::string Judge(const Outcome& clean, const Outcome& run, std::string_view asked) {
  const Result& result = run.result;
  if (result.timed_out) return "did not end";
  if (!result.exited) return "ended by signal " + std::to_string(result.signal);
  if (!run.leftovers.empty()) return "left " + testing::PrintToString(run.leftovers);
  if (result.status == clean.result.status && result.out == clean.result.out &&
      result.err == clean.result.err && run.commit == clean.commit) {
    return "";
  }
  if (run.commit) {
    // git started: its status, its commit, and its output cut short.
    if (run.commit != clean.commit) return "git got another message: " + Shorten(*run.commit);
    if (result.status != clean.result.status) {
      return "git ran, but the exit status is " + result.Describe() + ", not git's " +
             clean.result.Describe();
    }
    if (result.err != clean.result.err) return "wrote to standard error: " + Shorten(result.err);
    if (!result.out.starts_with(asked)) return "git ran, but the prompts differ";
    const testing::AssertionResult cut = IsCutShortGitOutput(
        std::string_view(result.out).substr(asked.size()),
        std::string_view(clean.result.out).substr(asked.size()));
    if (!cut) return std::string("git ran, but its output is not cut short so: ") + cut.message();
    return "";
  }
  // git did not start: one failure line, after what the clean run showed up to a line start.
  if (result.status != 1) return "no commit, but " + result.Describe() + " instead of exit 1";
  if (!result.err.empty()) return "wrote to standard error: " + Shorten(result.err);
  const std::string& out = result.out;
  if (out.empty() || out.back() != '\n') return "no failure line: " + Shorten(out);
  const size_t feed = out.rfind('\n', out.size() - 2);
  const size_t line_start = feed == std::string::npos ? 0 : feed + 1;
  const std::string_view line = std::string_view(out).substr(line_start);
  if (!std::string_view(clean.result.out).starts_with(std::string_view(out).substr(0, line_start))) {
    return "what came before the failure line is not what the clean run showed: " +
           Shorten(out);
  }
  if (!line.ends_with(kOutOfMemory)) return "the failure line is not about memory: " + Shorten(line);
  return "";
}

class AllocationSweepTest : public E2ETest {
 protected:
  void SetUp() override {
#ifdef CCOMMIT_ALLOC_SWEEP_SANITIZED
    GTEST_SKIP() << "allocation sweep skipped: built with sanitizers, whose run time replaces "
                    "the allocator the failing build counts; the plain build runs it";
#endif
    if (UnderQemu()) {
      GTEST_SKIP() << "allocation sweep skipped: under qemu-user each of its runs starts the "
                      "emulator for ccommit and for git; the native build runs it";
    }
  }

  // Runs the session cleanly, then once for every allocation n with the n-th failing, and
  // once with every allocation from the n-th on failing.
  void Sweep(Session& session, std::vector<std::string> args, std::string_view asked) {
    const double start = Seconds();
    const Sweeper sweeper(sandbox_, session, std::move(args));
    const Outcome shipped = session.Run(sweeper.Shipped());
    const Outcome clean = session.Run(sweeper.Failing(""));
    const std::optional<std::pair<long, long>> counted = sweeper.TakeReport();
    ASSERT_TRUE(counted.has_value()) << "the failing build wrote no report";
    ASSERT_EQ(clean.leftovers, std::vector<std::string>{});
    // The failing build behaves as the shipped one when nothing fails.
    ASSERT_EQ(clean.result.Describe(), shipped.result.Describe()) << clean.result.out;
    ASSERT_EQ(clean.result.out, shipped.result.out);
    std::string shipped_err = shipped.result.err;  // the usage text names the program run
    for (size_t at; (at = shipped_err.find(CcommitPath())) != std::string::npos;) {
      shipped_err.replace(at, CcommitPath().size(), CCOMMIT_FAILING_ALLOC_BINARY);
    }
    ASSERT_EQ(clean.result.err, shipped_err);
    ASSERT_EQ(clean.commit, shipped.commit);
    const long allocations = counted->first;
    ASSERT_GT(allocations, 0);

    int runs = 0;
    int failed_before_git = 0;
    int cut_short = 0;
    int same = 0;
    int faulty = 0;
    for (const bool and_after : {false, true}) {
      for (long n = 1; n <= allocations; ++n) {
        const std::string fail = std::to_string(n) + (and_after ? "+" : "");
        const Outcome run = session.Run(sweeper.Failing(fail));
        (void)sweeper.TakeReport();
        ++runs;
        const std::string verdict = Judge(clean, run, asked);
        if (!verdict.empty()) {
          ++faulty;
          ADD_FAILURE() << session.name() << ", allocation " << fail << " failing: " << verdict
                        << "\n  " << run.result.Describe() << ", output ends: "
                        << Shorten(run.result.out.substr(
                               run.result.out.size() -
                               std::min<size_t>(run.result.out.size(), 200)));
        } else if (run.result.out == clean.result.out && run.commit == clean.commit &&
                   run.result.status == clean.result.status) {
          ++same;
        } else if (run.commit) {
          ++cut_short;
        } else {
          ++failed_before_git;
        }
      }
    }
    std::cout << session.name() << ": " << allocations << " allocations, " << runs << " runs ("
              << same << " as the clean run, " << failed_before_git
              << " one failure line before git, " << cut_short
              << " git's output cut short), " << faulty << " faulty, "
              << static_cast<int>(Seconds() - start) << " s\n";
  }
};

const std::string kShortAnswers = "1\nscope\nsubject\nbody\n\ncloses";

TEST_F(AllocationSweepTest, ShortSessionWithFakeGit) {
  FakeGitSession session(sandbox_, "short session, fake git", kShortAnswers,
                         fake_git::Out("[main 1234567] feat(scope): subject\n 1 file changed\n"));
  Sweep(session, {}, SessionAsked());
}

// An answer of 20 000 bytes grows its string many times; 300 000 bytes of git output grow the
// output buffer from 64 KiB.
TEST_F(AllocationSweepTest, LongAnswerAndLongGitOutputWithFakeGit) {
  std::string body;
  while (body.size() < 20000) body += "正文 body text, ";
  FakeGitSession session(sandbox_, "long session, fake git",
                         "2\nscope\nsubject\n" + body + "\nbreaking\n#12\n",
                         fake_git::OutBytes(300000));
  Sweep(session, {}, SessionAsked());
}

TEST_F(AllocationSweepTest, GitRefusingTheCommitWithFakeGit) {
  FakeGitSession session(
      sandbox_, "git refusing, fake git", kShortAnswers,
      fake_git::Actions({fake_git::Out("On branch main\nnothing to commit, working tree clean\n"),
                         fake_git::Exit(1)}));
  Sweep(session, {}, SessionAsked());
}

// The refused message is kept in the git directory the fake git names: asking git for it and
// writing the file happen after git ran, so memory running out there leaves the session as it
// was (a piped session says nothing about keeping), and never a stray file beside the kept one.
TEST_F(AllocationSweepTest, GitRefusingTheCommitKeepsTheMessageWithFakeGit) {
  sandbox_.MakeDir("gitdir");
  FakeGitSession session(
      sandbox_, "git refusing, message kept, fake git", kShortAnswers,
      fake_git::Actions({fake_git::Out("pre-commit: 1 problem\n"), fake_git::Exit(1)}),
      {"FAKE_GIT_DIR=" + sandbox_.Path("gitdir"),
       "FAKE_GIT_HEAD=0123456789abcdef0123456789abcdef01234567"});
  Sweep(session, {}, SessionAsked());
  DIR* dir = opendir(sandbox_.Path("gitdir/ccommit").c_str());
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(dir);
  EXPECT_EQ(names, std::vector<std::string>{"MESSAGE"});
}

TEST_F(AllocationSweepTest, ShortSessionWithRealGit) {
  const std::string git = FindProgram("git");
  if (git.empty()) GTEST_SKIP() << "git is not installed";
  RealGitSession session(sandbox_, git, kShortAnswers);
  Sweep(session, {}, SessionAsked());
}

// The checker, with the real git config and git log: a message on standard input that passes,
// one that fails (the report), and the repository's one commit through git log.
TEST_F(AllocationSweepTest, CheckAPassingMessageWithRealGit) {
  const std::string git = FindProgram("git");
  if (git.empty()) GTEST_SKIP() << "git is not installed";
  RealGitSession session(sandbox_, git, "# comment\nfeat(解析): 通过\n\nbody\n");
  Sweep(session, {"-check"}, "");
}

TEST_F(AllocationSweepTest, CheckAFailingMessageWithRealGit) {
  const std::string git = FindProgram("git");
  if (git.empty()) GTEST_SKIP() << "git is not installed";
  RealGitSession session(sandbox_, git, "Feat(解析):x\nbody\nBREAKING CHANGE:\n");
  Sweep(session, {"-check"}, "");
}

TEST_F(AllocationSweepTest, CheckRangeWithRealGit) {
  const std::string git = FindProgram("git");
  if (git.empty()) GTEST_SKIP() << "git is not installed";
  RealGitSession session(sandbox_, git, "");
  Sweep(session, {"-check-range", "HEAD"}, "");
}

TEST_F(AllocationSweepTest, AuthorAndAnOptionError) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
  };
  const Case cases[] = {{"-author", {"-author"}},
                        {"an option error", {"-amend=maybe"}},
                        {"-h", {"-h"}}};
  for (const Case& c : cases) {
    FakeGitSession session(sandbox_, c.name, kShortAnswers, "");
    Sweep(session, c.args, "");
  }
}

}  // namespace
}  // namespace e2e
