#include "commit/amended.h"

#include "base/run.h"

std::vector<std::string> HeadMessageArguments() {
  return {"log", "-1", "--no-show-signature", "--encoding=UTF-8", "--format=%B", "HEAD", "--"};
}

std::optional<std::string> ReadHeadMessage() {
  // Output and error share one pipe: only a run that succeeded gives the message.
  Expected<Finished> run = RunProgram("git", HeadMessageArguments());
  if (!run.ok() || run.value().status != 0 || run.value().output.cut_short()) return std::nullopt;
  return std::string(run.value().output.view());
}
