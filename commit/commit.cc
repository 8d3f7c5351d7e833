#include "commit/commit.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "base/io.h"
#include "commit/run.h"
#include "commit/temp_file.h"
#include "message/text.h"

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
  const size_t offset = static_cast<size_t>(trimmed.data() - output.view().data());
  const size_t length = trimmed.size();
  if (output.Reserve(1)) {  // room for the line feed even if nothing was trimmed at the end
    output.data()[offset + length] = '\n';
    WriteOut(std::string_view(output.data() + offset, length + 1));
    return;
  }
  WriteOut(trimmed);
  WriteOut("\n");
}

}  // namespace

Expected<int> GitCommit(std::string_view message, bool amend, bool sign) {
  Expected<std::unique_ptr<MessageFile>> created =
      MessageFile::Create(TempDirectory(std::getenv("TMPDIR")));
  if (!created.ok()) return created.error();
  MessageFile& file = *created.value();

  if (Error failure = file.Write(message)) return failure;

  RunOutcome outcome = RunProgram("git", GitArguments(amend, sign, file.path()));
  // The file goes before anything is printed, so that nothing is left behind even if the
  // process dies writing git's output.
  file.Remove();
  if (outcome.kind != RunOutcome::Kind::kExited) return outcome.failure;
  PrintTrimmed(outcome.output);
  return outcome.status;
}
