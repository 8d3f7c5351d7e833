#include "message/check.h"

#include <algorithm>
#include <optional>

#include "message/parse.h"
#include "text/white_space.h"

const std::array<RuleInfo, 8> kRules = {{
    {Rule::kEmpty, "empty", "提交信息为空"},
    {Rule::kHeader, "header",
     "第一行须是 type(scope): subject 或 type: subject (破坏性变更可在冒号前加 !)"},
    {Rule::kType, "type", "type 须是 feat, fix, docs, style, refactor, perf, test, chore 之一"},
    {Rule::kScope, "scope", "括号里的 scope 去掉空白后不能为空"},
    {Rule::kColonSpace, "colon-space", "冒号后须恰好有一个空格"},
    {Rule::kSubject, "subject", "冒号后的 subject 去掉空白后不能为空"},
    {Rule::kBlankLine, "blank-line", "正文与第一行之间须隔一个空行"},
    {Rule::kBreakingChange, "breaking-change", "BREAKING CHANGE: 之后须写明变动的说明"},
}};

const RuleInfo& InfoOf(Rule rule) { return kRules[static_cast<size_t>(rule)]; }

namespace {

// First lines that git writes itself: merges, reverts (and reverts of reverts), and the
// commits that git rebase --autosquash folds into others.
constexpr std::string_view kGitWritten[] = {"Merge ",   "Revert \"", "Reapply \"",
                                            "fixup! ", "squash! ", "amend! "};

constexpr std::string_view kBreakingTokens[] = {"BREAKING CHANGE:", "BREAKING-CHANGE:"};

bool IsListed(const CommitlintRule& rule, std::string_view word) {
  for (const std::string& listed : rule.words) {
    if (listed == word) return true;
  }
  return false;
}

void CheckHeader(const MessageLine& first, const Contract& contract, std::vector<Violation>& out) {
  const std::string_view header = first.text;
  auto report = [&](Rule rule, size_t column) { out.push_back({rule, first.number, header, column}); };
  const HeaderParts parts = SplitHeader(header);
  if (!parts.shaped) {
    report(Rule::kHeader, parts.broken_at);
    return;
  }
  const CommitlintRule& type_enum = contract.rule(RuleId::kTypeEnum);
  if (type_enum.level != Level::kOff && IsListed(type_enum, parts.type) == type_enum.never) {
    out.push_back({Rule::kType, first.number, header, 0, type_enum.level});
  }
  if (parts.scope && TrimWhiteSpace(*parts.scope).empty()) report(Rule::kScope, parts.scope_at);
  if (TrimWhiteSpace(parts.rest).empty()) {
    report(Rule::kSubject, parts.colon + 1);
  } else if (!SpacedSubject(parts.rest)) {
    report(Rule::kColonSpace, parts.rest.starts_with(' ') ? parts.colon + 2 : parts.colon + 1);
  }
}

}  // namespace

std::vector<std::string> CommentPrefixes(std::string_view comment_char) {
  if (comment_char.empty()) return {"#"};
  if (comment_char == "auto") {
    std::vector<std::string> prefixes;
    for (char c : kAutoCommentChars) prefixes.emplace_back(1, c);
    return prefixes;
  }
  return {std::string(comment_char)};
}

bool IsBareBreakingChange(std::string_view line) {
  for (std::string_view token : kBreakingTokens) {
    if (line.starts_with(token) && TrimWhiteSpace(line.substr(token.size())).empty()) return true;
  }
  return false;
}

std::vector<Violation> CheckMessage(std::string_view message, const Contract& contract,
                                    std::span<const std::string> comment_prefixes) {
  std::vector<Violation> found;
  CleanLines lines(message, comment_prefixes);
  MessageLine first;
  if (!lines.Next(first)) {
    found.push_back({Rule::kEmpty, 0, std::string_view(), 0});
    return found;
  }
  for (std::string_view prefix : kGitWritten) {
    if (first.text.starts_with(prefix)) return found;
  }
  CheckHeader(first, contract, found);
  MessageLine line;
  if (lines.Next(line) && !line.text.empty()) found.push_back({Rule::kBlankLine, line.number, line.text, 0});
  do {
    if (IsBareBreakingChange(line.text)) {
      const size_t token_end = line.text.find(':') + 1;
      found.push_back({Rule::kBreakingChange, line.number, line.text, token_end});
      break;
    }
  } while (lines.Next(line));
  std::stable_sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
    return static_cast<int>(a.rule) < static_cast<int>(b.rule);
  });
  return found;
}

std::vector<Violation> CheckMessage(std::string_view message,
                                    std::span<const std::string> comment_prefixes) {
  static const Contract kDefault = DefaultContract();
  return CheckMessage(message, kDefault, comment_prefixes);
}

std::string_view FirstLine(std::string_view message) {
  CleanLines lines(message, {});
  MessageLine first;
  return lines.Next(first) ? first.text : std::string_view();
}
