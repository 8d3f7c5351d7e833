// The command line as a user sees it: help, option errors and their quoting, arguments that
// are not options, which switches reach git, and the about block.

#include <regex>
#include <string>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"

namespace e2e {
namespace {

// The arguments as one readable line for failure messages: bytes outside printable ASCII
// are shown as \xNN.
std::string Show(const std::vector<std::string>& args) {
  // Gives for example ['-S', 'a\xff']: every argument stands in its own single quotes, so empty
  // arguments and trailing spaces stay visible.
  std::string shown = "[";
  for (const std::string& arg : args) {
    // The opening bracket is already there, so a size above 1 means an argument was written before
    // and a separator is due.
    if (shown.size() > 1) shown += ", ";
    shown += '\'';
    for (const char c : arg) {
      // Plain char may be signed: without the cast, byte 0xff would be negative and reach %02x
      // sign-extended as ffffffff instead of ff.
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7f) {
        shown += c;
      } else {
        // An escape is four characters and the terminating null, so eight bytes always hold it.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        shown += escaped;
      }
    }
    shown += '\'';
  }
  return shown + "]";
}

class OptionsTest : public E2ETest {
 protected:
  // Clears the record first, because the cases of one test share a sandbox: otherwise
  // sandbox_.Record() could still show git run by an earlier case. The default input answers every
  // question, so a run that wrongly gets past the options would go on to commit and be noticed.
  Result RunWith(const std::vector<std::string>& args,
                 std::string_view input = kMinimalAnswers) {
    sandbox_.ClearRecord();
    return RunCommand(sandbox_.Ccommit(args, std::string(input)));
  }
};

TEST_F(OptionsTest, HelpPrintsOnlyTheUsageTextAndSucceeds) {
  // Help wins as soon as the scan reaches it: the undefined -s and the bad value in -amend=x come
  // later and are not reported. Options before it must be valid. A value given to help is not
  // looked at, so even -help=false prints the usage text.
  const std::vector<std::vector<std::string>> cases = {
      {"-h"},         {"--h"},        {"-help"},        {"--help"},      {"-help=false"},
      {"-help=nonsense"}, {"-amend", "-h"}, {"-h", "-s"}, {"-S=0", "--help", "-amend=x"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(Show(args));
    const Result result = RunWith(args);
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.err, Usage(CcommitPath()));
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(sandbox_.Record().ran);
  }
}

TEST_F(OptionsTest, UsageNamesTheProgramAsItWasStarted) {
  sandbox_.Symlink(CcommitPath(), "cc");
  // The directory has to exist, or the path sub/../cc could not be resolved.
  sandbox_.MakeDir("sub");
  for (const std::string& program : {CcommitPath(), std::string("./cc"), std::string("sub/../cc")}) {
    SCOPED_TRACE(program);
    Command command = sandbox_.Ccommit({"-help"}, "");
    // Only the program path is replaced; arguments and environment stay as Ccommit built them. The
    // usage text must repeat this path unchanged, with neither the link followed nor sub/..
    // shortened.
    command.program = program;
    const Result result = RunCommand(command);
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.err, Usage(program));
  }
}

// Shared by the two tests of option errors. Both expect standard error to be exactly the message,
// a line feed and the usage text.
struct ErrorCase {
  std::vector<std::string> args;
  std::string message;  // the line before the usage text, without its line feed
};

