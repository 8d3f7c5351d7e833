// The contract: the rules a team's commit messages follow, as one plain value that the
// questions and the checker both read, so that what the questions write passes the checks.
// Its two halves say the same thing in two ways:
// - what the questions offer and enforce: the types, the scopes, the length limits, the
//   closed-issues footer, the "!" of a breaking change and the language;
// - the checker's rules, commitlint's in commitlint's own terms (a level, "always" or "never",
//   a value), so that a team's commitlint configuration is checked as commitlint checks it.
// A .ccommit.toml sets the first half and the rules that follow from it; a commitlint file
// sets the rules and the first half that follows from them.
#ifndef CCOMMIT_CONTRACT_CONTRACT_H_
#define CCOMMIT_CONTRACT_CONTRACT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ContractType {
  std::string keyword;      // what goes into the header
  std::string description;  // shown beside it in the numbered list
};

struct ContractScopes {
  std::vector<std::string> list;  // offered by number, in this order
  bool other = true;              // whether text outside the list is accepted
  bool required = true;           // whether a scope must be given
};

// Length limits in display columns (a wide CJK character counts 2); 0 is no limit.
struct ContractLimits {
  size_t header = 0;
  size_t body_line = 0;
};

enum class Language { kChinese, kEnglish };

// A commitlint rule's level: 0 off, 1 a warning (printed, does not fail), 2 an error.
enum class Level : uint8_t { kOff = 0, kWarning = 1, kError = 2 };

// commitlint's letter cases, in the names its configurations use.
enum class LetterCase : uint8_t {
  kLower,     // lower-case, lowercase, lowerCase
  kUpper,     // upper-case, uppercase
  kCamel,     // camel-case
  kKebab,     // kebab-case
  kPascal,    // pascal-case
  kSentence,  // sentence-case, sentencecase
  kSnake,     // snake-case
  kStart,     // start-case
};

// The rules honoured, in this order. header-trim is among them: the header's form already
// refuses white space at its start, and the clean-up removes it at its end.
enum class RuleId : uint8_t {
  kTypeEnum,
  kTypeCase,
  kTypeEmpty,
  kTypeMaxLength,
  kTypeMinLength,
  kScopeEnum,
  kScopeCase,
  kScopeEmpty,
  kScopeMaxLength,
  kScopeMinLength,
  kSubjectCase,
  kSubjectEmpty,
  kSubjectFullStop,
  kSubjectMaxLength,
  kSubjectMinLength,
  kHeaderMaxLength,
  kHeaderMinLength,
  kHeaderTrim,
  kBodyLeadingBlank,
  kBodyMaxLineLength,
  kFooterLeadingBlank,
  kFooterMaxLineLength,
};
inline constexpr size_t kRuleCount = 22;

// What a rule's value is.
enum class RuleValue : uint8_t { kNone, kWords, kCases, kLength, kText };

struct CommitlintRuleInfo {
  RuleId id;
  std::string_view name;  // commitlint's name
  RuleValue value;
};

// One row per RuleId, in its order.
extern const std::array<CommitlintRuleInfo, kRuleCount> kRuleInfo;

// The CommitlintRuleInfo named name, or nullptr.
const CommitlintRuleInfo* RuleNamed(std::string_view name);

// One rule as configured. Which value field counts depends on the rule's RuleValue.
struct CommitlintRule {
  Level level = Level::kOff;
  bool never = false;               // "never" instead of "always"
  std::vector<std::string> words;   // kWords: the allowed (or, with never, refused) words
  std::vector<LetterCase> cases;    // kCases: any of these cases
  size_t length = 0;                // kLength: the limit, in characters as commitlint counts
  std::string text;                 // kText: the full stop (subject-full-stop), "." unless set
  // kLength: counted in display columns (a wide character counts 2), as .ccommit.toml's
  // limits are, instead of in characters as commitlint counts.
  bool in_columns = false;

  // A rule at level, "never" or "always", with no value yet.
  static CommitlintRule At(Level level, bool never = false) {
    CommitlintRule rule;
    rule.level = level;
    rule.never = never;
    return rule;
  }
};

// How the checker reads a message. ccommit's own form (the default and .ccommit.toml) has its
// layout rules (the header's form, the blank line, a breaking-change note with text) besides
// the rules; a commitlint configuration's messages are read as commitlint reads them
// (conventional-commits-parser, with the header pattern of its parser preset) and checked by
// its rules alone.
enum class MessageParser : uint8_t {
  kCcommit,
  kCommitlint,              // the default preset's header: type(scope): subject, no "!"
  kCommitlintConventional,  // conventional-changelog-conventionalcommits: "!" allowed
};

struct Contract {
  std::vector<ContractType> types;  // in the order of their numbers; never empty
  ContractScopes scopes;
  ContractLimits limits;
  std::string closes_prefix = "Closes fix ";  // before the closed issues in the footer
  bool breaking_bang = false;                 // a breaking change also puts "!" in the header
  Language language = Language::kChinese;
  std::array<CommitlintRule, kRuleCount> rules;  // indexed by RuleId
  // Release, merge, revert and fixup messages are exempt from the rules, as commitlint's
  // default ignores have them.
  bool default_ignores = true;
  MessageParser parser = MessageParser::kCcommit;
  // One line each: a rule or a form of the configuration that cannot be honoured, and what
  // is used instead. Printed to the user; never silently dropped.
  std::vector<std::string> notes;
  // The file it was read from; empty for the default.
  std::string source;

  CommitlintRule& rule(RuleId id) { return rules[static_cast<size_t>(id)]; }
  const CommitlintRule& rule(RuleId id) const { return rules[static_cast<size_t>(id)]; }
};

// The contract without any configuration, which is the program's behaviour without one: the
// eight types of the catalogue with their Chinese descriptions, any scope text, a scope
// required by the questions, no length limits, "Closes fix ", no "!", Chinese; of the rules
// only type-enum, at level 2 with the eight keywords (the checker has never required a scope).
Contract DefaultContract();

// The eight types of the catalogue, with their descriptions in language.
std::vector<ContractType> DefaultTypes(Language language);

// The description of a well-known keyword (the eight, and build, ci and revert of the
// Conventional Commits convention) in language, or nothing for another.
std::string_view KnownDescription(std::string_view keyword, Language language);

#endif  // CCOMMIT_CONTRACT_CONTRACT_H_
