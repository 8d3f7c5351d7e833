/*
 * Keeps a record of replaced signal actions in two parallel arrays, of which the first count_
 * entries are valid. Install appends to them, Installed searches them, and Restore walks them
 * backwards and empties them.
 */
#include "base/signal_handlers.h"

void SignalHandlers::Install(std::initializer_list<int> signals, void (*handler)(int),
                             const sigset_t& mask, WhenIgnored when_ignored) {
  for (int signal_number : signals) {
    if (count_ == kMaxSignals) return;
    struct sigaction previous;
    // Reads the action without changing it, so an ignored signal that is to stay so never has the
    // handler set, even briefly.
    if (sigaction(signal_number, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN && when_ignored == WhenIgnored::kLeave) continue;
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    if (sigaction(signal_number, &action, nullptr) != 0) continue;
    signals_[count_] = signal_number;
    previous_[count_] = previous;
    ++count_;
  }
}

void SignalHandlers::Restore() {
  // Newest first, so that a signal given twice gets its first action back.
  for (size_t i = count_; i > 0; --i) sigaction(signals_[i - 1], &previous_[i - 1], nullptr);
  count_ = 0;
}

bool SignalHandlers::Installed(int signal_number) const {
  for (size_t i = 0; i < count_; ++i) {
    if (signals_[i] == signal_number) return true;
  }
  return false;
}

sigset_t SignalSet(std::initializer_list<int> list) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : list) sigaddset(&set, signal_number);
  return set;
}
