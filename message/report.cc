/*
 * Turns violations into the text a user reads, in the contract's language: a full report on one
 * message, or one line per commit and a summary. Each violation gives a rule name and, in a
 * report, an explanation worded from the contract's values and the quoted line with a caret.
 * Quoted text is first cut roughly by bytes, then made printable by Shown, and only then measured
 * and cut by display columns. The overloads without a contract share one default contract.
 */
#include "message/report.h"

#include <string>
#include <vector>

#include "text/utf8.h"
#include "text/width.h"

namespace {

// At most this many bytes of a line are looked at on either side of the place: enough for
// kContextWidth columns of any characters.
constexpr size_t kContextBytes = kContextWidth * 4;
constexpr std::string_view kCut = "...";
constexpr size_t kFirstLineWidth = 72;

// The text with every character that a terminal would act on, or could not show, replaced.
std::string Shown(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const DecodedChar c = DecodeFirst(text);
    // An invalid byte decodes as one character of length 1, so each such byte gives its own '?'.
    // The second range is DEL and the C1 controls, 0x80 to 0x9F, which can be valid UTF-8 and
    // still steer a terminal.
    if (!c.valid || c.code_point < 0x20 || (c.code_point >= 0x7F && c.code_point < 0xA0)) {
      shown += c.code_point == '\t' ? ' ' : '?';
    } else {
      shown.append(text.substr(0, c.length));
    }
    text.remove_prefix(c.length);
  }
  return shown;
}

// The longest end of text, in whole characters, that is at most width columns wide.
std::string_view KeepLast(std::string_view text, size_t width) {
  size_t kept = 0;
  size_t used = 0;
  while (kept < text.size()) {
    // Each round decodes the character just before the part already kept, so the walk goes from
    // the end towards the start.
    const std::string_view rest = text.substr(0, text.size() - kept);
    const size_t length = DecodeLast(rest).length;
    used += DisplayWidth(rest.substr(rest.size() - length));
    // The character that would pass the width is left out whole: with width 57 and two-column
    // characters, 28 make 56 and the next would make 58.
    if (used > width) break;
    kept += length;
  }
  return text.substr(text.size() - kept);
}

// The longest start of text, in whole characters, that is at most width columns wide.
std::string_view KeepFirst(std::string_view text, size_t width) {
  size_t kept = 0;
  size_t used = 0;
  while (kept < text.size()) {
    const size_t length = DecodeFirst(text.substr(kept)).length;
    used += DisplayWidth(text.substr(kept, length));
    if (used > width) break;
    kept += length;
  }
  return text.substr(0, kept);
}

}  // namespace

std::string ShownLine(std::string_view line, size_t column, size_t* caret) {
  std::string_view before = line.substr(0, column);
  // column may equal line.size(), which leaves after empty and puts the caret behind the text; a
  // larger one makes this substr throw std::out_of_range.
  std::string_view after = line.substr(column);
  bool cut_before = false;
  bool cut_after = false;
  // This first cut, at 60 * 4 = 240 bytes on either side, bounds the decoding and measuring below
  // however long the line is.
  if (before.size() > kContextBytes) {
    before.remove_prefix(before.size() - kContextBytes);
    cut_before = true;
  }
  if (after.size() > kContextBytes) {
    after = after.substr(0, kContextBytes);
    cut_after = true;
  }
  // A window that begins inside a character shows its stray bytes as '?', which the cut hides.
  std::string shown_before = Shown(before);
  std::string shown_after = Shown(after);
  // These are views into shown_before and shown_after, so both strings must stay alive and
  // unchanged until result is built.
  std::string_view kept_before = shown_before;
  std::string_view kept_after = shown_after;
  // A side already cut by bytes goes through KeepLast whatever its width, since it needs room for
  // the mark: 60 - 3 = 57 columns of text. An uncut side of exactly 60 columns stays whole.
  if (cut_before || DisplayWidth(kept_before) > kContextWidth) {
    kept_before = KeepLast(kept_before, kContextWidth - kCut.size());
    cut_before = true;
  }
  if (cut_after || DisplayWidth(kept_after) > kContextWidth) {
    kept_after = KeepFirst(kept_after, kContextWidth - kCut.size());
    cut_after = true;
  }
  std::string result;
  if (cut_before) result += kCut;
  result += kept_before;
  *caret = DisplayWidth(result);
  // The text after the place joins only once the caret is measured, so *caret counts just the
  // leading mark and kept_before: 3 + 57 = 60 for a long ASCII line cut at its start.
  result += kept_after;
  if (cut_after) result += kCut;
  return result;
}

