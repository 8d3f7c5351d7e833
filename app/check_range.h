// -check-range: the messages of the commits that git log lists, checked one by one as git's
// output arrives.
#ifndef CCOMMIT_APP_CHECK_RANGE_H_
#define CCOMMIT_APP_CHECK_RANGE_H_

#include <string_view>
#include <vector>

#include "contract/contract.h"

// The exit status of -check-range when the walk reaches where a shallow clone's history is cut
// off: neither "a message fails" (1) nor an option error (2).
inline constexpr int kExitHistoryCutOff = 3;

// -check-range ARGUMENTS...: the revisions and git log's commit-limiting options (see
// SplitRangeArguments); one line for each commit that breaks a rule of the contract (and with
// verbose, the full report under it) and a count at the end; git's own refusal as git said it.
// program names ccommit in the usage text. The exit status.
int CheckRange(const std::vector<std::string_view>& arguments, const Contract& contract,
               bool verbose, std::string_view program);

#endif  // CCOMMIT_APP_CHECK_RANGE_H_
