// The commitlint reader fed any text as .commitlintrc.json or, when the first byte is odd, as
// package.json: a failure is one line with its place, a success a contract the questions can
// use, whose questions follow its rules: the types offered are type-enum's when it lists
// them, and a limit is set only by a rule at level 2.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contract/read.h"
#include "fuzz/contract_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool alternative = (data[0] & 1) != 0;
  const CommitlintForm form = alternative ? CommitlintForm::kPackageJson : CommitlintForm::kJson;
  const std::string_view file = alternative ? "package.json" : ".commitlintrc.json";
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  contract_check::CheckCommitlintReading(file, text, form);
  return 0;
}
