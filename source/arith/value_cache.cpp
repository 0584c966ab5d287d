// A small pool of released Value blocks, so that algorithms that build and
// drop many matrices of similar size do not go to the allocator each time.
#include <cstdlib>

#include "hedrona/matrix.h"

namespace {

struct CacheEntry {
  Value *block;
  int size;
};

CacheEntry cache[VALUE_CACHE_CAPACITY];
int cache_count = 0;

void clear_values(Value *block, int n) {
  for (int i = 0; i < n; i++) block[i] = 0;
}

// Removes entry i; the last entry moves into its place.
Value *remove_entry(int i) {
  Value *block = cache[i].block;
  cache_count--;
  cache[i] = cache[cache_count];
  return block;
}

}  // namespace

Value *value_block_take(int n, int *size) {
  if (n < 0) return nullptr;
  if (cache_count == 0) {
    Value *block = (Value *)malloc((size_t)(n > 0 ? n : 1) * sizeof(Value));
    if (!block) return nullptr;
    clear_values(block, n);
    *size = n;
    return block;
  }
  for (int i = 0; i < cache_count; i++) {
    if (cache[i].size >= n) {
      int found_size = cache[i].size;
      Value *block = remove_entry(i);
      clear_values(block, n);
      *size = found_size;
      return block;
    }
  }
  int largest = 0;
  for (int i = 1; i < cache_count; i++)
    if (cache[i].size > cache[largest].size) largest = i;
  // Grow it in place before taking it out, so that a failed enlargement
  // leaves the cache as it was.
  Value *grown = (Value *)realloc(cache[largest].block, (size_t)n * sizeof(Value));
  if (!grown) return nullptr;
  cache[largest].block = grown;
  remove_entry(largest);
  clear_values(grown, n);
  *size = n;
  return grown;
}

void value_block_give(Value *block, int size) {
  if (cache_count < VALUE_CACHE_CAPACITY) {
    cache[cache_count].block = block;
    cache[cache_count].size = size;
    cache_count++;
  } else {
    free(block);
  }
}

int value_cache_count(void) { return cache_count; }
