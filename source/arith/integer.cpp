// Scalar helpers: gcd and the combinatorial counts.
#include "hedrona/arith.h"

void Gcd(Value a, Value b, Value *result) {
  if (a == 0) {
    value_abs_checked(*result, b);
    return;
  }
  // Euclid on the signed values; truncating remainders may be negative, so
  // only the last non-zero one is made non-negative.
  for (Value r = value_mod(b, a); r != 0; r = value_mod(b, a)) {
    b = a;
    a = r;
  }
  value_abs_checked(*result, a);
}

void Factorial(int n, Value *result) {
  Value f = 1;
  for (int i = 1; i <= n; i++) value_mul_checked(f, f, (Value)i);
  *result = f;
}

void Binomial(int n, int p, Value *result) {
  // Counters are wide so that n near INT_MAX cannot overflow them.
  long long m = p < n - (long long)p ? p : n - (long long)p;
  if (m == 0) {
    *result = 1;
    return;
  }
  Value b = (Value)(n - m + 1);
  for (long long i = n - m + 2; i <= n; i++) value_mul_checked(b, b, (Value)i);
  Value f;
  Factorial((int)m, &f);
  *result = value_div(b, f);
}

void CNP(int n, int p, Value *result) {
  *result = 1;
  if (n <= p) return;
  Value d = 1;
  for (long long i = n; i > p; i--) value_mul_checked(d, d, (Value)i);
  for (long long i = 1; i <= (long long)n - p; i++) d = value_div(d, (Value)i);
  *result = d;
}
