/*
 * Hands the request to realloc and returns its result unchanged.
 */
#include "base/memory.h"

#include <cstdlib>

void* ResizeBlock(void* block, size_t size) { return std::realloc(block, size); }
