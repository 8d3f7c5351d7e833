// Raw memory for the one buffer that grows with realloc (git's output, see run.h); everything
// else is allocated with new. Being a function of its own, in a library of its own, it is the
// seam through which a test build links a version that can be told to fail.
#ifndef CCOMMIT_BASE_MEMORY_H_
#define CCOMMIT_BASE_MEMORY_H_

#include <cstddef>

// realloc: block moved or grown to size bytes, or nullptr when memory ran out (block is then
// left as it was). Release a block with std::free.
void* ResizeBlock(void* block, size_t size);

#endif  // CCOMMIT_BASE_MEMORY_H_
