// The result of a system-level call that must allocate nothing: those used in a signal
// handler, in the child between vfork and exec, and on the way that drains a program's output
// after memory ran out. Everything else in base/ that can fail gives an Error or an Expected.
#ifndef CCOMMIT_BASE_SYS_RESULT_H_
#define CCOMMIT_BASE_SYS_RESULT_H_

struct [[nodiscard]] SysResult {
  long value = 0;  // what the call gave when it succeeded: a count, a descriptor, a process id
  int error = 0;   // the errno of the failure; 0 when the call succeeded

  bool failed() const { return error != 0; }
};

#endif  // CCOMMIT_BASE_SYS_RESULT_H_
