// Inputs that the fuzzers can run in their time and memory. The work of some
// programs grows with the magnitude of the entries, not only with the sizes
// that the matrix reader bounds: a vertex denominator of 10^13 makes an
// enumeration period of 10^13, and a lattice difference lists as many cosets
// as the index. Such inputs are legitimate but not fuzzable, so runs of more
// digits than a target allows are passed over.
#ifndef HEDRONA_TESTS_FUZZ_SMALL_NUMBERS_H
#define HEDRONA_TESTS_FUZZ_SMALL_NUMBERS_H

#include <cstddef>
#include <cstdint>

inline bool only_small_numbers(const uint8_t *data, size_t size, int max_digits) {
  int digits = 0;
  for (size_t i = 0; i < size; i++) {
    digits = data[i] >= '0' && data[i] <= '9' ? digits + 1 : 0;
    if (digits > max_digits) return false;
  }
  return true;
}

#endif
