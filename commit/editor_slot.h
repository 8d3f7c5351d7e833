// ccommit in git's editor slot (core.editor, set by -install-hooks): what git hands over, and
// the user's real editor, to which every file but a plain commit's message goes.
#ifndef CCOMMIT_COMMIT_EDITOR_SLOT_H_
#define CCOMMIT_COMMIT_EDITOR_SLOT_H_

#include <optional>
#include <string>

#include "base/error.h"

// Whether git has a merge, cherry-pick, revert, squash or rebase of its own in progress in the
// git directory dir (where it also writes COMMIT_EDITMSG): its state files are there. Such a
// commit's message is git's to prepare (a reword of git rebase -i too), and goes to the real
// editor.
bool GitHasPreparedMessage(const std::string& dir);

// Whether the editor opens on the composed message after the questions: git's configuration
// ccommit.edit is true (`git config ccommit.edit true`, or once: `git -c ccommit.edit=true
// commit`). git's own -e cannot be told from a plain commit in the editor slot.
bool EditsAfterQuestions();

// The editor git would run without ccommit in its slot: core.editor's value from before
// -install-hooks when there was one, otherwise what `git var GIT_EDITOR` chooses outside the
// repository (the user's and the system's core.editor, $VISUAL unless the terminal is dumb,
// $EDITOR, git's default), and "vi" when git cannot say.
std::string RealEditor();

// Runs editor on path the way git runs an editor, sh -c '<editor> "$@"' '<editor>' <path>, on
// this program's own standard streams, and gives its exit status. ":" edits nothing, as in
// git.
Expected<int> RunEditor(const std::string& editor, const std::string& path);

#endif  // CCOMMIT_COMMIT_EDITOR_SLOT_H_
