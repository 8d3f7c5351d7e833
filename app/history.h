// The earlier answers to each question, kept between terminal sessions for the line editor's
// Up and Down: a private file of the user's state directory, replaced whole after each session
// whose answers were complete. A convenience: a file that cannot be read or written is no
// history, silently. The file is untrusted input: a line that is too long, malformed or holds
// a control character is ignored.
#ifndef CCOMMIT_APP_HISTORY_H_
#define CCOMMIT_APP_HISTORY_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kHistoryPerQuestion = 50;      // distinct answers kept per question
inline constexpr size_t kHistoryMaxAnswer = 1024;      // bytes; a longer answer is not kept
inline constexpr size_t kHistoryMaxFile = 256 * 1024;  // bytes; a larger file is no history

// Where the history file is: $XDG_STATE_HOME/ccommit/history, or without that
// $HOME/.local/state/ccommit/history; the directories to create on the way, outermost
// first. No file when neither variable is an absolute path.
struct HistoryPlace {
  std::vector<std::string> directories;
  std::string file;  // empty: no history
};
HistoryPlace FindHistoryPlace(const char* xdg_state_home, const char* home);

class AnswerHistory {
 public:
  explicit AnswerHistory(size_t questions) : answers_(questions) {}

  // Adds the lines of a history file's text, oldest first. Each line is the question's number
  // (from 1), one space and the answer, which is not empty, at most kHistoryMaxAnswer bytes
  // and holds no control character (C0, DEL or C1); other lines are ignored.
  void Parse(std::string_view text);

  // The answers to the question at index, oldest first.
  const std::vector<std::string>& For(size_t index) const { return answers_[index]; }

  // Makes answer the newest of its question's, forgetting an equal older one and the oldest
  // beyond kHistoryPerQuestion. An answer that Parse would ignore is not added.
  void Add(size_t index, std::string answer);

  // The file's text, which Parse reads back.
  std::string Format() const;

 private:
  std::vector<std::vector<std::string>> answers_;
};

// Reads the history file at place (nothing when there is none or it cannot be read).
AnswerHistory LoadHistory(const HistoryPlace& place, size_t questions);

// Creates the directories (mode 0700) and replaces the file (mode 0600) by history. Failures
// are ignored.
void SaveHistory(const HistoryPlace& place, const AnswerHistory& history);

#endif  // CCOMMIT_APP_HISTORY_H_
