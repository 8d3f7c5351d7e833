// Retrying a system call that a signal interrupted. For base's own sources only.
#ifndef CCOMMIT_BASE_RETRY_H_
#define CCOMMIT_BASE_RETRY_H_

#include <errno.h>

// Calls call() again for as long as it fails (gives a negative value) with EINTR, and gives
// its last result; errno is left as the last call set it. Allocates nothing, so it may be
// used in a signal handler or in a child between fork and exec.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

#endif  // CCOMMIT_BASE_RETRY_H_
