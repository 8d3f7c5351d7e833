// Linked into ccommit_failing_alloc, a test build of ccommit from the same sources: it replaces
// operator new and delete (every form) and base's ResizeBlock (the one raw allocation), counts
// the allocations and fails those it is told to. The shipped ccommit never contains it.
//
//   CCOMMIT_TEST_FAIL_ALLOC=n    the n-th allocation fails (counted from 1)
//   CCOMMIT_TEST_FAIL_ALLOC=n+   the n-th and every later allocation fails
//   CCOMMIT_TEST_ALLOC_REPORT=f  at exit, "<allocations> <failures>\n" is written to file f
//
// A failing operator new throws std::bad_alloc (the nothrow forms give nullptr), a failing
// ResizeBlock gives nullptr, as when memory runs out. git, started by ccommit, inherits the
// variables and ignores them.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "base/memory.h"

namespace {

struct Plan {
  bool read = false;
  unsigned long fail_at = 0;  // 0: none
  bool and_after = false;
  unsigned long count = 0;
  unsigned long failures = 0;
};

Plan g_plan;

// Whether the allocation being made now fails. Reads the environment at the first one.
bool NextFails() {
  if (!g_plan.read) {
    g_plan.read = true;
    if (const char* value = std::getenv("CCOMMIT_TEST_FAIL_ALLOC")) {
      char* end = nullptr;
      g_plan.fail_at = std::strtoul(value, &end, 10);
      g_plan.and_after = end != nullptr && *end == '+';
    }
  }
  ++g_plan.count;
  const bool fails = g_plan.fail_at != 0 && (g_plan.count == g_plan.fail_at ||
                                             (g_plan.and_after && g_plan.count > g_plan.fail_at));
  if (fails) ++g_plan.failures;
  return fails;
}

// Writes the report when the program exits normally (its static objects are destroyed).
struct Reporter {
  ~Reporter() {
    const char* path = std::getenv("CCOMMIT_TEST_ALLOC_REPORT");
    if (path == nullptr) return;
    char text[64];
    char* p = text + sizeof text;
    *--p = '\n';
    for (unsigned long n = g_plan.failures;; n /= 10) {
      *--p = static_cast<char>('0' + n % 10);
      if (n < 10) break;
    }
    *--p = ' ';
    for (unsigned long n = g_plan.count;; n /= 10) {
      *--p = static_cast<char>('0' + n % 10);
      if (n < 10) break;
    }
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!write(fd, p, static_cast<size_t>(text + sizeof text - p));
    close(fd);
  }
};
Reporter g_reporter;

void* Allocate(std::size_t size, std::size_t alignment) {
  if (NextFails()) return nullptr;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* block = Allocate(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void* ResizeBlock(void* block, size_t size) {
  if (NextFails()) return nullptr;
  return std::realloc(block, size);
}

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
