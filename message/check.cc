#include "message/check.h"

#include <algorithm>
#include <optional>

#include "message/parse.h"
#include "text/utf8.h"
#include "text/white_space.h"
#include "text/width.h"

const std::array<RuleInfo, kLayoutRuleCount> kRules = {{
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

bool HasError(std::span<const Violation> violations) {
  return std::any_of(violations.begin(), violations.end(),
                     [](const Violation& v) { return v.level == Level::kError; });
}

namespace {

// First lines that git writes itself: merges, reverts (and reverts of reverts), and the
// commits that git rebase --autosquash folds into others. ccommit's own form exempts them
// besides commitlint's default ignores.
constexpr std::string_view kGitWritten[] = {"Merge ",   "Revert \"", "Reapply \"",
                                            "fixup! ", "squash! ", "amend! "};

constexpr std::string_view kBreakingTokens[] = {"BREAKING CHANGE:", "BREAKING-CHANGE:"};

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiAlnum(char c) { return IsAsciiDigit(c) || IsAsciiLower(c) || IsAsciiUpper(c); }
// JavaScript's \w without the u flag.
bool IsWordChar(char c) { return IsAsciiAlnum(c) || c == '_'; }

// JavaScript's white space for trim(): Unicode White_Space and the byte order mark.
bool IsJsSpace(char32_t c) { return IsWhiteSpace(c) || c == 0xFEFF; }

std::string_view JsTrim(std::string_view text) {
  while (!text.empty()) {
    const DecodedChar c = DecodeFirst(text);
    if (!c.valid || !IsJsSpace(c.code_point)) break;
    text.remove_prefix(c.length);
  }
  while (!text.empty()) {
    const DecodedChar c = DecodeLast(text);
    if (!c.valid || !IsJsSpace(c.code_point)) break;
    text.remove_suffix(c.length);
  }
  return text;
}

// ---- Default exemptions, as commitlint's is-ignored has them ----

// Digits of a semantic version's number: 0 or no leading zero.
bool IsNumericIdentifier(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), IsAsciiDigit)) return false;
  return text.size() == 1 || text[0] != '0';
}

bool IsIdentifierChar(char c) { return IsAsciiAlnum(c) || c == '-'; }

// A dot-separated list of identifiers; prerelease ones that are all digits have no leading
// zero.
bool AreIdentifiers(std::string_view text, bool prerelease) {
  for (;;) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty() || !std::all_of(part.begin(), part.end(), IsIdentifierChar)) return false;
    if (prerelease && std::all_of(part.begin(), part.end(), IsAsciiDigit) &&
        !IsNumericIdentifier(part)) {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

// semver's valid(): [v]MAJOR.MINOR.PATCH[-prerelease][+build].
bool IsSemver(std::string_view text) {
  if (text.size() > 256) return false;
  if (text.starts_with('v')) text.remove_prefix(1);
  const size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    if (!AreIdentifiers(text.substr(plus + 1), false)) return false;
    text = text.substr(0, plus);
  }
  const size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    if (!AreIdentifiers(text.substr(dash + 1), true)) return false;
    text = text.substr(0, dash);
  }
  for (int i = 0; i < 3; ++i) {
    const size_t dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return false;
    if (!IsNumericIdentifier(text.substr(0, dot))) return false;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return true;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (IsAsciiUpper(x)) x = static_cast<char>(x - 'A' + 'a');
    if (IsAsciiUpper(y)) y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Removes the first "[skip ci]" (or "(skip ci)" with open and close "(" and ")"; skip or ci,
// "-" or white space, ci or skip; in any letter case) from text.
std::string RemoveSkipCi(std::string_view text, char open, char close) {
  constexpr std::string_view kWords[] = {"skip", "ci"};
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != open) continue;
    for (const std::string_view a : kWords) {
      for (const std::string_view b : {kWords[1], kWords[0]}) {
        const size_t end = at + 1 + a.size() + 1 + b.size();
        if (end >= text.size() || text[end] != close) continue;
        const char between = text[at + 1 + a.size()];
        if (EqualsIgnoringAsciiCase(text.substr(at + 1, a.size()), a) &&
            EqualsIgnoringAsciiCase(text.substr(at + 2 + a.size(), b.size()), b) &&
            (between == '-' || between == ' ' || between == '\t' || between == '\f' ||
             between == '\v')) {
          return std::string(text.substr(0, at)).append(text.substr(end + 1));
        }
      }
    }
  }
  return std::string(text);
}

