// -check-range: the messages of the commits that git log lists, checked one by one as git's
// output arrives.
#ifndef CCOMMIT_APP_CHECK_RANGE_H_
#define CCOMMIT_APP_CHECK_RANGE_H_

#include <string_view>
#include <vector>

#include "contract/contract.h"

// -check-range ARGUMENTS...: one line for each commit that breaks a rule and a count at the
// end; git's own refusal as git said it. The exit status.
int CheckRange(const std::vector<std::string_view>& revisions, const Contract& contract);

#endif  // CCOMMIT_APP_CHECK_RANGE_H_
