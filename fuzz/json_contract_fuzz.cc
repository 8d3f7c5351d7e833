// The commitlint reader fed any text as .commitlintrc.json or, when the first byte is odd, as
// package.json: a failure is one line with its place, a success a contract the questions can
// use, whose questions follow its rules: the types offered are type-enum's when it lists
// them, and a limit is set only by a rule at level 2.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "contract/read.h"
#include "fuzz/contract_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool alternative = (data[0] & 1) != 0;
  const CommitlintForm form = alternative ? CommitlintForm::kPackageJson : CommitlintForm::kJson;
  const std::string_view file = alternative ? "package.json" : ".commitlintrc.json";
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Expected<std::optional<Contract>> contract = ReadCommitlint(file, text, form);
  if (!contract.ok()) {
    contract_check::CheckFailure(contract.error(), file);
    return 0;
  }
  if (!contract.value()) {
    FUZZ_CHECK(form == CommitlintForm::kPackageJson, "only package.json may hold no configuration");
    return 0;
  }
  const Contract& c = *contract.value();
  contract_check::CheckContract(c);
  const Rule& type_enum = c.rule(RuleId::kTypeEnum);
  if (type_enum.level != Level::kOff && !type_enum.never && !type_enum.words.empty()) {
    for (const ContractType& type : c.types) {
      bool listed = false;
      for (const std::string& word : type_enum.words) listed = listed || word == type.keyword;
      FUZZ_CHECK(listed, "every type offered passes type-enum");
    }
  }
  const Rule& header = c.rule(RuleId::kHeaderMaxLength);
  FUZZ_CHECK(c.limits.header == (header.level == Level::kError && !header.never ? header.length : 0),
             "the questions' header limit is header-max-length's at level 2");
  const Expected<std::optional<Contract>> again = ReadCommitlint(file, text, form);
  FUZZ_CHECK(again.ok() && again.value() && contract_check::SameContract(c, *again.value()),
             "reading is repeatable");
  return 0;
}
