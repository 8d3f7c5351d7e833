// The least a helper that runs git as its child can cost: a statically linked program that
// starts its arguments with posix_spawn (standard streams inherited), waits for the child and
// exits with its status. Run as "wrapper /usr/bin/git commit -F FILE", it is the floor under
// ccommit's whole piped session in the benchmark.

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t pid;
  if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 127;
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 126;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
