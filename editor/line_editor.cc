#include "editor/line_editor.h"

#include <utility>

void KeyDecoder::Feed(std::string_view, std::vector<Key>&) {}

bool KeyDecoder::pending() const { return !pending_.empty(); }

void KeyDecoder::Expire() { pending_.clear(); }

LineEditor::LineEditor(std::vector<std::string> history, std::string initial)
    : history_(std::move(history)), shown_(history_.size()), line_(std::move(initial)),
      cursor_(line_.size()) {}

LineEditor::Outcome LineEditor::Apply(const Key&) { return Outcome::kEditing; }

std::string RenderLine(std::string_view, std::string_view, size_t, size_t, const ScreenPlace&,
                       ScreenPlace* place) {
  *place = ScreenPlace{};
  return {};
}

std::string LeaveLine(const ScreenPlace&) { return "\r\n"; }
