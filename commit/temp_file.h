// The message file: a private file in the temporary directory that holds the commit message
// while git runs. It is removed on every way out, including SIGINT, SIGTERM and SIGHUP.
#ifndef CCOMMIT_COMMIT_TEMP_FILE_H_
#define CCOMMIT_COMMIT_TEMP_FILE_H_

#include <signal.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

inline constexpr std::string_view kTempPrefix = "git_commit_";
inline constexpr int kTempAttempts = 10000;

// The directory named by TMPDIR's value, or "/tmp" when the value is absent or empty.
std::string TempDirectory(const char* tmpdir_value);

// directory + "/" (unless it already ends in one) + prefix + suffix.
std::string TempPath(std::string_view directory, std::string_view suffix);

class MessageFile {
 public:
  // Creates a new file in directory, named after a fresh random number, exclusively, with
  // mode 0600 and close-on-exec.
  static Expected<std::unique_ptr<MessageFile>> Create(const std::string& directory);

  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;
  ~MessageFile() { Remove(); }

  // Writes the whole message, however many write calls it takes.
  Error Write(std::string_view message);

  // Closes and removes the file now; later calls do nothing. Results are ignored.
  void Remove();

  const std::string& path() const { return path_; }

  // The signals whose handlers the program changed while the file exists; a child started
  // meanwhile should get them back at their default action.
  static sigset_t HandledSignals();

 private:
  MessageFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_;
};

#endif  // CCOMMIT_COMMIT_TEMP_FILE_H_
