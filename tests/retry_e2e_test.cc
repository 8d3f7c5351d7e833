// Keeping a refused commit's message and committing it again with -retry, with the real git in
// a throw-away repository: hooks that refuse and then pass, an editor run by git for -edit,
// and the safety of the kept file (its mode, one per working tree, whole or not at all, a
// symbolic link at its name, removal after success, refusal once HEAD has moved).

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "commit/kept.h"
#include "e2e_texts.h"
#include "harness.h"
#include "real_git.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t Mode(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

constexpr std::string_view kRefusingHook = "#!/bin/sh\necho 'lint: 2 problems'\nexit 1\n";
constexpr std::string_view kPassingHook = "#!/bin/sh\nexit 0\n";

class RetryTest : public RealGitTest {
 protected:
  void SetUp() override {
    RealGitTest::SetUp();
    if (IsSkipped()) return;
    kept_ = repo_ + "/.git/ccommit/MESSAGE";
    ChangeFile("first\n");
    ASSERT_EQ(Ccommit({}, "chore\nrepo\nstart\n\n\n\n").Describe(), "exit 0");
  }

  // ccommit in the repository, with extra environment entries.
  Command CcommitCommand(const std::vector<std::string>& args, const std::string& answers,
                         const std::vector<std::string>& extra_env = {}) {
    Command command = sandbox_.Ccommit(args, answers);
    command.env = Env();
    command.env.insert(command.env.end(), extra_env.begin(), extra_env.end());
    command.cwd = repo_;
    return command;
  }
  Result Run(const std::vector<std::string>& args, const std::string& answers = "",
             const std::vector<std::string>& extra_env = {}) {
    return RunCommand(CcommitCommand(args, answers, extra_env));
  }

  void Hook(std::string_view name, std::string_view script) {
    sandbox_.WriteFile("repo/.git/hooks/" + std::string(name), script, 0755);
  }
  std::string Head() { return TrimAscii(Git({"rev-parse", "HEAD"}).out); }
  std::string Count() { return TrimAscii(Git({"rev-list", "--count", "HEAD"}).out); }
  // What a kept file holds for message, kept while HEAD is where it is now, after a run with
  // these switches (" -amend -signoff").
  std::string KeptText(std::string_view message, std::string_view switches = "") {
    return "HEAD " + Head() + std::string(switches) + "\n" + std::string(message);
  }

  std::string kept_;
};

constexpr std::string_view kAnswers = "fix\nlogin\nreject empty passwords\nChecked first.\n\n#42\n";
constexpr std::string_view kMessage =
    "fix(login): reject empty passwords\n\nChecked first.\n\nCloses fix #42";

// The commonest refusal: a pre-commit hook fails before git has read the message. The piped
// session prints what it always printed; the message is kept, and -retry commits exactly it
// once the hook passes, then removes it.
TEST_F(RetryTest, PreCommitHookFailsThenRetryCommitsTheIdenticalMessage) {
  Hook("pre-commit", kRefusingHook);
  ChangeFile("second\n");
  const std::string count = Count();
  const Result refused = Run({}, std::string(kAnswers));
  EXPECT_EQ(refused.Describe(), "exit 1");
  EXPECT_EQ(refused.out, SessionAsked() + "lint: 2 problems\n");
  EXPECT_EQ(refused.err, "");
  EXPECT_EQ(ReadAll(kept_), KeptText(kMessage));

  // Still refused: the message stays as it was.
  const Result again = Run({"-retry"});
  EXPECT_EQ(again.Describe(), "exit 1");
  EXPECT_EQ(again.out, "lint: 2 problems\n");
  EXPECT_EQ(ReadAll(kept_), KeptText(kMessage));
  EXPECT_EQ(Count(), count);
  // On a terminal it ends with the line that a refusal on a terminal ends with.
  Command on_terminal = CcommitCommand({"-retry"}, "");
  on_terminal.stdin_kind = Input::kTerminal;
  Process retrying(on_terminal);
  const Result again_on_terminal = retrying.Wait();
  EXPECT_EQ(again_on_terminal.Describe(), "exit 1");
  EXPECT_EQ(again_on_terminal.out,
            "lint: 2 problems\n" + std::string(kKeptHintStart) + "ccommit -retry" +
                std::string(kKeptHintEnd) + std::string(kKeptHintEditNote) + "\n");
  EXPECT_EQ(ReadAll(kept_), KeptText(kMessage));

  Hook("pre-commit", kPassingHook);
  const Result retried = Run({"-retry"});
  EXPECT_EQ(retried.Describe(), "exit 0");
  EXPECT_TRUE(retried.out.starts_with("[")) << retried.out;
  EXPECT_NE(retried.out.find("] fix(login): reject empty passwords\n"), std::string::npos)
      << retried.out;
  EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()), kMessage);
  EXPECT_FALSE(fs::exists(fs::symlink_status(kept_)));

  const Result nothing = Run({"-retry"});
  EXPECT_EQ(nothing.Describe(), "exit 1");
  EXPECT_EQ(nothing.out, "retry: no kept message in .git/ccommit/MESSAGE\n");
  EXPECT_EQ(Count(), std::to_string(std::stoi(count) + 1));
}

