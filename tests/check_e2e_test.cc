// -check and -check-range as a user, a commit-msg hook and a CI step run them: exit statuses,
// the report, git's comment character and scissors line, the commit-msg hook refusing and
// accepting plain git commits, ranges of real commits with git's limiting options and the
// verbose report, and ranges in shallow and single-branch clones.

#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "real_git.h"

namespace e2e {
namespace {

// The first line of -check's report in Chinese, the language used when no configuration file
// chooses another. The hook test looks for it at the start of git's standard error; a report
// holding nothing but warnings opens with a different line.
constexpr std::string_view kReportStart = "提交信息不符合格式:\n";

// ccommit with the given arguments and standard input, and no git on PATH: the comment
// character is then '#'.
class CheckTest : public E2ETest {
 protected:
  // Assigning env, not adding to it, is what takes git away: PATH names just the empty directory,
  // so a git installed on the machine can't lend its configuration to these tests. The kind
  // decides how the input reaches standard input, since a pipe, a file and an unreadable
  // descriptor are told apart by the tests.
  Result Check(const std::vector<std::string>& args, const std::string& input,
               Input kind = Input::kFile) {
    Command command = sandbox_.Ccommit(args, input);
    command.env = {"PATH=" + sandbox_.Path("empty"), "TMPDIR=" + sandbox_.root()};
    command.stdin_kind = kind;
    return RunCommand(command);
  }
  void SetUp() override { sandbox_.MakeDir("empty"); }
};

TEST_F(CheckTest, PassingAndFailingMessagesFromStandardInputAndFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    Input kind;
    const char* status;
  };
  sandbox_.WriteFile("good.txt", "fix(parser): accept empty input\n\nbody\n");
  sandbox_.WriteFile("bad.txt", "fix(parser):accept\n");
  sandbox_.WriteFile("-", "feat: a file named like a hyphen is not read\n");
  // In "bad file" standard input holds a message that would pass, so exit 1 can only come from the
  // named file. "-check=false" starts the ordinary session, which meets the end of its input at
  // once and gives up with 1. The merge message lacks the empty line before its second line and
  // still passes, because its first line is one that git writes.
  const Case cases[] = {
      {"good on a pipe", {"-check"}, "feat: x\n", Input::kPipe, "exit 0"},
      {"good in a file given as standard input", {"-check"}, "feat: x\n", Input::kFile, "exit 0"},
      {"hyphen for standard input", {"-check", "-"}, "feat: x\n", Input::kPipe, "exit 0"},
      {"good file", {"-check", "good.txt"}, "", Input::kNull, "exit 0"},
      {"bad file", {"-check", "bad.txt"}, "feat: x", Input::kFile, "exit 1"},
      {"bad on a pipe", {"--check"}, "feat:x", Input::kPipe, "exit 1"},
      {"empty input", {"-check"}, "", Input::kNull, "exit 1"},
      {"file after --", {"-check", "--", "good.txt"}, "", Input::kNull, "exit 0"},
      {"switch turned off asks the questions", {"-check=false"}, "", Input::kNull, "exit 1"},
      {"git-written message", {"-check"}, "Merge branch 'x'\nno empty line\n", Input::kPipe,
       "exit 0"},
  };
  for (const Case& c : cases) {
    const Result result = Check(c.args, c.input, c.kind);
    EXPECT_EQ(result.Describe(), c.status) << c.name << "\n" << result.out;
    EXPECT_EQ(result.err, "") << c.name;
    // A passing message must leave standard output empty, which is what lets a hook stay silent.
    // For exit 1 the text is left open here, as one of these cases prints the session's prompts
    // and not a report.
    if (result.Describe() == "exit 0") {
      EXPECT_EQ(result.out, "") << c.name;
    }
  }
}

TEST_F(CheckTest, ReportsEachRuleWithACaretAndTheExpectedShape) {
  const Result result = Check({"-check"}, "# 注释\nFix(核心):修复\n正文\n");
  EXPECT_EQ(result.Describe(), "exit 1");
  EXPECT_EQ(result.out,
            "提交信息不符合格式:\n"
            "\n"
            "第 2 行: type: type 须是 feat, fix, docs, style, refactor, perf, test, chore 之一\n"
            "    Fix(核心):修复\n"
            "    ^\n"
            "\n"
            "第 2 行: colon-space: 冒号后须恰好有一个空格\n"
            "    Fix(核心):修复\n"
            "              ^\n"
            "\n"
            "第 3 行: blank-line: 正文与第一行之间须隔一个空行\n"
            "    正文\n"
            "    ^\n"
            "\n"
            "期望的格式: type(scope): subject 或 type: subject, 有正文时与第一行隔一个空行, 例如:\n"
            "    feat(parser): 支持 -check 选项\n"
            "\n"
            "    检查提交信息是否符合格式.\n");
  EXPECT_EQ(result.err, "");
}

// A message that can't be read ends with the same status as one that breaks a rule, so the single
// line on standard output is what tells the two apart. No report may follow it.
TEST_F(CheckTest, FilesThatCannotBeReadGiveOneFailureLine) {
  sandbox_.MakeDir("dir");
  sandbox_.WriteFile("locked.txt", "feat: x\n", 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Input kind;
    std::string out;
  };
  const Case cases[] = {
      {"missing", {"-check", "missing.txt"}, Input::kNull,
       "open missing.txt: no such file or directory\n"},
      {"directory", {"-check", "dir"}, Input::kNull, "read dir: is a directory\n"},
      {"unreadable standard input", {"-check"}, Input::kUnreadable,
       "read /dev/stdin: bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    const Result result = Check(c.args, "", c.kind);
    EXPECT_EQ(result.Describe(), "exit 1") << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
  // Root reads a file of mode 0 regardless of its permissions, so this case would find a passing
  // message and fail when the tests run as root, as they often do in containers.
  if (geteuid() != 0) {
    const Result locked = Check({"-check", "locked.txt"}, "", Input::kNull);
    EXPECT_EQ(locked.Describe(), "exit 1");
    EXPECT_EQ(locked.out, "open locked.txt: permission denied\n");
  }
}

TEST_F(CheckTest, OptionMistakesGiveTheUsage) {
  const Result both = Check({"-check", "-check-range"}, "", Input::kNull);
  EXPECT_EQ(both.Describe(), "exit 2");
  EXPECT_TRUE(both.err.starts_with("-check and -check-range cannot be used together\nUsage of "))
      << both.err;
  // Neither a nor b exists, yet the complaint is about their number: the arguments are judged
  // before a file is opened.
  const Result two = Check({"-check", "a", "b"}, "", Input::kNull);
  EXPECT_EQ(two.Describe(), "exit 2");
  EXPECT_TRUE(two.err.starts_with("-check takes one file, not 2\nUsage of ")) << two.err;
  EXPECT_EQ(two.out, "");
}

TEST_F(CheckTest, HostileBytesEndInAVerdict) {
  struct Case {
    const char* name;
    std::string input;
    const char* status;
    std::string shown;  // a piece of the report, when it fails
  };
  // Strings with a NUL inside need their length spelled out, since the constructor from a plain
  // literal stops at the first NUL: "feat: a", the NUL, "b" and the line feed make 10 bytes. In
  // the report each NUL, escape or invalid byte becomes one '?' and takes one column, so in
  // "?(?):x" the caret stands 5 columns in, under the x, after 9 spaces.
  const Case cases[] = {
      {"CR LF line ends", "feat: x\r\n\r\nbody\r\n", "exit 0", ""},
      {"CR LF body without empty line", "feat: x\r\nbody\r\n", "exit 1", "    body\n    ^\n"},
      {"NUL in the subject", std::string("feat: a\0b\n", 10), "exit 0", ""},
      {"NUL in the type", std::string("fe\0at: x\n", 9), "exit 1", "    fe?at: x\n    ^\n"},
      {"invalid UTF-8 and escapes", "\x1b[2J\xff\xfe: x\n", "exit 1", "    ?[2J??: x\n    ^\n"},
      {"invalid UTF-8 before the place", "\xff(\xfe):x\n", "exit 1", "    ?(?):x\n         ^\n"},
  };
  for (const Case& c : cases) {
    const Result result = Check({"-check"}, c.input, Input::kPipe);
    EXPECT_EQ(result.Describe(), c.status) << c.name << "\n" << result.out;
    // Passing cases leave shown empty, and an empty text is found at position 0 of any output, so
    // this line tests something just for the failing ones.
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << c.name << "\n" << result.out;
  }
}

TEST_F(CheckTest, AHundredMegabyteMessageIsChecked) {
  std::string message = "feat: big\n\n";
  const std::string line = std::string(99, 'x') + "\n";
  while (message.size() < (size_t{100} << 20)) message += line;
  // The one broken rule sits on the very last line, a breaking-change footer without text. Exit 1
  // therefore shows that the message was read to its end and not cut at some buffer's size.
  message += "BREAKING CHANGE:\n";
  const Result result = Check({"-check"}, message);
  EXPECT_EQ(result.Describe(), "exit 1");
  EXPECT_NE(result.out.find("breaking-change: "), std::string::npos);
  // One header line of over 100 MiB that passes: the parenthesis closing the scope is the one
  // right before the colon, and those ahead of it belong to the scope. A parser that scanned the
  // rest of the line again at each ')' would need quadratic time here and not finish in practice.
  const std::string one_line = "feat(" + std::string(size_t{100} << 20, ')') + ": x";
  sandbox_.WriteFile("long.txt", one_line);
  const Result long_line = Check({"-check", "long.txt"}, "", Input::kNull);
  EXPECT_EQ(long_line.Describe(), "exit 0");
}

// A throw-away repository with the real git; ccommit and git both on PATH.
class CheckWithGitTest : public E2ETest {
 protected:
  // The repository is made from the sandbox's root because repo_, the default working directory of
  // Run, doesn't exist before git init. Name and address go into the repository's own
  // configuration, as Env() hides the user's; without them git refuses to commit. The link under
  // tools gives the binary the plain name "ccommit" that the hook calls.
  void SetUp() override {
    git_ = FindGit();
    if (git_.empty()) GTEST_SKIP() << "git is not installed, so the tests with the real git are skipped";
    repo_ = sandbox_.Path("repo");
    Git({"init", "-q", repo_}, sandbox_.root());
    Git({"config", "user.name", "Test User"});
    Git({"config", "user.email", "test.user@example.org"});
    Git({"config", "commit.gpgsign", "false"});
    sandbox_.MakeDir("tools");
    sandbox_.Symlink(CcommitPath(), "tools/ccommit");
  }

  // Shuts out the machine's own git settings: HOME points into the sandbox and the system-wide
  // configuration is off. The ceiling is the sandbox's parent directory, so git's search for a
  // repository can't climb out and find one that happens to enclose the temporary directory. PATH
  // gets the directory part of git_, for example /usr/bin from /usr/bin/git.
  std::vector<std::string> Env() const {
    return {"HOME=" + sandbox_.root(), "GIT_CONFIG_NOSYSTEM=1",
            "GIT_CEILING_DIRECTORIES=" + sandbox_.root().substr(0, sandbox_.root().rfind('/')),
            "PATH=" + sandbox_.Path("tools") + ":" + git_.substr(0, git_.rfind('/')),
            "TMPDIR=" + sandbox_.root()};
  }

  // Runs a program in the environment of Env(), in repo_ unless cwd names another directory, and
  // leaves the exit status to the caller. Git commands that are expected to fail, or may, go
  // through here and not through Git().
  Result Run(const std::string& program, const std::vector<std::string>& args,
             const std::string& input = "", const std::string& cwd = "") {
    Command command;
    command.program = program;
    command.args = args;
    command.env = Env();
    command.cwd = cwd.empty() ? repo_ : cwd;
    command.input = input;
    command.wrapped = program == CcommitPath();
    return RunCommand(command);
  }

  // For the steps that set a scene: a failing git command is recorded as a test failure with its
  // standard error, but the test goes on, so later mismatches may be mere consequences of the
  // first one reported.
  Result Git(const std::vector<std::string>& args, const std::string& cwd = "") {
    const Result result = Run(git_, args, "", cwd);
    EXPECT_EQ(result.Describe(), "exit 0") << "git " << testing::PrintToString(args) << ": "
                                           << result.err;
    return result;
  }

  Result Ccommit(const std::vector<std::string>& args, const std::string& input = "",
                 const std::string& cwd = "") {
    return Run(CcommitPath(), args, input, cwd);
  }

  std::string git_;
  std::string repo_;
};

TEST_F(CheckWithGitTest, CommentLinesAndScissorsFollowCoreCommentChar) {
  struct Case {
    const char* comment_char;  // nullptr: unset
    std::string message;
    const char* status;
  };
  // Lacks the leading comment character on purpose, so that each case can put its own in front.
  // The spacing and the dashes have to match git's scissors line exactly.
  const std::string scissors = " ------------------------ >8 ------------------------\n";
  // A footer "BREAKING CHANGE:" without text breaks a rule, which makes it a probe: below a
  // scissors line that counts it is cut away and the message passes. With ';' configured, a
  // scissors line starting with '#' is ordinary text, so the footer stays and the status is 1.
  // Under "auto" several characters are accepted side by side, even in one message, but '*' is not
  // among them.
  const Case cases[] = {
      {nullptr, "# c\nfeat: x\n# c\n\nbody\n", "exit 0"},
      {nullptr, "; c\nfeat: x\n", "exit 1"},
      {nullptr, "feat: x\n#" + scissors + "diff\nBREAKING CHANGE:\n", "exit 0"},
      {";", "; c\nfeat: x\n; c\n\nbody\n", "exit 0"},
      {";", "# c\nfeat: x\n", "exit 1"},
      {";", "feat: x\n;" + scissors + "diff\nBREAKING CHANGE:\n", "exit 0"},
      {";", "feat: x\n\n#" + scissors + "diff\nBREAKING CHANGE:\n", "exit 1"},
      {"auto", "; c\n# d\n| e\nfeat: x\n", "exit 0"},
      {"auto", "feat: x\n\n@" + scissors + "BREAKING CHANGE:\n", "exit 0"},
      {"auto", "* c\nfeat: x\n", "exit 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.comment_char ? c.comment_char : "unset") + ": " + c.message);
    if (c.comment_char != nullptr) {
      Git({"config", "core.commentChar", c.comment_char});
    } else {
      // Called through Run because git config --unset fails when the key isn't set, which is the
      // state of a fresh repository and no error here.
      Run(git_, {"config", "--unset", "core.commentChar"});
    }
    sandbox_.WriteFile("message.txt", c.message);
    const Result result = Ccommit({"-check", sandbox_.Path("message.txt")});
    EXPECT_EQ(result.Describe(), c.status) << result.out;
  }
}

// Newer versions of git read core.commentString as a synonym; the one set last counts.
TEST_F(CheckWithGitTest, CoreCommentStringSetLastCounts) {
  // The order of these two commands is the point of the test: git config writes the second key
  // below the first, so "//" is the value set last. The first message then has a comment to drop,
  // while in the second "; c" has become the header and breaks the format.
  Git({"config", "core.commentChar", ";"});
  Git({"config", "core.commentString", "//"});
  sandbox_.WriteFile("message.txt", "// c\nfeat: x\n");
  EXPECT_EQ(Ccommit({"-check", sandbox_.Path("message.txt")}).Describe(), "exit 0");
  sandbox_.WriteFile("message.txt", "; c\nfeat: x\n");
  EXPECT_EQ(Ccommit({"-check", sandbox_.Path("message.txt")}).Describe(), "exit 1");
}

TEST_F(CheckWithGitTest, OutsideARepositoryTheCommentCharIsTheHash) {
  sandbox_.MakeDir("elsewhere");
  // Git is on PATH here, unlike in CheckTest, but has no repository to read a setting from. The
  // second message differs just in the missing space after the colon, which shows that the rules
  // still apply once the comment is gone.
  const Result pass = Ccommit({"-check"}, "# c\nfeat: x\n", sandbox_.Path("elsewhere"));
  EXPECT_EQ(pass.Describe(), "exit 0") << pass.out;
  const Result fail = Ccommit({"-check"}, "# c\nfeat:x\n", sandbox_.Path("elsewhere"));
  EXPECT_EQ(fail.Describe(), "exit 1") << fail.out;
}

// The two lines the READMEs give for .git/hooks/commit-msg.
constexpr std::string_view kHook = "#!/bin/sh\nexec ccommit -check \"$1\"\n";

TEST_F(CheckWithGitTest, TheCommitMsgHookRefusesAndAcceptsPlainGitCommits) {
  // The executable bits matter: git skips a hook that isn't executable, and the commits below that
  // must be refused would go through.
  sandbox_.WriteFile("repo/.git/hooks/commit-msg", kHook, 0755);
  sandbox_.WriteFile("repo/notes.txt", "one\n");
  Git({"add", "notes.txt"});

  // git shows what a hook writes on its standard error.
  Result refused = Run(git_, {"commit", "-q", "-m", "update notes"});
  EXPECT_EQ(refused.Describe(), "exit 1");
  EXPECT_TRUE(refused.err.starts_with(kReportStart)) << refused.out << refused.err;
  EXPECT_NE(refused.err.find("header: "), std::string::npos) << refused.err;
  // The header rule puts its caret just past the end of the text: "update notes" is 12 columns
  // wide, so with the indent there are 16 spaces before it.
  EXPECT_NE(refused.err.find("    update notes\n                ^\n"), std::string::npos)
      << refused.err;
  // Proves that the refusal left no commit behind. The repository is still without its first one,
  // so HEAD can't be resolved and rev-parse fails.
  EXPECT_EQ(Run(git_, {"rev-parse", "-q", "--verify", "HEAD"}).Describe(), "exit 1");

  // Git joins several -m texts with an empty line between them, so the footer is properly set
  // apart and the empty breaking-change text is the rule at fault.
  refused = Run(git_, {"commit", "-q", "-m", "docs: notes", "-m", "BREAKING CHANGE:"});
  EXPECT_EQ(refused.Describe(), "exit 1");
  EXPECT_NE(refused.err.find("breaking-change: "), std::string::npos) << refused.err;

  const Result accepted = Run(git_, {"commit", "-q", "-m", "docs(notes): 第一条", "-m", "正文"});
  EXPECT_EQ(accepted.Describe(), "exit 0") << accepted.out << accepted.err;
  EXPECT_EQ(accepted.out, "");
  // The two line feeds at the end are one from the recorded message and one that git log adds
  // after %B.
  EXPECT_EQ(Git({"log", "-1", "--format=%B"}).out, "docs(notes): 第一条\n\n正文\n\n");

  // What ccommit itself composes passes its own hook.
  sandbox_.WriteFile("repo/notes.txt", "two\n");
  Git({"add", "notes.txt"});
  // The answers in order: type 2, which is fix, scope, subject, body, an empty line for no
  // breaking change, and the issue. The count of 2 below shows that the commit got past the hook.
  const Result composed = Ccommit({}, "2\nnotes\nfix typo\nbody\n\n#3\n");
  EXPECT_EQ(composed.Describe(), "exit 0") << composed.out;
  EXPECT_EQ(Git({"rev-list", "--count", "HEAD"}).out, "2\n");

  // git revert writes its own first line, which passes.
  const Result reverted = Run(git_, {"revert", "--no-edit", "HEAD"});
  EXPECT_EQ(reverted.Describe(), "exit 0") << reverted.out << reverted.err;
  EXPECT_EQ(Git({"rev-list", "--count", "HEAD"}).out, "3\n");
}

TEST_F(CheckWithGitTest, CheckRangeListsTheCommitsThatBreakARule) {
  struct Commit {
    std::vector<std::string> args;  // after git commit --allow-empty -q
    const char* line;               // the line -check-range prints for it, after the hash
  };
  // Git's usual cleanup would tidy some of these messages before recording them, hence
  // --cleanup=verbatim wherever the exact bytes matter. Six entries have a line to be reported.
  // The others pass, among them one with CR LF line ends and an escape sequence, and a fixup!
  // commit that quotes a header which itself fails.
  const std::vector<Commit> commits = {
      {{"-m", "chore: start"}, nullptr},
      {{"-m", "update notes"}, "update notes [header]"},
      {{"-m", "Feat(解析):x", "-m", "BREAKING CHANGE:"}, "Feat(解析):x [type, colon-space, breaking-change]"},
      {{"--cleanup=verbatim", "-m", "fix: y\nbody"}, "fix: y [blank-line]"},
      {{"--cleanup=verbatim", "-m", "# not a comment once recorded\n\nbody"},
       "# not a comment once recorded [header]"},
      // A recorded line that starts with '#' or with core.commentChar (set to ';' below) is
      // content: taken for a comment, it would leave a message that passes.
      {{"--cleanup=verbatim", "-m", "fix: z\n#1 is fixed"}, "fix: z [blank-line]"},
      {{"--cleanup=verbatim", "-m", "fix: w\n; reviewed"}, "fix: w [blank-line]"},
      {{"--cleanup=verbatim", "-m", "docs: \x1b[31mred\r\n\r\nbody \r\n"}, nullptr},
      {{"-m", "fixup! update notes"}, nullptr},
      {{"-m", "feat(api)!: drop v1", "-m", "BREAKING CHANGE: v1 is gone"}, nullptr},
  };
  std::vector<std::string> hashes;
  for (const Commit& commit : commits) {
    std::vector<std::string> args = {"commit", "--allow-empty", "-q"};
    args.insert(args.end(), commit.args.begin(), commit.args.end());
    Git(args);
    // Taken right after the commit, while it is still HEAD. The output ends in a line feed, which
    // pop_back removes so that the hash can stand inside an expected line.
    hashes.push_back(Git({"log", "-1", "--format=%h"}).out);
    hashes.back().pop_back();
  }
  // Set after the commits are made, so it can bear only on how ccommit reads them back.
  Git({"config", "core.commentChar", ";"});
  std::string failing;
  // Runs from the newest commit to the oldest, the order in which git log lists them. The test
  // comes before the decrement, so with 10 commits the body sees 9 down to 0 and the unsigned
  // index is never used after wrapping round.
  for (size_t i = commits.size(); i-- > 0;) {
    if (commits[i].line != nullptr) failing += hashes[i] + " " + commits[i].line + "\n";
  }

  // Without a revision the range is the whole history of HEAD, all ten commits.
  Result result = Ccommit({"-check-range"});
  EXPECT_EQ(result.Describe(), "exit 1");
  EXPECT_EQ(result.out, failing + "检查了 10 个提交, 其中 6 个不符合格式\n");
  EXPECT_EQ(result.err, "");

  result = Ccommit({"-check-range", "HEAD~3.."});
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  EXPECT_EQ(result.out, "检查了 3 个提交, 其中 0 个不符合格式\n");

  // Several revisions go to git together. HEAD~2~0 is just HEAD~2, which is an ancestor of the
  // excluded HEAD~1 and adds nothing, so HEAD alone remains.
  result = Ccommit({"-check-range", "HEAD", "^HEAD~1", "HEAD~2~0"});
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  EXPECT_EQ(result.out, "检查了 1 个提交, 其中 0 个不符合格式\n");

  // An empty range is a pass, not an error: a CI step on a branch without new commits must not
  // fail.
  result = Ccommit({"-check-range", "HEAD..HEAD"});
  EXPECT_EQ(result.Describe(), "exit 0");
  EXPECT_EQ(result.out, "检查了 0 个提交, 其中 0 个不符合格式\n");

  // A merge and a revert that git wrote pass.
  Git({"checkout", "-q", "-b", "topic", "HEAD~1"});
  sandbox_.WriteFile("repo/notes.txt", "one\n");
  Git({"add", "notes.txt"});
  Git({"commit", "-q", "-m", "test: on a branch"});
  Git({"checkout", "-q", "-"});
  Git({"merge", "-q", "--no-ff", "--no-edit", "topic"});
  Git({"revert", "--no-edit", "topic"});
  // The revert, the merge and the branch's commit.
  result = Ccommit({"-check-range", "HEAD~2.."});
  EXPECT_EQ(result.Describe(), "exit 0") << result.out;
  EXPECT_EQ(result.out, "检查了 3 个提交, 其中 0 个不符合格式\n");
}

TEST_F(CheckWithGitTest, CheckRangePassesOnGitsRefusal) {
  Git({"commit", "--allow-empty", "-q", "-m", "chore: start"});
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string cwd;
    std::string out;
  };
  sandbox_.MakeDir("elsewhere");
  // Git's status 128 and its message are handed on, the message on standard output and with
  // nothing on standard error. HEAD exists thanks to the commit above, so in the first case the
  // other end of the range is what git objects to.
  const Case cases[] = {
      {"unknown revision", {"-check-range", "nosuch..HEAD"}, "",
       "fatal: bad revision 'nosuch..HEAD'\n"},
      {"a revision is never an option", {"-check-range", "refs/heads/--output=x"}, "",
       "fatal: bad revision 'refs/heads/--output=x'\n"},
      {"a path is not a revision", {"-check-range", "notes.txt"}, "",
       "fatal: bad revision 'notes.txt'\n"},
      {"no repository", {"-check-range", "HEAD"}, sandbox_.Path("elsewhere"),
       "fatal: not a git repository (or any of the parent directories): .git\n"},
  };
  for (const Case& c : cases) {
    const Result result = Ccommit(c.args, "", c.cwd);
    EXPECT_EQ(result.Describe(), "exit 128") << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
  // Had the revision that contains --output=x been acted on as an option, git would have written a
  // file x in its working directory.
  EXPECT_EQ(access(sandbox_.Path("repo/x").c_str(), F_OK), -1);
}

// The team's .ccommit.toml: its types, scopes and limits in English reports; a warning does
// not fail.
TEST_F(CheckWithGitTest, CheckFollowsTheWorkTreesCcommitToml) {
  // Level 1 in the [rules] table makes body-leading-blank a warning, separate from the built-in
  // blank-line rule, which still fails a message. The narrow limit of 24 is there to show how
  // width is measured.
  sandbox_.WriteFile("repo/.ccommit.toml",
                     "language = \"en\"\n"
                     "[[types]]\nkeyword = \"feat\"\n[[types]]\nkeyword = \"build\"\n"
                     "[scopes]\nlist = [\"api\"]\nother = false\n"
                     "[limits]\nheader = 24\n"
                     "[rules]\nbody-leading-blank = [1, \"always\"]\n");
  sandbox_.MakeDir("repo/sub");
  struct Case {
    const char* name;
    std::string message;
    const char* status;
    std::string out;
  };
  const Case cases[] = {
      {"passes", "build(api): bump x\n", "exit 0", ""},
      {"from a directory below the root", "build(api): bump x\n", "exit 0", ""},
      {"a type not listed", "fix(api): x\n", "exit 1",
       "The commit message does not follow the format:\n\n"
       "line 1: type: the type must be one of feat, build\n    fix(api): x\n    ^\n"},
      {"a scope not listed, a header too wide", "feat(web): 中文中文中文中文\n", "exit 1",
       "The commit message does not follow the format:\n\n"
       "line 1: scope-enum: scope must be one of [api]\n    feat(web): 中文中文中文中文\n         ^\n\n"
       "line 1: header-max-length: header must not be longer than 24 columns\n"
       "    feat(web): 中文中文中文中文\n    ^\n"},
      {"a warning only", "feat(api): x\nbody\n", "exit 1",
       "The commit message does not follow the format:\n\n"
       "line 2: blank-line: an empty line must separate the body from the first line\n"
       "    body\n    ^\n\n"
       "line 1: body-leading-blank (warning): body must have leading blank line\n"
       "    feat(api): x\n                ^\n"},
  };
  const std::string expected_tail =
      "\nExpected: type(scope): subject or type: subject, with an empty line between the first "
      "line and a body, for example:\n    feat(api): support the -check option\n\n"
      "    Check that commit messages follow the format.\n";
  for (const Case& c : cases) {
    // The directory hangs on the case's name: a name starting with "from" runs in repo/sub, where
    // the file has to be found one level up. Renaming that case would quietly move it back to the
    // root.
    const std::string cwd = std::string(c.name).starts_with("from") ? sandbox_.Path("repo/sub") : "";
    const Result result = Ccommit({"-check"}, c.message, cwd);
    EXPECT_EQ(result.Describe(), c.status) << c.name;
    // An empty expected text stands for no output at all, so the closing part with the example is
    // added just for messages that are reported.
    EXPECT_EQ(result.out, c.out.empty() ? "" : c.out + expected_tail) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

// A commitlint configuration checks as commitlint: config-conventional's types, its default
// ignores, a warning reported and not counted, the breaking-change text on the next line.
TEST_F(CheckWithGitTest, CheckRangeFollowsACommitlintConfiguration) {
  sandbox_.WriteFile("repo/.commitlintrc.yaml",
                     "extends:\n  - \"@commitlint/config-conventional\"\n"
                     "rules:\n  signed-off-by: [2, always, \"Signed-off-by:\"]\n");
  struct Commit {
    std::vector<std::string> args;  // after git commit --allow-empty -q
    const char* line;               // the line -check-range prints for it, after the hash
  };
  // The type build is not in ccommit's own list, so its passing shows that the configuration's
  // types are the ones in force. The last two entries both get a line, but the final one has
  // nothing but a warning: two lines are printed while the summary counts 1 failing commit of 6.
  const std::vector<Commit> commits = {
      {{"-m", "build(deps): bump foo"}, nullptr},
      {{"-m", "v21.2.2"}, nullptr},
      {{"-m", "chore(release): v2.1.1"}, nullptr},
      {{"-m", "feat: drop v1", "-m", "BREAKING CHANGE:\nthe v1 API is gone"}, nullptr},
      {{"-m", "Feat: Add x."}, "Feat: Add x. [type-enum, type-case, subject-case, subject-full-stop]"},
      {{"--cleanup=verbatim", "-m", "fix: y\nbody"}, "fix: y [body-leading-blank (警告)]"},
  };
  std::vector<std::string> hashes;
  for (const Commit& commit : commits) {
    std::vector<std::string> args = {"commit", "--allow-empty", "-q"};
    args.insert(args.end(), commit.args.begin(), commit.args.end());
    Git(args);
    hashes.push_back(Git({"log", "-1", "--format=%h"}).out);
    hashes.back().pop_back();
  }
  std::string listed;
  for (size_t i = commits.size(); i-- > 0;) {
    if (commits[i].line != nullptr) listed += hashes[i] + " " + commits[i].line + "\n";
  }
  const Result result = Ccommit({"-check-range"});
  EXPECT_EQ(result.Describe(), "exit 1");
  EXPECT_EQ(result.out, listed + "检查了 6 个提交, 其中 1 个不符合格式\n");
  // The rule ccommit cannot check is named in one line.
  EXPECT_EQ(result.err, "rule signed-off-by cannot be honoured; it is not checked\n");
  // -check with only a warning: the report, and status 0.
  const Result warned = Ccommit({"-check"}, "fix: y\nbody\n");
  EXPECT_EQ(warned.Describe(), "exit 0");
  EXPECT_TRUE(warned.out.starts_with("提交信息有警告:\n\n第 1 行: body-leading-blank (警告): "
                                     "正文与第一行之间须隔一个空行\n"))
      << warned.out;
}

// A broken configuration file: one line naming the file, the line and the column, status 2,
// and no question asked.
TEST_F(CheckWithGitTest, ABrokenFileStopsEverythingBeforeAnyQuestion) {
  sandbox_.WriteFile("repo/.ccommit.toml", "language = \"fr\"\n");
  // Lines and columns count from 1. In the file's only line "language" takes 8 columns and " = "
  // takes 3, so the opening quote of the bad value is column 12.
  const std::string line =
      sandbox_.Path("repo/.ccommit.toml") + ":1:12: the language is \"zh\" or \"en\"\n";
  // The first element spells out its type because the element type of the list is deduced from it;
  // the shorter braces after it then convert. It is also the plain session without arguments.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"-dry-run"}, {"-check"}, {"-check-range"}}) {
    // The input would answer a whole session, so an empty standard output shows that the file is
    // checked before the first prompt and not merely that the input ran out.
    const Result result = Ccommit(args, "1\nscope\nsubject\n\n\n\n");
    EXPECT_EQ(result.Describe(), "exit 2") << testing::PrintToString(args);
    EXPECT_EQ(result.out, "") << testing::PrintToString(args);
    EXPECT_EQ(result.err, line) << testing::PrintToString(args);
  }
  // What does not ask or check does not read it.
  EXPECT_EQ(Ccommit({"-version"}).Describe(), "exit 0");
}

// Commits on the current branch of the repository in dir, each with its message; the short
// hashes, in order.
class RangeTest : public CheckWithGitTest {
 protected:
  // Hashes come back oldest first, the reverse of the order in which -check-range prints them.
  // Messages are recorded verbatim, so a body without an empty line before it stays as given. An
  // empty dir means repo_.
  std::vector<std::string> CommitAll(const std::vector<std::string>& messages,
                                     const std::string& dir = "") {
    std::vector<std::string> hashes;
    for (const std::string& message : messages) {
      Git({"commit", "--allow-empty", "-q", "--cleanup=verbatim", "-m", message}, dir);
      hashes.push_back(TrimAscii(Git({"log", "-1", "--format=%h"}, dir).out));
    }
    return hashes;
  }

  // A line of -check-range for a commit whose first line is subject, breaking rules.
  static std::string Line(const std::string& hash, const std::string& subject,
                          const std::string& rules) {
    return hash + " " + subject + " [" + rules + "]\n";
  }
};

TEST_F(RangeTest, GitsLimitingOptionsComeAfterTheRevisionsOrAfterTheDoubleDash) {
  const std::vector<std::string> start = CommitAll({"chore: start"});
  Git({"checkout", "-q", "-b", "topic"});
  const std::vector<std::string> topic = CommitAll({"topic work", "feat: topic"});
  Git({"checkout", "-q", "-"});
  const std::vector<std::string> main = CommitAll({"main work"});
  Git({"merge", "-q", "--no-ff", "-m", "merge topic in", "topic"});
  const std::string merge = TrimAscii(Git({"log", "-1", "--format=%h"}).out);
  // Setting user.name for this one command gives the commit another author, which is what
  // --author=Other picks out below.
  Run(git_, {"-c", "user.name=Other", "commit", "--allow-empty", "-q", "-m", "other's change"});
  const std::string other = TrimAscii(Git({"log", "-1", "--format=%h"}).out);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::string other_line = Line(other, "other's change", "header");
  const std::string merge_line = Line(merge, "merge topic in", "header");
  const std::string main_line = Line(main[0], "main work", "header");
  const std::string topic_line = Line(topic[0], "topic work", "header");
  // After the first commit come 5: two on topic, one on main, the merge and the other author's;
  // "feat: topic" is the one that passes. Following first parents skips both topic commits and
  // leaves 3. The --grep case inverts the match on "work", and the merge's message lacks that
  // word, so it stays. Where no revision comes before "--", the range is HEAD's history.
  const Case cases[] = {
      {{"-check-range", start[0] + "..HEAD"},
       other_line + merge_line + main_line + topic_line + "检查了 5 个提交, 其中 4 个不符合格式\n"},
      {{"-check-range", start[0] + "..HEAD", "--no-merges"},
       other_line + main_line + topic_line + "检查了 4 个提交, 其中 3 个不符合格式\n"},
      {{"-check-range", start[0] + "..", "--first-parent"},
       other_line + merge_line + main_line + "检查了 3 个提交, 其中 3 个不符合格式\n"},
      {{"-check-range", "--", "--author=Other", "--max-count=5"},
       other_line + "检查了 1 个提交, 其中 1 个不符合格式\n"},
      {{"-check-range", "HEAD", "--", "--since=2000-01-01", "--grep=work", "--invert-grep",
        "--merges"},
       merge_line + "检查了 1 个提交, 其中 1 个不符合格式\n"},
      {{"-check-range", "--", "--until=2000-01-01"}, "检查了 0 个提交, 其中 0 个不符合格式\n"},
  };
  for (const Case& c : cases) {
    const Result result = Ccommit(c.args);
    EXPECT_EQ(result.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(result.err, "") << testing::PrintToString(c.args);
  }
}

// Only the options that limit which commits are listed reach git: nothing that changes what it
// writes, where it writes, or what it reads.
TEST_F(RangeTest, OptionsThatChangeWhatGitDoesAreRefused) {
  // The second commit breaks the format, so there is something to hide: a format such as "feat:
  // %h", if git obeyed it, would make each commit read as a passing message.
  CommitAll({"chore: start", "update notes"});
  const std::string reason = "-check-range passes only git log's commit-limiting options on to git, not ";
  struct Case {
    std::vector<std::string> args;
    std::string line;  // the first line on standard error
  };
  // The list of accepted options is strict even about spelling: -n1 is refused although
  // --max-count is taken. A value has to be joined with '=', since a separate word such as
  // "yesterday" could be read as a revision.
  const Case cases[] = {
      {{"-check-range", "HEAD", "--output=x"}, reason + "--output=x"},
      {{"-check-range", "--", "--output", "x"}, reason + "--output"},
      {{"-check-range", "HEAD", "--format=feat: %h"}, reason + "--format=feat: %h"},
      {{"-check-range", "HEAD", "--pretty=format:feat: x"}, reason + "--pretty=format:feat: x"},
      {{"-check-range", "HEAD", "-p"}, reason + "-p"},
      {{"-check-range", "HEAD", "-z"}, reason + "-z"},
      {{"-check-range", "HEAD", "-n1"}, reason + "-n1"},
      {{"-check-range", "HEAD", "--stdin"}, reason + "--stdin"},
      {{"-check-range", "HEAD", "--not", "HEAD~1"}, reason + "--not"},
      {{"-check-range", "HEAD", "--since", "yesterday"},
       "-check-range: --since takes its value after '=': --since=VALUE"},
      {{"-check-range", "HEAD", "--no-merges=yes"}, "-check-range: --no-merges takes no value"},
  };
  for (const Case& c : cases) {
    const Result result = Ccommit(c.args);
    EXPECT_EQ(result.Describe(), "exit 2") << c.line;
    EXPECT_TRUE(result.err.starts_with(c.line + "\nUsage of ")) << result.err;
    EXPECT_EQ(result.out, "") << c.line;
  }
  EXPECT_EQ(access(sandbox_.Path("repo/x").c_str(), F_OK), -1);
}

TEST_F(RangeTest, VerboseGivesTheFullReportUnderEachFailingCommit) {
  const std::vector<std::string> messages = {"chore: start", "update notes",
                                             "Fix(核心):修复\n正文", "docs: fine"};
  const std::vector<std::string> hashes = CommitAll(messages);
  // The report that -check gives for the same message, with an empty line after it.
  auto report = [&](const std::string& message) {
    sandbox_.WriteFile("message.txt", message + "\n");
    const Result checked = Ccommit({"-check", sandbox_.Path("message.txt")});
    EXPECT_EQ(checked.Describe(), "exit 1");
    return checked.out + "\n";
  };
  const std::string expected = Line(hashes[2], "Fix(核心):修复", "type, colon-space, blank-line") +
                               report(messages[2]) + Line(hashes[1], "update notes", "header") +
                               report(messages[1]) + "检查了 4 个提交, 其中 2 个不符合格式\n";
  for (const auto& args : {std::vector<std::string>{"-check-range", "-verbose"},
                           std::vector<std::string>{"-verbose", "-check-range", "HEAD"}}) {
    const Result result = Ccommit(args);
    EXPECT_EQ(result.Describe(), "exit 1");
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
  }
  // The expected text is built from -check's own output, so a misplaced caret would be wrong in
  // both and go unseen. This literal pins it: 4 columns of indent and 10 of text before the place.
  EXPECT_NE(expected.find("    Fix(核心):修复\n              ^\n"), std::string::npos) << expected;
  // With no failing commit, -verbose adds nothing and the summary stands alone.
  const Result passing = Ccommit({"-check-range", "-verbose", "HEAD~1.."});
  EXPECT_EQ(passing.Describe(), "exit 0");
  EXPECT_EQ(passing.out, "检查了 1 个提交, 其中 0 个不符合格式\n");
}

// Clones of a repository whose main branch has six commits (two failing) and whose topic
// branch adds three (one failing) on its third commit: shallow, single-branch and full, as a
// CI checkout makes them.
class ClonedRangeTest : public RangeTest {
 protected:
  void SetUp() override {
    RangeTest::SetUp();
    // A skip in the base class returns from that SetUp alone. Without this test the steps below
    // would run with an empty git_ and report failures in place of the skip.
    if (IsSkipped()) return;
    // Done before the first commit, so the branch is called main whatever default name this git
    // gives to new repositories.
    Git({"checkout", "-q", "-b", "main"});
    main_ = CommitAll({"chore: start", "first notes", "docs: more"});
    Git({"checkout", "-q", "-b", "topic"});
    topic_ = CommitAll({"feat: one", "second notes", "fix: two"});
    Git({"checkout", "-q", "main"});
    const std::vector<std::string> later = CommitAll({"docs: later", "third notes", "test: x"});
    main_.insert(main_.end(), later.begin(), later.end());
    url_ = "file://" + repo_;
  }

  // A clone of the topic branch in dir with the extra arguments of git clone.
  std::string Clone(const std::string& dir, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"clone", "-q", "--branch", "topic"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url_);
    args.push_back(sandbox_.Path(dir));
    Git(args, sandbox_.root());
    return sandbox_.Path(dir);
  }

  std::string url_;
  // Both lists run from the oldest commit to the newest. main_[2] is where topic forks off,
  // main_[0] the first commit of the history, and topic_[2] the tip that each clone checks out.
  std::vector<std::string> main_;
  std::vector<std::string> topic_;
};

TEST_F(ClonedRangeTest, AFullCloneGivesTheVerdictsOfTheOriginal) {
  const std::string full = Clone("full", {});
  const Result result = Ccommit({"-check-range", "origin/main..HEAD"}, "", full);
  EXPECT_EQ(result.Describe(), "exit 1");
  EXPECT_EQ(result.out, Line(topic_[1], "second notes", "header") +
                            "检查了 3 个提交, 其中 1 个不符合格式\n");
  // The whole history reaches the first commit, which is no cut.
  const Result whole = Ccommit({"-check-range", "origin/main"}, "", full);
  EXPECT_EQ(whole.Describe(), "exit 1");
  EXPECT_TRUE(whole.out.ends_with("检查了 6 个提交, 其中 2 个不符合格式\n")) << whole.out;
}

TEST_F(ClonedRangeTest, AShallowCloneIsRefusedWhereTheWalkReachesTheCut) {
  const std::string fetch_hint =
      "; fetch all of it: git fetch --unshallow (in CI: fetch-depth: 0 for GitHub Actions' "
      "checkout, GIT_DEPTH: 0 for GitLab)\n";
  // A depth alone makes git fetch one branch only; --no-single-branch brings origin/main along.
  // The refusals below are then about the cut and not about an unknown revision.
  const std::string shallow = Clone("shallow", {"--depth=1", "--no-single-branch"});
  struct Case {
    std::vector<std::string> args;
    std::string cwd;
    std::string out;
  };
  const std::string cut_at_head = "the history is cut off at commit " + topic_[2] +
                                  " (a shallow clone), so the range cannot be checked whole" +
                                  fetch_hint;
  // At depth 1 the tip of topic is itself the cut. Git alone would list that single passing commit
  // and hide the failing "second notes" behind it, so the range ends in status 3 with no verdict.
  // Leaving out merges doesn't change where the walk stops.
  const Case cases[] = {
      // What the issue saw: one commit checked, and a pass.
      {{"-check-range", "origin/main..HEAD"}, shallow, cut_at_head},
      {{"-check-range"}, shallow, cut_at_head},
      {{"-check-range", "-verbose", "HEAD", "--no-merges"}, shallow, cut_at_head},
  };
  for (const Case& c : cases) {
    const Result result = Ccommit(c.args, "", c.cwd);
    EXPECT_EQ(result.Describe(), "exit 3") << testing::PrintToString(c.args);
    EXPECT_EQ(result.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(result.err, "");
  }
  // A range that stops above the cut is whole.
  const std::string deeper = Clone("deeper", {"--depth=2"});
  // The clone holds topic_[2] and topic_[1], with the cut at the latter. HEAD~1.. excludes
  // topic_[1], so the walk ends before it matters; the same clone without a range runs into it and
  // is refused.
  const Result above = Ccommit({"-check-range", "HEAD~1.."}, "", deeper);
  EXPECT_EQ(above.Describe(), "exit 0") << above.out;
  EXPECT_EQ(above.out, "检查了 1 个提交, 其中 0 个不符合格式\n");
  const Result reaching = Ccommit({"-check-range"}, "", deeper);
  EXPECT_EQ(reaching.Describe(), "exit 3");
  EXPECT_EQ(reaching.out, "the history is cut off at commit " + topic_[1] +
                              " (a shallow clone), so the range cannot be checked whole" + fetch_hint);

  // In a linked worktree, whose shallow file is the main worktree's.
  Git({"worktree", "add", "-q", sandbox_.Path("linked"), "HEAD"}, shallow);
  const Result linked = Ccommit({"-check-range"}, "", sandbox_.Path("linked"));
  EXPECT_EQ(linked.Describe(), "exit 3");
  EXPECT_EQ(linked.out, cut_at_head);

  // Fetching the rest makes the range whole.
  Git({"fetch", "-q", "--unshallow"}, shallow);
  // The same range in the same clone, now with the verdict of the full clone: the refusal follows
  // the state of the history and not how the clone was once made.
  const Result whole = Ccommit({"-check-range", "origin/main..HEAD"}, "", shallow);
  EXPECT_EQ(whole.Describe(), "exit 1");
  EXPECT_EQ(whole.out, Line(topic_[1], "second notes", "header") +
                           "检查了 3 个提交, 其中 1 个不符合格式\n");
}

// Only the excluded side cut off: the walk runs on below the fork, down to the first commit.
TEST_F(ClonedRangeTest, ACutOffBaseIsRefusedToo) {
  const std::string clone = Clone("clone", {"--single-branch"});
  // Topic's history is complete, but main arrives as its tip alone, without parents. Excluding it
  // then takes away just that commit, and the fork point is no longer known to belong to main: the
  // walk goes through the three topic commits and on through main_[2], main_[1] and main_[0], six
  // in place of three.
  Git({"fetch", "-q", "--depth=1", "origin", "main:refs/remotes/origin/main"}, clone);
  const Result result = Ccommit({"-check-range", "origin/main..HEAD"}, "", clone);
  EXPECT_EQ(result.Describe(), "exit 3") << result.out;
  EXPECT_TRUE(result.out.ends_with(
      "the history is cut off (a shallow clone) and the range reaches the first commit " +
      main_[0] + ", so it may hold commits that it should leave out; fetch all of it: git fetch "
      "--unshallow (in CI: fetch-depth: 0 for GitHub Actions' checkout, GIT_DEPTH: 0 for "
      "GitLab)\n")) << result.out;
}

TEST_F(ClonedRangeTest, ASingleBranchCloneGivesGitsRefusal) {
  const std::string clone = Clone("single", {"--single-branch"});
  // This clone has no origin/main at all, so git itself rejects the range. That gives its status
  // 128, not the 3 kept for histories that are cut off.
  const Result result = Ccommit({"-check-range", "origin/main..HEAD"}, "", clone);
  EXPECT_EQ(result.Describe(), "exit 128");
  EXPECT_EQ(result.out, "fatal: bad revision 'origin/main..HEAD'\n");
  // Naming the base by its hash works there: the topic's history is whole.
  const Result by_hash = Ccommit({"-check-range", main_[2] + "..HEAD"}, "", clone);
  EXPECT_EQ(by_hash.Describe(), "exit 1");
  EXPECT_EQ(by_hash.out, Line(topic_[1], "second notes", "header") +
                             "检查了 3 个提交, 其中 1 个不符合格式\n");
}

}  // namespace
}  // namespace e2e
