// ccommit: asks for the parts of a Conventional Commits message and records the commit
// with git commit -F.

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/about.h"
#include "app/options.h"
#include "base/io.h"
#include "commit/commit.h"
#include "message/questions.h"
#include "message/reader.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintFailure(const Error& failure) { WriteOut(failure.text() + "\n"); }

int Run(int argc, char** argv, ConsoleReader& reader) {
  const std::string_view program = argc > 0 ? argv[0] : "ccommit";
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ScanResult scan = ScanArguments(arguments);
  switch (scan.kind) {
    case ScanResult::Kind::kHelp:
      WriteErr(UsageText(program));
      return 0;
    case ScanResult::Kind::kError:
      WriteErr(scan.error + "\n" + UsageText(program));
      return kExitUsage;
    case ScanResult::Kind::kRun:
      break;
  }
  if (scan.options.author) {
    Author();
    return 0;
  }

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
  Expected<int> git_status = GitCommit(message.value(), scan.options.amend, scan.options.S);
  if (!git_status.ok()) {
    PrintFailure(git_status.error());
    return kExitFailure;
  }
  return git_status.value();
}

}  // namespace

int main(int argc, char** argv) {
  OpenMissingStandardDescriptors();
  IgnoreFileSizeSignal();
  static ConsoleReader reader(0);
  try {
    return Run(argc, argv, reader);
  } catch (const std::bad_alloc&) {
    // Memory ran out in a step too small to name; everything it owned, the message file
    // included, has been released on the way here. This text needs no memory.
    WriteOut("ccommit: cannot allocate memory\n");
    return kExitFailure;
  }
}
