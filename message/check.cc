#include "message/check.h"

#include <algorithm>
#include <optional>

#include "message/catalogue.h"
#include "text/utf8.h"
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

constexpr std::string_view kScissors = " ------------------------ >8 ------------------------";

// First lines that git writes itself: merges, reverts (and reverts of reverts), and the
// commits that git rebase --autosquash folds into others.
constexpr std::string_view kGitWritten[] = {"Merge ",   "Revert \"", "Reapply \"",
                                            "fixup! ", "squash! ", "amend! "};

constexpr std::string_view kBreakingTokens[] = {"BREAKING CHANGE:", "BREAKING-CHANGE:"};

struct Line {
  std::string_view text;
  size_t number = 0;
};

// git's white space for trailing white space: space, tab, carriage return (and line feed).
bool IsGitSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The lines of a message as git's clean-up keeps them, one at a time: comment lines left out,
// everything from a scissors line on left out, trailing white space removed, runs of empty
// lines given as one, no empty line at the start or the end. Needs no memory of its own, so
// any size of message is walked in one pass.
class CleanLines {
 public:
  CleanLines(std::string_view text, std::span<const std::string> comments)
      : text_(text), comments_(comments) {}

  bool Next(Line& line) {
    if (held_) {
      line = *held_;
      held_.reset();
      return true;
    }
    Line raw;
    while (ReadRaw(raw)) {
      if (IsComment(raw.text)) continue;
      while (!raw.text.empty() && IsGitSpace(raw.text.back())) raw.text.remove_suffix(1);
      if (raw.text.empty()) {
        if (emitted_) pending_empty_ = true;
        continue;
      }
      emitted_ = true;
      if (pending_empty_) {
        held_ = raw;
        pending_empty_ = false;
        line = {std::string_view(), raw.number - 1};
        return true;
      }
      line = raw;
      return true;
    }
    return false;
  }

 private:
  bool ReadRaw(Line& line) {
    if (stopped_ || position_ >= text_.size()) return false;
    const size_t end = text_.find('\n', position_);
    const size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = {text_.substr(position_, stop - position_), ++number_};
    position_ = end == std::string_view::npos ? text_.size() : end + 1;
    return true;
  }

  bool IsComment(std::string_view line) {
    for (const std::string& prefix : comments_) {
      if (!line.starts_with(prefix)) continue;
      std::string_view rest = line.substr(prefix.size());
      if (rest.ends_with('\r')) rest.remove_suffix(1);
      if (rest == kScissors) stopped_ = true;
      return true;
    }
    return false;
  }

  std::string_view text_;
  std::span<const std::string> comments_;
  size_t position_ = 0;
  size_t number_ = 0;
  bool stopped_ = false;
  bool emitted_ = false;        // a line has been given
  bool pending_empty_ = false;  // empty lines seen since, to be given as one before the next
  std::optional<Line> held_;    // the line that follows the pending empty line
};

bool StartsWithWhiteSpace(std::string_view text) {
  if (text.empty()) return false;
  const DecodedChar c = DecodeFirst(text);
  return c.valid && IsWhiteSpace(c.code_point);
}

// Whether the text after a colon is one space and a subject: the space, then a character that
// is not white space.
bool IsSpacedSubject(std::string_view rest) {
  return rest.size() >= 2 && rest[0] == ' ' && !StartsWithWhiteSpace(rest.substr(1));
}

// The offset of the colon that follows a closing parenthesis at close, with an optional '!'
// between them; npos if no colon follows.
size_t ColonAfter(std::string_view header, size_t close) {
  size_t at = close + 1;
  if (at < header.size() && header[at] == '!') ++at;
  return at < header.size() && header[at] == ':' ? at : std::string_view::npos;
}

void CheckHeader(const Line& first, std::vector<Violation>& out) {
  const std::string_view header = first.text;
  auto report = [&](Rule rule, size_t column) { out.push_back({rule, first.number, header, column}); };

  const size_t type_end = header.find_first_of("(!:");
  if (type_end == std::string_view::npos) {
    report(Rule::kHeader, header.size());
    return;
  }

  size_t colon = type_end;
  std::optional<size_t> empty_scope;
  if (header[type_end] == '(') {
    // The scope may itself hold ")" or "): ", so the header passes when any closing
    // parenthesis followed by "[!]: " splits it into a scope and a subject that are both
    // there; otherwise the first such parenthesis is the one reported on.
    const size_t open = type_end;
    const size_t scope_start = open + 1;
    const size_t first_text = scope_start + static_cast<size_t>(
        TrimWhiteSpace(header.substr(scope_start)).data() - header.substr(scope_start).data());
    size_t chosen = std::string_view::npos;
    for (size_t close = scope_start; close < header.size(); ++close) {
      if (header[close] != ')') continue;
      const size_t at = ColonAfter(header, close);
      if (at == std::string_view::npos) continue;
      if (chosen == std::string_view::npos) chosen = close;
      if (close > first_text && IsSpacedSubject(header.substr(at + 1))) {
        chosen = close;
        break;
      }
    }
    if (chosen == std::string_view::npos) {
      report(Rule::kHeader, header.size());
      return;
    }
    if (chosen <= first_text) empty_scope = scope_start;
    colon = ColonAfter(header, chosen);
  } else if (header[type_end] == '!') {
    colon = type_end + 1;
    if (colon >= header.size() || header[colon] != ':') {
      report(Rule::kHeader, colon);
      return;
    }
  }
  // The shape is right: now the parts.
  if (CommitTypeNamed(header.substr(0, type_end)) == nullptr) report(Rule::kType, 0);
  if (empty_scope) report(Rule::kScope, *empty_scope);

  const std::string_view rest = header.substr(colon + 1);
  if (TrimWhiteSpace(rest).empty()) {
    report(Rule::kSubject, colon + 1);
  } else if (!IsSpacedSubject(rest)) {
    report(Rule::kColonSpace, rest.starts_with(' ') ? colon + 2 : colon + 1);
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

std::vector<Violation> CheckMessage(std::string_view message,
                                    std::span<const std::string> comment_prefixes) {
  std::vector<Violation> found;
  CleanLines lines(message, comment_prefixes);
  Line first;
  if (!lines.Next(first)) {
    found.push_back({Rule::kEmpty, 0, std::string_view(), 0});
    return found;
  }
  for (std::string_view prefix : kGitWritten) {
    if (first.text.starts_with(prefix)) return found;
  }
  CheckHeader(first, found);
  Line line;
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

bool MayHoldComments(std::string_view message) {
  for (size_t start = 0; start < message.size();) {
    const unsigned char first = static_cast<unsigned char>(message[start]);
    const bool plain = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
                       (first >= '0' && first <= '9') || first == ' ' || first == '\t' ||
                       first == '\r' || first == '\n' || first == '\v' || first == '\f';
    if (!plain) return true;
    const size_t end = message.find('\n', start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

std::string_view FirstLine(std::string_view message) {
  CleanLines lines(message, {});
  Line first;
  return lines.Next(first) ? first.text : std::string_view();
}
