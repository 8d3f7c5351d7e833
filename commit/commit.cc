#include "commit/commit.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "base/fd_io.h"
#include "base/run.h"
#include "base/temp_file.h"
#include "text/white_space.h"

std::vector<std::string> GitArguments(bool amend, bool sign, const std::string& message_path) {
  std::vector<std::string> arguments = {"commit"};
  if (amend) arguments.emplace_back("--amend");
  if (sign) arguments.emplace_back("-S");
  arguments.emplace_back("-F");
  arguments.push_back(message_path);
  return arguments;
}

namespace {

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

}  // namespace

Expected<int> GitCommit(std::string_view message, bool amend, bool sign) {
  Expected<std::unique_ptr<TempFile>> created =
      TempFile::Create(TempDirectory(std::getenv("TMPDIR")), kMessageFilePrefix);
  if (!created.ok()) return created.error();
  TempFile& file = *created.value();

  if (Error failure = file.Write(message)) return failure;

  Expected<Finished> git = RunProgram("git", GitArguments(amend, sign, file.path()));
  // The file goes before anything is printed, so that nothing is left behind even if the
  // process dies writing git's output.
  file.Remove();
  if (!git.ok()) return git.error();
  // git has run and exited: from here on its status is the result, and nothing allocates.
  // Output that memory cut short is printed as far as it came, then the line that says so.
  PrintTrimmed(git.value().output);
  if (git.value().output.cut_short()) WriteOut(kCutShortLine);
  return git.value().status;
}
