#include "app/check_range.h"

#include <string>

#include "app/options.h"
#include "base/fd_io.h"
#include "commit/log.h"
#include "message/check.h"
#include "message/report.h"
#include "text/white_space.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Where the listed commits show that the history may be cut off. A listed commit without
// parents is, in a shallow clone, either where the clone cut the history (the range goes on
// beyond it), or a first commit that the walk reached because the history of what the range
// leaves out is cut off (the range holds commits it should not). Outside a shallow clone it is
// a first commit, and all is well. The shallow file is read at the first such commit, so that
// a range without one costs nothing more.
class CutOffWatch {
 public:
  void See(std::string_view hash) {
    if (!asked_) {
      asked_ = true;
      Expected<std::vector<std::string>> shallow = ShallowCommits();
      if (!shallow.ok()) {
        failure_ = shallow.error();
        return;
      }
      shallow_ = std::move(shallow.value());
    }
    if (shallow_.empty() || !cut_at_.empty()) return;
    if (NamesOneOf(hash, shallow_)) {
      cut_at_ = hash;
    } else if (first_.empty()) {
      first_ = hash;
    }
  }

  const Error& failure() const { return failure_; }
  bool cut_off() const { return !cut_at_.empty() || !first_.empty(); }

  // The one line of the refusal.
  std::string Line() const {
    const std::string how =
        "; fetch all of it: git fetch --unshallow (in CI: fetch-depth: 0 for GitHub Actions' "
        "checkout, GIT_DEPTH: 0 for GitLab)\n";
    if (!cut_at_.empty()) {
      return "the history is cut off at commit " + cut_at_ +
             " (a shallow clone), so the range cannot be checked whole" + how;
    }
    return "the history is cut off (a shallow clone) and the range reaches the first commit " +
           first_ + ", so it may hold commits that it should leave out" + how;
  }

 private:
  bool asked_ = false;
  Error failure_;
  std::vector<std::string> shallow_;  // the commits of the shallow file
  std::string cut_at_;                // the first listed commit where the clone is cut off
  std::string first_;                 // else the first listed commit without parents
};

}  // namespace

int CheckRange(const std::vector<std::string_view>& arguments, const Contract& contract,
               bool verbose, std::string_view program) {
  const Expected<RangeArguments> range = SplitRangeArguments(arguments);
  if (!range.ok()) {
    WriteErr(range.error().text() + "\n" + UsageText(program));
    return kExitUsage;
  }
  size_t checked = 0;
  size_t failed = 0;
  CutOffWatch watch;
  Expected<LogOutcome> log = ReadLog(range.value(), [&](const LoggedCommit& commit) {
    ++checked;
    if (!commit.has_parents) watch.See(commit.hash);
    // Once the range is known to be cut off, its verdict is that alone.
    if (watch.cut_off() || watch.failure()) return;
    const std::vector<Violation> violations = CheckMessage(commit.message, contract);
    if (violations.empty()) return;
    if (HasError(violations)) ++failed;
    std::string lines =
        FormatRangeLine(commit.hash, FirstLine(commit.message), violations, contract);
    if (verbose) lines += FormatReport(violations, contract) + "\n";
    WriteOut(lines);
  });
  if (!log.ok()) {
    WriteOut(log.error().text() + "\n");
    return kExitFailure;
  }
  const std::string_view said = TrimWhiteSpace(log.value().rest);
  if (!said.empty()) WriteOut(std::string(said) + "\n");
  if (log.value().status != 0) return log.value().status;
  if (watch.failure()) {
    WriteOut(watch.failure().text() + "\n");
    return kExitFailure;
  }
  if (watch.cut_off()) {
    WriteOut(watch.Line());
    return kExitHistoryCutOff;
  }
  WriteOut(FormatRangeSummary(checked, failed, contract));
  return failed > 0 ? kExitFailure : 0;
}
