#include "commit/editor_slot.h"

#include <string_view>
#include <vector>

#include "base/run.h"
#include "base/safe_file.h"
#include "commit/hooks.h"
#include "text/white_space.h"

namespace {

// The note is two short lines; anything longer is not one.
constexpr size_t kNoteCap = 4096;

// What a git run printed, without the line feed at its end; nothing when it failed.
std::optional<std::string> GitLine(const std::vector<std::string>& arguments) {
  Expected<Finished> run = RunProgram("git", arguments);
  if (!run.ok() || run.value().status != 0) return std::nullopt;
  std::string text(run.value().output.view());
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

std::optional<MessageKind> TakeMessageKind(const std::string& path) {
  const std::string note = path + std::string(kMessageKindSuffix);
  Expected<std::optional<std::string>> text = ReadFileIfAny(note, kNoteCap);
  (void)RemoveFile(note);
  if (!text.ok() || !text.value()) return std::nullopt;
  const std::string& lines = *text.value();
  const size_t first = lines.find('\n');
  if (first == std::string::npos) return std::nullopt;
  const size_t second = lines.find('\n', first + 1);
  if (second == std::string::npos || second + 1 != lines.size()) return std::nullopt;
  return MessageKind{lines.substr(0, first), lines.substr(first + 1, second - first - 1)};
}

bool IsAmend(const MessageKind& kind) {
  if (kind.source != "commit" || kind.commit.empty()) return false;
  const std::optional<std::string> head = GitLine({"rev-parse", "--verify", "-q", "HEAD"});
  return head && *head == kind.commit;
}

bool EditsAfterQuestions() {
  const std::optional<std::string> edit = GitLine({"config", "--type=bool", "--get", "ccommit.edit"});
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
    return *chosen;
  }
  return "vi";
}

Expected<int> RunEditor(const std::string& editor, const std::string& path) {
  if (editor == ":") return 0;
  Expected<Finished> run =
      RunProgram("sh", {"-c", editor + " \"$@\"", editor, path}, Streams::kInherited);
  if (!run.ok()) return run.error();
  return run.value().status;
}
