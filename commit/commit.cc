#include "commit/commit.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "base/fd_io.h"
#include "base/temp_file.h"
#include "text/white_space.h"

namespace {

// With -e, git is told to clean the edited message up by cutting it at its scissors line
// instead of stripping every line that starts with the comment character: its help text goes
// below that line, and every line ccommit wrote (a body line "#42 ..." too) is kept.
constexpr std::string_view kEditCleanup = "--cleanup=scissors";

// The failure line after git's output when memory ran out while it was gathered: a constant,
// so that printing it needs no memory.
constexpr std::string_view kCutShortLine = "read: cannot allocate memory\n";

// Prints the gathered output without its surrounding white space, and one line feed, as a
// single write straight from the buffer; when there is no room for the line feed and no
// memory for it, as two writes. Allocates nothing.
void PrintTrimmed(OutputBuffer& output) {
  const std::string_view trimmed = TrimWhiteSpace(output.view());
  if (const std::optional<std::string_view> line = output.WithLineFeedAfter(trimmed)) {
    WriteOut(*line);
    return;
  }
  WriteOut(trimmed);
  WriteOut("\n");
}

// git's output on standard output as it comes, trimmed as PrintTrimmed trims it whole. When
// memory runs out for the white space held back, what was shown stays, the rest is dropped,
// and the cut-short line follows it, as for gathered output.
class ShownOutput {
 public:
  void Show(std::string_view piece) {
    if (cut_short_) return;
    try {
      const std::string_view certain = trimmer_.Take(piece);
      if (certain.empty()) return;
      WriteOut(certain);
      shown_ = true;
    } catch (const std::bad_alloc&) {
      cut_short_ = true;
    }
  }

  // Prints what was held back and belongs to the output, and the line feed after it.
  void End() {
    if (cut_short_) {
      WriteOut("\n");
      WriteOut(kCutShortLine);
      return;
    }
    const std::string_view rest = trimmer_.End();
    if (!rest.empty()) WriteOut(rest);
    WriteOut("\n");
  }

  bool shown() const { return shown_ || cut_short_; }

 private:
  WhiteSpaceTrimmer trimmer_;
  bool shown_ = false;
  bool cut_short_ = false;
};

}  // namespace

bool ShowsGitOutputAsItComes(const GitRequest& request) { return !request.edit && IsTerminal(1); }

std::vector<std::string> GitArguments(const GitRequest& request, const std::string& message_path) {
  std::vector<std::string> arguments = {"commit"};
  for (const GitSwitch& option : kGitSwitches) {
    if (request.*(option.flag)) arguments.emplace_back(option.argument);
  }
  if (request.edit) arguments.emplace_back(kEditCleanup);
  arguments.emplace_back("-F");
  arguments.push_back(message_path);
  return arguments;
}

Expected<Finished> RunGitCommit(std::string_view message, const GitRequest& request) {
  Expected<std::unique_ptr<TempFile>> created =
      TempFile::Create(TempDirectory(std::getenv("TMPDIR")), kMessageFilePrefix);
  if (!created.ok()) return created.error();
  TempFile& file = *created.value();

  if (Error failure = file.Write(message)) return failure;

  if (ShowsGitOutputAsItComes(request)) {
    ShownOutput shown;
    Expected<int> status =
        RunProgramWithOutput("git", GitArguments(request, file.path()), {},
                             [&shown](std::string_view piece) { shown.Show(piece); });
    file.Remove();
    if (status.ok() || shown.shown()) shown.End();
    if (!status.ok()) return status.error();
    Finished finished;
    finished.status = status.value();
    return finished;
  }
  Expected<Finished> git =
      RunProgram("git", GitArguments(request, file.path()),
                 request.edit ? Streams::kInherited : Streams::kGathered);
  // The file goes before anything is printed, so that nothing is left behind even if the
  // process dies writing git's output.
  file.Remove();
  return git;
}

void PrintGitOutput(OutputBuffer& output, const GitRequest& request) {
  // git has run and exited: from here on its status is the result, and nothing allocates.
  // Output that memory cut short is printed as far as it came, then the line that says so.
  if (request.edit || ShowsGitOutputAsItComes(request)) return;
  PrintTrimmed(output);
  if (output.cut_short()) WriteOut(kCutShortLine);
}

Expected<int> GitCommit(std::string_view message, const GitRequest& request) {
  Expected<Finished> git = RunGitCommit(message, request);
  if (!git.ok()) return git.error();
  PrintGitOutput(git.value().output, request);
  return git.value().status;
}