// A release commit: its first line, without a leading "chore:" or "chore(scope):" and without
// one "[skip ci]" and one "(skip ci)", is a semantic version.
bool IsReleaseLine(std::string_view line) {
  if (line.starts_with("chore")) {
    std::string_view rest = line.substr(5);
    if (rest.starts_with('(')) {
      const size_t close = rest.find(')');
      rest = close != std::string_view::npos && close > 1 ? rest.substr(close + 1) : std::string_view("x");
    }
    if (rest.starts_with(':')) line = rest.substr(1);
  }
  // A version has two dots at least, which removing "[skip ci]" does not add: most first
  // lines are refused here, without a copy.
  if (std::count(line.begin(), line.end(), '.') < 2) return false;
  // Most first lines hold neither bracket: nothing to remove, nothing to copy.
  if (std::none_of(line.begin(), line.end(), [](char c) { return c == '[' || c == '('; })) {
    return IsSemver(JsTrim(line));
  }
  std::string stripped = RemoveSkipCi(line, '[', ']');
  stripped = RemoveSkipCi(stripped, '(', ')');
  return IsSemver(JsTrim(stripped));
}

// "Merge X into Y" and "Auto-merged X into Y": " into " after the prefix.
bool HasInto(std::string_view line, std::string_view prefix) {
  return line.starts_with(prefix) && line.find(" into ", prefix.size()) != std::string_view::npos;
}

// The forms commitlint looks for on every line of a message (its merge patterns are
// multi-line).
bool IsMergeLine(std::string_view line) {
  return line.starts_with("Merge pull request") || HasInto(line, "Merge ") ||
         line.starts_with("Merge branch ") || line.starts_with("Merge tag ");
}

// The forms commitlint looks for at the start of a message.
bool IsIgnoredFirstLine(std::string_view line) {
  if (line.starts_with("Revert ") || line.starts_with("revert ") || line.starts_with("Reapply ") ||
      line.starts_with("reapply ") || line.starts_with("amend!") || line.starts_with("fixup!") ||
      line.starts_with("squash!") || line.starts_with("Merge remote-tracking branch") ||
      line.starts_with("Automatic merge") || HasInto(line, "Auto-merged ")) {
    return true;
  }
  if (line.starts_with("Merged ")) {
    const std::string_view rest = line.substr(7);
    if (rest.find("in ") != std::string_view::npos || rest.find("into ") != std::string_view::npos) {
      return true;
    }
    if (rest.starts_with("PR ") && rest.find(": ", 3) != std::string_view::npos) return true;
  }
  return IsReleaseLine(line);
}

// ---- The header ----

// The parts of a header that the rules look at; an absent part is what commitlint calls null.
struct Header {
  std::optional<std::string_view> type;
  std::optional<std::string_view> scope;
  std::optional<std::string_view> subject;
  size_t scope_at = 0;
  size_t subject_at = 0;
};

// A character that JavaScript's "." does not match.
bool HasLineTerminator(std::string_view text) {
  return text.find('\r') != std::string_view::npos ||
         text.find("\xE2\x80\xA8") != std::string_view::npos ||
         text.find("\xE2\x80\xA9") != std::string_view::npos;
}

// commitlint's header pattern: ^(\w*)(?:\((.*)\))?!?: (.*)$ (no "!" without the
// conventionalcommits preset). The scope runs to the last ")" that "[!]: " follows.
Header CommitlintHeader(std::string_view header, bool bang) {
  Header parts;
  if (HasLineTerminator(header)) return parts;
  size_t type_end = 0;
  while (type_end < header.size() && IsWordChar(header[type_end])) ++type_end;
  const auto subject_after = [&](size_t at) -> std::optional<size_t> {
    if (bang && at < header.size() && header[at] == '!') ++at;
    if (header.substr(at).starts_with(": ")) return at + 2;
    return std::nullopt;
  };
  std::optional<size_t> subject;
  if (type_end < header.size() && header[type_end] == '(') {
    for (size_t close = header.size(); close-- > type_end + 1;) {
      if (header[close] != ')') continue;
      if ((subject = subject_after(close + 1))) {
        parts.scope = header.substr(type_end + 1, close - type_end - 1);
        parts.scope_at = type_end + 1;
        break;
      }
    }
  } else {
    subject = subject_after(type_end);
  }
  if (!subject) return parts;
  parts.type = header.substr(0, type_end);
  parts.subject = header.substr(*subject);
  parts.subject_at = *subject;
  return parts;
}

