// Exactly checked arithmetic on Values: a result that fits is returned
// unchanged, one that does not raises overflow_error from the named function.
// Unlike value_mul_checked there is no conservative margin, so a product of
// exactly 2^63 - 1 passes. Used by eliminations whose intermediate entries
// must never wrap (the normal forms of the lattice code and their users).
#ifndef HEDRONA_ARITH_EXACT_H
#define HEDRONA_ARITH_EXACT_H

#include "hedrona/arith.h"

namespace hedrona_internal {

inline Value exact_add(Value a, Value b, const char *fn) {
  Value r;
  if (__builtin_add_overflow(a, b, &r)) throw_exception(overflow_error, fn, __FILE__, __LINE__);
  return r;
}
inline Value exact_sub(Value a, Value b, const char *fn) {
  Value r;
  if (__builtin_sub_overflow(a, b, &r)) throw_exception(overflow_error, fn, __FILE__, __LINE__);
  return r;
}
inline Value exact_mul(Value a, Value b, const char *fn) {
  Value r;
  if (__builtin_mul_overflow(a, b, &r)) throw_exception(overflow_error, fn, __FILE__, __LINE__);
  return r;
}
inline Value exact_neg(Value a, const char *fn) { return exact_sub(0, a, fn); }

// r + q*x and r - q*x, raising when the product or the sum leaves the range.
// A sum that fits although the product does not still raises: the
// eliminations form the product first.
inline Value exact_addmul(Value r, Value q, Value x, const char *fn) { return exact_add(r, exact_mul(q, x, fn), fn); }
inline Value exact_submul(Value r, Value q, Value x, const char *fn) { return exact_sub(r, exact_mul(q, x, fn), fn); }

// floor(a / d) for d > 0 (never overflows).
inline Value floor_div(Value a, Value d) {
  Value q = value_div(a, d);
  if (value_mod(a, d) < 0) q = value_sub(q, 1);
  return q;
}

// row[i] += q * src[i] (or -=) for i in [0, n), checked.
inline void exact_row_addmul(Value *row, const Value *src, Value q, unsigned n, const char *fn) {
  for (unsigned i = 0; i < n; i++)
    if (src[i] != 0) row[i] = exact_addmul(row[i], q, src[i], fn);
}
inline void exact_row_submul(Value *row, const Value *src, Value q, unsigned n, const char *fn) {
  for (unsigned i = 0; i < n; i++)
    if (src[i] != 0) row[i] = exact_submul(row[i], q, src[i], fn);
}
inline void exact_row_negate(Value *row, unsigned n, const char *fn) {
  for (unsigned i = 0; i < n; i++) row[i] = exact_neg(row[i], fn);
}

}  // namespace hedrona_internal

#endif
