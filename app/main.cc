// ccommit: asks for the parts of a Conventional Commits message and records the commit
// with git commit -F.

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/about.h"
#include "app/options.h"
#include "base/fd_io.h"
#include "base/process_state.h"
#include "commit/kept.h"
#include "message/layout.h"
#include "message/questions.h"
#include "message/reader.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintFailure(const Error& failure) { WriteOut(failure.text() + "\n"); }

// The exit status after git: git's own when it ran and exited, 1 after a failure.
int Finish(const Expected<int>& git_status) {
  if (git_status.ok()) return git_status.value();
  PrintFailure(git_status.error());
  return kExitFailure;
}

// -retry -dry-run: the kept message, as it would be committed.
int PrintKept() {
  Expected<std::string> kept = KeptMessageText();
  if (!kept.ok()) {
    PrintFailure(kept.error());
    return kExitFailure;
  }
  WriteOut(kept.value());
  return 0;
}

int Run(int argc, char** argv, ConsoleReader& reader) {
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
  if (options.author) {
    Author();
    return 0;
  }
  if (options.version) {
    WriteOut(VersionText());
    return 0;
  }
  if (options.retry) return options.dry_run ? PrintKept() : Finish(CommitKeptMessage(options));

  Expected<CommitAnswers> answers = AskQuestions(reader);
  if (!answers.ok()) {
    PrintFailure(answers.error());
    return kExitFailure;
  }
  Expected<std::string> message =
      UnlessOutOfMemory("compose", [&] { return GenerateCommit(answers.value()); });
  if (!message.ok()) {
    PrintFailure(message.error());
    return kExitFailure;
  }
  if (options.dry_run) {
    WriteOut(message.value());
    return 0;
  }
  return Finish(CommitKeepingMessage(message.value(), options));
}

}  // namespace

int main(int argc, char** argv) {
  SettleInheritedState();
  static ConsoleReader reader(0);
  try {
    return Run(argc, argv, reader);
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
