// .ccommit.toml's reader fed any text: a failure is one line with its place, a success a
// contract the questions can use, whose rules are the ones its tables imply: type-enum lists
// the types offered, and a header limit leaves room for the widest of them.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "contract/read.h"
#include "fuzz/contract_check.h"
#include "text/width.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Expected<Contract> contract = ReadCcommitToml(".ccommit.toml", text);
  if (!contract.ok()) {
    contract_check::CheckFailure(contract.error(), ".ccommit.toml");
    return 0;
  }
  const Contract& c = contract.value();
  contract_check::CheckContract(c);
  std::set<std::string> keywords;
  std::vector<std::string> listed;
  for (const ContractType& type : c.types) {
    FUZZ_CHECK(keywords.insert(type.keyword).second, "no type is offered twice");
    listed.push_back(type.keyword);
  }
  const CommitlintRule& type_enum = c.rule(RuleId::kTypeEnum);
  FUZZ_CHECK(type_enum.level == Level::kError && !type_enum.never && type_enum.words == listed,
             "the checker allows exactly the types offered");
  FUZZ_CHECK((c.rule(RuleId::kScopeEmpty).level == Level::kError) == c.scopes.required,
             "the checker requires a scope exactly when the questions do");
  FUZZ_CHECK(c.scopes.other || !c.scopes.list.empty() || !c.scopes.required,
             "a required scope can be given");
  if (c.limits.header != 0) {
    for (const ContractType& type : c.types) {
      FUZZ_CHECK(DisplayWidth(type.keyword) + 3 <= c.limits.header, "the header limit leaves room");
    }
    FUZZ_CHECK(c.rule(RuleId::kHeaderMaxLength).length == c.limits.header &&
                   c.rule(RuleId::kHeaderMaxLength).in_columns,
               "the checker holds the header to the questions' limit");
  }
  const Expected<Contract> again = ReadCcommitToml(".ccommit.toml", text);
  FUZZ_CHECK(again.ok() && contract_check::SameContract(c, again.value()), "reading is repeatable");
  return 0;
}
