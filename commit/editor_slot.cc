#include "commit/editor_slot.h"

#include <string_view>
#include <vector>

#include "base/look_path.h"
#include "base/run.h"
#include "commit/hooks.h"
#include "text/white_space.h"

namespace {

// What a git run printed, without the line feed at its end; nothing when it failed.
std::optional<std::string> GitLine(const std::vector<std::string>& arguments) {
  Expected<Finished> run = RunProgram("git", arguments);
  if (!run.ok() || run.value().status != 0) return std::nullopt;
  std::string text(run.value().output.view());
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

bool GitHasPreparedMessage(const std::string& dir) {
  // A rebase keeps its state in a directory of its own: a reword or a squash of
  // git rebase -i, and git commit at a stop of it, are the rebase's messages.
  for (const std::string_view name : {"MERGE_HEAD", "MERGE_MSG", "CHERRY_PICK_HEAD", "REVERT_HEAD",
                                      "SQUASH_MSG", "rebase-merge", "rebase-apply"}) {
    if (PathExists(dir + "/" + std::string(name))) return true;
  }
  return false;
}

bool EditsAfterQuestions() {
  const std::optional<std::string> edit = GitLine({"config", "--type=bool", "--get", "ccommit.edit"});
  // --type=bool makes git print yes, on or 1 as true, so one comparison is enough; an unset key
  // fails and counts as false.
  return edit && *edit == "true";
}

std::string RealEditor() {
  if (std::optional<std::string> saved =
          GitLine({"config", "--local", "--get", std::string(kSavedEditorKey)});
      saved && !TrimWhiteSpace(*saved).empty()) {
    return *saved;
  }
  // Outside the repository git reads neither its configuration nor ccommit's value there.
  if (std::optional<std::string> chosen = GitLine({"-C", "/", "var", "GIT_EDITOR"});
      chosen && !chosen->empty() && !IsEditorSlotCommand(*chosen)) {
    // The slot's own command is ruled out, as it would start ccommit again instead of an editor.
    return *chosen;
  }
  return "vi";
}

Expected<int> RunEditor(const std::string& editor, const std::string& path) {
  if (editor == ":") return 0;
  // The shell splits editor into words but keeps path whole: "code -w" with "/a b/M" gets the two
  // arguments -w and "/a b/M". The second editor is only $0.
  Expected<Finished> run =
      RunProgram("sh", {"-c", editor + " \"$@\"", editor, path}, Streams::kInherited);
  if (!run.ok()) return run.error();
  return run.value().status;
}