namespace {

const Contract& Default() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid; a local static is initialised once even with several threads.
  static const Contract kDefault = DefaultContract();
  return kDefault;
}

bool English(const Contract& contract) { return contract.language == Language::kEnglish; }

// CasesOf indexes this table by the value of LetterCase, so the order must be that of the
// enumeration, and a new case needs its name here.
constexpr std::string_view kCaseNames[] = {"lower-case",  "upper-case",    "camel-case",
                                           "kebab-case",  "pascal-case",   "sentence-case",
                                           "snake-case",  "start-case"};

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ", ";
    text += word;
  }
  return text;
}

std::string CasesOf(const CommitlintRule& rule) {
  std::string text;
  for (const LetterCase c : rule.cases) {
    if (!text.empty()) text += ", ";
    text += kCaseNames[static_cast<size_t>(c)];
  }
  return text;
}

// The explanation of commitlint's rule id, in commitlint's words in English.
std::string ExplainCommitlint(RuleId id, const CommitlintRule& rule, bool english) {
  const std::string length = std::to_string(rule.length);
  const std::string units = english ? (rule.in_columns ? " columns" : " characters")
                                    : (rule.in_columns ? " 列" : " 个字符");
  const bool never = rule.never;
  // The part a rule is about, and its Chinese name.
  std::string_view part;
  std::string_view chinese;
  // This switch only picks the names of the part; the next one builds the sentence and can so
  // share one text between parts, as for an empty type, scope or subject. A new RuleId needs a
  // place in both.
  switch (id) {
    case RuleId::kTypeEnum: case RuleId::kTypeCase: case RuleId::kTypeEmpty:
    case RuleId::kTypeMaxLength: case RuleId::kTypeMinLength:
      part = "type";
      chinese = "type";
      break;
    case RuleId::kScopeEnum: case RuleId::kScopeCase: case RuleId::kScopeEmpty:
    case RuleId::kScopeMaxLength: case RuleId::kScopeMinLength:
      part = "scope";
      chinese = "scope";
      break;
    case RuleId::kSubjectCase: case RuleId::kSubjectEmpty: case RuleId::kSubjectFullStop:
    case RuleId::kSubjectMaxLength: case RuleId::kSubjectMinLength:
      part = "subject";
      chinese = "subject";
      break;
    case RuleId::kHeaderMaxLength: case RuleId::kHeaderMinLength: case RuleId::kHeaderTrim:
      part = "header";
      chinese = "第一行";
      break;
    case RuleId::kBodyLeadingBlank: case RuleId::kBodyMaxLineLength:
      part = "body";
      chinese = "正文";
      break;
    case RuleId::kFooterLeadingBlank: case RuleId::kFooterMaxLineLength:
      part = "footer";
      chinese = "脚注";
      break;
  }
  const std::string p(part);
  // A Latin name is set apart from the Chinese text by a space.
  const std::string c = std::string(chinese) + (chinese == part ? " " : "");
  switch (id) {
    case RuleId::kTypeEnum: case RuleId::kScopeEnum:
      return english ? p + (never ? " must not" : " must") + " be one of [" + Joined(rule.words) + "]"
                     : c + (never ? "不能是 " : "须是 ") + Joined(rule.words) + " 之一";
    case RuleId::kTypeCase: case RuleId::kScopeCase: case RuleId::kSubjectCase:
      return english ? p + (never ? " must not" : " must") + " be " + CasesOf(rule)
                     : c + (never ? "不能是 " : "须是 ") + CasesOf(rule);
    // With never set the sentence is turned round: kScopeEmpty then reads "scope may not be
    // empty".
    case RuleId::kTypeEmpty: case RuleId::kScopeEmpty: case RuleId::kSubjectEmpty:
      return english ? p + (never ? " may not be empty" : " must be empty")
                     : c + (never ? "不能为空" : "须为空");
    case RuleId::kTypeMaxLength: case RuleId::kScopeMaxLength: case RuleId::kSubjectMaxLength:
    case RuleId::kHeaderMaxLength:
      return english ? p + " must not be longer than " + length + units
                     : c + "不能超过 " + length + units;
    case RuleId::kTypeMinLength: case RuleId::kScopeMinLength: case RuleId::kSubjectMinLength:
    case RuleId::kHeaderMinLength:
      return english ? p + " must not be shorter than " + length + units
                     : c + "不能少于 " + length + units;
    case RuleId::kSubjectFullStop:
      return english ? p + (never ? " may not" : " must") + " end with \"" + rule.text + "\""
                     : c + (never ? "末尾不能有 \"" : "末尾须有 \"") + rule.text + "\"";
    case RuleId::kHeaderTrim:
      return english ? "header must not be surrounded by whitespace" : "第一行首尾不能有空白";
    // The Chinese texts are whole sentences that say where the blank line belongs, so body and
    // footer each have their own and c is not used.
    case RuleId::kBodyLeadingBlank: case RuleId::kFooterLeadingBlank:
      return english ? p + (never ? " may not" : " must") + " have leading blank line"
                     : id == RuleId::kBodyLeadingBlank
                         ? (never ? "正文与第一行之间不能有空行" : "正文与第一行之间须隔一个空行")
                         : (never ? "脚注前不能有空行" : "脚注前须有一个空行");
    case RuleId::kBodyMaxLineLength: case RuleId::kFooterMaxLineLength:
      return english ? p + "'s lines must not be longer than " + length + units
                     : c + "每行不能超过 " + length + units;
  }
  return std::string();
}

