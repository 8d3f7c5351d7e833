#include "app/check_range.h"

#include <string>

#include "base/fd_io.h"
#include "commit/log.h"
#include "message/check.h"
#include "message/report.h"
#include "text/white_space.h"

namespace {

constexpr int kExitFailure = 1;

}  // namespace

int CheckRange(const std::vector<std::string_view>& revisions, const Contract& contract) {
  size_t checked = 0;
  size_t failed = 0;
  Expected<LogOutcome> log = ReadLog(revisions, [&](const LoggedCommit& commit) {
    ++checked;
    const std::vector<Violation> violations = CheckMessage(commit.message, contract);
    if (violations.empty()) return;
    ++failed;
    WriteOut(FormatRangeLine(commit.hash, FirstLine(commit.message), violations));
  });
  if (!log.ok()) {
    WriteOut(log.error().text() + "\n");
    return kExitFailure;
  }
  const std::string_view said = TrimWhiteSpace(log.value().rest);
  if (!said.empty()) WriteOut(std::string(said) + "\n");
  if (log.value().status != 0) return log.value().status;
  WriteOut(FormatRangeSummary(checked, failed));
  return failed > 0 ? kExitFailure : 0;
}
