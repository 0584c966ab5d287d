// Failure injection for the allocation-failure tests: the malloc family of
// the test program is replaced, so that the armed allocation fails, and the
// blocks in use are counted. Include it in exactly one file of a test
// program (it defines malloc, calloc, realloc and free). Where a sanitizer
// owns the heap, nothing is replaced and HEDRONA_INJECT_ALLOCATION_FAILURES
// is 0: the tests then skip.
#ifndef HEDRONA_TESTS_SUPPORT_ALLOCATION_FAILURE_H
#define HEDRONA_TESTS_SUPPORT_ALLOCATION_FAILURE_H

#include <cstdlib>

#include "hedrona/matrix.h"

#if defined(__SANITIZE_ADDRESS__)
#define HEDRONA_INJECT_ALLOCATION_FAILURES 0
#else
#define HEDRONA_INJECT_ALLOCATION_FAILURES 1
#endif

#if HEDRONA_INJECT_ALLOCATION_FAILURES
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
}

namespace allocation_failure {

// -1: nothing armed; otherwise the number of allocations still to succeed
// before the one that fails.
inline long countdown = -1;
// Whether the armed allocation was reached (and failed).
inline bool failure_happened = false;
// Blocks in use, counted here because the allocator's own figures include
// the freed blocks it keeps cached.
inline long live_blocks = 0;

inline bool fail_now() {
  if (countdown < 0) return false;
  if (countdown-- > 0) return false;
  failure_happened = true;
  return true;
}

inline void *counted(void *p) {
  if (p) live_blocks++;
  return p;
}

// Blocks in use now. The blocks the Value-array cache keeps are not leaks;
// they are handed back first.
inline long heap_in_use() {
  int size;
  while (value_cache_count() > 0) free(value_block_take(0, &size));
  return live_blocks;
}

}  // namespace allocation_failure

extern "C" void *malloc(size_t n) noexcept {
  using namespace allocation_failure;
  return fail_now() ? nullptr : counted(__libc_malloc(n));
}
extern "C" void *calloc(size_t n, size_t size) noexcept {
  using namespace allocation_failure;
  return fail_now() ? nullptr : counted(__libc_calloc(n, size));
}
extern "C" void *realloc(void *p, size_t n) noexcept {
  using namespace allocation_failure;
  if (fail_now()) return nullptr;
  if (!p) return counted(__libc_realloc(p, n));
  return __libc_realloc(p, n);  // same block, as far as counting goes
}
extern "C" void free(void *p) noexcept {
  if (p) allocation_failure::live_blocks--;
  __libc_free(p);
}
#endif

#endif
