#include "commit/hooks.h"

#include <string>
#include <vector>

#include "base/run.h"
#include "base/safe_file.h"
#include "text/white_space.h"

namespace {

// The start of EditorSlotCommand's value, by which it is known again.
constexpr std::string_view kSlotStart =
    "command -v ccommit >/dev/null 2>&1 && exec ccommit -git-editor \"$@\"; ";
constexpr std::string_view kSlotGone =
    "echo 'ccommit: not found on PATH, so the editor opens instead' >&2; ";
// Without an earlier value: what git would run after core.editor, in short.
constexpr std::string_view kSlotFallback = "${VISUAL:-${EDITOR:-vi}}";

// A hook file: at most this many bytes are read to tell whose it is.
constexpr size_t kHookReadCap = 1 << 20;

Error Failed(std::string text) { return Error::Failure(std::move(text)); }

// The lines that say what -install-hooks and -uninstall-hooks did, in one language.
struct HookTexts {
  std::string_view foreign_refused;  // after the hook's path
  std::string_view written;          // before a path
  std::string_view slot_set_saved;   // before kSavedEditorKey
  std::string_view slot_set_saved_end;
  std::string_view slot_set;
  std::string_view foreign_left;     // after the hook's path
  std::string_view removed;          // before a path
  std::string_view editor_restored;
  std::string_view editor_unset;
};
constexpr HookTexts kChineseHookTexts = {
    " 不是 ccommit 写的钩子, 没有改动任何文件: 把它移走(或并入 ccommit 的内容)后再运行 ccommit "
    "-install-hooks",
    "已写入 ",
    "core.editor 已设为 ccommit (原值保存在 ",
    ", ccommit -uninstall-hooks 时恢复)\n",
    "core.editor 已设为 ccommit\n",
    " 不是 ccommit 写的钩子, 保留未动\n",
    "已删除 ",
    "core.editor 已恢复为原值\n",
    "core.editor 已去掉\n",
};
constexpr HookTexts kEnglishHookTexts = {
    " is a hook that ccommit did not write, and nothing was changed: move it away (or merge "
    "ccommit's lines into it), then run ccommit -install-hooks again",
    "Wrote ",
    "core.editor now runs ccommit (the earlier value is kept in ",
    " and given back by ccommit -uninstall-hooks)\n",
    "core.editor now runs ccommit\n",
    " is a hook that ccommit did not write, left as it is\n",
    "Removed ",
    "core.editor has its earlier value again\n",
    "core.editor is unset again\n",
};

// The first line of what git said, for a failure of one line.
std::string FirstLineOf(std::string_view said) {
  said = TrimWhiteSpace(said);
  return std::string(said.substr(0, said.find('\n')));
}

struct GitSaid {
  int status;
  std::string output;
};

Expected<GitSaid> Git(const std::vector<std::string>& arguments) {
  Expected<Finished> run = RunProgram("git", arguments);
  if (!run.ok()) return run.error();
  return GitSaid{run.value().status, std::string(run.value().output.view())};
}

// A git run that must succeed: its failure is git's first line.
Error GitMust(const std::vector<std::string>& arguments) {
  Expected<GitSaid> said = Git(arguments);
  if (!said.ok()) return said.error();
  if (said.value().status != 0) {
    return Failed("git " + arguments[0] + " " + arguments[1] + ": " +
                  FirstLineOf(said.value().output));
  }
  return Error();
}

// The directory git runs hooks from, as an absolute path: core.hooksPath (a relative one is
// taken from the working tree's top) or the common git directory's hooks.
Expected<std::string> HooksDirectory() {
  Expected<GitSaid> said = Git({"rev-parse", "--path-format=absolute", "--git-path", "hooks"});
  if (!said.ok()) return said.error();
  const std::string& output = said.value().output;
  const size_t end = output.find('\n');
  if (said.value().status != 0 || end == std::string::npos || end == 0) {
    return Failed("git rev-parse: " + FirstLineOf(output));
  }
  return output.substr(0, end);
}

enum class Owner { kNone, kCcommit, kOther };

// Whose the hook at path is: nobody's, ccommit's (it holds the marker line), or another's.
// A name that cannot be read as a regular file (a symbolic link too) is another's: ccommit
// writes nothing else.
Owner OwnerOf(const std::string& path) {
  Expected<std::optional<std::string>> text = ReadFileIfAny(path, kHookReadCap);
  if (!text.ok()) return Owner::kOther;
  if (!text.value()) return Owner::kNone;
  const std::string& content = *text.value();
  const size_t at = content.find(kHookMarker);
  const bool own = at != std::string::npos && at > 0 && content[at - 1] == '\n' &&
                   content.compare(at + kHookMarker.size(), 1, "\n") == 0;
  return own ? Owner::kCcommit : Owner::kOther;
}

// core.editor in the repository's own configuration, if set.
Expected<std::optional<std::string>> LocalValue(std::string_view key) {
  Expected<GitSaid> said = Git({"config", "--local", "--get", std::string(key)});
  if (!said.ok()) return said.error();
  if (said.value().status == 1) return std::optional<std::string>();
  if (said.value().status != 0) return Failed("git config: " + FirstLineOf(said.value().output));
  std::string value = said.value().output;
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return std::optional<std::string>(std::move(value));
}

// Removes the saved value, and the [ccommit] section once nothing else is in it, so that the
// configuration file is again as it was.
Error ForgetSavedEditor() {
  Expected<GitSaid> unset = Git({"config", "--local", "--unset-all", std::string(kSavedEditorKey)});
  if (!unset.ok()) return unset.error();
  Expected<GitSaid> rest = Git({"config", "--local", "--get-regexp", "^ccommit\\."});
  if (!rest.ok()) return rest.error();
  if (rest.value().status == 1) (void)Git({"config", "--local", "--remove-section", "ccommit"});
  return Error();
}

}  // namespace