// The layout rules' explanations in English, in kRules's order; the type rule's is made from
// the contract's types.
constexpr std::string_view kEnglishLayout[] = {
    "the message is empty",
    "the first line must be type(scope): subject or type: subject (a breaking change may put ! "
    "before the colon)",
    "",
    "the scope in parentheses must not be empty or only white space",
    "exactly one space must follow the colon",
    "the subject after the colon must not be empty or only white space",
    "an empty line must separate the body from the first line",
    "BREAKING CHANGE: must be followed by a description of the change",
};

std::string_view WarningMark(const Violation& v, const Contract& contract) {
  if (v.level != Level::kWarning) return "";
  return English(contract) ? " (warning)" : " (警告)";
}

}  // namespace

std::string_view RuleName(Rule rule) {
  if (IsCommitlintRule(rule)) return kRuleInfo[static_cast<size_t>(RuleIdOf(rule))].name;
  return InfoOf(rule).name;
}

std::string Explanation(Rule rule, const Contract& contract) {
  const bool english = English(contract);
  // Commitlint's rules must be answered before the lookup at the end: kEnglishLayout is indexed by
  // the Rule value itself and has entries for the layout rules only.
  if (IsCommitlintRule(rule)) {
    const RuleId id = RuleIdOf(rule);
    return ExplainCommitlint(id, contract.rule(id), english);
  }
  // The type rule must not fall through to the table, where its entry is empty. Its text is made
  // from the words of kTypeEnum: with feat and fix, "the type must be one of feat, fix".
  if (rule == Rule::kType) {
    const CommitlintRule& type_enum = contract.rule(RuleId::kTypeEnum);
    if (english) {
      return std::string("the type must") + (type_enum.never ? " not" : "") + " be one of " +
             Joined(type_enum.words);
    }
    return std::string("type ") + (type_enum.never ? "不能是 " : "须是 ") + Joined(type_enum.words) +
           " 之一";
  }
  if (english) return std::string(kEnglishLayout[static_cast<size_t>(rule)]);
  return std::string(InfoOf(rule).explanation);
}

