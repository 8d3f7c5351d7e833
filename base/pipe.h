// Opening a pipe whose ends are close-on-exec (and, when asked, non-blocking), with pipe2 where
// the system has it and pipe with fcntl otherwise. For base's own sources only.
#ifndef CCOMMIT_BASE_PIPE_H_
#define CCOMMIT_BASE_PIPE_H_

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "base/platform.h"  // says which system interfaces exist
#include "base/sys_result.h"

// Opens a pipe into ends. Without pipe2 the flags are set right after; the program has one
// thread, so no other exec can happen in between. On a failure no descriptor stays open.
inline SysResult OpenPipe(int ends[2], bool nonblocking = false) {
#if CCOMMIT_HAVE_PIPE2
  if (pipe2(ends, O_CLOEXEC | (nonblocking ? O_NONBLOCK : 0)) != 0) return {-1, errno};
#else
  if (pipe(ends) != 0) return {-1, errno};
  for (int i = 0; i < 2; ++i) {
    const int flags = nonblocking ? fcntl(ends[i], F_GETFL) : 0;
    if (fcntl(ends[i], F_SETFD, FD_CLOEXEC) != 0 || flags == -1 ||
        (nonblocking && fcntl(ends[i], F_SETFL, flags | O_NONBLOCK) != 0)) {
      const SysResult failed = {-1, errno};
      close(ends[0]);
      close(ends[1]);
      return failed;
    }
  }
#endif
  return {};
}

#endif  // CCOMMIT_BASE_PIPE_H_