TEST_F(OptionsTest, OptionErrorsPrintTheMessageAndTheUsageTextAndExitTwo) {
  // An undefined option is named with one dash and without its value: --nope=a=b is reported as
  // -nope. A syntax error repeats the whole argument. Names are case-sensitive, cannot be
  // shortened (-amen) and cannot be joined (-aS). The first error ends the scan, so -s before -h
  // is an error, and -author does not hide a bad option after it.
  const std::vector<ErrorCase> cases = {
      {{"-s"}, "flag provided but not defined: -s"},
      {{"-Amend"}, "flag provided but not defined: -Amend"},
      {{"--x=1"}, "flag provided but not defined: -x"},
      {{"-amen"}, "flag provided but not defined: -amen"},
      {{"-aS"}, "flag provided but not defined: -aS"},
      {{"-amend", "-S", "--nope=a=b"}, "flag provided but not defined: -nope"},
      {{"-author", "-s"}, "flag provided but not defined: -s"},
      {{"-s", "-h"}, "flag provided but not defined: -s"},
      {{"---amend"}, "bad flag syntax: ---amend"},
      {{"-=x"}, "bad flag syntax: -=x"},
      {{"--=amend"}, "bad flag syntax: --=amend"},
      {{"----"}, "bad flag syntax: ----"},
      {{"-amend=yes"}, "invalid boolean value \"yes\" for -amend: parse error"},
      {{"-amend="}, "invalid boolean value \"\" for -amend: parse error"},
      {{"-S=1=2"}, "invalid boolean value \"1=2\" for -S: parse error"},
      {{"--author=TRUE "}, "invalid boolean value \"TRUE \" for -author: parse error"},
      {{"-amend=tRUE"}, "invalid boolean value \"tRUE\" for -amend: parse error"},
      {{"-amend=是"}, "invalid boolean value \"是\" for -amend: parse error"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(Show(c.args));
    const Result result = RunWith(c.args);
    EXPECT_EQ(result.Describe(), "exit 2");
    EXPECT_EQ(result.err, c.message + "\n" + Usage(CcommitPath()));
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(sandbox_.Record().ran);
  }
}

// Only -check and -check-range take arguments that are not options. Any other such argument,
// wherever it stands and whether or not a person is at the terminal, is an option error
// before anything is asked or committed: a stray word must not switch off the options after
// it (as "ccommit src/x.c -dry-run" once made a real commit).
TEST_F(OptionsTest, AnArgumentThatIsNotAnOptionIsAnOptionError) {
  // A switch takes a value only after an equals sign, so in "-amend false" the second word is a
  // stray argument. After "--" even a known option such as -amend counts as one. Turning
  // -check-range off with =false also withdraws its permission to take arguments. The message
  // quotes the empty argument and the one with a space, and shows the others bare.
  const std::vector<ErrorCase> cases = {
      {{"src/x.c", "-dry-run"}, "unexpected argument: src/x.c"},
      {{"help"}, "unexpected argument: help"},
      {{"fix: typo"}, "unexpected argument: \"fix: typo\""},
      {{"-amend", "false"}, "unexpected argument: false"},
      {{"-S", "notes.txt", "-amend"}, "unexpected argument: notes.txt"},
      {{""}, "unexpected argument: \"\""},
      {{"-"}, "unexpected argument: -"},
      {{"--", "x"}, "unexpected argument: x"},
      {{"-S", "--", "-amend"}, "unexpected argument: -amend"},
      {{"-check-range=false", "HEAD~3.."}, "unexpected argument: HEAD~3.."},
      {{"-retry", "HEAD"}, "unexpected argument: HEAD"},
  };
  for (const bool terminal : {false, true}) {
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(Show(c.args) + (terminal ? " on a terminal" : " piped"));
      // RunWith cannot choose the kind of standard input, so its steps are repeated here,
      // including the clearing.
      sandbox_.ClearRecord();
      Command command = sandbox_.Ccommit(c.args, std::string(kMinimalAnswers));
      if (terminal) command.stdin_kind = Input::kTerminal;
      const Result result = RunCommand(command);
      EXPECT_EQ(result.Describe(), "exit 2");
      EXPECT_EQ(result.err, c.message + "\n" + Usage(CcommitPath()));
      EXPECT_EQ(result.out, "");
      EXPECT_FALSE(sandbox_.Record().ran);
    }
  }
}

// The value in "invalid boolean value" is quoted: escapes for quotes, backslashes, control
// bytes, bytes that are not UTF-8 and characters that are not printable; printable
// characters of any script stay as they are.
TEST_F(OptionsTest, InvalidValuesAreQuoted) {
  // The value holds the raw bytes passed after "-amend="; quoted is the exact text expected in the
  // message, with its surrounding double quotes.
  struct QuoteCase {
    std::string value;
    std::string quoted;
  };
  const std::vector<QuoteCase> cases = {
      {"a\xff\xc2\xa0" "b", R"("a\xff\u00a0b")"},
      {"\"\\", R"("\"\\")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"\x01\x1b\x1f\x7f", R"("\x01\x1b\x1f\x7f")"},
      {"soft\xc2\xadhyphen", R"("soft\u00adhyphen")"},
      {"\xe2\x80\xa8\xe2\x80\x8b\xef\xbb\xbf", R"("\u2028\u200b\ufeff")"},
      {"\xee\x80\x80\xf4\x8f\xbf\xbf", R"("\ue000\U0010ffff")"},
      {"\xc0\x80\xed\xa0\x80\xe4\xb8", R"("\xc0\x80\xed\xa0\x80\xe4\xb8")"},
      {"中文 é e\xcc\x81 \xf0\x9f\x98\x80 \xe2\x82\xac", "\"中文 é e\xcc\x81 \xf0\x9f\x98\x80 \xe2\x82\xac\""},
      {"\xe3\x80\x80", R"("\u3000")"},
  };
  for (const QuoteCase& c : cases) {
    const std::vector<std::string> args = {"-amend=" + c.value};
    SCOPED_TRACE(Show(args));
    const Result result = RunWith(args);
    EXPECT_EQ(result.Describe(), "exit 2");
    EXPECT_EQ(result.err, "invalid boolean value " + c.quoted + " for -amend: parse error\n" +
                              Usage(CcommitPath()));
  }
}