// ccommit's form (message/parse.h); the subject is there only after exactly one space.
Header CcommitHeader(const HeaderParts& split) {
  Header parts;
  if (!split.shaped) return parts;
  parts.type = split.type;
  parts.scope = split.scope;
  parts.scope_at = split.scope_at;
  if (const std::optional<std::string_view> subject = SpacedSubject(split.rest)) {
    parts.subject = *subject;
    parts.subject_at = split.colon + 2;
  }
  return parts;
}

// ---- Letter cases, as commitlint's ensure-case and lodash have them (ASCII letters; other
// characters have no case here and count as lower-case letters in words) ----

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (IsAsciiUpper(c)) c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (IsAsciiLower(c)) c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string UpperFirst(std::string_view text) {
  std::string out(text);
  if (!out.empty() && IsAsciiLower(out[0])) out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

enum class CharKind { kBreak, kUpper, kLower, kDigit };

CharKind KindOf(char c) {
  if (IsAsciiUpper(c)) return CharKind::kUpper;
  if (IsAsciiLower(c) || static_cast<unsigned char>(c) >= 0x80) return CharKind::kLower;
  if (IsAsciiDigit(c)) return CharKind::kDigit;
  return CharKind::kBreak;
}

// lodash's words(): runs of letters and digits, split where a lower-case letter meets an
// upper-case one, before the last of several upper-case letters that a lower-case one
// follows, and between letters and digits.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = std::string_view::npos;
  for (size_t i = 0; i <= text.size(); ++i) {
    const CharKind kind = i < text.size() ? KindOf(text[i]) : CharKind::kBreak;
    if (kind == CharKind::kBreak) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
      continue;
    }
    if (start == std::string_view::npos) {
      start = i;
      continue;
    }
    const CharKind before = KindOf(text[i - 1]);
    const bool next_lower = i + 1 < text.size() && KindOf(text[i + 1]) == CharKind::kLower;
    const bool split = (before == CharKind::kLower && kind == CharKind::kUpper) ||
                       (before == CharKind::kUpper && kind == CharKind::kUpper && next_lower) ||
                       ((before == CharKind::kDigit) != (kind == CharKind::kDigit));
    if (split) {
      words.push_back(text.substr(start, i - start));
      start = i;
    }
  }
  return words;
}

std::string Joined(std::string_view text, std::string_view separator, bool lower,
                   bool capitalize_first, bool capitalize_rest) {
  std::string out;
  bool first = true;
  for (const std::string_view word : Words(text)) {
    if (!first) out.append(separator);
    std::string shown = lower ? AsciiLower(word) : std::string(word);
    if (first ? capitalize_first : capitalize_rest) shown = UpperFirst(shown);
    out += shown;
    first = false;
  }
  return out;
}

std::string ToCase(std::string_view text, LetterCase letter_case) {
  switch (letter_case) {
    case LetterCase::kLower:
      return AsciiLower(text);
    case LetterCase::kUpper:
      return AsciiUpper(text);
    case LetterCase::kSentence:
      return UpperFirst(text);
    case LetterCase::kCamel:
      return Joined(text, "", true, false, true);
    case LetterCase::kPascal:
      return Joined(text, "", true, true, true);
    case LetterCase::kKebab:
      return Joined(text, "-", true, false, false);
    case LetterCase::kSnake:
      return Joined(text, "_", true, false, false);
    case LetterCase::kStart:
      return Joined(text, " ", false, true, true);
  }
  return std::string(text);
}

// ---- Lines ----

