// ccommit -install-hooks and -uninstall-hooks with the real git: where the hooks go
// (core.hooksPath, a linked working tree), a hook of another's left alone and named, and the
// repository's configuration given back as it was. Then plain `git commit` on a
// pseudo-terminal: the questions once, with no editor afterwards; and everything else git
// does with an editor left to the real one, which a fake editor records.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"
#include "real_git.h"

namespace e2e {
namespace {

constexpr std::string_view kMarker =
    "# Written by ccommit -install-hooks; ccommit -uninstall-hooks removes it.\n";

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

unsigned Mode(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class HooksTest : public RealGitTest {
 protected:
  void SetUp() override {
    RealGitTest::SetUp();
    if (IsSkipped()) return;
    // ccommit on PATH, as an installed one is; the fake editor records every file it opens.
    sandbox_.MakeDir("tools");
    sandbox_.Symlink(CcommitPath(), "tools/ccommit");
    sandbox_.WriteFile("tools/fake-editor",
                       "#!/bin/sh\n"
                       "echo \"${1##*/}\" >>\"" + sandbox_.Path("editor-runs") + "\"\n"
                       "grep -q '^diff --git ' \"$1\" && echo diff >>\"" +
                           sandbox_.Path("editor-runs") + "\"\n"
                       "sed '/>8/q' \"$1\" | grep -q '^[^#]' && exit 0\n"
                       "{ echo 'chore(editor): written in the editor'; cat \"$1\"; } >\"$1.new\"\n"
                       "mv \"$1.new\" \"$1\"\n",
                       0755);
  }

  std::vector<std::string> HookEnv(bool with_ccommit = true) const {
    std::vector<std::string> env = Env();
    for (std::string& entry : env) {
      if (entry.starts_with("PATH=") && with_ccommit) {
        entry = "PATH=" + sandbox_.Path("tools") + ":" + entry.substr(5);
      }
    }
    env.push_back("TERM=xterm");
    return env;
  }

  Result Run(const std::string& program, const std::vector<std::string>& args,
             const std::string& cwd = "", bool with_ccommit = true) {
    Command command;
    command.program = program;
    command.args = args;
    command.env = HookEnv(with_ccommit);
    command.cwd = cwd.empty() ? repo_ : cwd;
    command.stdin_kind = Input::kNull;
    command.wrapped = false;
    return RunCommand(command);
  }

  Result Ccommit(const std::string& option, const std::string& cwd = "") {
    Command command = sandbox_.Ccommit({option}, "");
    command.env = HookEnv();
    command.cwd = cwd.empty() ? repo_ : cwd;
    command.stdin_kind = Input::kNull;
    return RunCommand(command);
  }

  Result GitIn(const std::vector<std::string>& args, const std::string& cwd = "") {
    return Run(git_, args, cwd);
  }

  std::string Head() {
    return TrimAscii(GitIn({"rev-parse", "-q", "--verify", "HEAD"}).out);
  }

  std::string EditorRuns() { return Content(sandbox_.Path("editor-runs")); }

  std::string Config() { return Content(repo_ + "/.git/config"); }

  // The fake editor as the repository's editor, then ccommit installed over it.
  void InstallOverFakeEditor() {
    Git({"config", "core.editor", sandbox_.Path("tools/fake-editor")});
    ChangeFile("first\n");
    Git({"commit", "-q", "-m", "first"});
    const Result installed = Ccommit("-install-hooks");
    ASSERT_EQ(installed.Describe(), "exit 0") << installed.out << installed.err;
  }

  // git with args on a pseudo-terminal, with ccommit installed.
  Command OnTerminal(const std::vector<std::string>& args) {
    Command command;
    command.program = git_;
    command.args = args;
    command.env = HookEnv();
    command.cwd = repo_;
    command.terminal = true;
    command.wrapped = false;
    return command;
  }
};

// Wherever git runs hooks from, both are written there (0755, with the marker line), again
// without change, and taken away again, leaving the configuration as it was byte for byte,
// with an earlier core.editor or without one.
TEST_F(HooksTest, InstallsWhereGitLooksAndUninstallsToTheStateBefore) {
  struct Case {
    std::string name;
    std::function<void()> set_up;
    std::string hooks;  // relative to the sandbox
    std::string cwd;    // relative to the sandbox
  };
  const std::vector<Case> cases = {
      {"the repository's own hooks", [] {}, "repo/.git/hooks", "repo"},
      {"a relative core.hooksPath, run from a subdirectory",
       [this] {
         Git({"config", "core.hooksPath", "githooks"});
         sandbox_.MakeDir("repo/src");
       },
       "repo/githooks", "repo/src"},
      {"an absolute core.hooksPath",
       [this] { Git({"config", "core.hooksPath", sandbox_.Path("shared-hooks")}); },
       "shared-hooks", "repo"},
      {"a linked working tree",
       [this] { Git({"worktree", "add", "-q", sandbox_.Path("linked")}); }, "repo/.git/hooks",
       "linked"},
      {"an earlier core.editor",
       [this] { Git({"config", "core.editor", "vim -f"}); }, "repo/.git/hooks", "repo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sandbox_.ClearRecord();
    Git({"init", "-q", repo_}, sandbox_.root());
    Git({"config", "user.name", "Test User"});
    Git({"config", "user.email", "test.user@example.org"});
    ChangeFile(c.name);
    Git({"commit", "-q", "-m", "first"});
    c.set_up();
    const std::string before = Config();
    const std::string editor_before = GitIn({"config", "--get", "core.editor"}).out;
    const std::string cwd = sandbox_.Path(c.cwd);

    for (int round = 0; round < 2; ++round) {
      const Result installed = Ccommit("-install-hooks", cwd);
      EXPECT_EQ(installed.Describe(), "exit 0") << installed.out;
      const std::string path = sandbox_.Path(c.hooks + "/commit-msg");
      EXPECT_NE(installed.out.find(path), std::string::npos) << installed.out;
      EXPECT_NE(Content(path).find(kMarker), std::string::npos) << path;
      EXPECT_EQ(Mode(path), 0755u) << path;
    }
    const std::string slot = GitIn({"config", "--get", "core.editor"}, cwd).out;
    EXPECT_NE(slot.find("exec ccommit -git-editor"), std::string::npos) << slot;
    // The check is on: a message that breaks the layout is refused, one that fits goes in.
    ChangeFile(c.name + " again");
    Command bad;
    bad.program = git_;
    bad.args = {"commit", "-q", "--allow-empty", "-m", "no layout"};
    bad.env = HookEnv();
    bad.cwd = cwd;
    bad.stdin_kind = Input::kNull;
    bad.wrapped = false;
    const Result refused = RunCommand(bad);
    EXPECT_EQ(refused.Describe(), "exit 1");
    // git hands a hook's standard output to its own standard error.
    EXPECT_NE(refused.err.find("第 1 行: header: "), std::string::npos) << refused.err;
    bad.args = {"commit", "-q", "--allow-empty", "-m", "fix(hooks): a message that fits"};
    EXPECT_EQ(RunCommand(bad).Describe(), "exit 0");

    const Result removed = Ccommit("-uninstall-hooks", cwd);
    EXPECT_EQ(removed.Describe(), "exit 0") << removed.out;
    EXPECT_FALSE(Exists(sandbox_.Path(c.hooks + "/commit-msg")));
    EXPECT_EQ(Config(), before);
    EXPECT_EQ(GitIn({"config", "--get", "core.editor"}).out, editor_before);
    std::filesystem::remove_all(repo_);
    std::filesystem::remove_all(sandbox_.Path("shared-hooks"));
    std::filesystem::remove_all(sandbox_.Path("linked"));
  }
}

// A hook ccommit did not write is never overwritten or removed: installing refuses before it
// changes anything and names the hook; uninstalling leaves it and says so.
TEST_F(HooksTest, LeavesAForeignHookAloneAndNamesIt) {
  const std::string path = repo_ + "/.git/hooks/commit-msg";
  const std::string foreign = "#!/bin/sh\n# a team's own check\nexit 0\n";
  sandbox_.WriteFile("elsewhere", foreign, 0755);
  // A symbolic link is never written through, even to a file that looks like ccommit's.
  sandbox_.WriteFile("lookalike", std::string(kMarker), 0755);
  const std::vector<std::function<void()>> plant = {
      [&] { sandbox_.WriteFile("repo/.git/hooks/commit-msg", foreign, 0755); },
      [&] { sandbox_.Symlink(sandbox_.Path("elsewhere"), "repo/.git/hooks/commit-msg"); },
      [&] { sandbox_.Symlink(sandbox_.Path("lookalike"), "repo/.git/hooks/commit-msg"); },
  };
  for (size_t i = 0; i < plant.size(); ++i) {
    SCOPED_TRACE(i);
    plant[i]();
    const std::string planted = Content(path);
    const std::string before = Config();
    const Result refused = Ccommit("-install-hooks");
    EXPECT_EQ(refused.Describe(), "exit 1");
    EXPECT_EQ(Lines(refused.out).size(), 1u) << refused.out;
    EXPECT_TRUE(refused.out.starts_with(path + " ")) << refused.out;
    EXPECT_EQ(Content(path), planted);
    EXPECT_EQ(Config(), before);
    const Result removed = Ccommit("-uninstall-hooks");
    EXPECT_EQ(removed.Describe(), "exit 0");
    EXPECT_NE(removed.out.find(path), std::string::npos) << removed.out;
    EXPECT_EQ(Content(path), planted);
    std::filesystem::remove(path);
  }
  EXPECT_EQ(Content(sandbox_.Path("lookalike")), kMarker);
}

// A plain `git commit` on a terminal asks the six questions once, with the line editor, and
// commits what they compose; no editor opens afterwards.
TEST_F(HooksTest, PlainGitCommitAsksTheQuestionsAndOpensNoEditor) {
  InstallOverFakeEditor();
  ChangeFile("second\n");
  Process git(OnTerminal({"commit"}));
  ASSERT_TRUE(git.WaitForOutput(kTypePrompt)) << git.out();
  git.Type("1\nhooks\nasked by git commit\n\n\n#7\n");
  const Result result = git.Wait();
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  const size_t listed = result.out.find("[8] chore:");
  EXPECT_NE(listed, std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("[8] chore:", listed + 1), std::string::npos)
      << "asked twice: " << result.out;
  EXPECT_EQ(LastMessage(), "feat(hooks): asked by git commit\n\nCloses fix #7\n\n");
  EXPECT_EQ(EditorRuns(), "");
}

// git removes its comment lines from the message its editor gave back: a body line that begins
// with "#" is asked for again, with the reason, instead of being lost; where commit.cleanup
// keeps such lines, it is taken as it is.
TEST_F(HooksTest, PlainGitCommitAsksAgainForALineGitWouldRemove) {
  InstallOverFakeEditor();
  struct Case {
    std::string name;
    std::vector<std::string> setting;  // a git configuration name and value, or none
    std::string keys;
    std::string message;
    bool asked_again;
  };
  const Case cases[] = {
      {"git strips lines beginning with #", {},
       "1\nhooks\nasked by git commit\n#7 is fixed\nfixes #7\n\n\n",
       "feat(hooks): asked by git commit\n\nfixes #7\n\n", true},
      // git strips only the character it picked, '#' for an empty template: a line beginning
      // with another candidate stays.
      {"core.commentChar auto", {"core.commentChar", "auto"},
       "1\nhooks\nauto\n#7 again\n@alice: fixed\n\n\n", "feat(hooks): auto\n\n@alice: fixed\n\n",
       true},
      {"commit.cleanup whitespace keeps them", {"commit.cleanup", "whitespace"},
       "1\nhooks\nkept by git\n#8 stays\n\n\n", "feat(hooks): kept by git\n\n#8 stays\n\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.setting.empty()) Git({"config", c.setting[0], c.setting[1]});
    ChangeFile(c.name + "\n");
    Process git(OnTerminal({"commit"}));
    ASSERT_TRUE(git.WaitForOutput(kTypePrompt)) << git.out();
    git.Type(c.keys);
    const Result result = git.Wait();
    EXPECT_EQ(result.Describe(), "exit 0") << result.out;
    EXPECT_EQ(result.out.find("git 会把以 # 开头的行当作注释删去") != std::string::npos, c.asked_again)
        << result.out;
    EXPECT_EQ(LastMessage(), c.message);
    if (!c.setting.empty()) Git({"config", "--unset", c.setting[0]});
  }
  EXPECT_EQ(EditorRuns(), "");
}

// git commit --amend asks the questions too, each starting from the old message's answer:
// Enter keeps them all, and no editor opens.
TEST_F(HooksTest, GitCommitAmendStartsFromTheOldAnswers) {
  InstallOverFakeEditor();
  ChangeFile("second\n");
  const std::string old = "fix(hooks): the old subject\n\nthe old body\n\nCloses fix #3\n";
  Git({"commit", "-q", "--no-verify", "-m", old});
  Process git(OnTerminal({"commit", "--amend"}));
  ASSERT_TRUE(git.WaitForOutput(kTypePrompt)) << git.out();
  git.Type("\n\n\n\n\n\n");
  const Result result = git.Wait();
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  EXPECT_EQ(LastMessage(), old + "\n");
  EXPECT_EQ(EditorRuns(), "");
}

// git commit -s (a sign-off on every commit, as projects with a DCO ask) is a plain commit
// too: the questions are asked, and the sign-off git wrote stays at the end of the message,
// with --amend as well.
TEST_F(HooksTest, GitCommitSignOffAsksAndKeepsTheSignOff) {
  InstallOverFakeEditor();
  const std::string signoff = "Signed-off-by: Test User <test.user@example.org>\n";
  ChangeFile("second\n");
  Process git(OnTerminal({"commit", "-s"}));
  ASSERT_TRUE(git.WaitForOutput(kTypePrompt)) << git.out();
  git.Type("1\nhooks\nsigned off\n\n\n#7\n");
  Result result = git.Wait();
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  EXPECT_EQ(LastMessage(), "feat(hooks): signed off\n\nCloses fix #7\n\n" + signoff + "\n");

  // Amending a commit that has no sign-off yet: Enter keeps every answer, and git's new
  // sign-off comes after them.
  ChangeFile("third\n");
  const std::string old = "fix(hooks): the old subject\n\nthe old body\n";
  Git({"commit", "-q", "--no-verify", "-m", old});
  Process amend(OnTerminal({"commit", "--amend", "-s"}));
  ASSERT_TRUE(amend.WaitForOutput(kTypePrompt)) << amend.out();
  amend.Type("\n\n\n\n\n\n");
  result = amend.Wait();
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  EXPECT_EQ(LastMessage(), old + "\n" + signoff + "\n");
  EXPECT_EQ(EditorRuns(), "");
}

// Ctrl-C, or the end of input at a required question, ends the commit: no commit, nothing of
// the answers in the message file, the staged change still staged, git ended silently.
TEST_F(HooksTest, CtrlCOrEndOfInputAtAQuestionMakesNoCommit) {
  InstallOverFakeEditor();
  ChangeFile("second\n");
  const std::string head = Head();
  for (const std::string keys : {"\x03", "\x04"}) {
    SCOPED_TRACE(keys == "\x03" ? "Ctrl-C" : "Ctrl-D");
    Process git(OnTerminal({"commit"}));
    ASSERT_TRUE(git.WaitForOutput(kTypePrompt)) << git.out();
    git.Type("1\nhalf an answer");
    ASSERT_TRUE(git.WaitForOutput(kScopePrompt)) << git.out();
    git.Type(keys == "\x03" ? keys : "\x15\x04");  // Ctrl-D on an empty line
    const Result result = git.Wait();
    // ccommit ends by SIGINT, and git, whose editor it was, by SIGINT too.
    EXPECT_EQ(result.Describe(), "signal 2") << result.out;
    if (keys == "\x04") {
      EXPECT_NE(result.out.find(kInputEnded), std::string::npos) << result.out;
    }
    EXPECT_EQ(Head(), head);
    EXPECT_EQ(Content(repo_ + "/.git/COMMIT_EDITMSG").find("half"), std::string::npos);
    EXPECT_EQ(Content(repo_ + "/.git/COMMIT_EDITMSG").find("feat"), std::string::npos);
    EXPECT_EQ(TrimAscii(GitIn({"diff", "--cached", "--name-only"}).out), "notes.txt");
  }
  EXPECT_EQ(EditorRuns(), "");
}

// Everything that is not a plain commit on a terminal is git's as before: the questions are
// not asked, and git runs the real editor where it would have run one.
TEST_F(HooksTest, StepsAsideForEverythingElse) {
  InstallOverFakeEditor();
  struct Case {
    std::string name;
    std::function<void()> set_up;
    std::vector<std::string> args;
    bool terminal;
    std::string editor_runs;  // what the fake editor recorded
    bool commits = true;      // a new commit is made (an amend can give the same one back)
    std::vector<std::string> env = {};
    std::string status = "exit 0";
  };
  const std::vector<Case> cases = {
      {"-m", [this] { ChangeFile("m\n"); }, {"commit", "-m", "fix(x): given with -m"}, true, ""},
      {"a merge",
       [this] {
         Git({"checkout", "-q", "-b", "side"});
         ChangeFile("side\n");
         Git({"commit", "-q", "-m", "side"});
         Git({"checkout", "-q", "-"});
         sandbox_.WriteFile("repo/other.txt", "other\n");
         Git({"add", "other.txt"});
         Git({"commit", "-q", "-m", "main"});
       },
       {"merge", "--no-ff", "side"}, true, "MERGE_MSG\n"},
      // HEAD is the merge: amending it keeps git's own form of message, in the real editor.
      {"amending a merge commit", [] {}, {"commit", "--amend"}, true, "COMMIT_EDITMSG\n", false},
      {"a merge committed with git commit",
       [this] {
         Git({"checkout", "-q", "-b", "side2"});
         sandbox_.WriteFile("repo/side2.txt", "side2\n");
         Git({"add", "side2.txt"});
         Git({"commit", "-q", "-m", "side2"});
         Git({"checkout", "-q", "-"});
         Git({"merge", "-q", "--no-commit", "--no-ff", "side2"});
       },
       {"commit"}, true, "COMMIT_EDITMSG\n"},
      {"a commit template",
       [this] {
         ChangeFile("template\n");
         sandbox_.WriteFile("template", "docs(template): from the template\n");
         Git({"config", "commit.template", sandbox_.Path("template")});
       },
       // git's own refusal of a template left as it was.
       {"commit"}, true, "COMMIT_EDITMSG\n", false, {}, "exit 1"},
      {"a squash",
       [this] {
         Git({"config", "--unset", "commit.template"});
         Git({"commit", "-q", "--no-verify", "-m", "template"});
         Git({"checkout", "-q", "-b", "side3"});
         sandbox_.WriteFile("repo/side3.txt", "side3\n");
         Git({"add", "side3.txt"});
         Git({"commit", "-q", "-m", "side3"});
         Git({"checkout", "-q", "-"});
         Git({"merge", "-q", "--squash", "side3"});
       },
       // git's squash message is not in the layout: the check would refuse it.
       {"commit", "--no-verify"}, true, "COMMIT_EDITMSG\n"},
      {"git tag -a", [] {}, {"tag", "-a", "v1"}, true, "TAG_EDITMSG\n", false},
      // The todo list goes to the sequence editor; the reword's message, HEAD's own, is the
      // rebase's and goes to the real editor, which keeps it (so the commit can stay the same).
      {"a reword in git rebase -i",
       [this] {
         ChangeFile("reword\n");
         Git({"commit", "-q", "-m", "fix(x): to reword"});
       },
       {"rebase", "-q", "-i", "HEAD~1"}, true, "COMMIT_EDITMSG\n", false,
       {"GIT_SEQUENCE_EDITOR=sed -i 1s/^pick/reword/"}},
      {"git commit -v", [this] { ChangeFile("verbose\n"); }, {"commit", "-v"}, true,
       "COMMIT_EDITMSG\ndiff\n"},
      {"no terminal", [this] { ChangeFile("no terminal\n"); }, {"commit"}, false,
       "COMMIT_EDITMSG\n"},
      {"GIT_EDITOR set", [this] { ChangeFile("GIT_EDITOR\n"); }, {"commit"}, true,
       "COMMIT_EDITMSG\n", true, {"GIT_EDITOR=" + sandbox_.Path("tools/fake-editor")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(sandbox_.Path("editor-runs"));
    c.set_up();
    const std::string head = Head();
    Command command = OnTerminal(c.args);
    command.terminal = c.terminal;
    if (!c.terminal) command.stdin_kind = Input::kNull;
    command.env.insert(command.env.end(), c.env.begin(), c.env.end());
    const Result result = RunCommand(command);
    EXPECT_EQ(result.Describe(), c.status) << result.out << result.err;
    EXPECT_EQ(result.out.find(kTypePrompt), std::string::npos) << result.out;
    EXPECT_EQ(EditorRuns(), c.editor_runs);
    if (c.commits) {
      EXPECT_NE(Head(), head);
    }
  }
  EXPECT_NE(GitIn({"cat-file", "-p", "v1"}).out.find("\nchore(editor): written in the editor\n"),
            std::string::npos);
}

// Without ccommit on PATH the hooks say so in one line and git goes on: the commit is made
// unchecked, and the editor slot opens the editor from before.
TEST_F(HooksTest, WithoutCcommitOnPathGitGoesOnWithOneLine) {
  InstallOverFakeEditor();
  ChangeFile("gone\n");
  const Result given = Run(git_, {"commit", "-q", "-m", "no layout"}, "", false);
  EXPECT_EQ(given.Describe(), "exit 0");
  EXPECT_EQ(given.err,
            "ccommit: not found on PATH, so the message was not checked (remove "
            ".git/hooks/commit-msg to stop this line)\n");
  ChangeFile("gone again\n");
  const Result edited = Run(git_, {"commit", "-q"}, "", false);
  EXPECT_EQ(edited.Describe(), "exit 0") << edited.err;
  EXPECT_NE(edited.err.find("ccommit: not found on PATH, so the editor opens instead\n"),
            std::string::npos)
      << edited.err;
  EXPECT_EQ(EditorRuns(), "COMMIT_EDITMSG\n");
}

}  // namespace
}  // namespace e2e
