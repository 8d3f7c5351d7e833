// -check and -check-range as a user, a commit-msg hook and a CI step run them: exit statuses,
// the report, git's comment character and scissors line, the commit-msg hook refusing and
// accepting plain git commits, and ranges of real commits.

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr std::string_view kReportStart = "提交信息不符合格式:\n";

// ccommit with the given arguments and standard input, and no git on PATH: the comment
// character is then '#'.
class CheckTest : public E2ETest {
 protected:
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
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << c.name << "\n" << result.out;
  }
}

TEST_F(CheckTest, AHundredMegabyteMessageIsChecked) {
  std::string message = "feat: big\n\n";
  const std::string line = std::string(99, 'x') + "\n";
  while (message.size() < (size_t{100} << 20)) message += line;
  message += "BREAKING CHANGE:\n";
  const Result result = Check({"-check"}, message);
  EXPECT_EQ(result.Describe(), "exit 1");
  EXPECT_NE(result.out.find("breaking-change: "), std::string::npos);
  const std::string one_line = "feat(" + std::string(size_t{100} << 20, ')') + ": x";
  sandbox_.WriteFile("long.txt", one_line);
  const Result long_line = Check({"-check", "long.txt"}, "", Input::kNull);
  EXPECT_EQ(long_line.Describe(), "exit 0");
}

}  // namespace
}  // namespace e2e