// A refused "-amend -signoff" is kept with its switches: "ccommit -retry" alone amends with
// the sign-off, and a switch named with -retry replaces the kept one. -retry -dry-run says on
// standard error which switches the retry will use.
TEST_F(RetryTest, RetryRepeatsTheSwitchesOfTheRefusedRun) {
  const std::string signed_off = "\n\nSigned-off-by: Test User <test.user@example.org>";
  struct Case {
    std::vector<std::string> args;  // the retry's
    std::string uses;               // -dry-run's line with them
    bool amends;
    std::string trailer;
  };
  const std::vector<Case> cases = {
      {{"-retry"}, "再次提交将使用: -amend -signoff\n", true, signed_off},
      {{"-retry", "-signoff=false"}, "再次提交将使用: -amend\n", true, ""},
      {{"--retry", "-amend=0", "-no-verify"}, "再次提交将使用: -signoff -no-verify\n", false,
       signed_off},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Hook("pre-commit", kRefusingHook);
    ChangeFile("amended " + std::to_string(++round) + "\n");
    const std::string count = Count();
    const Result refused = Run({"-amend", "-signoff"}, std::string(kAnswers));
    EXPECT_EQ(refused.Describe(), "exit 1");
    EXPECT_EQ(ReadAll(kept_), KeptText(kMessage, " -amend -signoff"));

    std::vector<std::string> dry_run = c.args;
    dry_run.push_back("-dry-run");
    const Result shown = Run(dry_run);
    EXPECT_EQ(shown.Describe(), "exit 0");
    EXPECT_EQ(shown.out, kMessage);
    EXPECT_EQ(shown.err, c.uses);

    Hook("pre-commit", kPassingHook);
    const Result retried = Run(c.args);
    EXPECT_EQ(retried.Describe(), "exit 0") << retried.out;
    EXPECT_EQ(Count(), c.amends ? count : std::to_string(std::stoi(count) + 1));
    EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()), std::string(kMessage) + c.trailer);
    EXPECT_FALSE(fs::exists(fs::symlink_status(kept_)));
  }
}

// A file kept before the switches were recorded (HEAD's line alone) still retries, as a run
// without switches, which switches named with -retry change.
TEST_F(RetryTest, AMessageKeptWithoutSwitchesStillRetries) {
  ChangeFile("second\n");
  sandbox_.MakeDir("repo/.git/ccommit");
  for (const bool signoff : {false, true}) {
    SCOPED_TRACE(signoff ? "-signoff" : "alone");
    sandbox_.WriteFile("repo/.git/ccommit/MESSAGE", KeptText(kMessage), 0600);
    const std::string count = Count();
    const std::vector<std::string> args =
        signoff ? std::vector<std::string>{"-retry", "-signoff"} : std::vector<std::string>{"-retry"};
    std::vector<std::string> dry_run = args;
    dry_run.push_back("-dry-run");
    const Result shown = Run(dry_run);
    EXPECT_EQ(shown.out, kMessage);
    EXPECT_EQ(shown.err, signoff ? "再次提交将使用: -signoff\n" : "再次提交将使用: 无开关\n");
    const Result retried = Run(args);
    EXPECT_EQ(retried.Describe(), "exit 0") << retried.out;
    EXPECT_EQ(Count(), std::to_string(std::stoi(count) + 1));
    EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()),
              std::string(kMessage) +
                  (signoff ? "\n\nSigned-off-by: Test User <test.user@example.org>" : ""));
    ChangeFile("third\n");
  }
}