std::string EditorSlotCommand(const std::optional<std::string>& previous) {
  std::string command(kSlotStart);
  command += kSlotGone;
  command += previous && !TrimWhiteSpace(*previous).empty() ? *previous
                                                            : std::string(kSlotFallback);
  return command;
}

bool IsEditorSlotCommand(std::string_view value) { return value.starts_with(kSlotStart); }

Expected<std::string> InstallHooks(bool english) {
  const HookTexts& said = english ? kEnglishHookTexts : kChineseHookTexts;
  Expected<std::string> hooks = HooksDirectory();
  if (!hooks.ok()) return hooks.error();
  const std::string& dir = hooks.value();
  for (const Hook& hook : kHooks) {
    const std::string path = dir + "/" + std::string(hook.name);
    if (OwnerOf(path) == Owner::kOther) {
      return Failed(path + std::string(said.foreign_refused));
    }
  }
  if (Error made = MakeDirectory(dir, 0755)) return made;
  std::string report;
  for (const Hook& hook : kHooks) {
    const std::string path = dir + "/" + std::string(hook.name);
    if (Error written = ReplaceFile(path, hook.text, RandomNumber, FileMode::kExecutable)) {
      return written;
    }
    report += std::string(said.written) + path + "\n";
  }
  Expected<std::optional<std::string>> editor = LocalValue("core.editor");
  if (!editor.ok()) return editor.error();
  if (!editor.value() || !IsEditorSlotCommand(*editor.value())) {
    if (editor.value()) {
      if (Error saved = GitMust({"config", "--local", std::string(kSavedEditorKey),
                                 *editor.value()})) {
        return saved;
      }
    } else if (Error forgotten = ForgetSavedEditor()) {
      return forgotten;
    }
    if (Error set = GitMust({"config", "--local", "core.editor",
                             EditorSlotCommand(editor.value())})) {
      return set;
    }
  }
  report += editor.value() && !IsEditorSlotCommand(*editor.value())
                ? std::string(said.slot_set_saved) + std::string(kSavedEditorKey) +
                      std::string(said.slot_set_saved_end)
                : std::string(said.slot_set);
  return report;
}

Expected<std::string> UninstallHooks(bool english) {
  const HookTexts& said = english ? kEnglishHookTexts : kChineseHookTexts;
  Expected<std::string> hooks = HooksDirectory();
  if (!hooks.ok()) return hooks.error();
  std::string report;
  for (const Hook& hook : kHooks) {
    const std::string path = hooks.value() + "/" + std::string(hook.name);
    const Owner owner = OwnerOf(path);
    if (owner == Owner::kOther) {
      report += path + std::string(said.foreign_left);
    } else if (owner == Owner::kCcommit) {
      if (Error removed = RemoveFile(path)) return removed;
      report += std::string(said.removed) + path + "\n";
    }
  }
  Expected<std::optional<std::string>> editor = LocalValue("core.editor");
  if (!editor.ok()) return editor.error();
  if (editor.value() && IsEditorSlotCommand(*editor.value())) {
    Expected<std::optional<std::string>> saved = LocalValue(kSavedEditorKey);
    if (!saved.ok()) return saved.error();
    if (saved.value()) {
      if (Error set = GitMust({"config", "--local", "core.editor", *saved.value()})) return set;
      report += std::string(said.editor_restored);
    } else {
      if (Error unset = GitMust({"config", "--local", "--unset-all", "core.editor"})) {
        return unset;
      }
      report += std::string(said.editor_unset);
    }
  }
  if (Error forgotten = ForgetSavedEditor()) return forgotten;
  return report;
}
