// Option scanning and its messages. The input is an argument vector with NUL bytes between
// the arguments; its first element is the program name. The scan is compared with a second
// scanner written from the rules (count the leading hyphens, then split at '='; an argument
// that is not an option is an error unless -check or -check-range takes it), the %q part
// of a bad-value message is read back, and the usage text is checked byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "fuzz/quote_check.h"
#include "fuzz/reference.h"
#include "text/quote.h"

namespace {

constexpr std::string_view kEntries =
    "  -S\t对commit进行签名\n"
    "  -all\n    \t自动暂存所有已跟踪文件的改动\n"
    "  -amend\n    \t覆盖上次提交信息\n"
    "  -author\n    \t关于本软件开发者\n"
    "  -check\n    \t检查文件(缺省为标准输入)中的提交信息是否符合格式\n"
    "  -check-range\n    \t检查 git log 所列各提交的信息是否符合格式\n"
    "  -dry-run\n    \t只显示提交信息而不提交\n"
    "  -edit\n    \t提交前在编辑器中修改提交信息\n"
    "  -git-editor\n    \t供 git 作为编辑器调用(由 -install-hooks 设置)\n"
    "  -install-hooks\n    \t安装钩子, 让 git commit 也提问并检查提交信息\n"
    "  -no-verify\n    \t跳过pre-commit和commit-msg钩子\n"
    "  -retry\n    \t重新提交上次被拒绝的提交信息\n"
    "  -signoff\n    \t在提交信息末尾添加Signed-off-by行\n"
    "  -uninstall-hooks\n    \t删除 ccommit 的钩子, 恢复原来的编辑器设置\n"
    "  -verbose\n    \t与 -check-range 同用: 为每个不符合格式的提交显示完整报告\n"
    "  -version\n    \t显示版本号\n";

enum class Kind { kRun, kHelp, kError };

struct Reference {
  Kind kind = Kind::kRun;
  Options options;
  std::string error;
  std::optional<std::string> bad_value;  // the value of an "invalid boolean value" error
};

Reference ReferenceScan(const std::vector<std::string_view>& arguments) {
  Reference out;
  auto fail = [&](std::string message) {
    out.kind = Kind::kError;
    out.error = std::move(message);
    return out;
  };
  // Only -check, -check-range and -git-editor take operands: the first argument that is not
  // an option then ends the options; otherwise options go on after it, and any such argument
  // is an error once every option has been read.
  const auto takes_operands = [&] {
    return out.options.check || out.options.check_range || out.options.git_editor;
  };
  std::optional<std::string_view> stray;
  const auto finish = [&](size_t rest) {
    if (!stray && rest < arguments.size()) stray = arguments[rest];
    if (stray && !takes_operands()) {
      std::string shown = Quote(*stray);
      if (!stray->empty() && stray->find(' ') == std::string_view::npos &&
          shown.size() == stray->size() + 2) {
        shown = std::string(*stray);
      }
      return fail("unexpected argument: " + shown);
    }
    return out;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument.size() < 2 || argument[0] != '-') {  // not an option
      if (takes_operands()) return finish(i);
      if (!stray) stray = argument;
      continue;
    }
    const size_t hyphens = std::min(argument.find_first_not_of('-'), argument.size());
    if (hyphens == 2 && argument.size() == 2) return finish(i + 1);  // "--": the rest are operands
    // Three or more hyphens, or '=' right after them, or nothing after them.
    if (hyphens > 2 || hyphens == argument.size() || argument[hyphens] == '=') {
      return fail("bad flag syntax: " + std::string(argument));
    }
    const std::string_view rest = argument.substr(hyphens);
    const size_t equals = rest.find('=');
    const std::string_view name = rest.substr(0, equals);
    const bool has_value = equals != std::string_view::npos;
    const std::string_view value = has_value ? rest.substr(equals + 1) : std::string_view();
    bool* field = name == "amend"    ? &out.options.amend
                  : name == "S"      ? &out.options.sign
                  : name == "author" ? &out.options.author
                  : name == "retry"     ? &out.options.retry
                  : name == "edit"      ? &out.options.edit
                  : name == "dry-run"   ? &out.options.dry_run
                  : name == "signoff"   ? &out.options.signoff
                  : name == "no-verify" ? &out.options.no_verify
                  : name == "all"       ? &out.options.all
                  : name == "version"   ? &out.options.version
                  : name == "check"     ? &out.options.check
                  : name == "check-range" ? &out.options.check_range
                  : name == "install-hooks" ? &out.options.install_hooks
                  : name == "uninstall-hooks" ? &out.options.uninstall_hooks
                  : name == "git-editor" ? &out.options.git_editor
                  : name == "verbose" ? &out.options.verbose
                                     : nullptr;
    if (field == nullptr) {
      if (name == "h" || name == "help") {
        out.kind = Kind::kHelp;
        return out;
      }
      return fail("flag provided but not defined: -" + std::string(name));
    }
    if (!has_value) {
      *field = true;
      continue;
    }
    static const std::vector<std::string_view> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
    static const std::vector<std::string_view> kFalse = {"0", "f", "F", "FALSE", "false", "False"};
    if (std::find(kTrue.begin(), kTrue.end(), value) != kTrue.end()) {
      *field = true;
    } else if (std::find(kFalse.begin(), kFalse.end(), value) != kFalse.end()) {
      *field = false;
    } else {
      out.bad_value = std::string(value);
      return fail("invalid boolean value " + Quote(value) + " for -" + std::string(name) + ": parse error");
    }
  }
  return finish(arguments.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    const size_t nul = input.find('\0', start);
    pieces.push_back(input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  const std::string_view program = pieces.front();
  const std::vector<std::string_view> arguments(pieces.begin() + 1, pieces.end());

  const ::Expected<CommandLine> scanned = ScanArguments(arguments);
  const Kind kind = !scanned.ok() ? Kind::kError : scanned.value().help ? Kind::kHelp : Kind::kRun;
  const Reference expected = ReferenceScan(arguments);
  FUZZ_CHECK(kind == expected.kind, "the scan ends the same way as the rules say");
  if (kind == Kind::kRun) {
    const Options& got = scanned.value().options;
    FUZZ_CHECK(got == expected.options,
               "each switch ends with the value its last occurrence gave");
  }
  if (kind == Kind::kError) {
    const std::string& error = scanned.error().text();
    FUZZ_CHECK(error == expected.error, "the error message is the one the rules give");
    FUZZ_CHECK(error.find('\n') == std::string::npos || !expected.bad_value,
               "a bad-value message is one line");
    if (expected.bad_value) {
      // "invalid boolean value " + %q + " for -name: parse error"
      const std::string_view message = error;
      const size_t open = message.find('"');
      const size_t close = message.rfind("\" for -");
      FUZZ_CHECK(open != std::string_view::npos && close != std::string_view::npos && close > open,
                 "the value stands in double quotes");
      quote_check::CheckQuoted(*expected.bad_value, message.substr(open, close + 1 - open));
    }
  }

  const std::string usage = UsageText(program);
  FUZZ_CHECK(usage == "Usage of " + std::string(program) + ":\n" + std::string(kEntries),
             "the usage text names the program and lists every switch");
  return 0;
}
