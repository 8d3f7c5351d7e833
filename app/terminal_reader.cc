#include "app/terminal_reader.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/history.h"
#include "base/terminal.h"
#include "editor/line_editor.h"
#include "message/questions.h"
#include "text/white_space.h"

namespace {

// How long the rest of an escape sequence may take to come after its first bytes: a lone ESC
// is a key of its own, which the editor ignores.
constexpr int kEscapeWaitMs = 50;

// Reads each answer with the line editor. Keys typed (or pasted) ahead of a question stay
// for the questions after it.
class TerminalReader : public AnswerReader {
 public:
  TerminalReader(std::unique_ptr<Terminal> terminal, HistoryPlace place)
      : terminal_(std::move(terminal)),
        place_(std::move(place)),
        history_(LoadHistory(place_, Questions.size())) {}

  Expected<AnswerLine> Ask(std::string_view prompt, size_t index) override;
  bool typed() const override { return true; }
  bool end_is_final() const override { return true; }
  void Answered() override;
  void AfterFirstPrompt(std::function<void()> task) override { after_prompt_ = std::move(task); }
  bool edits() const override { return true; }
  void StartFrom(std::vector<std::string> texts) override { initial_ = std::move(texts); }

 private:
  // Draws prompt and line again (from a fresh place when place_ is one).
  void Draw(std::string_view prompt, const LineEditor& editor);
  // Leaves the drawing: the cursor at the start of the line below it.
  void Leave();

  std::unique_ptr<Terminal> terminal_;
  HistoryPlace place_;
  AnswerHistory history_;
  std::array<std::optional<std::string>, Questions.size()> answered_;
  KeyDecoder decoder_;
  std::vector<Key> keys_;  // decoded, not yet applied
  size_t next_key_ = 0;
  ScreenPlace drawn_;
  bool ended_ = false;  // the terminal's input has ended for good
  std::function<void()> after_prompt_;  // run once the first prompt is drawn
  std::vector<std::string> initial_;    // the texts the questions start from (StartFrom)
};

void TerminalReader::Draw(std::string_view prompt, const LineEditor& editor) {
  terminal_->Write(
      RenderLine(prompt, editor.line(), editor.cursor(), terminal_->columns(), drawn_, &drawn_));
  terminal_->SetLeaveBytes(LeaveLine(drawn_));
}

void TerminalReader::Leave() {
  terminal_->Write(LeaveLine(drawn_));
  terminal_->SetLeaveBytes({});
  drawn_ = ScreenPlace{};
}

Expected<AnswerLine> TerminalReader::Ask(std::string_view prompt, size_t index) {
  // A question asked again starts from its text again: a pre-filled type that is not in
  // the list is then there to be corrected. The answer it refused is the newest of its
  // history, so that Up brings it back to be mended (a subject a little too long) instead of
  // typed again.
  std::vector<std::string> earlier = history_.For(index);
  if (answered_[index] && (earlier.empty() || earlier.back() != *answered_[index])) {
    earlier.push_back(*answered_[index]);
  }
  LineEditor editor(std::move(earlier), index < initial_.size() ? initial_[index] : std::string());
  drawn_ = ScreenPlace{};
  Draw(prompt, editor);
  if (after_prompt_) std::exchange(after_prompt_, nullptr)();
  std::string bytes;
  while (!ended_) {
    bool changed = false;
    for (; next_key_ < keys_.size(); ++next_key_) {
      const Key& key = keys_[next_key_];
      if (key.kind == Key::Kind::kRedraw) {
        // Ctrl-L: a clear screen, the line at its top.
        terminal_->Write("\x1b[H\x1b[2J");
        drawn_ = ScreenPlace{};
        changed = true;
        continue;
      }
      const LineEditor::Outcome outcome = editor.Apply(key);
      if (outcome == LineEditor::Outcome::kEditing) {
        changed = true;
        continue;
      }
      ++next_key_;
      // The last line given for a question is its answer, whether or not it is asked again.
      answered_[index].reset();
      if (outcome == LineEditor::Outcome::kEndOfInput) {
        Leave();
        return AnswerLine{{}, LineEnd::kNoInput};
      }
      Draw(prompt, editor);
      Leave();
      const std::string_view trimmed = TrimWhiteSpace(editor.line());
      if (!trimmed.empty()) answered_[index] = std::string(trimmed);
      return AnswerLine{editor.line(), LineEnd::kLineFeed};
    }
    keys_.clear();
    next_key_ = 0;
    if (changed) Draw(prompt, editor);

    const Expected<Terminal::Event> event =
        terminal_->Wait(&bytes, decoder_.pending() ? kEscapeWaitMs : -1);
    if (!event.ok()) {
      Leave();
      return event.error();
    }
    switch (event.value()) {
      case Terminal::Event::kInput: decoder_.Feed(bytes, keys_); break;
      case Terminal::Event::kTimeout: decoder_.Expire(); break;
      case Terminal::Event::kEnd: ended_ = true; break;
      case Terminal::Event::kResumed:
        drawn_ = ScreenPlace{};
        Draw(prompt, editor);
        break;
      case Terminal::Event::kResized: Draw(prompt, editor); break;
    }
  }
  Leave();
  return AnswerLine{editor.line(), editor.line().empty() ? LineEnd::kNoInput : LineEnd::kEndOfInput};
}

void TerminalReader::Answered() {
  terminal_->EndRaw();
  history_ = LoadHistory(place_, Questions.size());
  for (size_t i = 0; i < answered_.size(); ++i) {
    if (answered_[i]) history_.Add(i, std::move(*answered_[i]));
  }
  SaveHistory(place_, history_);
}

}  // namespace

std::unique_ptr<AnswerReader> OpenLineEditorReader() {
  if (std::unique_ptr<Terminal> terminal = Terminal::Open(0, 1, std::getenv("TERM"))) {
    if (!terminal->BeginRaw()) {
      return std::make_unique<TerminalReader>(
          std::move(terminal),
          FindHistoryPlace(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
    }
  }
  return nullptr;
}

std::unique_ptr<AnswerReader> OpenAnswerReader() {
  if (std::unique_ptr<AnswerReader> reader = OpenLineEditorReader()) return reader;
  return std::make_unique<ConsoleReader>(0);
}
