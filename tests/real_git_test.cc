// ccommit with the real git, in a throw-away repository per test: the commit gets exactly the
// composed message, "nothing to commit" comes back with git's own text and status, -amend
// rewrites the last message, and outside a repository git's failure is passed on.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"
#include "real_git.h"

namespace e2e {
namespace {

TEST_F(RealGitTest, CommitGetsTheComposedMessage) {
  struct CommitCase {
    std::string answers;
    std::string message;
  };
  const std::vector<CommitCase> cases = {
      {"1\nparser\nadd option\n\n\n\n", "feat(parser): add option"},
      {"2\nlogin\nreject empty passwords\nThe form sent empty passwords.\n"
       "sessions are dropped\n#12, #13\n",
       "fix(login): reject empty passwords\n\nThe form sent empty passwords.\n\n"
       "BREAKING CHANGE: sessions are dropped\n\nCloses fix #12, #13"},
      {"docs\n说明\n更新 README\n\n\n#7\n", "docs(说明): 更新 README\n\nCloses fix #7"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].message);
    ChangeFile("change " + std::to_string(i) + "\n");
    const Result result = Ccommit({}, cases[i].answers);
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.err, "");
    const std::string header = cases[i].message.substr(0, cases[i].message.find('\n'));
    // git's summary line names the new commit by its header, e.g. "[main 1a2b3c4] header".
    EXPECT_NE(result.out.find("] " + header + "\n"), std::string::npos) << result.out;
    EXPECT_TRUE(result.out.starts_with(SessionAsked())) << result.out;
    // git stores the message with one final line feed; log adds one more.
    EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()), cases[i].message);
  }
  EXPECT_EQ(Git({"rev-list", "--count", "HEAD"}).out, std::to_string(cases.size()) + "\n");
}

TEST_F(RealGitTest, NothingToCommitGivesGitsMessageAndStatus) {
  ChangeFile("content\n");
  ASSERT_EQ(Ccommit({}, std::string(kMinimalAnswers)).Describe(), "exit 0");

  // What git itself says in this state, for comparison.
  sandbox_.WriteFile("message.txt", "feat(scope): subject\n");
  Command direct;
  direct.program = git_;
  direct.args = {"commit", "-F", sandbox_.Path("message.txt")};
  direct.env = Env();
  direct.cwd = repo_;
  direct.stdin_kind = Input::kNull;
  direct.wrapped = false;
  const Result plain = RunCommand(direct);
  ASSERT_EQ(plain.Describe(), "exit 1");
  ASSERT_NE((plain.out + plain.err).find("nothing to commit"), std::string::npos) << plain.out;

  const Result result = Ccommit({}, std::string(kMinimalAnswers));
  EXPECT_EQ(result.Describe(), "exit 1");
  EXPECT_EQ(result.out, SessionAsked() + TrimAscii(plain.out + plain.err) + "\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(RealGitTest, AmendRewritesTheLastMessage) {
  ChangeFile("first\n");
  ASSERT_EQ(Ccommit({}, "1\nparser\nfirst message\n\n\n\n").Describe(), "exit 0");
  ASSERT_EQ(WithoutTrailingLineFeeds(LastMessage()), "feat(parser): first message");

  const Result result = Ccommit({"-amend"}, "2\nparser\nsecond message\nwith a body\n\n\n");
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()), "fix(parser): second message\n\nwith a body");
  EXPECT_EQ(Git({"rev-list", "--count", "HEAD"}).out, "1\n");
}

// A parent that ignores SIGCHLD (some daemons, CI runners and language runtimes do) must not
// make waiting for git fail after git has committed, nor pass the ignored SIGCHLD on to git,
// whose hooks run children of their own and wait for them.
TEST_F(RealGitTest, CommitWorksWhenTheParentIgnoresSigchld) {
  sandbox_.WriteFile("repo/.git/hooks/pre-commit",
                     "#!/bin/sh\n"
                     "answer=$(echo from-a-child) || exit 1\n"
                     "sh -c 'exit 0' || exit 1\n"
                     "echo \"hook: $answer\"\n",
                     0755);
  ChangeFile("content\n");
  Command command = sandbox_.Ccommit({}, "1\nhooks\nrun a child\n\n\n\n");
  command.env = Env();
  command.cwd = repo_;
  command.ignored_signals = {SIGCHLD};
  const Result result = RunCommand(command);
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_TRUE(result.out.starts_with(SessionAsked() + "hook: from-a-child\n[")) << result.out;
  EXPECT_NE(result.out.find("] feat(hooks): run a child\n"), std::string::npos) << result.out;
  EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()), "feat(hooks): run a child");
  EXPECT_EQ(Git({"rev-list", "--count", "HEAD"}).out, "1\n");
}

TEST_F(RealGitTest, OutsideARepositoryGitsFailureIsPassedOn) {
  sandbox_.MakeDir("plain");
  const Result result = Ccommit({}, std::string(kMinimalAnswers), sandbox_.Path("plain"));
  EXPECT_EQ(result.Describe(), "exit 128");
  EXPECT_TRUE(result.out.starts_with(SessionAsked() + "fatal: not a git repository"))
      << result.out;
  EXPECT_TRUE(result.out.ends_with(".git\n")) << result.out;
}

}  // namespace
}  // namespace e2e