bool StartsWithWhiteSpace(std::string_view text) {
  if (text.empty()) return false;
  const DecodedChar c = DecodeFirst(text);
  return c.valid && IsJsSpace(c.code_point);
}

bool EndsWithWhiteSpace(std::string_view text) {
  if (text.empty()) return false;
  const DecodedChar c = DecodeLast(text);
  return c.valid && IsJsSpace(c.code_point);
}

bool IsListed(const CommitlintRule& rule, std::string_view word) {
  return std::find(rule.words.begin(), rule.words.end(), word) != rule.words.end();
}

// The length a rule counts: display columns or UTF-16 code units.
size_t LengthFor(const CommitlintRule& rule, std::string_view text) {
  return rule.in_columns ? DisplayWidth(text) : Utf16Length(text);
}

// Whether text is longer than rule allows. A text of no more bytes than that is never longer
// in UTF-16 code units (no character has more units than bytes), so it is not counted.
bool LongerThanRule(const CommitlintRule& rule, std::string_view text) {
  if (!rule.in_columns && text.size() <= rule.length) return false;
  return LengthFor(rule, text) > rule.length;
}

// commitlint lets a line with a web address be longer than the limit.
bool HasUrl(std::string_view line) {
  for (size_t at = line.find("http"); at != std::string_view::npos; at = line.find("http", at + 1)) {
    if (at > 0 && IsWordChar(line[at - 1])) continue;
    std::string_view rest = line.substr(at + 4);
    if (rest.starts_with('s')) rest.remove_prefix(1);
    if (rest.size() > 3 && rest.starts_with("://") && rest[3] != ' ' && rest[3] != '\t') return true;
  }
  return false;
}

// conventional-commits-parser's note: ^[\s|*]*(BREAKING CHANGE|BREAKING-CHANGE)[:\s]+, in any
// letter case.
bool IsNoteLine(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '|' || line[at] == '*')) {
    ++at;
  }
  const std::string_view rest = line.substr(at);
  constexpr size_t kTokenSize = 15;  // both tokens
  if (rest.size() <= kTokenSize) return false;
  const std::string_view token = rest.substr(0, kTokenSize);
  if (!EqualsIgnoringAsciiCase(token, "BREAKING CHANGE") &&
      !EqualsIgnoringAsciiCase(token, "BREAKING-CHANGE")) {
    return false;
  }
  const char after = rest[kTokenSize];
  return after == ':' || after == ' ' || after == '\t';
}

// An issue reference in a sentence: "#" and letters, digits, "_" or "-", then white space, the
// end, or one of ",;)]"; none in a sentence with a web address.
bool HasIssue(std::string_view sentence) {
  if (HasUrl(sentence)) return false;
  for (size_t hash = sentence.find('#'); hash != std::string_view::npos;
       hash = sentence.find('#', hash + 1)) {
    size_t end = hash + 1;
    while (end < sentence.size() && (IsWordChar(sentence[end]) || sentence[end] == '-')) ++end;
    if (end == hash + 1) continue;
    if (end == sentence.size()) return true;
    const char next = sentence[end];
    if (next == ' ' || next == '\t' || next == ',' || next == ';' || next == ')' || next == ']') {
      return true;
    }
  }
  return false;
}

constexpr std::string_view kActions[] = {"close", "closes", "closed",  "fix",     "fixes",
                                         "fixed", "resolve", "resolves", "resolved"};

// The length of the action keyword that starts at at, in any letter case (followed by white
// space when spaced), or 0.
size_t ActionAt(std::string_view line, size_t at, bool spaced) {
  for (const std::string_view action : kActions) {
    if (at + action.size() > line.size()) continue;
    if (!EqualsIgnoringAsciiCase(line.substr(at, action.size()), action)) continue;
    if (!spaced) return action.size();
    const size_t next = at + action.size();
    if (next < line.size() && (line[next] == ' ' || line[next] == '\t')) return action.size();
  }
  return 0;
}

