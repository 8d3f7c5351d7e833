// ccommit: asks for the parts of a Conventional Commits message and records the commit
// with git commit -F.

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/about.h"
#include "app/check_range.h"
#include "app/git_editor.h"
#include "app/options.h"
#include "app/session_contract.h"
#include "app/terminal_reader.h"
#include "base/fd_io.h"
#include "base/process_state.h"
#include "base/read_file.h"
#include "commit/amended.h"
#include "commit/commit.h"
#include "commit/hooks.h"
#include "commit/kept.h"
#include "commit/log.h"
#include "commit/preflight.h"
#include "message/check.h"
#include "message/layout.h"
#include "message/prefill.h"
#include "message/questions.h"
#include "message/report.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintFailure(const Error& failure) { WriteOut(failure.text() + "\n"); }

// -check [FILE]: the message in FILE, or on standard input without one or with "-", as git
// would keep it; a report and status 1 when it breaks a rule, the report and status 0 when it
// breaks only rules at the warning level.
int CheckFile(const std::vector<std::string_view>& operands, const Contract& contract) {
  const std::string path = operands.empty() ? "-" : std::string(operands[0]);
  Expected<std::string> message = path == "-" ? ReadToEnd(0, "/dev/stdin") : ReadFile(path);
  if (!message.ok()) {
    PrintFailure(message.error());
    return kExitFailure;
  }
  // A commit-msg hook runs this on every commit: git is asked only when it matters.
  const std::vector<std::string> comments = MayHoldComments(message.value())
                                                ? CommentPrefixes(GitCommentChar())
                                                : std::vector<std::string>();
  const std::vector<Violation> violations = CheckMessage(message.value(), contract, comments);
  if (violations.empty()) return 0;
  WriteOut(FormatReport(violations, contract));
  return HasError(violations) ? kExitFailure : 0;
}

// The exit status after git: git's own when it ran and exited, 1 after a failure.
int Finish(const Expected<int>& git_status) {
  if (git_status.ok()) return git_status.value();
  PrintFailure(git_status.error());
  return kExitFailure;
}

// -retry -dry-run: the switches the retry will use, on standard error, and the kept message,
// as it would be committed.
int PrintKept(const GitRequest& values, const GitRequest& given, bool english) {
  Expected<KeptMessage> kept = ReadKeptMessage();
  if (!kept.ok()) {
    PrintFailure(kept.error());
    return kExitFailure;
  }
  WriteErr(RetryUsesLine(RetryRequest(kept.value().request, values, given), english));
  WriteOut(kept.value().message);
  return 0;
}

// The questions, asked with reader, and the message their answers compose: the one entry of
// ccommit's own session and of a plain `git commit` in git's editor slot, so that both ask
// and compose alike. after_first is AskQuestions'.
// stripped: the prefixes of the lines git removes from the message afterwards (in its editor
// slot), which the questions refuse to lay out.
Expected<std::string> AskAndCompose(AnswerReader& reader, const Contract& contract,
                                    const std::function<Error()>& after_first = {},
                                    std::vector<std::string> stripped = {}) {
  // The questions ask by the team's contract; the answers point into it.
  Questionnaire questionnaire(contract);
  questionnaire.RefuseLinesBeginning(std::move(stripped));
  Expected<CommitAnswers> answers = questionnaire.AskAll(reader, after_first);
  if (!answers.ok()) return answers.error();
  return UnlessOutOfMemory("compose", [&] { return questionnaire.Compose(answers.value()); });
}

// -install-hooks or -uninstall-hooks: what was done, or the failure.
int ChangeHooks(const Expected<std::string>& done) {
  if (!done.ok()) {
    PrintFailure(done.error());
    return kExitFailure;
  }
  WriteOut(done.value());
  return 0;
}

// The contract of this run, its notes printed on standard error. Without one, the exit
// status: 2 when the text of the file that describes it is wrong (its one-line failure on
// standard error, as an option error is told), 1 when the system failed (the failure line, as
// any other failure).
std::optional<Contract> LoadContract(int& status) {
  bool file_fault = false;
  Expected<Contract> contract = LoadSessionContract(&file_fault);
  if (!contract.ok()) {
    if (file_fault) {
      WriteErr(contract.error().text() + "\n");
    } else {
      PrintFailure(contract.error());
    }
    status = file_fault ? kExitUsage : kExitFailure;
    return std::nullopt;
  }
  if (!contract.value().notes.empty()) WriteErr(NotesText(contract.value()));
  return std::move(contract.value());
}

