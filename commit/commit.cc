#include "commit/commit.h"

#include <cstdlib>
#include <memory>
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

// Prints the gathered output without its surrounding white space, and one line feed, as a
// single write straight from the buffer.
void PrintTrimmed(OutputBuffer& output) {
  const std::string_view trimmed = TrimWhiteSpace(output.view());
  Expected<std::string_view> line = output.WithLineFeedAfter(trimmed);
  if (line.ok()) {
    WriteOut(line.value());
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
  PrintTrimmed(git.value().output);
  return git.value().status;
}