// Whether conventional-commits-parser finds a reference in a line: the sentences after its
// action keywords ("fixes #1"), or the whole line when there is none, hold an issue.
bool HasReference(std::string_view line) {
  if (line.find('#') == std::string_view::npos) return false;
  bool any_action = false;
  size_t at = 0;
  while (at < line.size()) {
    const size_t length = ActionAt(line, at, true);
    if (length == 0) {
      ++at;
      continue;
    }
    any_action = true;
    size_t start = at + length;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    size_t end = start;
    while (end < line.size() && ActionAt(line, end, false) == 0) ++end;
    if (HasIssue(line.substr(start, end - start))) return true;
    at = end;
  }
  return !any_action && HasIssue(line);
}

// Lines that conventional-commits-parser leaves out.
bool IsGpgLine(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line.substr(first).starts_with("gpg:");
}

// ---- The checks ----

class Checker {
 public:
  Checker(const Contract& contract, std::vector<Violation>& found)
      : contract_(contract), found_(found),
        own_form_(contract.parser == MessageParser::kCcommit) {}

  void Check(CleanLines& lines, const MessageLine& first, std::string_view message,
             std::span<const std::string> comments) {
    header_line_ = first;
    Header header;
    if (own_form_) {
      const HeaderParts split = SplitHeader(first.text);
      CheckLayoutHeader(split);
      header = CcommitHeader(split);
    } else {
      header = CommitlintHeader(first.text,
                                contract_.parser == MessageParser::kCommitlintConventional);
    }
    CheckHeaderRules(header);
    CheckLines(lines, message, comments);
  }

 private:
  bool On(RuleId id) const { return contract_.rule(id).level != Level::kOff; }
  const CommitlintRule& RuleFor(RuleId id) const { return contract_.rule(id); }

  void Report(Rule rule, const MessageLine& line, size_t column, Level level = Level::kError) {
    found_.push_back({rule, line.number, line.text, column, level});
  }
  void ReportRule(RuleId id, const MessageLine& line, size_t column) {
    // type-enum is ccommit's type rule in its own form.
    const Rule rule = own_form_ && id == RuleId::kTypeEnum ? Rule::kType : CommitlintRuleOf(id);
    Report(rule, line, column, RuleFor(id).level);
  }

  void CheckLayoutHeader(const HeaderParts& split) {
    if (!split.shaped) {
      Report(Rule::kHeader, header_line_, split.broken_at);
      return;
    }
    if (split.scope && TrimWhiteSpace(*split.scope).empty()) {
      Report(Rule::kScope, header_line_, split.scope_at);
    }
    if (TrimWhiteSpace(split.rest).empty()) {
      Report(Rule::kSubject, header_line_, split.colon + 1);
    } else if (!SpacedSubject(split.rest)) {
      Report(Rule::kColonSpace, header_line_,
             split.rest.starts_with(' ') ? split.colon + 2 : split.colon + 1);
    }
  }

  // A rule on a part of the header: broken when broken(rule) holds; reported at column.
  template <typename Broken>
  void Part(RuleId id, size_t column, Broken broken) {
    if (On(id) && broken(RuleFor(id))) ReportRule(id, header_line_, column);
  }

  static bool CaseBroken(const CommitlintRule& rule, std::string_view text) {
    const bool any = std::any_of(rule.cases.begin(), rule.cases.end(),
                                 [&](LetterCase c) { return IsInCase(text, c); });
    return rule.never ? any : !any;
  }

