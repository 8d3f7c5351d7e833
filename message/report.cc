#include "message/report.h"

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
    const std::string_view rest = text.substr(0, text.size() - kept);
    const size_t length = DecodeLast(rest).length;
    used += DisplayWidth(rest.substr(rest.size() - length));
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
  std::string_view after = line.substr(column);
  bool cut_before = false;
  bool cut_after = false;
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
  std::string_view kept_before = shown_before;
  std::string_view kept_after = shown_after;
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
  result += kept_after;
  if (cut_after) result += kCut;
  return result;
}

std::string FormatReport(std::span<const Violation> violations) {
  std::string report = "提交信息不符合格式:\n";
  for (const Violation& v : violations) {
    const RuleInfo& info = InfoOf(v.rule);
    report += '\n';
    if (v.line > 0) report += "第 " + std::to_string(v.line) + " 行: ";
    report.append(info.name).append(": ").append(info.explanation).append("\n");
    if (v.line > 0) {
      size_t caret = 0;
      const std::string shown = ShownLine(v.text, v.column, &caret);
      report.append("    ").append(shown).append("\n");
      report.append(4 + caret, ' ').append("^\n");
    }
  }
  report +=
      "\n期望的格式: type(scope): subject 或 type: subject, 有正文时与第一行隔一个空行, 例如:\n"
      "    feat(parser): 支持 -check 选项\n"
      "\n"
      "    检查提交信息是否符合格式.\n";
  return report;
}

std::string FormatRangeLine(std::string_view hash, std::string_view first_line,
                            std::span<const Violation> violations) {
  std::string line(hash);
  line += ' ';
  const bool long_line = first_line.size() > kContextBytes;
  const std::string shown = Shown(first_line.substr(0, kContextBytes));
  std::string_view kept = shown;
  if (long_line || DisplayWidth(kept) > kFirstLineWidth) {
    line.append(KeepFirst(kept, kFirstLineWidth - kCut.size())).append(kCut);
  } else {
    line.append(kept);
  }
  line += " [";
  for (size_t i = 0; i < violations.size(); ++i) {
    if (i > 0) line += ", ";
    line.append(InfoOf(violations[i].rule).name);
  }
  line += "]\n";
  return line;
}

std::string FormatRangeSummary(size_t checked, size_t failed) {
  return "检查了 " + std::to_string(checked) + " 个提交, 其中 " + std::to_string(failed) +
         " 个不符合格式\n";
}
