/*
 * Runs ScanArguments over tables of argument lists and compares the outcome, the switch values,
 * the named switches and the operands with what each row expects; the usage text is compared
 * whole. Most checks sit in loops, so they print the row's arguments through Describe to show
 * which row failed. An ASSERT comes before any look into a result, because base/error.h asserts
 * when the wrong side of an Expected is read.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The three outcomes of a scan. Help is a success with its own flag, not a failure.
enum class Kind { kRun, kHelp, kError };

// One scan and its outcome. The member that does not belong to the kind is left empty in the rows
// and is not compared.
struct Case {
  std::vector<std::string_view> arguments;
  Kind kind;
  Options options;    // with kRun
  std::string error;  // with kError
};

// Options with exactly the given switches on.
Options On(std::initializer_list<bool Options::*> switches) {
  // A flag that is not listed keeps its default, so comparing with the result also catches a
  // switch that was turned on by mistake.
  Options options;
  for (bool Options::*field : switches) options.*field = true;
  return options;
}

// The brackets keep empty arguments and inner spaces visible: {"", "-S"} becomes "[][-S]", and
// {"fix: typo"} stays one pair.
std::string Describe(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (std::string_view argument : arguments) text.append("[").append(argument).append("]");
  return text;
}

// Covers both dash forms, the accepted boolean words, repeated switches and the text of each
// option error. Where a switch is repeated the last value counts: -amend followed by -amend=false
// is off, the reverse order is on.
TEST(ScanArguments, SwitchesValuesAndStrayArguments) {
  // The order of checks shows in the rows with two candidates for the outcome. {"x", "-s"} reports
  // -s and not x, because stray words are judged after the scan; {"x", "-h"} gives help for the
  // same reason. {"-amend", "-h", "-bogus"} is help too, since the scan returns before it reaches
  // -bogus.
  const Case cases[] = {
      {{}, Kind::kRun, {}, ""},
      {{"-amend"}, Kind::kRun, On({&Options::amend}), ""},
      {{"--amend"}, Kind::kRun, On({&Options::amend}), ""},
      {{"-S", "-amend"}, Kind::kRun, On({&Options::amend, &Options::sign}), ""},
      {{"-amend", "-S"}, Kind::kRun, On({&Options::amend, &Options::sign}), ""},
      {{"-author", "-amend"}, Kind::kRun, On({&Options::amend, &Options::author}), ""},
      {{"-author=false"}, Kind::kRun, On({}), ""},
      {{"-amend=1=2"}, Kind::kError, {}, "invalid boolean value \"1=2\" for -amend: parse error"},
      {{"-amend", "-amend=false"}, Kind::kRun, On({}), ""},
      {{"-amend=false", "-amend"}, Kind::kRun, On({&Options::amend}), ""},
      {{"-amend", "false"}, Kind::kError, {}, "unexpected argument: false"},
      {{"notes.txt", "-S"}, Kind::kError, {}, "unexpected argument: notes.txt"},
      {{"src/x.c", "-dry-run"}, Kind::kError, {}, "unexpected argument: src/x.c"},
      {{"help"}, Kind::kError, {}, "unexpected argument: help"},
      {{"fix: typo"}, Kind::kError, {}, "unexpected argument: \"fix: typo\""},
      {{"-S", "a", "b"}, Kind::kError, {}, "unexpected argument: a"},
      {{"修复"}, Kind::kError, {}, "unexpected argument: 修复"},
      {{"-", "-S"}, Kind::kError, {}, "unexpected argument: -"},
      {{"", "-S"}, Kind::kError, {}, "unexpected argument: \"\""},
      {{"a\tb\xff"}, Kind::kError, {}, "unexpected argument: \"a\\tb\\xff\""},
      {{"x", "-s"}, Kind::kError, {}, "flag provided but not defined: -s"},
      {{"x", "-h"}, Kind::kHelp, {}, ""},
      {{"--"}, Kind::kRun, On({}), ""},
      {{"-S", "--"}, Kind::kRun, On({&Options::sign}), ""},
      {{"--", "-S"}, Kind::kError, {}, "unexpected argument: -S"},
      {{"-S", "--", "--"}, Kind::kError, {}, "unexpected argument: --"},
      {{"-check-range=false", "a..b"}, Kind::kError, {}, "unexpected argument: a..b"},
      {{"-S=t", "-amend=T", "-author=0"}, Kind::kRun, On({&Options::amend, &Options::sign}), ""},
      {{"-S=TRUE", "-amend=True", "-author=true"}, Kind::kRun, On({&Options::amend, &Options::sign, &Options::author}), ""},
      {{"-S=F", "-amend=FALSE", "-author=f"}, Kind::kRun, On({}), ""},
      {{"-h"}, Kind::kHelp, {}, ""},
      {{"--h"}, Kind::kHelp, {}, ""},
      {{"-help"}, Kind::kHelp, {}, ""},
      {{"--help"}, Kind::kHelp, {}, ""},
      {{"-help=false"}, Kind::kHelp, {}, ""},
      {{"-amend", "-h", "-bogus"}, Kind::kHelp, {}, ""},
      {{"-s"}, Kind::kError, {}, "flag provided but not defined: -s"},
      {{"-Amend"}, Kind::kError, {}, "flag provided but not defined: -Amend"},
      {{"--x=1"}, Kind::kError, {}, "flag provided but not defined: -x"},
      {{"-am"}, Kind::kError, {}, "flag provided but not defined: -am"},
      {{"-Samend"}, Kind::kError, {}, "flag provided but not defined: -Samend"},
      {{"-HELP"}, Kind::kError, {}, "flag provided but not defined: -HELP"},
      {{"---amend"}, Kind::kError, {}, "bad flag syntax: ---amend"},
      {{"-=x"}, Kind::kError, {}, "bad flag syntax: -=x"},
      {{"--=x"}, Kind::kError, {}, "bad flag syntax: --=x"},
      {{"-amend=yes"}, Kind::kError, {}, "invalid boolean value \"yes\" for -amend: parse error"},
      {{"-amend="}, Kind::kError, {}, "invalid boolean value \"\" for -amend: parse error"},
      {{"-S=\xff\xc2\xa0\t"}, Kind::kError, {},
       "invalid boolean value \"\\xff\\u00a0\\t\" for -S: parse error"},
      {{"-amend", "-x", "-S"}, Kind::kError, {}, "flag provided but not defined: -x"},
      {{"-retry", "--edit", "-dry-run=1"}, Kind::kRun,
       On({&Options::retry, &Options::edit, &Options::dry_run}), ""},
      {{"-signoff", "-no-verify", "--all", "-version"}, Kind::kRun,
       On({&Options::signoff, &Options::no_verify, &Options::all, &Options::version}), ""},
      {{"-all", "-all=false", "-no-verify=F"}, Kind::kRun, On({}), ""},
      {{"-no_verify"}, Kind::kError, {}, "flag provided but not defined: -no_verify"},
      {{"-dryrun"}, Kind::kError, {}, "flag provided but not defined: -dryrun"},
      {{"-no-verify=x"}, Kind::kError, {},
       "invalid boolean value \"x\" for -no-verify: parse error"},
  };
  for (const Case& c : cases) {
    const Expected<CommandLine> result = ScanArguments(c.arguments);
    const std::string name = Describe(c.arguments);
    // ok() has to be asked first: value() on a failure would stop a build with assertions before
    // the row could be reported.
    const Kind kind = !result.ok() ? Kind::kError : result.value().help ? Kind::kHelp : Kind::kRun;
    // Ends the whole test on a mismatch, so the value() and error() calls below are reached only
    // when the result really is of the expected kind.
    ASSERT_EQ(kind, c.kind) << name;
    if (c.kind == Kind::kRun) {
      EXPECT_TRUE(result.value().options == c.options) << name;
    }
    if (c.kind == Kind::kError) {
      // The full text is compared, so a change of wording or quoting in ScanArguments needs the
      // matching rows changed as well.
      EXPECT_EQ(result.error().text(), c.error) << name;
    }
  }
}

// Once a switch that takes operands is on, the first word ends the options and everything from
// there on is kept as it stands, even if it looks like a switch.
TEST(ScanArguments, TheCheckSwitchesAndTheArgumentsLeftAfterTheOptions) {
  // There is no member for git_editor: its row expects both check flags off and is told apart by
  // its operand being accepted at all.
  struct OperandCase {
    std::vector<std::string_view> arguments;
    bool check, check_range;
    std::vector<std::string_view> operands;
  };
  // Only the first "--" is dropped: {"-check", "--", "--", "x"} leaves "--" and "x". In {"a",
  // "-check-range", "b", "-S"} the a is collected during the scan, b stops it, and b and -S are
  // appended after, so the order of the command line is kept.
  const OperandCase cases[] = {
      {{"-check"}, true, false, {}},
      {{"-check", ".git/COMMIT_EDITMSG"}, true, false, {".git/COMMIT_EDITMSG"}},
      {{"--check", "-"}, true, false, {"-"}},
      {{"-check", "--", "-file"}, true, false, {"-file"}},
      {{"-check", "--", "--", "x"}, true, false, {"--", "x"}},
      {{"-check-range", "origin/main..HEAD"}, false, true, {"origin/main..HEAD"}},
      {{"-check-range", "a..b", "-S", "c"}, false, true, {"a..b", "-S", "c"}},
      {{"-check-range", "--", "--all"}, false, true, {"--all"}},
      {{"-check-range", "a..b", "--since=x"}, false, true, {"a..b", "--since=x"}},
      // Before -check is on, a word does not end the options.
      {{"notes.txt", "-check"}, true, false, {"notes.txt"}},
      {{"a", "-check-range", "b", "-S"}, false, true, {"a", "b", "-S"}},
      {{"-check", "file", "-x"}, true, false, {"file", "-x"}},
      {{"-dry-run", "-check", "", "x"}, true, false, {"", "x"}},
      // git's editor slot hands over one file.
      {{"-git-editor", "/repo/.git/COMMIT_EDITMSG"}, false, false, {"/repo/.git/COMMIT_EDITMSG"}},
  };
  for (const OperandCase& c : cases) {
    const Expected<CommandLine> result = ScanArguments(c.arguments);
    const std::string name = Describe(c.arguments);
    ASSERT_TRUE(result.ok()) << name;
    EXPECT_EQ(result.value().options.check, c.check) << name;
    EXPECT_EQ(result.value().options.check_range, c.check_range) << name;
    // Compares the characters and the order of the operands, not where the views point.
    EXPECT_EQ(result.value().operands, c.operands) << name;
  }
  // A name that merely begins with a known one is not accepted, nor cut down to it.
  EXPECT_EQ(ScanArguments(std::vector<std::string_view>{"-check-ranges"}).error().text(),
            "flag provided but not defined: -check-ranges");
}

// -retry keeps a kept switch unless the command line names it, so the scan records which
// switches were named as well as their values.
TEST(ScanArguments, RecordsWhichSwitchesWereNamed) {
  // The same arguments with two expectations: the final values, and the switches that were named
  // at all.
  struct GivenCase {
    std::vector<std::string_view> arguments;
    Options options, given;
  };
  // {"-S", "-S=0", "-edit=1"} ends with sign off in options but on in given, because turning a
  // switch off also names it. In {"-check", "file", "-all"} the word file ends the options, so
  // -all is an operand and shows in neither.
  const GivenCase cases[] = {
      {{}, On({}), On({})},
      {{"-retry"}, On({&Options::retry}), On({&Options::retry})},
      {{"-retry", "-signoff=false", "--amend"}, On({&Options::retry, &Options::amend}),
       On({&Options::retry, &Options::signoff, &Options::amend})},
      {{"-S", "-S=0", "-edit=1"}, On({&Options::edit}), On({&Options::sign, &Options::edit})},
      {{"-check", "file", "-all"}, On({&Options::check}), On({&Options::check})},
  };
  for (const GivenCase& c : cases) {
    const Expected<CommandLine> result = ScanArguments(c.arguments);
    ASSERT_TRUE(result.ok()) << Describe(c.arguments);
    EXPECT_TRUE(result.value().options == c.options) << Describe(c.arguments);
    EXPECT_TRUE(result.value().given == c.given) << Describe(c.arguments);
  }
}

// The kept file and the retry hint name the git switches as the user types them: each name
// must be the option that sets its flag, and only that flag.
TEST(ScanArguments, EveryGitSwitchsNameIsItsOption) {
  for (const GitSwitch& option : kGitSwitches) {
    const std::string argument = "-" + std::string(option.name);
    // The temporary vector is gone after this statement. That is harmless to the result, whose
    // operands would be views of argument's characters, not of the vector.
    const Expected<CommandLine> result = ScanArguments(std::vector<std::string_view>{argument});
    ASSERT_TRUE(result.ok()) << argument;
    Options expected;
    // The flag pointer from kGitSwitches is applied to a fresh Options, so the comparison fails if
    // the option table maps the same name to another field.
    expected.*(option.flag) = true;
    EXPECT_TRUE(result.value().options == expected) << argument;
  }
}

TEST(UsageText, ListsTheSwitchesSortedByName) {
  const std::string first_three =
      "  -S\t对commit进行签名\n"
      "  -amend\n    \t覆盖上次提交信息\n"
      "  -author\n    \t关于本软件开发者\n";
  // Counts UTF-8 bytes, three for each Chinese character: 27 + 39 + 40 = 106. Another encoding of
  // the literals would change the sum.
  EXPECT_EQ(first_three.size(), 106u);
  // Byte order puts the upper-case S first and sorts the new switches in among the others.
  const std::string entries =
      "  -S\t对commit进行签名\n"
      "  -all\n    \t自动暂存所有已跟踪文件的改动\n"
      "  -amend\n    \t覆盖上次提交信息\n"
      "  -author\n    \t关于本软件开发者\n"
      "  -check\n    \t检查文件(缺省为标准输入)中的提交信息是否符合格式\n"
      "  -check-range\n    \t检查 git log 所列各提交的信息是否符合格式\n"
      "  -dry-run\n    \t只显示提交信息而不提交\n"
      "  -edit\n    \t提交前在编辑器中修改提交信息\n"
      "  -git-editor\n    \t供 git 作为编辑器调用(由 -install-hooks 设置)\n"
      "  -install-hooks\n    \t安装钩子, 让 git commit 也提问并检查提交信息\n"
      "  -no-verify\n    \t跳过pre-commit和commit-msg钩子\n"
      "  -retry\n    \t重新提交上次被拒绝的提交信息\n"
      "  -signoff\n    \t在提交信息末尾添加Signed-off-by行\n"
      "  -uninstall-hooks\n    \t删除 ccommit 的钩子, 恢复原来的编辑器设置\n"
      "  -verbose\n    \t与 -check-range 同用: 为每个不符合格式的提交显示完整报告\n"
      "  -version\n    \t显示版本号\n";
  // The program name is printed as given, path included. Every row of the table has its entry
  // here, so a new switch needs one at its sorted place; a name sorts before its own extensions,
  // as -check does before -check-range.
  EXPECT_EQ(UsageText("./bin/ccommit"), "Usage of ./bin/ccommit:\n" + entries);
}

}  // namespace
