// Handlers set over the actions some signals had, and those actions put back: for base's own
// sources (the message file's removal and the terminal's restoration).
#ifndef CCOMMIT_BASE_SIGNAL_HANDLERS_H_
#define CCOMMIT_BASE_SIGNAL_HANDLERS_H_

#include <signal.h>

#include <cstddef>
#include <initializer_list>

class SignalHandlers {
 public:
  static constexpr size_t kMaxSignals = 8;

  enum class WhenIgnored {
    kLeave,    // a signal ignored now stays ignored: a parent (nohup, a shell's background job)
               // meant it not to end or stop the process
    kReplace,  // the handler is set all the same (signals that only report, such as SIGWINCH)
  };

  // Sets handler on each of signals (at most kMaxSignals in all, across calls), with mask
  // blocked while it runs, remembering the action it replaces. A signal whose action cannot be
  // read or set is left as it is.
  void Install(std::initializer_list<int> signals, void (*handler)(int), const sigset_t& mask,
               WhenIgnored when_ignored = WhenIgnored::kLeave);

  // Puts back the actions that Install replaced; the set is empty again.
  void Restore();

  // Whether Install set a handler on signal_number.
  bool Installed(int signal_number) const;

 private:
  int signals_[kMaxSignals] = {};
  struct sigaction previous_[kMaxSignals] = {};
  size_t count_ = 0;
};

// The signals of list as a set.
sigset_t SignalSet(std::initializer_list<int> list);

#endif  // CCOMMIT_BASE_SIGNAL_HANDLERS_H_
