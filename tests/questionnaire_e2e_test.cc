// The questionnaire as a user sees it on standard output, and the message it gives git: the
// list and prompts, choosing the type, re-asking, trimming, line ends, long answers, and
// input that ends before the required answers.

#include <string>
#include <vector>

#include "e2e_texts.h"
#include "harness.h"

namespace e2e {
namespace {

// Runs ccommit with scripted answers on standard input and compares its exit status, its exact
// output and the message that the fake git recorded. A test passes its lines to Answer, which
// clears the old record and runs the program; Message() and Record() then describe that run, so
// they are read after it. Expected output is put together from the prompt helpers in the order of
// the questions, with a question repeated where it must be asked again. Where the fake git prints
// nothing, a successful session still ends with one line feed, hence the "\n" added to those
// expectations.
constexpr Input kFileAndPipe[] = {Input::kFile, Input::kPipe};

// Labels the input kind in failure traces. The switch has no default, so a compiler that warns
// about unhandled enumerators can point out a new kind; the "?" after it only serves values
// outside the list.
const char* Name(Input kind) {
  switch (kind) {
    case Input::kFile: return "file";
    case Input::kPipe: return "pipe";
    case Input::kNull: return "/dev/null";
    case Input::kClosed: return "closed";
    case Input::kUnreadable: return "unreadable";
    case Input::kTerminal: return "terminal";
  }
  return "?";
}

class QuestionnaireTest : public E2ETest {
 protected:
  // Answers the questions with input and gives the result; git (the fake) prints git_output.
  Result Answer(std::string_view input, Input kind = Input::kFile,
                std::string_view git_output = "") {
    // Tests call this in a loop on one sandbox. Without the clearing, a run that never reached git
    // could pass on the message left by the case before it.
    sandbox_.ClearRecord();
    Command command = sandbox_.Ccommit(
        {}, std::string(input),
        git_output.empty() ? "" : fake_git::Actions({fake_git::Out(git_output)}));
    command.stdin_kind = kind;
    return RunCommand(command);
  }

  // Stays optional so that a run without a recorded message fails the comparison instead of
  // reading a missing value.
  std::optional<std::string> Message() { return sandbox_.Record().message; }
};

TEST_F(QuestionnaireTest, AWholeSessionShowsTheListThePromptsAndGitsOutput) {
  // Ends in one line feed, and the expected output adds no second one.
  const std::string git_output =
      "[main 3ba7ba8] feat(parser): add option\n 1 file changed, 1 insertion(+)\n";
  for (const Input kind : kFileAndPipe) {
    SCOPED_TRACE(Name(kind));
    // Six lines for six questions: type, scope, subject, body, breaking change, closed issues. The
    // two blank ones leave no trace in the message, which goes from the header straight to "Closes
    // fix #12" with no line feed at its end.
    const Result result = Answer("1\nparser\nadd option\n\n\n#12\n", kind, git_output);
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, SessionAsked() + git_output);
    EXPECT_EQ(Message(), "feat(parser): add option\n\nCloses fix #12");
  }
}

TEST_F(QuestionnaireTest, TypeAnswersThatChooseDocs) {
  // All of these mean the third type: a plus sign, leading zeros of any length, surrounding white
  // space and a carriage return do not matter, and the keyword works as well as the number. The
  // ideographic space and the 3 are separate literals because a hex escape takes in every hex
  // digit that follows it.
  const std::vector<std::string> answers = {
      "3",     "+3",    "03",     "0003",   "000000000000000000000000000003",
      " 3 ",   "\t+03\t", "\xe3\x80\x80" "3\xe3\x80\x80", "3\r", "docs",
      " docs ", "docs\r",
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE("answer '" + answer + "'");
    // Input stops after the subject, yet the full session is expected: the three optional
    // questions are still shown, and end of input counts as a blank answer to each.
    const Result result = Answer(answer + "\nscope\nsubject\n");
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.out, SessionAsked() + "\n");
    EXPECT_EQ(Message(), "docs(scope): subject\n\n");
  }
}

