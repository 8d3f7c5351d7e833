#include "commit/log.h"

#include <algorithm>

#include "base/read_file.h"
#include "base/run.h"
#include "text/white_space.h"

namespace {

struct LimitingOption {
  std::string_view name;  // without the two dashes
  bool takes_value;       // given as --name=VALUE, else as --name
};

// git log's options that limit which commits are listed and change nothing else: not what is
// written (--format, -p, -z, --output...), not where, not which revisions are read (--stdin),
// and none whose meaning depends on where it stands among the revisions (--not, --all). Only
// the long forms: a short one could be glued to another's letters.
constexpr LimitingOption kLimitingOptions[] = {
    {"max-count", true},       {"skip", true},
    {"since", true},           {"after", true},
    {"since-as-filter", true}, {"until", true},
    {"before", true},          {"author", true},
    {"committer", true},       {"grep", true},
    {"all-match", false},      {"invert-grep", false},
    {"regexp-ignore-case", false}, {"basic-regexp", false},
    {"extended-regexp", false}, {"fixed-strings", false},
    {"perl-regexp", false},    {"merges", false},
    {"no-merges", false},      {"min-parents", true},
    {"max-parents", true},     {"no-min-parents", false},
    {"no-max-parents", false}, {"first-parent", false},
    {"exclude-first-parent-only", false}, {"cherry-pick", false},
    {"left-only", false},      {"right-only", false},
    {"ancestry-path", false},
};

// Nothing when argument is one of kLimitingOptions in its right form; else why not.
Error CheckLimitingOption(std::string_view argument) {
  std::string_view name = argument.starts_with("--") ? argument.substr(2) : std::string_view();
  const size_t equals = name.find('=');
  const bool has_value = equals != std::string_view::npos;
  if (has_value) name = name.substr(0, equals);
  const auto* found = std::find_if(std::begin(kLimitingOptions), std::end(kLimitingOptions),
                                   [name](const LimitingOption& o) { return o.name == name; });
  if (name.empty() || found == std::end(kLimitingOptions)) {
    return Error::Failure("-check-range passes only git log's commit-limiting options on to git, not " +
                          std::string(argument));
  }
  if (found->takes_value && !has_value) {
    return Error::Failure("-check-range: --" + std::string(name) + " takes its value after '=': --" +
                          std::string(name) + "=VALUE");
  }
  if (!found->takes_value && has_value) {
    return Error::Failure("-check-range: --" + std::string(name) + " takes no value");
  }
  return Error();
}

}  // namespace

Expected<RangeArguments> SplitRangeArguments(std::span<const std::string_view> arguments) {
  RangeArguments range;
  for (const std::string_view argument : arguments) {
    if (argument == "--") continue;
    if (!argument.starts_with('-')) {
      range.revisions.push_back(argument);
      continue;
    }
    if (Error refused = CheckLimitingOption(argument)) return refused;
    range.options.push_back(argument);
  }
  return range;
}

std::string CommentCharFromConfig(std::string_view output) {
  return EditedMessageCleanupFromConfig(output).comment_char;
}

std::string GitCommentChar() {
  Expected<Finished> git =
      RunProgram("git", {"config", "--get-regexp", "^core\\.comment(char|string)$"});
  if (!git.ok() || git.value().status != 0) return "#";
  return CommentCharFromConfig(git.value().output.view());
}

EditedMessageCleanup EditedMessageCleanupFromConfig(std::string_view output) {
  EditedMessageCleanup cleanup;
  while (!output.empty()) {
    const size_t end = output.find('\n');
    const std::string_view line = output.substr(0, end);
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
    const size_t space = line.find(' ');
    const std::string_view name = line.substr(0, space);
    const std::string_view value =
        space == std::string_view::npos ? std::string_view() : TrimWhiteSpace(line.substr(space + 1));
    if (name == "core.commentchar" || name == "core.commentstring") {
      cleanup.comment_char = value.empty() ? "#" : std::string(value);
    } else if (name == "commit.cleanup") {
      cleanup.strips_comments = value.empty() || value == "default" || value == "strip";
    }
  }
  return cleanup;
}

EditedMessageCleanup GitEditedMessageCleanup() {
  Expected<Finished> git = RunProgram(
      "git", {"config", "--get-regexp", "^(core\\.comment(char|string)|commit\\.cleanup)$"});
  if (!git.ok() || git.value().status != 0) return EditedMessageCleanup();
  return EditedMessageCleanupFromConfig(git.value().output.view());
}

std::vector<std::string> GitLogArguments(const RangeArguments& range) {
  // -z ends each commit with a NUL byte, and the format puts one between hash and message:
  // git log cannot give a NUL inside a message, so the fields cannot be confused. The full
  // parents (%P) cost git no lookup, unlike abbreviated ones; a commit without any is where
  // a shallow clone may be cut off.
  std::vector<std::string> arguments = {"log"};
  arguments.insert(arguments.end(), range.options.begin(), range.options.end());
  for (const char* own : {"-z", "--format=%h %P%x00%B", "--no-show-signature", "--end-of-options"}) {
    arguments.emplace_back(own);
  }
  arguments.insert(arguments.end(), range.revisions.begin(), range.revisions.end());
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
    // "<hash> <parents>", the parents empty for a commit without any.
    const std::string_view hash_and_parents = hash_;
    const size_t space = hash_and_parents.find(' ');
    const bool has_parents = space != std::string_view::npos && space + 1 < hash_and_parents.size();
    visit_({hash_and_parents.substr(0, space), field, has_parents});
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

Expected<LogOutcome> ReadLog(const RangeArguments& range,
                             const std::function<void(const LoggedCommit&)>& visit) {
  Expected<std::vector<std::string>> arguments =
      UnlessOutOfMemory("fork/exec git", [&] { return GitLogArguments(range); });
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

Expected<std::vector<std::string>> ShallowCommits() {
  Expected<Finished> git = RunProgram("git", {"rev-parse", "--git-path", "shallow"});
  if (!git.ok()) return git.error();
  const std::string_view said = TrimWhiteSpace(git.value().output.view());
  if (git.value().status != 0) {
    return Error::Failure("git rev-parse --git-path shallow: " + std::string(said));
  }
  const std::string path(said);
  Expected<std::optional<std::string>> file = ReadFileIfExists(path);
  if (!file.ok()) return file.error();
  std::vector<std::string> commits;
  if (!file.value()) return commits;
  std::string_view lines = *file.value();
  while (!lines.empty()) {
    const size_t end = std::min(lines.find('\n'), lines.size());
    const std::string_view line = TrimWhiteSpace(lines.substr(0, end));
    if (!line.empty()) commits.emplace_back(line);
    lines.remove_prefix(std::min(end + 1, lines.size()));
  }
  return commits;
}

bool NamesOneOf(std::string_view hash, std::span<const std::string> commits) {
  return !hash.empty() && std::any_of(commits.begin(), commits.end(), [hash](const std::string& c) {
    return std::string_view(c).starts_with(hash);
  });
}