std::string FormatReport(std::span<const Violation> violations, const Contract& contract) {
  const bool english = English(contract);
  std::string report;
  if (HasError(violations)) {
    report = english ? "The commit message does not follow the format:\n" : "提交信息不符合格式:\n";
  } else {
    report = english ? "The commit message has warnings:\n" : "提交信息有警告:\n";
  }
  for (const Violation& v : violations) {
    report += '\n';
    if (v.line > 0) {
      report += english ? "line " + std::to_string(v.line) + ": "
                        : "第 " + std::to_string(v.line) + " 行: ";
    }
    report.append(RuleName(v.rule)).append(WarningMark(v, contract)).append(": ");
    report.append(Explanation(v.rule, contract)).append("\n");
    if (v.line > 0) {
      size_t caret = 0;
      const std::string shown = ShownLine(v.text, v.column, &caret);
      report.append("    ").append(shown).append("\n");
      // The 4 repeats the indent of the quoted line. In "Feat(解析):x" the place after the colon is
      // byte 13 but display column 11, so 15 spaces come before the caret.
      report.append(4 + caret, ' ').append("^\n");
    }
  }
  // Calling front() on an empty list is undefined, so fixed words take over when the contract
  // lists no type or scope. With a first type of fix and no scopes, the example starts with
  // "fix(parser): ".
  const std::string type = contract.types.empty() ? "feat" : contract.types.front().keyword;
  const std::string scope = contract.scopes.list.empty() ? "parser" : contract.scopes.list.front();
  if (english) {
    report += "\nExpected: type(scope): subject or type: subject, with an empty line between the "
              "first line and a body, for example:\n    " +
              type + "(" + scope + "): support the -check option\n\n"
              "    Check that commit messages follow the format.\n";
  } else {
    report += "\n期望的格式: type(scope): subject 或 type: subject, 有正文时与第一行隔一个空行, 例如:\n    " +
              type + "(" + scope + "): 支持 -check 选项\n\n    检查提交信息是否符合格式.\n";
  }
  return report;
}

std::string FormatReport(std::span<const Violation> violations) {
  return FormatReport(violations, Default());
}

std::string FormatRangeLine(std::string_view hash, std::string_view first_line,
                            std::span<const Violation> violations, const Contract& contract) {
  std::string line(hash);
  line += ' ';
  // The length is tested on the original bytes, because shown alone cannot tell that text is
  // missing: a line over 240 bytes gets the "..." even if its first 240 fit in 72 columns.
  const bool long_line = first_line.size() > kContextBytes;
  const std::string shown = Shown(first_line.substr(0, kContextBytes));
  std::string_view kept = shown;
  if (long_line || DisplayWidth(kept) > kFirstLineWidth) {
    line.append(KeepFirst(kept, kFirstLineWidth - kCut.size())).append(kCut);
  } else {
    line.append(kept);
  }
  line += " [";
  // Names keep the order of violations, and a rule that occurs twice in them is named twice.
  for (size_t i = 0; i < violations.size(); ++i) {
    if (i > 0) line += ", ";
    line.append(RuleName(violations[i].rule)).append(WarningMark(violations[i], contract));
  }
  line += "]\n";
  return line;
}

std::string FormatRangeLine(std::string_view hash, std::string_view first_line,
                            std::span<const Violation> violations) {
  return FormatRangeLine(hash, first_line, violations, Default());
}

std::string FormatRangeSummary(size_t checked, size_t failed, const Contract& contract) {
  if (English(contract)) {
    return "checked " + std::to_string(checked) + " commits, " + std::to_string(failed) +
           " of them do not follow the format\n";
  }
  return "检查了 " + std::to_string(checked) + " 个提交, 其中 " + std::to_string(failed) +
         " 个不符合格式\n";
}

std::string FormatRangeSummary(size_t checked, size_t failed) {
  return FormatRangeSummary(checked, failed, Default());
}
