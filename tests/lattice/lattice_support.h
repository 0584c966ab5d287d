// Independent integer arithmetic for the lattice tests: exact products,
// determinants (modulo primes, 128-bit), a lattice membership test of its
// own, random matrices, and capture of standard output.
#ifndef HEDRONA_TESTS_LATTICE_SUPPORT_H
#define HEDRONA_TESTS_LATTICE_SUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "hedrona/lattice.h"
#include "testing.h"

namespace lattice_testing {

using testing_support::MatrixOwner;
using testing_support::Row;
using testing_support::Rows;
using testing_support::capture_stdout;
using i128 = __int128;

// The product of integer matrices in 128 bits; nullopt when a sum leaves
// even that (it then cannot equal a 64-bit matrix).
inline std::optional<std::vector<std::vector<i128>>> product128(const Matrix *A, const Matrix *B) {
  std::vector<std::vector<i128>> C(A->NbRows, std::vector<i128>(B->NbColumns, 0));
  for (unsigned i = 0; i < A->NbRows; i++)
    for (unsigned j = 0; j < B->NbColumns; j++) {
      i128 sum = 0;
      for (unsigned k = 0; k < A->NbColumns; k++)
        if (__builtin_add_overflow(sum, (i128)A->p[i][k] * B->p[k][j], &sum)) return std::nullopt;
      C[i][j] = sum;
    }
  return C;
}

// True when A = B.C (or B.C.D) entry for entry, in exact arithmetic.
inline ::testing::AssertionResult factors_to(const Matrix *A, const Matrix *B, const Matrix *C,
                                             const Matrix *D = nullptr) {
  if (B->NbColumns != C->NbRows || (D && C->NbColumns != D->NbRows))
    return ::testing::AssertionFailure() << "shapes do not chain";
  auto BC = product128(B, C);
  if (!BC) return ::testing::AssertionFailure() << "B.C leaves 128 bits";
  std::vector<std::vector<i128>> P = *BC;
  if (D) {
    for (unsigned i = 0; i < B->NbRows; i++) {
      std::vector<i128> row(D->NbColumns, 0);
      for (unsigned j = 0; j < D->NbColumns; j++)
        for (unsigned k = 0; k < C->NbColumns; k++) {
          i128 t;
          if (__builtin_mul_overflow(P[i][k], (i128)D->p[k][j], &t) || __builtin_add_overflow(row[j], t, &row[j]))
            return ::testing::AssertionFailure() << "B.C.D leaves 128 bits";
        }
      P[i] = row;
    }
  }
  const unsigned cols = D ? D->NbColumns : C->NbColumns;
  if (A->NbRows != B->NbRows || A->NbColumns != cols) return ::testing::AssertionFailure() << "shape of the product";
  for (unsigned i = 0; i < A->NbRows; i++)
    for (unsigned j = 0; j < cols; j++)
      if (P[i][j] != (i128)A->p[i][j])
        return ::testing::AssertionFailure() << "entry (" << i << ", " << j << ") differs";
  return ::testing::AssertionSuccess();
}

// det(M) mod p by Gaussian elimination in 128-bit modular arithmetic.
inline uint64_t det_mod(const Matrix *M, uint64_t p) {
  const unsigned n = M->NbRows;
  std::vector<std::vector<uint64_t>> a(n, std::vector<uint64_t>(n));
  for (unsigned i = 0; i < n; i++)
    for (unsigned j = 0; j < n; j++) a[i][j] = (uint64_t)(((i128)M->p[i][j] % (i128)p + p) % p);
  auto mulmod = [p](uint64_t x, uint64_t y) { return (uint64_t)((unsigned __int128)x * y % p); };
  auto powmod = [&](uint64_t x, uint64_t e) {
    uint64_t r = 1;
    for (; e; e >>= 1, x = mulmod(x, x))
      if (e & 1) r = mulmod(r, x);
    return r;
  };
  uint64_t det = 1;
  for (unsigned c = 0; c < n; c++) {
    unsigned r = c;
    while (r < n && a[r][c] == 0) r++;
    if (r == n) return 0;
    if (r != c) {
      std::swap(a[r], a[c]);
      det = (p - det) % p;
    }
    det = mulmod(det, a[c][c]);
    uint64_t inv = powmod(a[c][c], p - 2);
    for (unsigned i = c + 1; i < n; i++) {
      uint64_t f = mulmod(a[i][c], inv);
      if (f == 0) continue;
      for (unsigned j = c; j < n; j++) a[i][j] = (a[i][j] + p - mulmod(f, a[c][j])) % p;
    }
  }
  return det;
}

// |det M| = 1, decided exactly: det is congruent to the same one of +1 and -1
// modulo enough primes that their product exceeds twice Hadamard's bound.
inline ::testing::AssertionResult unimodular(const Matrix *M) {
  if (M->NbRows != M->NbColumns) return ::testing::AssertionFailure() << "not square";
  double log2_bound = 0;
  for (unsigned i = 0; i < M->NbRows; i++) {
    long double s = 0;
    for (unsigned j = 0; j < M->NbColumns; j++) s += (long double)M->p[i][j] * (long double)M->p[i][j];
    log2_bound += 0.5 * std::log2((double)s + 1);
  }
  static const uint64_t primes[] = {2305843009213693951ULL, 4611686018427387847ULL, 4611686018427387817ULL,
                                    4611686018427387787ULL, 4611686018427387733ULL, 4611686018427387709ULL,
                                    4611686018427387701ULL, 4611686018427387631ULL, 4611686018427387617ULL,
                                    4611686018427387587ULL, 4611686018427387571ULL, 4611686018427387559ULL};
  int sign = 0;
  double covered = 0;
  for (uint64_t p : primes) {
    uint64_t d = det_mod(M, p);
    int s = d == 1 ? 1 : d == p - 1 ? -1 : 0;
    if (s == 0 || (sign != 0 && s != sign)) return ::testing::AssertionFailure() << "det is not +-1";
    sign = s;
    covered += std::log2((double)p);
    if (covered > log2_bound + 2) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "entries too large for the primes at hand";
}

// x in {A.z + t : z integer}, for the d x k generator matrix A, by the test's
// own Euclidean column echelon form in 128 bits.
inline bool in_lattice(std::vector<std::vector<i128>> A, const std::vector<i128> &t, const std::vector<i128> &x) {
  const size_t d = A.size(), k = d ? A[0].size() : 0;
  std::vector<i128> v(d);
  for (size_t i = 0; i < d; i++) v[i] = x[i] - t[i];
  size_t col = 0;
  for (size_t i = 0; i < d; i++) {
    // Euclid among columns col..k-1 until only column col is non-zero in row i.
    for (;;) {
      size_t best = k;
      for (size_t c = col; c < k; c++)
        if (A[i][c] != 0 && (best == k || (A[i][c] < 0 ? -A[i][c] : A[i][c]) < (A[i][best] < 0 ? -A[i][best] : A[i][best])))
          best = c;
      if (best == k) break;
      for (size_t r = 0; r < d; r++) std::swap(A[r][best], A[r][col]);
      bool others = false;
      for (size_t c = col + 1; c < k; c++) {
        i128 q = A[i][c] / A[i][col];
        for (size_t r = 0; r < d; r++) A[r][c] -= q * A[r][col];
        if (A[i][c] != 0) others = true;
      }
      if (!others) break;
    }
    if (col < k && A[i][col] != 0) {
      if (v[i] % A[i][col] != 0) return false;
      i128 q = v[i] / A[i][col];
      for (size_t r = 0; r < d; r++) v[r] -= q * A[r][col];
      col++;
    } else if (v[i] != 0) {
      return false;
    }
  }
  return true;
}

// Membership in a homogeneous lattice matrix [[A, t], [0, 1]].
inline bool in_lattice(const Matrix *L, const std::vector<i128> &x) {
  const unsigned d = L->NbRows - 1;
  std::vector<std::vector<i128>> A(d, std::vector<i128>(d));
  std::vector<i128> t(d);
  for (unsigned i = 0; i < d; i++) {
    for (unsigned j = 0; j < d; j++) A[i][j] = L->p[i][j];
    t[i] = L->p[i][d];
  }
  return in_lattice(A, t, x);
}

// Calls fn on every integer point of [-b, b]^d.
inline void for_each_box_point(unsigned d, int b, const std::function<void(const std::vector<i128> &)> &fn) {
  std::vector<i128> x(d, -b);
  for (;;) {
    fn(x);
    unsigned i = 0;
    while (i < d && x[i] == b) x[i++] = -b;
    if (i == d) return;
    x[i]++;
  }
}

inline MatrixOwner random_matrix(std::mt19937_64 &rng, unsigned n, unsigned m, int bound) {
  MatrixOwner A(Matrix_Alloc(n, m));
  for (unsigned i = 0; i < n; i++)
    for (unsigned j = 0; j < m; j++) A->p[i][j] = (Value)(rng() % (2 * bound + 1)) - bound;
  return A;
}

// A random matrix that is singular or rank-deficient about half the time: a
// row replaced by zeros or by a combination of two others.
inline MatrixOwner random_test_matrix(std::mt19937_64 &rng, unsigned n, unsigned m, int bound) {
  MatrixOwner A = random_matrix(rng, n, m, bound);
  if (n >= 2 && rng() % 2) {
    unsigned r = (unsigned)(rng() % n), a = (unsigned)(rng() % n), b = (unsigned)(rng() % n);
    Value x = (Value)(rng() % 5) - 2, y = (Value)(rng() % 5) - 2;
    if (rng() % 4 == 0 || a == r || b == r) {
      for (unsigned j = 0; j < m; j++) A->p[r][j] = 0;
    } else {
      for (unsigned j = 0; j < m; j++) A->p[r][j] = x * A->p[a][j] + y * A->p[b][j];
    }
  }
  return A;
}

// False when fn raised overflow_error (quietly: no trace line).
inline bool completes(const std::function<void()> &fn) {
  bool done = true;
  const int saved_mask = exception_trace_mask;
  exception_trace_mask = 0;
  CATCH(overflow_error) {
    fn();
    UNCATCH(overflow_error);
  } HANDLER {
    done = false;
  } END_CATCH
  exception_trace_mask = saved_mask;
  return done;
}

// Rank of the rows (over the rationals, decided modulo a 61-bit prime: a
// smaller rank needs the prime to divide every maximal minor).
inline unsigned rank_of(std::vector<std::vector<i128>> a) {
  const uint64_t p = 2305843009213693951ULL;
  auto mulmod = [p](uint64_t x, uint64_t y) { return (uint64_t)((unsigned __int128)x * y % p); };
  auto powmod = [&](uint64_t x, uint64_t e) {
    uint64_t r = 1;
    for (; e; e >>= 1, x = mulmod(x, x))
      if (e & 1) r = mulmod(r, x);
    return r;
  };
  const size_t n = a.size(), m = n ? a[0].size() : 0;
  std::vector<std::vector<uint64_t>> b(n, std::vector<uint64_t>(m));
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < m; j++) b[i][j] = (uint64_t)(((a[i][j] % (i128)p) + p) % p);
  unsigned rank = 0;
  for (size_t c = 0; c < m && rank < n; c++) {
    size_t r = rank;
    while (r < n && b[r][c] == 0) r++;
    if (r == n) continue;
    std::swap(b[r], b[rank]);
    uint64_t inv = powmod(b[rank][c], p - 2);
    for (size_t i = rank + 1; i < n; i++) {
      uint64_t f = mulmod(b[i][c], inv);
      for (size_t j = c; j < m; j++) b[i][j] = (b[i][j] + p - mulmod(f, b[rank][j])) % p;
    }
    rank++;
  }
  return rank;
}

inline std::vector<std::vector<i128>> rows128(const Matrix *M) {
  std::vector<std::vector<i128>> a(M->NbRows, std::vector<i128>(M->NbColumns));
  for (unsigned i = 0; i < M->NbRows; i++)
    for (unsigned j = 0; j < M->NbColumns; j++) a[i][j] = M->p[i][j];
  return a;
}

}  // namespace lattice_testing

#endif