  void CheckHeaderRules(const Header& h) {
    const std::string_view header = header_line_.text;
    const std::string_view type = h.type.value_or("");
    const std::string_view scope = h.scope.value_or("");
    const std::string_view subject = h.subject.value_or("");
    const size_t scope_at = h.scope ? h.scope_at : 0;
    const size_t subject_at = h.subject ? h.subject_at : 0;
    // In ccommit's own form the type rule holds for an empty type too.
    Part(RuleId::kTypeEnum, 0, [&](const CommitlintRule& r) {
      return (own_form_ ? h.type.has_value() : !type.empty()) && IsListed(r, type) == r.never;
    });
    Part(RuleId::kTypeCase, 0, [&](const CommitlintRule& r) { return !type.empty() && CaseBroken(r, type); });
    Part(RuleId::kTypeEmpty, 0, [&](const CommitlintRule& r) { return type.empty() == r.never; });
    Part(RuleId::kTypeMaxLength, 0, [&](const CommitlintRule& r) {
      return !type.empty() && LongerThanRule(r, type);
    });
    Part(RuleId::kTypeMinLength, 0, [&](const CommitlintRule& r) {
      return !type.empty() && LengthFor(r, type) < r.length;
    });
    Part(RuleId::kScopeEnum, scope_at, [&](const CommitlintRule& r) { return ScopeEnumBroken(r, scope); });
    Part(RuleId::kScopeCase, scope_at, [&](const CommitlintRule& r) {
      if (scope.empty()) return false;
      const bool any = std::any_of(r.cases.begin(), r.cases.end(), [&](LetterCase c) {
        return ForEachScopePart(scope, [&](std::string_view part) { return IsInCase(part, c); });
      });
      return r.never ? any : !any;
    });
    Part(RuleId::kScopeEmpty, scope_at, [&](const CommitlintRule& r) { return scope.empty() == r.never; });
    Part(RuleId::kScopeMaxLength, scope_at, [&](const CommitlintRule& r) {
      return !scope.empty() && LongerThanRule(r, scope);
    });
    Part(RuleId::kScopeMinLength, scope_at, [&](const CommitlintRule& r) {
      return !scope.empty() && LengthFor(r, scope) < r.length;
    });
    Part(RuleId::kSubjectCase, subject_at, [&](const CommitlintRule& r) {
      return !subject.empty() && (IsAsciiLower(subject[0]) || IsAsciiUpper(subject[0])) &&
             CaseBroken(r, subject);
    });
    Part(RuleId::kSubjectEmpty, subject_at, [&](const CommitlintRule& r) { return subject.empty() == r.never; });
    Part(RuleId::kSubjectFullStop, header.size(), [&](const CommitlintRule& r) {
      // commitlint looks at the header's last character, and lets "..." pass.
      const size_t colon = header.find(':');
      if (colon != std::string_view::npos && colon > 0 && colon == header.size() - 1) return false;
      bool stop = Utf16Length(r.text) == 1 && header.ends_with(r.text);
      if (header.ends_with("...")) stop = false;
      return r.never ? stop : !stop;
    });
    Part(RuleId::kSubjectMaxLength, subject_at, [&](const CommitlintRule& r) {
      return !subject.empty() && LongerThanRule(r, subject);
    });
    Part(RuleId::kSubjectMinLength, subject_at, [&](const CommitlintRule& r) {
      return !subject.empty() && LengthFor(r, subject) < r.length;
    });
    Part(RuleId::kHeaderMaxLength, 0, [&](const CommitlintRule& r) { return LongerThanRule(r, header); });
    Part(RuleId::kHeaderMinLength, 0, [&](const CommitlintRule& r) { return LengthFor(r, header) < r.length; });
    Part(RuleId::kHeaderTrim, 0, [&](const CommitlintRule&) {
      return StartsWithWhiteSpace(header) || EndsWithWhiteSpace(header);
    });
  }

  // Whether test holds for each part of a scope split at "/", "\" and "," (with one space
  // after a comma), as commitlint splits a scope.
  template <typename Test>
  static bool ForEachScopePart(std::string_view scope, Test test) {
    size_t start = 0;
    for (size_t i = 0; i <= scope.size(); ++i) {
      if (i < scope.size() && scope[i] != '/' && scope[i] != '\\' && scope[i] != ',') continue;
      if (!test(scope.substr(start, i - start))) return false;
      start = i + 1;
      if (i < scope.size() && scope[i] == ',' && start < scope.size() && scope[start] == ' ') {
        ++start;
        ++i;
      }
    }
    return true;
  }

  static bool ScopeEnumBroken(const CommitlintRule& rule, std::string_view scope) {
    if (scope.empty() || rule.words.empty()) return false;
    const bool whole = IsListed(rule, scope);
    if (rule.never) {
      const bool none =
          ForEachScopePart(scope, [&](std::string_view part) { return !IsListed(rule, part); });
      return !(none && !whole);
    }
    const bool all = ForEachScopePart(scope, [&](std::string_view part) { return IsListed(rule, part); });
    return !(all || whole);
  }