// A commit-msg hook refuses the wording; -retry -edit lets git open its editor (here a script
// named by GIT_EDITOR) on the kept message, and the edited message is committed. git writes
// on ccommit's own standard output, and ccommit adds nothing of its own.
TEST_F(RetryTest, CommitMsgHookRefusesThenRetryEditFixesIt) {
  Hook("commit-msg", "#!/bin/sh\ngrep -q '^Reviewed-by: ' \"$1\" && exit 0\n"
                     "echo 'commit-msg: no Reviewed-by line'\nexit 1\n");
  ChangeFile("second\n");
  const Result refused = Run({}, std::string(kAnswers));
  EXPECT_EQ(refused.Describe(), "exit 1");
  EXPECT_EQ(refused.out, SessionAsked() + "commit-msg: no Reviewed-by line\n");
  ASSERT_EQ(ReadAll(kept_), KeptText(kMessage));

  // git cuts the edited message at its scissors line: the editor writes above it.
  sandbox_.WriteFile("editor.sh", "#!/bin/sh\nsed -i '/ >8 /i Reviewed-by: A Reviewer' \"$1\"\n",
                     0755);
  const Result edited = Run({"-retry", "-edit"}, "", {"GIT_EDITOR=" + sandbox_.Path("editor.sh")});
  EXPECT_EQ(edited.Describe(), "exit 0");
  EXPECT_TRUE(edited.out.starts_with("[")) << edited.out;
  EXPECT_TRUE(edited.out.ends_with(" 1 file changed, 1 insertion(+), 1 deletion(-)\n"))
      << edited.out;
  EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()),
            std::string(kMessage) + "\n\nReviewed-by: A Reviewer");
  EXPECT_FALSE(fs::exists(fs::symlink_status(kept_)));
}

// -edit in a normal session: git's comment lines are cleaned up, and an editor that empties
// the message makes git abort; the composed message is then kept.
TEST_F(RetryTest, EditRunsGitsEditorAndGitsOwnAbortKeepsTheMessage) {
  ChangeFile("second\n");
  sandbox_.WriteFile("shout.sh", "#!/bin/sh\nsed -i 's/reject/REJECT/' \"$1\"\n", 0755);
  const Result edited =
      Run({"-edit"}, std::string(kAnswers), {"GIT_EDITOR=" + sandbox_.Path("shout.sh")});
  EXPECT_EQ(edited.Describe(), "exit 0");
  EXPECT_TRUE(edited.out.starts_with(SessionAsked() + "[")) << edited.out;
  EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()),
            "fix(login): REJECT empty passwords\n\nChecked first.\n\nCloses fix #42");

  ChangeFile("third\n");
  sandbox_.WriteFile("empty.sh", "#!/bin/sh\n: >\"$1\"\n", 0755);
  const Result emptied =
      Run({"-edit"}, std::string(kAnswers), {"GIT_EDITOR=" + sandbox_.Path("empty.sh")});
  EXPECT_EQ(emptied.Describe(), "exit 1");
  // git writes on ccommit's own standard streams: its complaint goes to standard error.
  EXPECT_EQ(emptied.out, SessionAsked());
  EXPECT_EQ(emptied.err, "Aborting commit due to empty commit message.\n");
  EXPECT_EQ(ReadAll(kept_), KeptText(kMessage, " -edit"));
}

// Under -edit git keeps every line ccommit wrote, also one that starts with the comment
// character (whichever it is, and whatever clean-up the user configured), while its own help
// text, and anything written below its scissors line, is cut off.
TEST_F(RetryTest, EditKeepsLinesThatStartWithTheCommentCharacter) {
  sandbox_.WriteFile("true.sh", "#!/bin/sh\nexit 0\n", 0755);
  sandbox_.WriteFile("review.sh",
                     "#!/bin/sh\nsed -i '/ >8 /i Reviewed-by: A Reviewer' \"$1\"\n"
                     "echo 'below the scissors line' >>\"$1\"\n",
                     0755);
  struct Case {
    std::vector<std::string> config;  // git config name, value, name, value...
    std::string editor;
    std::string body;
    std::string added;  // what the editor adds to the message
  };
  const std::vector<Case> cases = {
      {{}, "true.sh", "#42 的后续修复", ""},
      {{}, "review.sh", "# not a comment", "\n\nReviewed-by: A Reviewer"},
      {{"core.commentChar", ";"}, "true.sh", ";42 的后续修复", ""},
      {{"core.commentChar", ";"}, "review.sh", "; not a comment", "\n\nReviewed-by: A Reviewer"},
      {{"commit.cleanup", "strip", "commit.verbose", "true"}, "true.sh", "#42", ""},
      {{"commit.cleanup", "verbatim"}, "true.sh", "#42", ""},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.config) + " " + c.editor + " " + c.body);
    for (size_t i = 0; i + 1 < c.config.size(); i += 2) Git({"config", c.config[i], c.config[i + 1]});
    ChangeFile("edited " + std::to_string(++round) + "\n");
    const Result edited = Run({"-edit"}, "fix\nlogin\nkeep it\n" + c.body + "\n\n#42\n",
                              {"GIT_EDITOR=" + sandbox_.Path(c.editor)});
    EXPECT_EQ(edited.Describe(), "exit 0") << edited.err;
    EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()),
              "fix(login): keep it\n\n" + c.body + "\n\nCloses fix #42" + c.added);
    for (size_t i = 0; i + 1 < c.config.size(); i += 2) Git({"config", "--unset", c.config[i]});
  }
}

