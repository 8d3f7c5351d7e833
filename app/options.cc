/*
 * Turns the argument words into a CommandLine in one pass from left to right, and prints the same
 * table as usage text. A switch that is found is written through its member pointer into both
 * options and given. A bad switch or a help request ends the scan at once, while a stray word is
 * judged only after it, because a later switch may still allow operands. Each failure is returned
 * as an Error with one line of text.
 */
#include "app/options.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "text/quote.h"

namespace {

struct Switch {
  std::string_view name;
  std::string_view description;
  // A pointer to member, so that one row reaches the same flag in options and in given.
  bool Options::*field;
};

// In the order they are declared; the usage text sorts them by name. A new switch is a field
// of Options (or of GitRequest, for one that goes to git) and a row here.
constexpr Switch kSwitches[] = {
    {"amend", "覆盖上次提交信息", &Options::amend},
    {"S", "对commit进行签名", &Options::sign},
    {"author", "关于本软件开发者", &Options::author},
    {"retry", "重新提交上次被拒绝的提交信息", &Options::retry},
    {"edit", "提交前在编辑器中修改提交信息", &Options::edit},
    {"dry-run", "只显示提交信息而不提交", &Options::dry_run},
    {"signoff", "在提交信息末尾添加Signed-off-by行", &Options::signoff},
    {"no-verify", "跳过pre-commit和commit-msg钩子", &Options::no_verify},
    {"all", "自动暂存所有已跟踪文件的改动", &Options::all},
    {"version", "显示版本号", &Options::version},
    {"check", "检查文件(缺省为标准输入)中的提交信息是否符合格式", &Options::check},
    {"check-range", "检查 git log 所列各提交的信息是否符合格式", &Options::check_range},
    {"install-hooks", "安装钩子, 让 git commit 也提问并检查提交信息", &Options::install_hooks},
    {"uninstall-hooks", "删除 ccommit 的钩子, 恢复原来的编辑器设置", &Options::uninstall_hooks},
    {"git-editor", "供 git 作为编辑器调用(由 -install-hooks 设置)", &Options::git_editor},
    {"verbose", "与 -check-range 同用: 为每个不符合格式的提交显示完整报告", &Options::verbose},
};

constexpr std::string_view kTrueValues[] = {"1", "t", "T", "TRUE", "true", "True"};
constexpr std::string_view kFalseValues[] = {"0", "f", "F", "FALSE", "false", "False"};

bool IsOneOf(std::string_view value, std::span<const std::string_view> accepted) {
  return std::find(accepted.begin(), accepted.end(), value) != accepted.end();
}

// Matches the whole name, case included. The pointer is into the constant table; null means no
// such row, which also holds for "h" and "help".
const Switch* FindSwitch(std::string_view name) {
  for (const Switch& option : kSwitches) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

Error Failed(std::string message) { return Error::Failure(std::move(message)); }

// Goes by the current values: after -check=false a word is still a stray one.
bool TakesOperands(const Options& options) {
  return options.check || options.check_range || options.git_editor;
}

// An argument as the option error names it: as it is when that is unambiguous, quoted when it
// is empty or holds a space or anything Quote would escape.
std::string QuotedUnlessPlain(std::string_view argument) {
  std::string quoted = Quote(argument);
  // Quotes alone add two bytes, so any more means an escape: a, tab, b is 3 bytes but 6 when
  // quoted. A space is not escaped and needs its own test.
  const bool plain = !argument.empty() && argument.find(' ') == std::string_view::npos &&
                     quoted.size() == argument.size() + 2;
  return plain ? std::string(argument) : quoted;
}

}  // namespace

Expected<CommandLine> ScanArguments(std::span<const std::string_view> arguments) {
  CommandLine result;
  size_t index = 0;
  for (; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index];
    // An empty argument and a lone "-" count as words; the size test also keeps argument[1] in
    // range.
    if (argument.size() < 2 || argument[0] != '-') {
      // Leaves index on this word, so the insert after the loop takes it along with the rest.
      if (TakesOperands(result.options)) break;
      result.operands.push_back(argument);
      continue;
    }
    size_t dashes = 1;
    if (argument[1] == '-') {
      if (argument.size() == 2) {  // "--" ends the options
        ++index;
        break;
      }
      dashes = 2;
    }
    std::string_view name = argument.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return Failed("bad flag syntax: " + std::string(argument));
    }
    std::string_view value;
    bool has_value = false;
    // Splits at the first '=' only: "-amend=1=2" has the value "1=2".
    if (const size_t equals = name.find('=', 1); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      has_value = true;
    }
    const Switch* option = FindSwitch(name);
    if (option == nullptr) {
      if (name == "h" || name == "help") {
        result.help = true;
        return result;
      }
      return Failed("flag provided but not defined: -" + std::string(name));
    }
    bool on = true;
    if (has_value) {
      if (IsOneOf(value, kFalseValues)) {
        on = false;
      } else if (!IsOneOf(value, kTrueValues)) {
        return Failed("invalid boolean value " + Quote(value) + " for -" + std::string(name) +
                      ": parse error");
      }
    }
    result.options.*(option->field) = on;
    result.given.*(option->field) = true;
  }
  // Empty when the loop ran to its end, since index is then arguments.size().
  result.operands.insert(result.operands.end(),
                         arguments.begin() + static_cast<std::ptrdiff_t>(index), arguments.end());
  if (!result.operands.empty() && !TakesOperands(result.options)) {
    return Failed("unexpected argument: " + QuotedUnlessPlain(result.operands.front()));
  }
  return result;
}

std::string UsageText(std::string_view program) {
  std::array<Switch, std::size(kSwitches)> sorted{};
  std::copy(std::begin(kSwitches), std::end(kSwitches), sorted.begin());
  std::sort(sorted.begin(), sorted.end(),
            [](const Switch& a, const Switch& b) { return a.name < b.name; });
  std::string usage = "Usage of " + std::string(program) + ":\n";
  for (const Switch& option : sorted) {
    std::string entry = "  -" + std::string(option.name);
    // Only a one-letter name ("  -S", 4 bytes) leaves room for its description on the same line.
    entry += entry.size() <= 4 ? "\t" : "\n    \t";
    usage += entry;
    usage.append(option.description).append("\n");
  }
  return usage;
}
