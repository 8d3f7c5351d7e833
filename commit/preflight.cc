#include "commit/preflight.h"

#include <string>
#include <utility>
#include <vector>

#include "base/look_path.h"

namespace {

// The files named by the first run, in the order of its lines after the first.
constexpr std::string_view kConcludingFiles[] = {"MERGE_HEAD", "CHERRY_PICK_HEAD", "REVERT_HEAD"};

// Its arguments: whether this is a working tree, where those files are, and HEAD's object
// name on a last line of its own when the branch has a commit (without one, --verify -q prints
// nothing and the status is 1).
std::vector<std::string> RepositoryArguments() {
  std::vector<std::string> arguments = {"rev-parse", "--is-inside-work-tree"};
  for (const std::string_view file : kConcludingFiles) {
    arguments.emplace_back("--git-path");
    arguments.emplace_back(file);
  }
  arguments.insert(arguments.end(), {"--verify", "-q", "HEAD"});
  return arguments;
}

// What git says outside a repository, in the C locale.
constexpr std::string_view kNotARepository = "fatal: not a git repository";

// Whether there are changes to commit: the index against HEAD, or, with -all, the tracked
// files in the working tree against HEAD; status 0 without any, 1 with some. Without optional
// locks, so that it never writes the index while someone else may be using it; submodules
// always count, so that no change is overlooked.
std::vector<std::string> ChangesArguments(const GitRequest& request) {
  std::vector<std::string> arguments = {"--no-optional-locks", "diff", "--quiet",
                                        "--no-ext-diff", "--ignore-submodules=none"};
  arguments.emplace_back(request.all ? "HEAD" : "--cached");
  arguments.emplace_back("--");
  return arguments;
}

bool IsObjectName(std::string_view text) {
  if (text.size() != 40 && text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t feed = text.find('\n');
    if (feed == std::string_view::npos) break;  // an unfinished line is no answer
    lines.push_back(text.substr(0, feed));
    text.remove_prefix(feed + 1);
  }
  return lines;
}

// What the first run tells.
struct RepositoryState {
  bool has_head = false;    // the branch has a commit
  bool concluding = false;  // a merge, cherry-pick or revert waits to be committed
};

enum class Place { kOutsideWorkTree, kWorkTree, kUnknown };

// Reads the first run's status and output into state.
Place ReadRepository(const Finished& run, RepositoryState& state) {
  const std::string_view output = run.output.view();
  if (run.output.cut_short()) return Place::kUnknown;
  if (run.status == 128 && output.starts_with(kNotARepository)) return Place::kOutsideWorkTree;
  if (run.status != 0 && run.status != 1) return Place::kUnknown;
  const std::vector<std::string_view> lines = Lines(output);
  if (!lines.empty() && lines[0] == "false") return Place::kOutsideWorkTree;
  const size_t paths = std::size(kConcludingFiles);
  state.has_head = run.status == 0;
  if (lines.size() != 1 + paths + (state.has_head ? 1 : 0) || lines[0] != "true" ||
      (state.has_head && !IsObjectName(lines.back()))) {
    return Place::kUnknown;
  }
  for (size_t i = 0; i < paths; ++i) {
    if (PathExists(std::string(lines[1 + i]))) state.concluding = true;
  }
  return Place::kWorkTree;
}

// The line for a commit that git would certainly refuse in a working tree, or nothing.
// changes is the second run's exit status, when it ran.
std::optional<std::string_view> RefusalLine(const RepositoryState& state, const GitRequest& request,
                                            std::optional<int> changes, bool english) {
  // git refuses to amend on a branch without commits before anything else.
  if (request.amend) {
    if (state.has_head) return std::nullopt;
    return english ? kEnglishNothingToAmendLine : kNothingToAmendLine;
  }
  // An empty commit may conclude a merge; a cherry-pick or revert has its own advice. (What a
  // pre-commit hook stages does not count: git decides that there are changes before it
  // reads the index the hook may have changed.)
  if (state.concluding) return std::nullopt;
  // Without a commit, git diff HEAD fails: -all is then left to git.
  if (changes != 0) return std::nullopt;
  if (english) return request.all ? kEnglishNothingChangedLine : kEnglishNothingStagedLine;
  return request.all ? kNothingChangedLine : kNothingStagedLine;
}

// Starts git into run; a git that cannot start leaves it empty.
void StartInto(std::optional<StartedProgram>& run, const std::vector<std::string>& arguments,
               const std::vector<std::string>& settings) {
  Expected<StartedProgram> started = StartProgram("git", arguments, settings);
  if (started.ok()) run.emplace(std::move(started.value()));
}

}  // namespace

Preflight Preflight::Start(const GitRequest& request, bool english) {
  Preflight preflight(request, english);
  StartInto(preflight.repository_, RepositoryArguments(), {"LC_ALL=C"});
  // Amending needs no change: only whether the branch has a commit counts.
  if (!request.amend) StartInto(preflight.changes_, ChangesArguments(request), {});
  return preflight;
}

Error Preflight::Verdict() {
  std::optional<int> changes;
  if (changes_) {
    Expected<Finished> run = changes_->Finish();
    if (run.ok() && (run.value().status == 0 || run.value().status == 1)) {
      changes = run.value().status;
    }
    changes_.reset();
  }
  if (!repository_) return Error();
  Expected<Finished> run = repository_->Finish();
  repository_.reset();
  if (!run.ok()) return Error();
  RepositoryState state;
  const Place place = ReadRepository(run.value(), state);
  if (place == Place::kOutsideWorkTree) {
    return Error::Failure(std::string(english_ ? kEnglishOutsideWorkTreeLine : kOutsideWorkTreeLine));
  }
  if (place == Place::kUnknown) return Error();
  if (const std::optional<std::string_view> line = RefusalLine(state, request_, changes, english_)) {
    return Error::Failure(std::string(*line));
  }
  return Error();
}
