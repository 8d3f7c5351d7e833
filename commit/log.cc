#include "commit/log.h"

#include "base/run.h"
#include "text/white_space.h"

std::string CommentCharFromConfig(std::string_view output) {
  output = TrimWhiteSpace(output);
  const size_t line_start = output.rfind('\n');
  std::string_view line = line_start == std::string_view::npos ? output : output.substr(line_start + 1);
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return "#";  // a name without a value
  const std::string_view value = line.substr(space + 1);
  return value.empty() ? "#" : std::string(value);
}

std::string GitCommentChar() {
  Expected<Finished> git =
      RunProgram("git", {"config", "--get-regexp", "^core\\.comment(char|string)$"});
  if (!git.ok() || git.value().status != 0) return "#";
  return CommentCharFromConfig(git.value().output.view());
}

std::vector<std::string> GitLogArguments(std::span<const std::string_view> revisions) {
  // -z ends each commit with a NUL byte, and the format puts one between hash and message:
  // git log cannot give a NUL inside a message, so the fields cannot be confused.
  std::vector<std::string> arguments = {"log", "-z", "--format=%h%x00%B", "--no-show-signature",
                                        "--end-of-options"};
  arguments.insert(arguments.end(), revisions.begin(), revisions.end());
  arguments.emplace_back("--");
  return arguments;
}

void LogSplitter::TakeField(std::string_view field) {
  if (at_hash_) {
    // Text that git wrote on its standard error lands in front of a hash, ending in a line
    // feed; a hash has none.
    const size_t line_end = field.rfind('\n');
    if (line_end != std::string_view::npos) {
      said_.append(field.substr(0, line_end + 1));
      field.remove_prefix(line_end + 1);
    }
    hash_.assign(field);
  } else {
    visit_({hash_, field});
  }
  at_hash_ = !at_hash_;
}

void LogSplitter::Feed(std::string_view piece) {
  for (size_t nul = piece.find('\0'); nul != std::string_view::npos; nul = piece.find('\0')) {
    if (held_.empty()) {
      TakeField(piece.substr(0, nul));
    } else {
      held_.append(piece.substr(0, nul));
      TakeField(held_);
      held_.clear();
    }
    piece.remove_prefix(nul + 1);
  }
  held_.append(piece);
}

Expected<LogOutcome> ReadLog(std::span<const std::string_view> revisions,
                             const std::function<void(const LoggedCommit&)>& visit) {
  Expected<std::vector<std::string>> arguments =
      UnlessOutOfMemory("fork/exec git", [&] { return GitLogArguments(revisions); });
  if (!arguments.ok()) return arguments.error();
  LogSplitter splitter(visit);
  // git log writes each commit out on its own as it goes, unless its output is a file:
  // GIT_FLUSH=0 lets it fill its buffer first, which saves a system call and a wake-up of this
  // process per commit.
  static const std::vector<std::string> kSettings = {"GIT_FLUSH=0"};
  Expected<int> status = RunProgramWithOutput(
      "git", arguments.value(), kSettings,
      [&splitter](std::string_view piece) { splitter.Feed(piece); });
  if (!status.ok()) return status.error();
  return LogOutcome{status.value(), splitter.rest()};
}
