// A private temporary file: created exclusively (never an existing file, never through a
// symbolic link) with mode 0600 and close-on-exec, under a name made of a prefix and a random
// number, and removed on every way out, including SIGINT, SIGTERM and SIGHUP.
//
// Invariants a change must keep:
// - While a file exists, a handler for SIGINT, SIGTERM and SIGHUP (installed only for those
//   not ignored at start) removes it and ends the process by the same signal. The handler
//   touches nothing but one atomic pointer to the path's characters and async-signal-safe
//   calls (unlink, rmdir, sigaction, sigprocmask, raise, _exit).
// - That pointer points into the TempFile's own path_ buffer, so a TempFile must never move
//   or copy: Create gives it on the heap and the class can be neither copied nor moved.
// - The pointer and the file change together only with those three signals blocked.
// - Only one TempFile exists at a time.
// - Create allocates nothing once open has created the file, so that running out of memory
//   cannot leave the file, its descriptor or the handlers behind.
#ifndef CCOMMIT_BASE_TEMP_FILE_H_
#define CCOMMIT_BASE_TEMP_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

inline constexpr int kTempAttempts = 10000;

// The directory named by TMPDIR's value, or "/tmp" when the value is absent or empty.
std::string TempDirectory(const char* tmpdir_value);

// directory + "/" (unless it already ends in one) + prefix + suffix.
std::string TempPath(std::string_view directory, std::string_view prefix, std::string_view suffix);

// A source of random unsigned 32-bit numbers for the file names.
using NumberSource = uint32_t (*)();

// Numbers from a generator seeded from system entropy once per process.
uint32_t RandomNumber();

class TempFile {
 public:
  // Creates a new file directory/<prefix><number>, trying new numbers while the name is
  // taken, at most kTempAttempts times. Failures: "open <path>: <error>", or
  // "createtemp <directory>/<prefix>*: file already exists" when every name was taken.
  static Expected<std::unique_ptr<TempFile>> Create(const std::string& directory,
                                                    std::string_view prefix,
                                                    NumberSource next = RandomNumber);

  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Remove(); }

  // Writes the whole text, however many write calls it takes. The failure reads
  // "write <path>: <error>".
  Error Write(std::string_view text);

  // Closes the file and removes it by its path (unlink, or rmdir if that fails); later
  // calls do nothing. Results are ignored.
  void Remove();

  const std::string& path() const { return path_; }

 private:
  TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_;
};

#endif  // CCOMMIT_BASE_TEMP_FILE_H_