// The kept file and its directory are private, whatever the umask allows.
TEST_F(RetryTest, KeptFileIsPrivate) {
  Hook("pre-commit", kRefusingHook);
  ChangeFile("second\n");
  Command command = CcommitCommand({}, std::string(kAnswers));
  command.umask = 0;
  ASSERT_EQ(RunCommand(command).Describe(), "exit 1");
  EXPECT_EQ(Mode(kept_), S_IFREG | 0600);
  EXPECT_EQ(Mode(repo_ + "/.git/ccommit"), S_IFDIR | 0700);
  EXPECT_EQ(Names(repo_ + "/.git/ccommit"), std::set<std::string>{"MESSAGE"});
}

// Two working trees of one repository keep a message each, in their own git directories.
TEST_F(RetryTest, EachWorkingTreeKeepsItsOwnMessage) {
  Hook("pre-commit", kRefusingHook);
  Git({"worktree", "add", "-q", "-b", "other", sandbox_.Path("other")});
  ChangeFile("second\n");
  ASSERT_EQ(Run({}, "fix\nmain\nin the main tree\n\n\n\n").Describe(), "exit 1");
  sandbox_.WriteFile("other/notes.txt", "other\n");
  Git({"add", "notes.txt"}, sandbox_.Path("other"));
  Command other = CcommitCommand({}, "feat\nother\nin the other tree\n\n\n\n");
  other.cwd = sandbox_.Path("other");
  ASSERT_EQ(RunCommand(other).Describe(), "exit 1");

  const Result main_kept = Run({"-retry", "-dry-run"});
  EXPECT_EQ(main_kept.Describe(), "exit 0");
  EXPECT_EQ(main_kept.out, "fix(main): in the main tree\n\n");
  other.args = {"-retry", "-dry-run"};
  const Result other_kept = RunCommand(other);
  EXPECT_EQ(other_kept.Describe(), "exit 0");
  EXPECT_EQ(other_kept.out, "feat(other): in the other tree\n\n");
  EXPECT_EQ(ReadAll(repo_ + "/.git/worktrees/other/ccommit/MESSAGE"),
            "HEAD " + Head() + "\nfeat(other): in the other tree\n\n");
}

// A second refusal whose message cannot be written whole (here a file-size limit that the
// message file for git fits under but the kept file does not) leaves the older kept message
// as it was, and nothing else in the directory. The piped session says nothing about it.
TEST_F(RetryTest, AKeptMessageIsReplacedWholeOrNotAtAll) {
  if (SkippedUnderQemu("the file-size limit", kQemuLimits)) return;
  Hook("pre-commit", kRefusingHook);
  ChangeFile("second\n");
  ASSERT_EQ(Run({}, std::string(kAnswers)).Describe(), "exit 1");
  const std::string old_text = ReadAll(kept_);
  ASSERT_EQ(old_text, KeptText(kMessage));

  const std::string body(6000, 'b');
  Command command = CcommitCommand({}, "feat\nbig\nlong body\n" + body + "\n\n\n");
  const std::string big_message = "feat(big): long body\n\n" + body + "\n\n";
  // git's own files in this repository are far smaller than the message.
  command.limits = {{RLIMIT_FSIZE, big_message.size() + 8}};
  const Result refused = RunCommand(command);
  EXPECT_EQ(refused.Describe(), "exit 1");
  EXPECT_EQ(refused.out, SessionAsked() + "lint: 2 problems\n");
  EXPECT_EQ(ReadAll(kept_), old_text);
  EXPECT_EQ(Names(repo_ + "/.git/ccommit"), std::set<std::string>{"MESSAGE"});
}

