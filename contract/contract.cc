/*
 * Supplies the fixed tables of rules and well-known types, and builds the contract that applies
 * without a configuration file. Lookups scan their table from the top and compare names exactly,
 * letter case included. DefaultContract takes its types from DefaultTypes and then fills the
 * type-enum words from those same types, so what is offered and what is checked start out equal.
 */
#include "contract/contract.h"

// A row left out would still compile: the array would end in a zeroed element, with an empty name
// and the id kTypeEnum, which RuleNamed would find for an empty name.
const std::array<CommitlintRuleInfo, kRuleCount> kRuleInfo = {{
    {RuleId::kTypeEnum, "type-enum", RuleValue::kWords},
    {RuleId::kTypeCase, "type-case", RuleValue::kCases},
    {RuleId::kTypeEmpty, "type-empty", RuleValue::kNone},
    {RuleId::kTypeMaxLength, "type-max-length", RuleValue::kLength},
    {RuleId::kTypeMinLength, "type-min-length", RuleValue::kLength},
    {RuleId::kScopeEnum, "scope-enum", RuleValue::kWords},
    {RuleId::kScopeCase, "scope-case", RuleValue::kCases},
    {RuleId::kScopeEmpty, "scope-empty", RuleValue::kNone},
    {RuleId::kScopeMaxLength, "scope-max-length", RuleValue::kLength},
    {RuleId::kScopeMinLength, "scope-min-length", RuleValue::kLength},
    {RuleId::kSubjectCase, "subject-case", RuleValue::kCases},
    {RuleId::kSubjectEmpty, "subject-empty", RuleValue::kNone},
    {RuleId::kSubjectFullStop, "subject-full-stop", RuleValue::kText},
    {RuleId::kSubjectMaxLength, "subject-max-length", RuleValue::kLength},
    {RuleId::kSubjectMinLength, "subject-min-length", RuleValue::kLength},
    {RuleId::kHeaderMaxLength, "header-max-length", RuleValue::kLength},
    {RuleId::kHeaderMinLength, "header-min-length", RuleValue::kLength},
    {RuleId::kHeaderTrim, "header-trim", RuleValue::kNone},
    {RuleId::kBodyLeadingBlank, "body-leading-blank", RuleValue::kNone},
    {RuleId::kBodyMaxLineLength, "body-max-line-length", RuleValue::kLength},
    {RuleId::kFooterLeadingBlank, "footer-leading-blank", RuleValue::kNone},
    {RuleId::kFooterMaxLineLength, "footer-max-line-length", RuleValue::kLength},
}};

// The pointer goes into the constant table, so it stays valid and the caller must not free it.
const CommitlintRuleInfo* RuleNamed(std::string_view name) {
  for (const CommitlintRuleInfo& info : kRuleInfo) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

namespace {

struct Known {
  std::string_view keyword;
  std::string_view chinese;
  std::string_view english;
};

// The first eight are the catalogue's, in its order.
constexpr Known kKnown[] = {
    {"feat", "新的功能", "A new feature"},
    {"fix", "修补错误", "A bug fix"},
    {"docs", "文档修改", "Documentation only"},
    {"style", "格式变化", "Formatting, no change of meaning"},
    {"refactor", "重构代码", "Neither a fix nor a feature"},
    {"perf", "性能提高", "A performance improvement"},
    {"test", "测试用例", "Tests added or corrected"},
    {"chore", "构建变动", "Build process or tools"},
    {"build", "构建系统或外部依赖", "The build system or dependencies"},
    {"ci", "持续集成配置", "Continuous integration"},
    {"revert", "撤销以前的提交", "Reverts an earlier commit"},
};

}  // namespace

// The view refers to a string literal and never dangles. A language other than kChinese gets the
// English text.
std::string_view KnownDescription(std::string_view keyword, Language language) {
  for (const Known& known : kKnown) {
    if (known.keyword == keyword) {
      return language == Language::kChinese ? known.chinese : known.english;
    }
  }
  return {};
}

std::vector<ContractType> DefaultTypes(Language language) {
  std::vector<ContractType> types;
  // Stops after chore, row 7: build, ci and revert are described when asked for but are not
  // default types.
  for (size_t i = 0; i < 8; ++i) {
    types.push_back({std::string(kKnown[i].keyword),
                     std::string(language == Language::kChinese ? kKnown[i].chinese
                                                                : kKnown[i].english)});
  }
  return types;
}

Contract DefaultContract() {
  Contract contract;
  contract.types = DefaultTypes(Language::kChinese);
  CommitlintRule& type_enum = contract.rule(RuleId::kTypeEnum);
  type_enum.level = Level::kError;
  // never stays false, so these words are the allowed ones. They are copies: a later change to
  // contract.types does not reach the rule.
  for (const ContractType& type : contract.types) type_enum.words.push_back(type.keyword);
  return contract;
}