  // The lines after the header: ccommit's blank-line and breaking-change rules in its own
  // form, and commitlint's body and footer rules, with the body and the footer split as
  // conventional-commits-parser splits them (the footer starts at the first line with a
  // breaking-change note or an issue reference).
  void CheckLines(CleanLines& lines, std::string_view message, std::span<const std::string> comments) {
    MessageLine line;
    bool second = true;
    bool second_empty = false;
    bool in_footer = false;
    bool body = false;
    std::optional<MessageLine> footer_first;
    std::optional<MessageLine> bare_breaking;
    bool breaking_reported = false;
    bool body_long = false;
    bool footer_long = false;
    const bool split = On(RuleId::kBodyMaxLineLength) || On(RuleId::kFooterMaxLineLength) ||
                       On(RuleId::kBodyLeadingBlank) || On(RuleId::kFooterLeadingBlank);
    while (lines.Next(line)) {
      if (second) {
        second_empty = line.text.empty();
        if (own_form_ && !second_empty) Report(Rule::kBlankLine, line, 0);
        second = false;
      }
      if (own_form_ && !breaking_reported) {
        // A bare breaking-change token is reported when no text follows on the next line (an
        // empty line or another footer is no text).
        if (bare_breaking && (line.text.empty() || FooterStartOf(line.text))) {
          Report(Rule::kBreakingChange, *bare_breaking, bare_breaking->text.find(':') + 1);
          breaking_reported = true;
        }
        bare_breaking.reset();
        if (IsBareBreakingChange(line.text)) bare_breaking = line;
      }
      if (!split || IsGpgLine(line.text)) continue;
      if (!in_footer && !line.text.empty() && (IsNoteLine(line.text) || HasReference(line.text))) {
        in_footer = true;
        footer_first = line;
      }
      if (in_footer) {
        if (!footer_long && TooLong(RuleId::kFooterMaxLineLength, line.text)) {
          ReportRule(RuleId::kFooterMaxLineLength, line, 0);
          footer_long = true;
        }
      } else if (!line.text.empty()) {
        body = true;
        if (!body_long && TooLong(RuleId::kBodyMaxLineLength, line.text)) {
          ReportRule(RuleId::kBodyMaxLineLength, line, 0);
          body_long = true;
        }
      }
    }
    if (own_form_ && bare_breaking && !breaking_reported) {
      Report(Rule::kBreakingChange, *bare_breaking, bare_breaking->text.find(':') + 1);
    }
    if (On(RuleId::kBodyLeadingBlank) && body &&
        second_empty == RuleFor(RuleId::kBodyLeadingBlank).never) {
      ReportRule(RuleId::kBodyLeadingBlank, header_line_, header_line_.text.size());
    }
    if (On(RuleId::kFooterLeadingBlank) && footer_first) {
      CheckFooterLeadingBlank(*footer_first, message, comments);
    }
  }

  bool TooLong(RuleId id, std::string_view line) const {
    const CommitlintRule& rule = RuleFor(id);
    return rule.level != Level::kOff && LongerThanRule(rule, line) && !HasUrl(line);
  }

  // commitlint finds the footer's first line by its text, from the message's start, and looks
  // at the line before it.
  void CheckFooterLeadingBlank(const MessageLine& footer_first, std::string_view message,
                               std::span<const std::string> comments) {
    CleanLines again(message, comments);
    MessageLine line;
    MessageLine before;
    bool first = true;
    bool blank = true;
    while (again.Next(line)) {
      if (line.text == footer_first.text) {
        // Before the first line comes the message's end, which a stored message's last line
        // feed makes empty.
        blank = first || before.text.empty();
        break;
      }
      before = line;
      first = false;
    }
    if (blank == RuleFor(RuleId::kFooterLeadingBlank).never) {
      ReportRule(RuleId::kFooterLeadingBlank, footer_first, 0);
    }
  }

  const Contract& contract_;
  std::vector<Violation>& found_;
  const bool own_form_;
  MessageLine header_line_;
};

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