int Run(int argc, char** argv) {
  const std::string_view program = argc > 0 ? argv[0] : "ccommit";
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const Expected<CommandLine> scan = ScanArguments(arguments);
  if (!scan.ok()) {
    WriteErr(scan.error().text() + "\n" + UsageText(program));
    return kExitUsage;
  }
  if (scan.value().help) {
    WriteErr(UsageText(program));
    return 0;
  }
  // The switches that replace the commit come first, in this order; a later one is then
  // ignored, as are the git switches when nothing is committed.
  const Options& options = scan.value().options;
  const std::vector<std::string_view>& operands = scan.value().operands;
  if (options.author) {
    Author();
    return 0;
  }
  if (options.version) {
    WriteOut(VersionText());
    return 0;
  }
  if (options.install_hooks && options.uninstall_hooks) {
    WriteErr("-install-hooks and -uninstall-hooks cannot be used together\n" +
             UsageText(program));
    return kExitUsage;
  }
  if (options.install_hooks) return ChangeHooks(InstallHooks(EnglishHere()));
  if (options.uninstall_hooks) return ChangeHooks(UninstallHooks(EnglishHere()));
  if (options.git_editor) {
    if (operands.size() != 1) {
      WriteErr("-git-editor takes one file, not " + std::to_string(operands.size()) + "\n" +
               UsageText(program));
      return kExitUsage;
    }
    // The contract is read only for the questions: every file handed to the real editor
    // (git rebase -i's too) must open whatever the contract's file holds.
    // git commit --amend starts from the old message's answers, as -amend does.
    return RunGitEditor(std::string(operands[0]),
                        [](AnswerReader& reader, const std::optional<std::string>& amended,
                           const std::vector<std::string>& stripped) -> Expected<std::string> {
                          bool file_fault = false;
                          Expected<Contract> contract = LoadSessionContract(&file_fault);
                          if (!contract.ok()) return contract.error();
                          if (!contract.value().notes.empty()) {
                            WriteErr(NotesText(contract.value()));
                          }
                          if (amended && reader.edits()) {
                            reader.StartFrom(
                                PrefilledAnswers(*amended, contract.value().closes_prefix));
                          }
                          return AskAndCompose(reader, contract.value(), {}, stripped);
                        });
  }
  if (options.check && options.check_range) {
    WriteErr("-check and -check-range cannot be used together\n" + UsageText(program));
    return kExitUsage;
  }
  if (options.check && operands.size() > 1) {
    WriteErr("-check takes one file, not " + std::to_string(operands.size()) + "\n" +
             UsageText(program));
    return kExitUsage;
  }
  if (options.retry && !options.check_range && !options.check) {
    const Options& given = scan.value().given;
    const bool english = EnglishHere();
    return options.dry_run ? PrintKept(options, given, english)
                           : Finish(CommitKeptMessage(options, given, english));
  }
  // Everything below asks or checks by the contract, read before the first question.
  int contract_status = 0;
  const std::optional<Contract> contract = LoadContract(contract_status);
  if (!contract) return contract_status;
  if (options.check_range) return CheckRange(operands, *contract, options.verbose, program);
  if (options.check) return CheckFile(operands, *contract);

  // The session's own lines are in the contract's language, as its questions are.
  const bool english = contract->language == Language::kEnglish;
  // The reader lasts as long as the questions: a terminal is as it was again before anything
  // else is printed or run.
  std::unique_ptr<AnswerReader> reader = OpenAnswerReader();
  // -amend on the line editor starts from the answers of the message it replaces, each ready
  // to edit. The type question needs its answer at the first prompt, so git runs before it.
  if (options.amend && reader->edits()) {
    if (const std::optional<std::string> old = ReadHeadMessage()) {
      reader->StartFrom(PrefilledAnswers(*old, contract->closes_prefix));
    }
  }
  // On a terminal, git's certain refusal is found out while the first answer is typed: the
  // check starts once the first prompt is shown, so that it never delays it.
  std::optional<Preflight> preflight;
  if (reader->typed() && !options.dry_run) {
    reader->AfterFirstPrompt([&] { preflight.emplace(Preflight::Start(options, english)); });
  }
  Expected<std::string> message = AskAndCompose(
      *reader, *contract, [&preflight] { return preflight ? preflight->Verdict() : Error(); });
  reader.reset();
  if (!message.ok()) {
    PrintFailure(message.error());
    return kExitFailure;
  }
  if (options.dry_run) {
    WriteOut(message.value());
    return 0;
  }
  return Finish(CommitKeepingMessage(message.value(), options, english));
}

}  // namespace

int main(int argc, char** argv) {
  SettleInheritedState();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out in a step too small to name; everything it owned, the message file
    // included, has been released on the way here. This text needs no memory. Nothing comes
    // here once git has exited with a status: GitCommit allocates nothing after that, so the
    // status is git's. Only a git ended by a signal, or one that could not be waited for,
    // can end here (the text of that failure needing memory), and both exit 1 anyway.
    WriteOut("ccommit: cannot allocate memory\n");
    return kExitFailure;
  }
}
