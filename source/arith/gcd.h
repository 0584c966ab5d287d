// The greatest common divisor of two magnitudes, by halving (Stein's
// algorithm): shifts and subtractions instead of a division per step, which
// the normalisation of every new row of Chernikova's algorithm pays for.
#ifndef HEDRONA_ARITH_GCD_H
#define HEDRONA_ARITH_GCD_H

#include <cstdint>

namespace hedrona_internal {

// gcd(a, 0) = a and gcd(0, b) = b, as Euclid's algorithm gives.
inline uint64_t magnitude_gcd(uint64_t a, uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = __builtin_ctzll(a | b);
  a >>= __builtin_ctzll(a);
  do {
    b >>= __builtin_ctzll(b);
    if (a > b) {
      const uint64_t t = a;
      a = b;
      b = t;
    }
    b -= a;
  } while (b != 0);
  return a << shift;
}

}  // namespace hedrona_internal

#endif