std::optional<char> AutoCommentChar(std::string_view prepared) {
  if (prepared.find('#') == std::string_view::npos) return '#';
  std::string candidates(kAutoCommentChars);
  const auto rule_out = [&candidates](char c) {
    if (const size_t at = candidates.find(c); at != std::string::npos) candidates[at] = ' ';
  };
  if (!prepared.empty()) rule_out(prepared.front());
  for (size_t i = 0; i + 1 < prepared.size(); ++i) {
    if (prepared[i] == '\n' || prepared[i] == '\r') rule_out(prepared[i + 1]);
  }
  for (const char c : candidates) {
    if (c != ' ') return c;
  }
  return std::nullopt;
}

bool IsBareBreakingChange(std::string_view line) {
  for (std::string_view token : kBreakingTokens) {
    if (line.starts_with(token) && TrimWhiteSpace(line.substr(token.size())).empty()) return true;
  }
  return false;
}

bool IsGitWrittenMessage(std::string_view message) {
  const std::string_view first = message.substr(0, message.find('\n'));
  for (std::string_view prefix : kGitWritten) {
    if (first.starts_with(prefix)) return true;
  }
  return false;
}

bool IsExemptMessage(std::string_view message, MessageParser parser,
                     std::span<const std::string> comment_prefixes) {
  CleanLines lines(message, comment_prefixes);
  MessageLine line;
  if (!lines.Next(line)) return false;
  if (parser == MessageParser::kCcommit && IsGitWrittenMessage(line.text)) return true;
  if (IsIgnoredFirstLine(line.text)) return true;
  do {
    if (IsMergeLine(line.text)) return true;
  } while (lines.Next(line));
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
  if (contract.default_ignores && IsExemptMessage(message, contract.parser, comment_prefixes)) {
    return found;
  }
  Checker(contract, found).Check(lines, first, message, comment_prefixes);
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

size_t Utf16Length(std::string_view text) {
  size_t length = 0;
  while (!text.empty()) {
    if (static_cast<unsigned char>(text[0]) < 0x80) {  // ASCII: one unit, no decoding
      ++length;
      text.remove_prefix(1);
      continue;
    }
    const DecodedChar c = DecodeFirst(text);
    length += c.valid && c.code_point >= 0x10000 ? 2 : 1;
    text.remove_prefix(c.length);
  }
  return length;
}

namespace {

// Whether no character of text is one that test accepts.
template <typename Test>
bool NoneIs(std::string_view text, Test test) {
  for (const char c : text) {
    if (test(c)) return false;
  }
  return true;
}

// The answer of IsInCase for an unquoted and trimmed input, found without writing the input
// in the case when that is quick, or unknown: every check of a commit's subject asks it.
std::optional<bool> QuickInCase(std::string_view input, LetterCase letter_case) {
  if (input.empty() || IsAsciiDigit(input[0])) return true;  // the same after any case
  switch (letter_case) {
    case LetterCase::kLower:
      return NoneIs(input, IsAsciiUpper);
    case LetterCase::kUpper:
      return NoneIs(input, IsAsciiLower);
    case LetterCase::kSentence:
      return !IsAsciiLower(input[0]);
    case LetterCase::kStart:
    case LetterCase::kPascal:
      // A lower-case letter first begins the first word, which these write upper-case.
      if (IsAsciiLower(input[0])) return false;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool IsInCase(std::string_view text, LetterCase letter_case) {
  // Quoted parts may hold names in any case: `...`, "..." and '...' are left out.
  if (NoneIs(text, [](char c) { return c == '`' || c == '"' || c == '\''; })) {
    const std::string_view input = JsTrim(text);
    if (const std::optional<bool> quick = QuickInCase(input, letter_case)) return *quick;
    const std::string transformed = ToCase(input, letter_case);
    if (transformed.empty() || IsAsciiDigit(transformed[0])) return true;
    return transformed == input;
  }
  std::string unquoted;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '`' || c == '"' || c == '\'') {
      const size_t close = text.find(c, at + 1);
      if (close != std::string_view::npos) {
        at = close;
        continue;
      }
    }
    unquoted += c;
  }
  const std::string_view input = JsTrim(unquoted);
  if (const std::optional<bool> quick = QuickInCase(input, letter_case)) return *quick;
  const std::string transformed = ToCase(input, letter_case);
  if (transformed.empty() || IsAsciiDigit(transformed[0])) return true;
  return transformed == input;
}
