// Retrying a system call that a signal interrupted: the one place that knows about EINTR. For
// base's own sources only.
#ifndef CCOMMIT_BASE_RETRY_H_
#define CCOMMIT_BASE_RETRY_H_

#include <errno.h>

#include "base/sys_result.h"

// Calls call() again for as long as it fails (gives a negative value) with EINTR. Gives its
// result, or the errno of its failure. Allocates nothing, so it may be used in a signal
// handler or in a child between vfork and exec. errno itself is left as the last call set
// it.
template <typename Call>
SysResult RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return {static_cast<long>(result), 0};
    if (errno != EINTR) return {static_cast<long>(result), errno};
  }
}

#endif  // CCOMMIT_BASE_RETRY_H_