// A symbolic link planted at the kept file's name is replaced, never written through, and
// -retry refuses to read through one.
TEST_F(RetryTest, ASymbolicLinkAtTheNameIsNeverFollowed) {
  Hook("pre-commit", kRefusingHook);
  ChangeFile("second\n");
  sandbox_.WriteFile("victim", "precious\n");
  sandbox_.MakeDir("repo/.git/ccommit");
  sandbox_.Symlink(sandbox_.Path("victim"), "repo/.git/ccommit/MESSAGE");
  ASSERT_EQ(Run({}, std::string(kAnswers)).Describe(), "exit 1");
  EXPECT_EQ(ReadAll(sandbox_.Path("victim")), "precious\n");
  EXPECT_EQ(Mode(kept_) & S_IFMT, static_cast<mode_t>(S_IFREG));
  EXPECT_EQ(ReadAll(kept_), KeptText(kMessage));

  fs::remove(kept_);
  sandbox_.WriteFile("planted", KeptText("chore(x): planted\n"));
  sandbox_.Symlink(sandbox_.Path("planted"), "repo/.git/ccommit/MESSAGE");
  Hook("pre-commit", kPassingHook);
  const std::string count = Count();
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-retry"},
                                               std::vector<std::string>{"-retry", "-dry-run"}}) {
    const Result result = Run(args);
    EXPECT_EQ(result.Describe(), "exit 1");
    EXPECT_EQ(result.out,
              "open .git/ccommit/MESSAGE: too many levels of symbolic links\n");
  }
  EXPECT_EQ(Count(), count);
  EXPECT_EQ(ReadAll(sandbox_.Path("victim")), "precious\n");
}

// Once the user has moved on (HEAD is no longer the commit the message was kept for), -retry
// refuses it without running git commit; -retry -dry-run still shows it.
TEST_F(RetryTest, RetryRefusesAMessageKeptBeforeHeadMoved) {
  Hook("pre-commit", kRefusingHook);
  ChangeFile("second\n");
  ASSERT_EQ(Run({}, std::string(kAnswers)).Describe(), "exit 1");
  Hook("pre-commit", kPassingHook);
  Git({"commit", "-q", "-m", "done by hand"});
  const std::string count = Count();
  ChangeFile("third\n");

  const Result refused = Run({"-retry"});
  EXPECT_EQ(refused.Describe(), "exit 1");
  EXPECT_EQ(refused.out,
            "retry: HEAD has moved since the message was kept; ccommit -retry -dry-run shows it\n");
  EXPECT_EQ(Count(), count);

  const Result shown = Run({"-retry", "-dry-run"});
  EXPECT_EQ(shown.Describe(), "exit 0");
  EXPECT_EQ(shown.out, kMessage);
}

// On a branch without commits the kept message records that, and -retry makes the first
// commit.
TEST_F(RetryTest, TheFirstCommitOfABranchCanBeRetried) {
  Git({"checkout", "-q", "--orphan", "fresh"});
  Hook("pre-commit", kRefusingHook);
  ASSERT_EQ(Run({}, std::string(kAnswers)).Describe(), "exit 1");
  EXPECT_EQ(ReadAll(kept_), "HEAD\n" + std::string(kMessage));
  Hook("pre-commit", kPassingHook);
  EXPECT_EQ(Run({"-retry"}).Describe(), "exit 0");
  EXPECT_EQ(WithoutTrailingLineFeeds(LastMessage()), kMessage);
  EXPECT_EQ(Count(), "1");
}

// Nothing is kept when there was no refused commit: input that ended before the required
// answers, git that cannot be found, and a directory outside any repository (where git
// refuses, but there is no git directory to keep the message in).
TEST_F(RetryTest, NothingIsKeptWithoutARefusedCommitInARepository) {
  Hook("pre-commit", kRefusingHook);
  ChangeFile("second\n");
  const Result ended = Run({}, "fix\nlogin\n");
  EXPECT_EQ(ended.Describe(), "exit 1");
  EXPECT_FALSE(fs::exists(repo_ + "/.git/ccommit"));

  Command no_git = CcommitCommand({}, std::string(kAnswers));
  for (std::string& entry : no_git.env) {
    if (entry.starts_with("PATH=")) entry = "PATH=" + sandbox_.Path("empty");
  }
  const Result not_found = RunCommand(no_git);
  EXPECT_EQ(not_found.Describe(), "exit 1");
  EXPECT_TRUE(not_found.out.ends_with("exec: \"git\": executable file not found in $PATH\n"));
  EXPECT_FALSE(fs::exists(repo_ + "/.git/ccommit"));

  sandbox_.MakeDir("plain");
  Command outside = CcommitCommand({}, std::string(kAnswers));
  outside.cwd = sandbox_.Path("plain");
  const Result refused = RunCommand(outside);
  EXPECT_EQ(refused.Describe(), "exit 128");
  EXPECT_EQ(Names(sandbox_.Path("plain")), std::set<std::string>{});
  outside.args = {"-retry"};
  const Result retried = RunCommand(outside);
  EXPECT_EQ(retried.Describe(), "exit 1");
  EXPECT_EQ(retried.out,
            "retry: fatal: not a git repository (or any of the parent directories): .git\n");
}

}  // namespace
}  // namespace e2e
