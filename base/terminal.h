// The terminal a person types the answers on: its raw mode, its size, and the signals that
// must give it back as it was. The line editor's logic is editor/'s; this is only its
// terminal.
//
// Invariants a change must keep:
// - While raw mode is on, a handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT (installed only for
//   those not ignored at start) puts the saved termios state back and ends the process by the
//   same signal, so the exit status is what it would be without the editor. SIGTSTP (unless
//   ignored) puts it back and stops the process; on SIGCONT, Wait turns raw mode on again and
//   reports kResumed. SIGWINCH reports kResized. Handlers use only async-signal-safe calls and
//   reach the main flow through a pipe of the process's own (non-blocking, close-on-exec).
// - Every way out of raw mode (EndRaw, the destructor, the handlers, exit) restores exactly
//   the termios state that was saved, with tcsetattr(TCSADRAIN), after writing the leave bytes
//   (SetLeaveBytes) and switching bracketed paste off.
// - Raw mode keeps ISIG (Ctrl-C, Ctrl-Z and Ctrl-\ stay signals) and OPOST; it clears ICANON,
//   ECHO, IEXTEN, IXON, ICRNL and INLCR, and reads at least one byte at a time. Bracketed
//   paste is asked for while raw mode is on (ESC [ ? 2004 h) and switched off before leaving.
// - Only one Terminal exists at a time.
#ifndef CCOMMIT_BASE_TERMINAL_H_
#define CCOMMIT_BASE_TERMINAL_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

class Terminal {
 public:
  // The terminal on input_fd (read) and output_fd (drawn on), when both are terminals, TERM
  // (term_value, the variable's value or null) is set and is not "dumb", and the termios state
  // of input_fd can be read. Nothing otherwise: the caller then reads lines as from a pipe.
  static std::unique_ptr<Terminal> Open(int input_fd, int output_fd, const char* term_value);
  ~Terminal();  // leaves raw mode if it is on
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Turns raw mode on and installs the handlers; nothing when it is on already. Fails when
  // the terminal refuses the mode ("tcsetattr: <error>"); the caller then falls back to
  // reading lines.
  Error BeginRaw();
  // Writes the leave bytes, restores the saved state and removes the handlers. Nothing to
  // report.
  void EndRaw();
  bool raw() const { return raw_; }

  // The bytes written before the terminal is given back while a line is drawn (a signal,
  // Ctrl-Z, EndRaw): the editor's way below its drawing. At most kMaxLeaveBytes; a longer
  // text is replaced by CR LF.
  static constexpr size_t kMaxLeaveBytes = 256;
  void SetLeaveBytes(std::string_view bytes);

  enum class Event {
    kInput,    // bytes were read into *bytes
    kEnd,      // end of input (read gave 0, or the terminal hung up)
    kResized,  // SIGWINCH: columns() may have changed
    kResumed,  // the process was stopped (Ctrl-Z) and continued: draw everything again
    kTimeout,  // nothing came within the time given
  };
  // Waits for the next event; timeout_ms < 0 waits without limit. Reads at most what one read
  // gives, replacing *bytes. The failure reads "read: <error>" (or "poll: <error>").
  Expected<Event> Wait(std::string* bytes, int timeout_ms = -1);

  // The output terminal's width in columns (80 when it cannot be told or is 0).
  size_t columns() const;

  // Writes bytes to the output terminal (all of them; failures are ignored as for printing).
  void Write(std::string_view bytes) const;

 private:
  Terminal(int input_fd, int output_fd, int wake_read, int wake_write);
  Error EnterRaw();

  int input_fd_;
  int output_fd_;
  int wake_read_;   // the reading end of the handlers' pipe
  int wake_write_;  // its writing end
  bool raw_ = false;
};

#endif  // CCOMMIT_BASE_TERMINAL_H_
