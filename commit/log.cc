#include "commit/log.h"

#include "base/run.h"
#include "message/text.h"

std::string GitCommentChar() {
  Expected<Finished> git = RunProgram("git", {"config", "--get", "core.commentChar"});
  if (!git.ok() || git.value().status != 0) return "#";
  const std::string_view value = TrimWhiteSpace(git.value().output.view());
  return value.empty() ? "#" : std::string(value);
}
