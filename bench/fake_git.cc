// Stands in for git in the scaling benchmark, so that only ccommit's own cost grows with the
// size: it checks that it was asked to commit from a message file (and, when
// CCOMMIT_BENCH_MESSAGE_BYTES is set, that the file holds at least that many bytes), then
// writes CCOMMIT_BENCH_OUTPUT_BYTES bytes of 64-byte text lines to standard output from one
// small block, and exits 0. Any mismatch exits with a status from 3 upwards.

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

char g_block[64 * 1024];

unsigned long long EnvNumber(const char* name) {
  const char* text = std::getenv(name);
  return text == nullptr ? 0 : std::strtoull(text, nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "commit") != 0 || std::strcmp(argv[argc - 2], "-F") != 0) {
    return 3;
  }
  struct stat message;
  if (stat(argv[argc - 1], &message) != 0) return 4;
  if (static_cast<unsigned long long>(message.st_size) < EnvNumber("CCOMMIT_BENCH_MESSAGE_BYTES")) {
    return 5;
  }

  unsigned long long left = EnvNumber("CCOMMIT_BENCH_OUTPUT_BYTES");
  if (left > 0) {
    for (size_t i = 0; i < sizeof g_block; ++i) g_block[i] = (i % 64 == 63) ? '\n' : 'x';
  }
  while (left > 0) {
    const size_t chunk = left < sizeof g_block ? static_cast<size_t>(left) : sizeof g_block;
    size_t done = 0;
    while (done < chunk) {
      const ssize_t n = write(STDOUT_FILENO, g_block + done, chunk - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return 6;
      done += static_cast<size_t>(n);
    }
    left -= chunk;
  }
  return 0;
}
