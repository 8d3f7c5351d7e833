// The properties of trimming, shared by the trimming and reader targets.
#ifndef CCOMMIT_FUZZ_TRIM_CHECK_H_
#define CCOMMIT_FUZZ_TRIM_CHECK_H_

#include <string_view>

#include "fuzz/reference.h"
#include "text/white_space.h"

namespace trim_check {

// Aborts on the first property that fails, so each later check can rely on the earlier ones.
inline void CheckTrim(std::string_view input) {
  const std::string_view trimmed = TrimWhiteSpace(input);
  FUZZ_CHECK(trimmed.data() >= input.data() &&
                 trimmed.data() + trimmed.size() <= input.data() + input.size(),
             "the result is a part of the input");
  // For " a " the bounds are [1, 2), so exactly one byte must remain.
  const reference::Bounds expected = reference::Trim(input);
  FUZZ_CHECK(trimmed.size() == expected.end - expected.begin,
             "exactly the white space at both ends is removed");
  // An empty result may point anywhere within input: for three spaces the reference gives {3, 3},
  // and only the size has to agree.
  if (!trimmed.empty()) {
    FUZZ_CHECK(static_cast<size_t>(trimmed.data() - input.data()) == expected.begin,
               "the result starts at the first character that is not white space");
  }
  const std::string_view again = TrimWhiteSpace(trimmed);
  FUZZ_CHECK(again.data() == trimmed.data() && again.size() == trimmed.size(),
             "trimming twice changes nothing");
}

}  // namespace trim_check

#endif  // CCOMMIT_FUZZ_TRIM_CHECK_H_
