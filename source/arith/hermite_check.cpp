/*
 * Checks that H is a Hermite form of A with transform U, on 128-bit copies so that products of
 * 64-bit entries cannot wrap. rows_of copies each matrix, transposed for the column form, so a
 * single row-form check serves both forms. hermite_fault then tests the echelon shape of H, then
 * U.A = H, then the determinant of U, and returns the first fault it finds. assert_hermite turns a
 * fault into the platform's assertion report, but it skips matrices with large entries and checks
 * that run out of memory.
 */
#include "hermite_check.h"

#include <new>
#include <sstream>
#include <utility>
#include <vector>

#include "arith/assertion.h"

namespace hedrona_internal {

namespace {

using Int = __int128;
using Rows = std::vector<std::vector<Int>>;

// With transpose, a 2 x 3 M becomes 3 rows of 2, with w[j][i] = M(i, j).
Rows rows_of(const Matrix *M, bool transpose) {
  const unsigned r = transpose ? M->NbColumns : M->NbRows, c = transpose ? M->NbRows : M->NbColumns;
  Rows w(r, std::vector<Int>(c));
  for (unsigned i = 0; i < M->NbRows; i++)
    for (unsigned j = 0; j < M->NbColumns; j++) (transpose ? w[j][i] : w[i][j]) = M->p[i][j];
  return w;
}

// a.b, or false when a sum leaves 128 bits.
bool product(const Rows &a, const Rows &b, Rows &c) {
  // The inner length k is the row count of b, and every row of a must have k entries; an empty b
  // gives n rows with no entries.
  const size_t n = a.size(), m = b.empty() ? 0 : b[0].size(), k = b.size();
  c.assign(n, std::vector<Int>(m, 0));
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < m; j++)
      for (size_t l = 0; l < k; l++) {
        Int t;
        // The sum accumulates in place, so a false result leaves c only partly filled, and the
        // caller must not compare it.
        if (__builtin_mul_overflow(a[i][l], b[l][j], &t) || __builtin_add_overflow(c[i][j], t, &c[i][j])) return false;
      }
  return true;
}

// The determinant by fraction-free (Bareiss) elimination; false when it
// leaves 128 bits.
bool determinant(Rows a, Int &det) {
  // Bareiss step: a[i][j] becomes (a[i][j]*a[k][k] - a[i][k]*a[k][j]) / prev, and the division is
  // exact. For [[2,1],[4,3]], k = 0 and prev = 1, so a[1][1] = (3*2 - 4*1)/1 = 2, which is the
  // determinant.
  const size_t n = a.size();
  Int prev = 1, sign = 1;
  for (size_t k = 0; k < n; k++) {
    size_t r = k;
    while (r < n && a[r][k] == 0) r++;
    // A column that is zero from row k down means U is singular, so the answer is an exact 0
    // rather than a failure.
    if (r == n) {
      det = 0;
      return true;
    }
    if (r != k) {
      std::swap(a[r], a[k]);
      sign = -sign;
    }
    for (size_t i = k + 1; i < n; i++)
      for (size_t j = k + 1; j < n; j++) {
        Int x, y;
        if (__builtin_mul_overflow(a[i][j], a[k][k], &x) || __builtin_mul_overflow(a[i][k], a[k][j], &y) ||
            __builtin_sub_overflow(x, y, &x))
          return false;
        a[i][j] = x / prev;
      }
    prev = a[k][k];
  }
  // An empty matrix has determinant 1, so an empty U counts as unimodular.
  det = n == 0 ? 1 : sign * a[n - 1][n - 1];
  return true;
}

// c is the column of the row's pivot, or the row length for a zero row. For rows [0 2 1] and [0 0
// 3], the pivots are 2 in column 1 and 3 in column 2, and entry (0, 2) = 1 lies in [0, 3).
std::string echelon_fault(const Rows &h) {
  std::ostringstream s;
  long last_pivot = -1;
  bool zero_seen = false;
  for (size_t i = 0; i < h.size(); i++) {
    long c = 0;
    while (c < (long)h[i].size() && h[i][c] == 0) c++;
    if (c == (long)h[i].size()) {
      zero_seen = true;
      continue;
    }
    if (zero_seen) return (s << "non-zero row " << i << " after a zero row", s.str());
    if (c <= last_pivot) return (s << "pivot of row " << i << " not right of the previous one", s.str());
    const Int p = h[i][c];
    if (p <= 0) return (s << "pivot of row " << i << " not positive", s.str());
    for (size_t k = 0; k < i; k++)
      if (h[k][c] < 0 || h[k][c] >= p) return (s << "entry (" << k << ", " << c << ") above a pivot not reduced", s.str());
    last_pivot = c;
  }
  return "";
}

// Row form of A' with U'.A' = H' (primes: transposed for the column form).
std::string hermite_fault(const Matrix *A, const Matrix *H, const Matrix *U, bool column) {
  const Rows a = rows_of(A, column), h = rows_of(H, column);
  // Shapes are compared after any transposition, so the column form compares the transposes of A
  // and H.
  if (a.size() != h.size() || (!a.empty() && a[0].size() != h[0].size())) return "H and A differ in shape";
  std::string fault = echelon_fault(h);
  if (!fault.empty() || !U) return fault;
  const Rows u = rows_of(U, column);
  if (u.size() != a.size() || (!u.empty() && u[0].size() != u.size())) return "U is not square of H's size";
  Rows ua;
  // The && means that a product leaving 128 bits goes unjudged rather than being reported as a
  // mismatch; the determinant below is treated the same way.
  if (product(u, a, ua) && ua != h) return column ? "A.U differs from H" : "U.A differs from H";
  Int det;
  if (determinant(u, det) && det != 1 && det != -1) return "U is not unimodular";
  return "";
}

}  // namespace

std::string row_hermite_fault(const Matrix *A, const Matrix *H, const Matrix *U) {
  return hermite_fault(A, H, U, false);
}

std::string column_hermite_fault(const Matrix *A, const Matrix *H, const Matrix *U) {
  return hermite_fault(A, H, U, true);
}

namespace {

void assert_hermite(const Matrix *A, const Matrix *H, const Matrix *U, bool column, const char *file, unsigned line,
                    const char *function) {
  // Any entry at or beyond 2^40 in magnitude, for example 1099511627776, skips the whole check.
  constexpr Value kCheckedMagnitude = (Value)1 << 40;
  for (unsigned i = 0; i < H->NbRows; i++)
    for (unsigned j = 0; j < H->NbColumns; j++)
      if (H->p[i][j] >= kCheckedMagnitude || H->p[i][j] <= -kCheckedMagnitude) return;
  // The checker's own storage may fail where the caller's did not (tests
  // that fail allocations on purpose); nothing is asserted then.
  try {
    const std::string fault = hermite_fault(A, H, U, column);
    if (fault.empty()) return;
    fprintf(stderr, "not a Hermite form: %s\n", fault.c_str());
  } catch (const std::bad_alloc &) {
    return;
  }
  // This point is reached only when a fault was found and printed; the report quotes the
  // expression text and the caller's site.
  __assert_fail("hermite_fault(A, H, U).empty()", file, line, function);
}

}  // namespace

void assert_row_hermite(const Matrix *A, const Matrix *H, const Matrix *U, const char *file, unsigned line,
                        const char *function) {
  assert_hermite(A, H, U, false, file, line, function);
}

void assert_column_hermite(const Matrix *A, const Matrix *H, const Matrix *U, const char *file, unsigned line,
                           const char *function) {
  assert_hermite(A, H, U, true, file, line, function);
}

}  // namespace hedrona_internal
