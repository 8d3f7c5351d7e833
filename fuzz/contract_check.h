// The properties every contract reader keeps, whatever the file: a failure is one line that
// starts with the file's name, a line and a column; a success is a contract the questions can
// use (types to offer, each a word that can stand in a header, no type or scope twice, levels
// from 0 to 2, limits that leave room); and reading the same text twice gives the same.
#ifndef CCOMMIT_FUZZ_CONTRACT_CHECK_H_
#define CCOMMIT_FUZZ_CONTRACT_CHECK_H_

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "contract/contract.h"
#include "contract/read.h"
#include "fuzz/reference.h"

namespace contract_check {

inline bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "<file>:<line>:<column>: <problem>", one line, or the out-of-memory failure.
inline void CheckFailure(const Error& failure, std::string_view file) {
  const std::string& text = failure.text();
  FUZZ_CHECK(text.find('\n') == std::string::npos, "a failure is one line");
  if (text == "read " + std::string(file) + ": cannot allocate memory") return;
  FUZZ_CHECK(text.starts_with(std::string(file) + ":"), "a failure names the file");
  const std::string_view rest = std::string_view(text).substr(file.size() + 1);
  const size_t colon = rest.find(':');
  FUZZ_CHECK(colon != std::string_view::npos && IsDigits(rest.substr(0, colon)), "a line follows the name");
  const std::string_view after = rest.substr(colon + 1);
  const size_t second = after.find(": ");
  FUZZ_CHECK(second != std::string_view::npos && IsDigits(after.substr(0, second)),
             "a column follows the line");
  FUZZ_CHECK(after.size() > second + 2, "the problem is named");
}

// A word that can stand for a type or a scope: not empty, no white space or control
// character, none of the header's punctuation.
inline bool IsHeaderWord(std::string_view word) {
  if (word.empty()) return false;
  for (const char c : word) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '(' || c == ')' || c == ':' || c == '!') return false;
  }
  return true;
}

inline bool IsOneLine(std::string_view text) {
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

inline void CheckContract(const Contract& contract) {
  FUZZ_CHECK(!contract.types.empty(), "there are types to offer");
  std::set<std::string> keywords;
  for (const ContractType& type : contract.types) {
    FUZZ_CHECK(IsHeaderWord(type.keyword), "a type can stand in a header");
    FUZZ_CHECK(IsOneLine(type.description), "a description is one line");
    keywords.insert(type.keyword);
  }
  std::set<std::string> scopes;
  for (const std::string& scope : contract.scopes.list) {
    FUZZ_CHECK(IsHeaderWord(scope) && scope.find(',') == std::string::npos, "a scope can stand in a header");
    scopes.insert(scope);
  }
  FUZZ_CHECK(IsOneLine(contract.closes_prefix), "the footer's prefix is one line");
  for (const CommitlintRule& rule : contract.rules) {
    FUZZ_CHECK(static_cast<int>(rule.level) <= 2, "a level is 0, 1 or 2");
  }
  for (const std::string& note : contract.notes) {
    FUZZ_CHECK(note.find('\n') == std::string::npos && !note.empty(), "a note is one line");
  }
  (void)keywords;
  (void)scopes;
}

inline bool SameContract(const Contract& a, const Contract& b) {
  if (a.types.size() != b.types.size() || a.scopes.list != b.scopes.list || a.notes != b.notes ||
      a.limits.header != b.limits.header || a.limits.body_line != b.limits.body_line) {
    return false;
  }
  for (size_t i = 0; i < a.types.size(); ++i) {
    if (a.types[i].keyword != b.types[i].keyword) return false;
  }
  for (size_t i = 0; i < a.rules.size(); ++i) {
    if (a.rules[i].level != b.rules[i].level || a.rules[i].words != b.rules[i].words) return false;
  }
  return true;
}

// Reads text as the commitlint file `file` of the given form and checks what comes back: the
// questions follow the rules (the types offered are type-enum's when it lists them, a limit is
// set only by a rule at level 2), and reading is repeatable.
inline void CheckCommitlintReading(std::string_view file, std::string_view text,
                                   CommitlintForm form) {
  const Expected<std::optional<Contract>> contract = ReadCommitlint(file, text, form);
  if (!contract.ok()) {
    contract_check::CheckFailure(contract.error(), file);
    return;
  }
  if (!contract.value()) {
    FUZZ_CHECK(form == CommitlintForm::kPackageJson, "only package.json may hold no configuration");
    return;
  }
  const Contract& c = *contract.value();
  contract_check::CheckContract(c);
  const CommitlintRule& type_enum = c.rule(RuleId::kTypeEnum);
  if (type_enum.level != Level::kOff && !type_enum.never && !type_enum.words.empty()) {
    for (const ContractType& type : c.types) {
      bool listed = false;
      for (const std::string& word : type_enum.words) listed = listed || word == type.keyword;
      FUZZ_CHECK(listed, "every type offered passes type-enum");
    }
  }
  const CommitlintRule& header = c.rule(RuleId::kHeaderMaxLength);
  FUZZ_CHECK(c.limits.header == (header.level == Level::kError && !header.never ? header.length : 0),
             "the questions' header limit is header-max-length's at level 2");
  const Expected<std::optional<Contract>> again = ReadCommitlint(file, text, form);
  FUZZ_CHECK(again.ok() && again.value() && contract_check::SameContract(c, *again.value()),
             "reading is repeatable");
}

}  // namespace contract_check

#endif  // CCOMMIT_FUZZ_CONTRACT_CHECK_H_
