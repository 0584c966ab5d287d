// Hermite normal forms by unimodular row operations, with the transform and
// its inverse.
#include <memory>

#include "hedrona/lattice.h"
#include "hedrona/matrix.h"
#include "arith/hermite_check.h"
#include "arith/report.h"

namespace {

// floor(a / p) for p > 0.
Value floor_div(Value a, Value p) {
  Value q = value_div(a, p);
  if (a < 0 && value_mod(a, p) != 0) q = value_sub(q, 1);
  return q;
}

// dst[l] -= x * src[l] for l in [from, length), each product checked with x as
// first operand and raised from hermite.
void subtract_multiple(Value *dst, const Value *src, Value x, unsigned from, unsigned length) {
  for (unsigned l = from; l < length; l++) {
    Value t = value_mul_checked_at(x, src[l], "hermite", __FILE__, __LINE__);
    dst[l] = value_sub(dst[l], t);
  }
}

// Row k of H (and of U) loses x times row i; row i of Q gains x times row k,
// which keeps Q the transpose of U^-1. Row i of H is 0 left of column j, so
// only columns from j on change.
void reduce_row(Matrix *H, Matrix *U, Matrix *Q, unsigned k, unsigned i, unsigned j, Value x) {
  subtract_multiple(H->p[k], H->p[i], x, j, H->NbColumns);
  if (U) subtract_multiple(U->p[k], U->p[i], x, 0, U->NbColumns);
  if (Q)
    for (unsigned l = 0; l < Q->NbColumns; l++) Q->p[i][l] = value_addmul(Q->p[i][l], x, Q->p[k][l]);
}

void exchange_rows(Matrix *H, Matrix *U, Matrix *Q, unsigned r, unsigned i) {
  Vector_Exchange(H->p[r], H->p[i], H->NbColumns);
  if (U) Vector_Exchange(U->p[r], U->p[i], U->NbColumns);
  if (Q) Vector_Exchange(Q->p[r], Q->p[i], Q->NbColumns);
}

void negate_row(Matrix *H, Matrix *U, Matrix *Q, unsigned i) {
  Vector_Negate(H->p[i], H->p[i], H->NbColumns);
  if (U) Vector_Negate(U->p[i], U->p[i], U->NbColumns);
  if (Q) Vector_Negate(Q->p[i], Q->p[i], Q->NbColumns);
}

// Row among i..n-1 whose entry in column j has the smallest non-zero
// magnitude, the earliest on ties; i when the column is 0 there.
unsigned pivot_row(const Matrix *H, unsigned i, unsigned j) {
  unsigned best = i;
  Value least = 0;
  for (unsigned r = i; r < H->NbRows; r++) {
    if (H->p[r][j] == 0) continue;
    Value a = value_abs_checked_at(H->p[r][j], "hermite", __FILE__, __LINE__);
    if (least == 0 || a < least) {
      least = a;
      best = r;
    }
  }
  return best;
}

void transpose_square(Matrix *m) {
  for (unsigned i = 0; i < m->NbRows; i++)
    for (unsigned j = i + 1; j < m->NbColumns; j++) {
      Value t = m->p[i][j];
      m->p[i][j] = m->p[j][i];
      m->p[j][i] = t;
    }
}

}  // namespace

void hermite(Matrix *H, Matrix *U, Matrix *Q) {
  if (!H) {
    errormsg1("Domlib", "nullH", "hermite: ? Null H");
    return;
  }
  const unsigned n = H->NbRows, m = H->NbColumns;
  unsigned i = 0;
  for (unsigned j = 0; j < m && i < n; j++) {
    Value p;
    // Euclid on whole rows: the smallest entry becomes the pivot and reduces
    // the others below it until a sweep changes nothing.
    for (;;) {
      unsigned r = pivot_row(H, i, j);
      if (r != i) exchange_rows(H, U, Q, r, i);
      p = H->p[i][j];
      if (p < 0) {
        negate_row(H, U, Q, i);
        p = value_neg(p);
      }
      if (p == 0 || i == n - 1) break;
      bool changed = false;
      for (unsigned k = i + 1; k < n; k++) {
        if (H->p[k][j] == 0) continue;
        reduce_row(H, U, Q, k, i, j, floor_div(H->p[k][j], p));
        changed = true;
      }
      if (!changed) break;
    }
    if (p == 0) continue;  // no pivot in this column; the pivot row stays
    for (unsigned k = 0; k < i; k++)
      if (H->p[k][j] != 0) reduce_row(H, U, Q, k, i, j, floor_div(H->p[k][j], p));
    i++;
  }
}

void DomRightHermite(const Matrix *A, Matrix **H, Matrix **U, Matrix **Q) {
  *H = nullptr;
  if (U) *U = nullptr;
  if (Q) *Q = nullptr;
  const unsigned n = A->NbRows;
  if (!(*H = Matrix_Duplicate(A)) || (U && !(*U = Matrix_NewIdentity(n))) || (Q && !(*Q = Matrix_NewIdentity(n)))) {
    out_of_memory("DomRightHermite");
    return;
  }
  hermite(*H, U ? *U : nullptr, Q ? *Q : nullptr);
  HEDRONA_CHECK_ROW_HERMITE(A, *H, U ? *U : nullptr);
  if (Q) transpose_square(*Q);
}

void DomLeftHermite(const Matrix *A, Matrix **H, Matrix **Q, Matrix **U) {
  *H = nullptr;
  if (U) *U = nullptr;
  if (Q) *Q = nullptr;
  const unsigned m = A->NbColumns;
  hedrona::MatrixOwner T(Matrix_Transposed(A));
  if (!T || (U && !(*U = Matrix_NewIdentity(m))) || (Q && !(*Q = Matrix_NewIdentity(m)))) {
    out_of_memory("DomLeftHermite");
    return;
  }
  hermite(T.get(), U ? *U : nullptr, Q ? *Q : nullptr);
  if (!(*H = Matrix_Transposed(T.get()))) {
    out_of_memory("DomLeftHermite");
    return;
  }
  if (U) transpose_square(*U);
  HEDRONA_CHECK_COLUMN_HERMITE(A, *H, U ? *U : nullptr);
}
