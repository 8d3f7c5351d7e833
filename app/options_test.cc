#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Kind { kRun, kHelp, kError };

struct Case {
  std::vector<std::string_view> arguments;
  Kind kind;
  Options options;    // with kRun
  std::string error;  // with kError
};

std::string Describe(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (std::string_view argument : arguments) text.append("[").append(argument).append("]");
  return text;
}

TEST(ScanArguments, SwitchesValuesAndWhereScanningStops) {
  const Case cases[] = {
      {{}, Kind::kRun, {}, ""},
      {{"-amend"}, Kind::kRun, {true, false, false}, ""},
      {{"--amend"}, Kind::kRun, {true, false, false}, ""},
      {{"-S", "-amend"}, Kind::kRun, {true, true, false}, ""},
      {{"-amend", "-S"}, Kind::kRun, {true, true, false}, ""},
      {{"-author", "-amend"}, Kind::kRun, {true, false, true}, ""},
      {{"-author=false"}, Kind::kRun, {false, false, false}, ""},
      {{"-amend=1=2"}, Kind::kError, {}, "invalid boolean value \"1=2\" for -amend: parse error"},
      {{"-amend", "-amend=false"}, Kind::kRun, {false, false, false}, ""},
      {{"-amend=false", "-amend"}, Kind::kRun, {true, false, false}, ""},
      {{"-amend", "false"}, Kind::kRun, {true, false, false}, ""},
      {{"notes.txt", "-S"}, Kind::kRun, {false, false, false}, ""},
      {{"-", "-S"}, Kind::kRun, {false, false, false}, ""},
      {{"", "-S"}, Kind::kRun, {false, false, false}, ""},
      {{"--", "-S"}, Kind::kRun, {false, false, false}, ""},
      {{"-S", "--", "-bogus"}, Kind::kRun, {false, true, false}, ""},
      {{"-S=t", "-amend=T", "-author=0"}, Kind::kRun, {true, true, false}, ""},
      {{"-S=TRUE", "-amend=True", "-author=true"}, Kind::kRun, {true, true, true}, ""},
      {{"-S=F", "-amend=FALSE", "-author=f"}, Kind::kRun, {false, false, false}, ""},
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
  };
  for (const Case& c : cases) {
    const Expected<CommandLine> result = ScanArguments(c.arguments);
    const std::string name = Describe(c.arguments);
    const Kind kind = !result.ok() ? Kind::kError : result.value().help ? Kind::kHelp : Kind::kRun;
    ASSERT_EQ(kind, c.kind) << name;
    if (c.kind == Kind::kRun) {
      EXPECT_EQ(result.value().options.amend, c.options.amend) << name;
      EXPECT_EQ(result.value().options.S, c.options.S) << name;
      EXPECT_EQ(result.value().options.author, c.options.author) << name;
    }
    if (c.kind == Kind::kError) {
      EXPECT_EQ(result.error().text(), c.error) << name;
    }
  }
}

TEST(ScanArguments, TheCheckSwitchesAndTheArgumentsLeftAfterTheOptions) {
  struct OperandCase {
    std::vector<std::string_view> arguments;
    bool check, check_range;
    std::vector<std::string_view> operands;
  };
  const OperandCase cases[] = {
      {{"-check"}, true, false, {}},
      {{"-check", ".git/COMMIT_EDITMSG"}, true, false, {".git/COMMIT_EDITMSG"}},
      {{"--check", "-"}, true, false, {"-"}},
      {{"-check", "--", "-file"}, true, false, {"-file"}},
      {{"-check", "--", "--", "x"}, true, false, {"--", "x"}},
      {{"-check-range", "origin/main..HEAD"}, false, true, {"origin/main..HEAD"}},
      {{"-check-range", "a..b", "-S", "c"}, false, true, {"a..b", "-S", "c"}},
      {{"-check-range=false", "HEAD~20.."}, false, false, {"HEAD~20.."}},
      {{"-check-range", "--", "--all"}, false, true, {"--all"}},
      {{"", "x"}, false, false, {"", "x"}},
  };
  for (const OperandCase& c : cases) {
    const Expected<CommandLine> result = ScanArguments(c.arguments);
    const std::string name = Describe(c.arguments);
    ASSERT_TRUE(result.ok()) << name;
    EXPECT_EQ(result.value().options.check, c.check) << name;
    EXPECT_EQ(result.value().options.check_range, c.check_range) << name;
    EXPECT_EQ(result.value().operands, c.operands) << name;
  }
  EXPECT_EQ(ScanArguments(std::vector<std::string_view>{"-check-ranges"}).error().text(),
            "flag provided but not defined: -check-ranges");
}

TEST(UsageText, ListsTheSwitchesSortedByName) {
  const std::string entries =
      "  -S\t对commit进行签名\n"
      "  -amend\n    \t覆盖上次提交信息\n"
      "  -author\n    \t关于本软件开发者\n"
      "  -check\n    \t检查文件(缺省为标准输入)中的提交信息是否符合格式\n"
      "  -check-range\n    \t检查 git log 所列各提交的信息是否符合格式\n";
  EXPECT_EQ(UsageText("./bin/ccommit"), "Usage of ./bin/ccommit:\n" + entries);
}

}  // namespace