TEST_F(QuestionnaireTest, TypeAnswersThatMatchNothingListTheTypesAgain) {
  // Near misses. Keywords must match whole and in lower case, and numbers must lie in 1 to 8, so 0
  // and 9 test both edges. The long numbers sit at and beyond the limits of a signed 64-bit
  // integer: they must be refused, not wrapped or cut to a number that is on the list.
  const std::vector<std::string> answers = {
      "Docs", "doc", "DOCS", "docs docs", "-3", "0", "-0", "9", "3.0", "0x3",
      "\xef\xbc\x93",  // full-width digit three
      "+", "-", "++3", "+-3", "3 3", "1_0", "9223372036854775807", "9223372036854775808",
      "-9223372036854775808", "99999999999999999999999",
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE("answer '" + answer + "'");
    const Result result = Answer(answer + "\n3\nscope\nsubject\n");
    EXPECT_EQ(result.Describe(), "exit 0");
    // RestAsked() begins with the scope prompt, so the second TypeAsked() is the repeat caused by
    // the refused answer.
    EXPECT_EQ(result.out, TypeAsked() + TypeAsked() + RestAsked() + "\n");
    EXPECT_EQ(Message(), "docs(scope): subject\n\n");
  }
}

TEST_F(QuestionnaireTest, BlankRequiredAnswersAskAgain) {
  // The lone carriage return is what an empty line with a CR LF end leaves once the line feed is
  // gone.
  const std::vector<std::string> blanks = {
      "",
      " ",
      "\t \t",
      "\r",
      "\x0b\x0c",
      "\xe3\x80\x80\xe3\x80\x80",              // U+3000 ideographic space
      "\xc2\xa0\xe2\x80\x83",                  // U+00A0, U+2003
      "\xc2\x85",                              // U+0085
      "\xe2\x80\xa8\xe2\x80\xa9",              // U+2028, U+2029
      "\xe2\x80\xaf\xe2\x81\x9f\xe1\x9a\x80",  // U+202F, U+205F, U+1680
  };
  struct Question {
    const char* name;
    std::string input_before;    // answers before the blank one
    std::string input_after;     // answers after it
    std::string expected_out;    // everything shown, git's empty output included
  };
  // The subject row spells out its prompts because the repeat falls in the middle of what
  // RestAsked() covers. The scope row can put one extra scope prompt in front of it.
  const std::vector<Question> questions = {
      {"type", "", "1\nscope\nsubject\n", TypeAsked() + TypeAsked() + RestAsked() + "\n"},
      {"scope", "1\n", "scope\nsubject\n",
       TypeAsked() + Asked(kScopePrompt) + RestAsked() + "\n"},
      {"subject", "1\nscope\n", "subject\n",
       TypeAsked() + Asked(kScopePrompt) + Asked(kSubjectPrompt) + Asked(kSubjectPrompt) +
           Asked(kBodyPrompt) + Asked(kBreakingPrompt) + Asked(kClosesPrompt) + "\n"},
  };
  for (const Question& question : questions) {
    for (const std::string& blank : blanks) {
      SCOPED_TRACE(std::string(question.name) + " answered '" + blank + "'");
      const Result result = Answer(question.input_before + blank + "\n" + question.input_after);
      EXPECT_EQ(result.Describe(), "exit 0");
      EXPECT_EQ(result.out, question.expected_out);
      // The blank answer must leave nothing behind: the message is the same for each question and
      // each kind of blank.
      EXPECT_EQ(Message(), std::string(kMinimalMessage));
    }
  }
}