struct ScanCase {
  std::vector<std::string> args;
  std::vector<std::string> git_options;  // what git gets between "commit" and "-F"
};

TEST_F(OptionsTest, SwitchesReachGitInAFixedOrderWhateverTheCommandLine) {
  // The last setting of a switch wins, whatever came before it. Git gets --amend before -S even
  // when they were typed the other way round, always in the one spelling, and -author is never
  // passed on.
  const std::vector<ScanCase> cases = {
      {{}, {}},
      {{"-amend"}, {"--amend"}},
      {{"-S"}, {"-S"}},
      {{"-amend", "-S"}, {"--amend", "-S"}},
      {{"-S", "-amend"}, {"--amend", "-S"}},
      {{"--S", "--amend"}, {"--amend", "-S"}},
      {{"-amend", "-amend=false"}, {}},
      {{"-amend=false", "-amend"}, {"--amend"}},
      {{"-S=1", "-amend=t"}, {"--amend", "-S"}},
      {{"-S=T", "-S=TRUE", "-S=true", "-S=True"}, {"-S"}},
      {{"-S", "-S=0"}, {}},
      {{"-S", "-S=f"}, {}},
      {{"-S", "-S=F"}, {}},
      {{"-S", "-S=FALSE"}, {}},
      {{"-S", "-S=False"}, {}},
      {{"-author=false"}, {}},
      {{"-author=0", "-S"}, {"-S"}},
      {{"-author", "-author=F", "-amend"}, {"--amend"}},
      // "--" ends the options and is not an argument itself.
      {{"--"}, {}},
      {{"-amend", "-S", "--"}, {"--amend", "-S"}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(Show(c.args));
    const Result result = RunWith(c.args);
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, SessionAsked() + "\n");
    const fake_git::Record record = sandbox_.Record();
    // Stops here if git did not run, since the checks below need its arguments.
    ASSERT_TRUE(record.ran);
    std::vector<std::string> expected = {"git", "commit"};
    expected.insert(expected.end(), c.git_options.begin(), c.git_options.end());
    expected.push_back("-F");
    // One more than expected, for the file name after -F, which is left out of the comparison. For
    // {"-S"} expected holds git, commit, -S and -F, so argv must have 5 entries. Asserted first
    // because end() - 1 is invalid on an empty vector.
    ASSERT_EQ(record.argv.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(record.argv.begin(), record.argv.end() - 1), expected);
    EXPECT_EQ(record.message, std::string(kMinimalMessage));
  }
}

TEST_F(OptionsTest, AuthorPrintsTheAboutBlockOnly) {
  // With -author on, the other switches have no effect and git is not started. As with them, the
  // last value counts: -author=0 followed by -author=1 prints the block.
  const std::vector<std::vector<std::string>> cases = {
      {"-author"}, {"--author"}, {"-author=true"}, {"-author", "-amend"},
      {"-amend", "-author", "-S"}, {"-author=0", "-author=1"},
  };
  const std::string rule(40, '-');
  // Output of the first case, against which the later ones are compared byte for byte; the
  // patterns below alone would let the details differ between runs.
  std::string first_block;
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(Show(args));
    const Result result = RunWith(args);
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(sandbox_.Record().ran);
    const std::vector<std::string> lines = Lines(result.out);
    // Fatal, because lines[0] to lines[5] are read below. Each line keeps its line feed, which is
    // why the expected texts and patterns end in one.
    ASSERT_EQ(lines.size(), 6u) << result.out;
    // regex_match has to match the whole line, so extra text or a space after the address fails.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("welcome to our website [^ \n]+\n")))
        << lines[0];
    EXPECT_EQ(lines[1], rule + "\n");
    // Full-width colons (U+FF1A), no space after them.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("腾讯扣扣：[^ \n]+\n"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("电子邮箱：[^ \n]+@[^ \n]+\n"))) << lines[3];
    EXPECT_EQ(lines[4], rule + "\n");
    // Asks only for four digits in a row and, somewhere after them, an @ sign; the rest of the
    // line is free.
    EXPECT_TRUE(std::regex_match(lines[5], std::regex("[^\n]*[0-9]{4}[^\n]*@[^\n]*\n")))
        << lines[5];
    if (first_block.empty()) first_block = result.out;
    EXPECT_EQ(result.out, first_block);
  }
}

}  // namespace
}  // namespace e2e
