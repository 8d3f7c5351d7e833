/*
 * Turns the history file into one list of answers per question, and back. LoadHistory gives the
 * file's text to Parse, which passes each well-formed line to Add. Add is the one way into the
 * lists, so its filter, its removal of duplicates and its cap hold for loaded and new answers
 * alike. SaveHistory writes what Format makes of the lists. A place with an empty file name turns
 * both loading and saving into no-ops.
 */
#include "app/history.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/safe_file.h"
#include "message/number.h"

namespace {

// Whether a remembered answer may be handed to the line editor: not empty, not too long, and
// without the bytes that a terminal takes for controls (C0 and DEL as bytes, C1 as UTF-8).
bool Keepable(std::string_view answer) {
  if (answer.empty() || answer.size() > kHistoryMaxAnswer) return false;
  for (size_t i = 0; i < answer.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(answer[i]);
    // This refuses the line feed too, so a kept answer cannot split its own line in the file.
    if (byte < 0x20 || byte == 0x7f) return false;
    if (byte == 0xc2 && i + 1 < answer.size()) {
      const unsigned char next = static_cast<unsigned char>(answer[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return false;
    }
  }
  return true;
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

HistoryPlace FindHistoryPlace(const char* xdg_state_home, const char* home) {
  HistoryPlace place;
  std::string state;
  if (IsAbsolute(xdg_state_home)) {
    state = xdg_state_home;
  } else if (IsAbsolute(home)) {
    place.directories.push_back(std::string(home) + "/.local");
    state = place.directories.back() + "/state";
  } else {
    return place;
  }
  place.directories.push_back(state);
  place.directories.push_back(state + "/ccommit");
  place.file = state + "/ccommit/history";
  return place;
}

void AnswerHistory::Parse(std::string_view text) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // On a last line without a line feed, end is already the text's size, and end + 1 would step
    // past it.
    text.remove_prefix(std::min(end + 1, text.size()));
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) continue;
    const std::string_view number = line.substr(0, space);
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const std::optional<int64_t> question = ReadNumber(number);
    // Numbers start at 1 and indices at 0: with three questions, 1 to 3 become 0 to 2.
    if (!question || *question < 1 || static_cast<uint64_t>(*question) > answers_.size()) continue;
    Add(static_cast<size_t>(*question - 1), std::string(line.substr(space + 1)));
  }
}

void AnswerHistory::Add(size_t index, std::string answer) {
  if (index >= answers_.size() || !Keepable(answer)) return;
  std::vector<std::string>& kept = answers_[index];
  // Erasing the equal answer before appending moves a repeat to the end without growing the list.
  // The list thus grows by at most one, and dropping one from the front is enough.
  kept.erase(std::remove(kept.begin(), kept.end(), answer), kept.end());
  kept.push_back(std::move(answer));
  if (kept.size() > kHistoryPerQuestion) kept.erase(kept.begin());
}

std::string AnswerHistory::Format() const {
  std::string text;
  for (size_t i = 0; i < answers_.size(); ++i) {
    for (const std::string& answer : answers_[i]) {
      text += std::to_string(i + 1);
      text += ' ';
      text += answer;
      text += '\n';
    }
  }
  return text;
}

AnswerHistory LoadHistory(const HistoryPlace& place, size_t questions) {
  AnswerHistory history(questions);
  if (place.file.empty()) return history;
  const Expected<std::optional<std::string>> text = ReadFileIfAny(place.file, kHistoryMaxFile);
  if (text.ok() && text.value()) history.Parse(*text.value());
  return history;
}

void SaveHistory(const HistoryPlace& place, const AnswerHistory& history) {
  if (place.file.empty()) return;
  for (const std::string& directory : place.directories) {
    // Parents come first in the list; the first failure returns before the old file is touched.
    if (MakePrivateDirectory(directory)) return;
  }
  (void)ReplaceFile(place.file, history.Format());
}