// A body that is only the breaking-change keyword would give a message that -check refuses: the
// body question is asked again, as a required question is after a blank answer.
TEST_F(QuestionnaireTest, ABodyOfOnlyTheBreakingChangeKeywordAsksAgain) {
  struct Case {
    const char* name;
    std::string answers;  // to the body question and the two after it
    // How often the body prompt must appear, the first time included.
    int body_asked;
    std::string message;
  };
  // In "keyword twice", both keyword lines are refused, so the body is asked three times; x
  // becomes the body and y answers the breaking-change question. In the last row the repeated
  // question meets the end of input, which is taken as no body, because the required answers are
  // already there.
  const Case cases[] = {
      {"keyword, then a body", "BREAKING CHANGE:\nreal body\n\n\n", 2,
       "feat(scope): subject\n\nreal body\n\n"},
      {"hyphenated keyword with spaces, then none", "  BREAKING-CHANGE: \t\n\n\n\n", 2,
       std::string(kMinimalMessage)},
      {"keyword twice", "BREAKING CHANGE:\nBREAKING CHANGE:\nx\ny\n\n", 3,
       "feat(scope): subject\n\nx\n\nBREAKING CHANGE: y\n\n"},
      {"keyword with a text is a body", "BREAKING CHANGE: gone\n\n\n", 1,
       "feat(scope): subject\n\nBREAKING CHANGE: gone\n\n"},
      {"input ends after the keyword", "BREAKING CHANGE:\n", 2, std::string(kMinimalMessage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Answer("1\nscope\nsubject\n" + c.answers);
    EXPECT_EQ(result.Describe(), "exit 0");
    std::string asked = TypeAsked() + Asked(kScopePrompt) + Asked(kSubjectPrompt);
    for (int i = 0; i < c.body_asked; ++i) asked += Asked(kBodyPrompt);
    EXPECT_EQ(result.out, asked + Asked(kBreakingPrompt) + Asked(kClosesPrompt) + "\n");
    EXPECT_EQ(Message(), c.message);
  }
}

struct LayoutCase {
  const char* name;
  std::string input;
  std::string message;
};

TEST_F(QuestionnaireTest, AnswersBecomeTheMessageByteForByte) {
  // A message is the header and a blank line, then the body and the breaking change, each followed
  // by a blank line, then the closed issues without a final line feed. Bytes that only resemble
  // white space, such as U+200B, U+FEFF and 0x1C, must survive trimming, as must 0xFF and 0xFE,
  // which are not valid UTF-8.
  const std::vector<LayoutCase> cases = {
      {"header only", "1\nparser\nadd option\n\n\n\n", "feat(parser): add option\n\n"},
      {"all pieces",
       "2\nlogin\nreject empty passwords\nThe form sent empty passwords.\nsessions are "
       "dropped\n#12, #13\n",
       "fix(login): reject empty passwords\n\nThe form sent empty passwords.\n\n"
       "BREAKING CHANGE: sessions are dropped\n\nCloses fix #12, #13"},
      {"body only", "4\nui\nalign\nbody text\n\n\n", "style(ui): align\n\nbody text\n\n"},
      {"breaking change only", "5\ncore\nsplit\n\nold API gone\n\n",
       "refactor(core): split\n\nBREAKING CHANGE: old API gone\n\n"},
      {"closed issues only", "6\ndb\nindex\n\n\n#7\n", "perf(db): index\n\nCloses fix #7"},
      {"type by keyword", "test\nparser\ncover errors\n\n\n\n",
       "test(parser): cover errors\n\n"},
      {"CR LF line ends", "chore\r\nbuild\r\nbump\r\nbody\r\n\r\n#1\r\n",
       "chore(build): bump\n\nbody\n\nCloses fix #1"},
      {"last line without a line feed", "1\np\ns\nb\nc\n#7",
       "feat(p): s\n\nb\n\nBREAKING CHANGE: c\n\nCloses fix #7"},
      {"input ends after the required answers", "1\np\ns\n", "feat(p): s\n\n"},
      {"input ends inside the subject line", "1\np\ns", "feat(p): s\n\n"},
      {"answers after the sixth are not read", "8\nci\nx\n\n\n\nmore\nlines\n",
       "chore(ci): x\n\n"},
      {"inner white space kept, outer removed",
       "1\n  parser  \n\t fix login page \t\n  two  spaces\tinside \n\n\n",
       "feat(parser): fix login page\n\ntwo  spaces\tinside\n\n"},
      {"Unicode white space removed",
       "1\n\xe3\x80\x80解析器\xe3\x80\x80\n\xc2\xa0添加选项\xe2\x80\x83\n\xe2\x80\xa8\n\xc2\x85\n"
       "\xe2\x81\x9f\n",
       "feat(解析器): 添加选项\n\n"},
      {"characters that are not white space kept",
       "1\n\xe2\x80\x8bscope\xe2\x80\x8b\n\xef\xbb\xbfsubject\x1c\n\xff" "body\xfe\n"
       "\xe1\xa0\x8e" "bc\n\x1f#1\x1f\n",
       "feat(\xe2\x80\x8bscope\xe2\x80\x8b): \xef\xbb\xbfsubject\x1c\n\n\xff" "body\xfe\n\n"
       "BREAKING CHANGE: \xe1\xa0\x8e" "bc\n\nCloses fix \x1f#1\x1f"},
      {"nothing escaped", "1\n100%\n\"quoted\" \\back %s\n$HOME `x`\n\n\n",
       "feat(100%): \"quoted\" \\back %s\n\n$HOME `x`\n\n"},
  };
  for (const LayoutCase& c : cases) {
    for (const Input kind : kFileAndPipe) {
      SCOPED_TRACE(std::string(c.name) + ", input from a " + Name(kind));
      const Result result = Answer(c.input, kind);
      EXPECT_EQ(result.Describe(), "exit 0");
      // One expectation fits every row because no question is asked twice, and lines after the
      // sixth answer bring up no further prompt.
      EXPECT_EQ(result.out, SessionAsked() + "\n");
      EXPECT_EQ(Message(), c.message);
    }
  }
}

// Lines longer than the 4096-byte input buffer, with multi-byte characters and white space
// runs across its boundaries, are kept whole.
TEST_F(QuestionnaireTest, LongAnswersAreKeptWhole) {
  // 10,000 bytes with the digit last: a reader that dropped or split the line at a full buffer
  // would see a blank answer first.
  std::string type_answer(9999, ' ');
  type_answer += "3";
  std::string scope;
  // 6000 bytes of three-byte characters. As 4096 is not a multiple of three, a buffer can end
  // inside one, and trimming must still see it as white space.
  for (int i = 0; i < 2000; ++i) scope += "\xe3\x80\x80";  // U+3000
  scope += "scope";
  scope += std::string(3000, '\t');
  std::string subject;
  while (subject.size() < 10000) subject += "汉字ab";
  std::string body;
  while (body.size() < 10000) body += "体x ";
  // The loop leaves a space at the end, which trimming would remove; this word keeps the expected
  // body equal to what is typed.
  body += "end";
  const std::string input = type_answer + "\n" + scope + "\n" + subject + "\n" + body + "\n\n\n";
  for (const Input kind : kFileAndPipe) {
    SCOPED_TRACE(Name(kind));
    const Result result = Answer(input, kind);
    EXPECT_EQ(result.Describe(), "exit 0");
    EXPECT_EQ(result.out, SessionAsked() + "\n");
    EXPECT_EQ(Message(), "docs(scope): " + subject + "\n\n" + body + "\n\n");
  }
}

struct EndedCase {
  const char* name;
  std::string input;
  std::string shown;  // what is shown before the line that says input ended
};

// Input that is not a terminal and ends before the type, scope and subject are answered
// stops the program at once: no message file, no git.
TEST_F(QuestionnaireTest, InputEndingBeforeTheRequiredAnswersStops) {
  // Each refused answer adds one more prompt before the end is noticed: "\n \n" is two blank
  // answers, so the type is asked three times. The unfinished last line of two spaces also counts
  // as an answer, and the subject is asked once more.
  const std::vector<EndedCase> cases = {
      {"at the type question", "", TypeAsked()},
      {"after blank type answers", "\n \n", TypeAsked() + TypeAsked() + TypeAsked()},
      {"after an unknown type", "9\n", TypeAsked() + TypeAsked()},
      {"at the scope question", "1\n", TypeAsked() + Asked(kScopePrompt)},
      {"after a blank scope", "1\n\xe3\x80\x80\n",
       TypeAsked() + Asked(kScopePrompt) + Asked(kScopePrompt)},
      {"at the subject question", "1\nscope\n",
       TypeAsked() + Asked(kScopePrompt) + Asked(kSubjectPrompt)},
      {"after a blank subject without a line feed", "1\nscope\n  ",
       TypeAsked() + Asked(kScopePrompt) + Asked(kSubjectPrompt) + Asked(kSubjectPrompt)},
  };
  for (const EndedCase& c : cases) {
    for (const Input kind : kFileAndPipe) {
      SCOPED_TRACE(std::string(c.name) + ", input from a " + Name(kind));
      const Result result = Answer(c.input, kind);
      EXPECT_EQ(result.Describe(), "exit 1");
      // The notice belongs on standard output, after the prompts; standard error stays empty.
      EXPECT_EQ(result.out, c.shown + std::string(kInputEnded));
      EXPECT_EQ(result.err, "");
      EXPECT_FALSE(sandbox_.Record().ran);
    }
  }
  // Standard input that gives nothing at all: /dev/null, not open at start (ccommit puts
  // /dev/null there), or open for writing only so that reading fails, which is reported as
  // the read's own failure.
  for (const Input kind : {Input::kNull, Input::kClosed, Input::kUnreadable}) {
    SCOPED_TRACE(std::string("standard input ") + Name(kind));
    if (kind == Input::kClosed &&
        SkippedUnderWrapper("standard input closed",
                            "descriptor 0 free at start (a wrapper such as valgrind opens files "
                            "of its own, which can take it)")) {
      // Skips this kind only, so the unreadable input is still tested.
      continue;
    }
    const Result result = Answer("", kind);
    EXPECT_EQ(result.Describe(), "exit 1");
    EXPECT_EQ(result.out, TypeAsked() + (kind == Input::kUnreadable
                                             ? std::string("read: bad file descriptor\n")
                                             : std::string(kInputEnded)));
    EXPECT_FALSE(sandbox_.Record().ran);
  }
}

}  // namespace
}  // namespace e2e
