// ccommit put into a repository's git in one step, and taken out in one: the commit-msg hook
// that checks every message, and ccommit in git's editor slot (core.editor), where it asks
// the questions for a plain `git commit` and hands every other file to the real editor.
// docs/design.md compares this with the other ways and says why it was chosen.
#ifndef CCOMMIT_COMMIT_HOOKS_H_
#define CCOMMIT_COMMIT_HOOKS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

// The line by which a hook is known as ccommit's: -install-hooks overwrites and
// -uninstall-hooks removes only a hook that holds it.
inline constexpr std::string_view kHookMarker =
    "# Written by ccommit -install-hooks; ccommit -uninstall-hooks removes it.";

// The option git runs in its editor slot with the file to edit.
inline constexpr std::string_view kEditorOption = "-git-editor";

// The local configuration key that keeps core.editor's value from before -install-hooks.
inline constexpr std::string_view kSavedEditorKey = "ccommit.savedEditor";

struct Hook {
  std::string_view name;  // the file's name in git's hooks directory
  std::string_view text;
};

// Found by git in its hooks directory; it finds ccommit on PATH, as git finds a program. It
// is plain sh, so that it costs one shell's start and ccommit's.
inline constexpr std::array<Hook, 1> kHooks = {{
    {"commit-msg",
     "#!/bin/sh\n"
     "# Written by ccommit -install-hooks; ccommit -uninstall-hooks removes it.\n"
     "# Checks the message against the layout ccommit writes. Without ccommit on PATH the\n"
     "# commit goes on unchecked, with one line saying so: a tool that has gone must not hold\n"
     "# back every commit, and CI's ccommit -check-range still sees the message.\n"
     "if command -v ccommit >/dev/null 2>&1; then\n"
     "\texec ccommit -check \"$1\"\n"
     "fi\n"
     "echo \"ccommit: not found on PATH, so the message was not checked (remove $0 to stop "
     "this line)\" >&2\n"},
}};

// core.editor's value while ccommit is installed: ccommit -git-editor when ccommit is on PATH;
// otherwise one line on standard error and the editor from before (previous, run as git runs
// an editor), or $VISUAL, $EDITOR, vi without one, so that git stays usable.
std::string EditorSlotCommand(const std::optional<std::string>& previous);

// Whether a core.editor value is one EditorSlotCommand gave.
bool IsEditorSlotCommand(std::string_view value);

// -install-hooks: the hooks written (0755, replaced whole) in the directory git runs hooks
// from (`git rev-parse --git-path hooks`: core.hooksPath and linked working trees honoured),
// then core.editor set locally to EditorSlotCommand, its earlier local value kept under
// kSavedEditorKey. Refuses, before changing anything, when a hook of that name exists that
// ccommit did not write, and names it. Running it again changes nothing. Gives the lines that
// say what was done, in English with english (a contract whose language is English).
Expected<std::string> InstallHooks(bool english = false);

// -uninstall-hooks: ccommit's own hooks removed (another's left, with a line naming it), and
// core.editor as it was before -install-hooks (its earlier value, or no value), unless it has
// been changed since. Gives the lines that say what was done (in English with english).
Expected<std::string> UninstallHooks(bool english = false);

#endif  // CCOMMIT_COMMIT_HOOKS_H_
