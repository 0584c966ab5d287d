// Lower column Hermite and Smith forms with fixed pivot rules, and their
// homogeneous variants for lattice matrices. These are not the Hermite
// routines of the matrix layer (hermite, DomLeftHermite), and call none of
// them: here the unimodular factors are part of the result.
//
// Every elimination keeps the factorisation identity exactly or raises
// overflow_error: a wrapped entry would silently break A = H.U.
#include "arith/exact.h"
#include "hedrona/lattice.h"

using hedrona::MatrixOwner;
using hedrona_internal::exact_addmul;
using hedrona_internal::exact_neg;
using hedrona_internal::exact_row_addmul;
using hedrona_internal::exact_row_negate;
using hedrona_internal::exact_row_submul;
using hedrona_internal::exact_submul;
using hedrona_internal::floor_div;

namespace {

const char kColumnHermite[] = "ColumnHermite";
const char kSmithForm[] = "SmithForm";

// Smallest non-zero magnitude among count entries spaced by stride, as the
// 0-based offset of the first one reaching it, or -1 when all are 0.
int smallest_nonzero(const Value *first, size_t stride, int count, const char *fn, Value *mu) {
  int best = -1;
  for (int i = 0; i < count; i++) {
    Value x = first[(size_t)i * stride];
    if (x == 0) continue;
    Value a = value_abs_checked_at(x, fn, __FILE__, __LINE__);
    if (best < 0 || a < *mu) {
      *mu = a;
      best = i;
    }
  }
  return best;
}

// The pivot wins ties: it is kept unless something strictly smaller exists.
bool pivot_is_smallest(Value pivot, Value mu, const char *fn) {
  return pivot != 0 && value_abs_checked_at(pivot, fn, __FILE__, __LINE__) <= mu;
}

void swap_columns_from(Matrix *M, unsigned c1, unsigned c2, unsigned first_row) {
  for (unsigned i = first_row; i < M->NbRows; i++) {
    Value t = M->p[i][c1];
    M->p[i][c1] = M->p[i][c2];
    M->p[i][c2] = t;
  }
}

// Column c += q * column p, respectively -=, over rows first_row.. only:
// above them both columns are already 0.
void column_addmul(Matrix *M, unsigned c, unsigned p, Value q, unsigned first_row, const char *fn) {
  for (unsigned i = first_row; i < M->NbRows; i++)
    if (M->p[i][p] != 0) M->p[i][c] = exact_addmul(M->p[i][c], q, M->p[i][p], fn);
}
void column_submul(Matrix *M, unsigned c, unsigned p, Value q, unsigned first_row, const char *fn) {
  for (unsigned i = first_row; i < M->NbRows; i++)
    if (M->p[i][p] != 0) M->p[i][c] = exact_submul(M->p[i][c], q, M->p[i][p], fn);
}

void column_negate(Matrix *M, unsigned c, unsigned first_row, const char *fn) {
  for (unsigned i = first_row; i < M->NbRows; i++) M->p[i][c] = exact_neg(M->p[i][c], fn);
}

// The column Hermite elimination, run as row operations on T = W^T (m x n,
// rows contiguous): column c of W is row c of T. Row ops on T touch columns
// p.. only, since every row of T is 0 left of p once step p starts (rows
// above p of W are 0 right of their diagonal).
void column_hermite_transposed(Matrix *T, Matrix *U, unsigned n, unsigned m) {
  const unsigned steps = n < m ? n : m;
  for (unsigned p = 0; p < steps; p++) {
    Value *pivot_row = T->p[p];
    const unsigned width = n - p;
    for (;;) {
      int j = petit_c(T->p_init, (int)m, (int)n, (int)p + 1);
      if (j == 0) break;
      if ((unsigned)j - 1 != p) {
        Vector_Exchange(T->p[j - 1] + p, pivot_row + p, width);
        Vector_Exchange(U->p[j - 1], U->p[p], m);
      }
      if (pivot_row[p] < 0) {
        exact_row_negate(pivot_row + p, width, kColumnHermite);
        exact_row_negate(U->p[p], m, kColumnHermite);
      }
      const Value d = pivot_row[p];
      for (unsigned c = p + 1; c < m; c++) {
        if (T->p[c][p] == 0) continue;
        Value q = floor_div(T->p[c][p], d);
        if (q == 0) continue;
        exact_row_submul(T->p[c] + p, pivot_row + p, q, width, kColumnHermite);
        exact_row_addmul(U->p[p], U->p[c], q, m, kColumnHermite);
      }
    }
    if (pivot_row[p] < 0) {
      exact_row_negate(pivot_row + p, width, kColumnHermite);
      exact_row_negate(U->p[p], m, kColumnHermite);
    }
    const Value d = pivot_row[p];
    if (p == 0 || d == 0) continue;
    // Reduce the entries left of the diagonal; they are not reduced above a
    // zero diagonal entry.
    for (unsigned c = 0; c < p; c++) {
      if (T->p[c][p] == 0) continue;
      Value q = floor_div(T->p[c][p], d);
      if (q == 0) continue;
      exact_row_submul(T->p[c] + p, pivot_row + p, q, width, kColumnHermite);
      exact_row_addmul(U->p[p], U->p[c], q, m, kColumnHermite);
    }
  }
}

// Index of the first entry of the block below and right of (p, p), row by
// row, whose magnitude is not a multiple of d (any non-zero one for d = 0):
// its column, or -1.
int divisibility_breach(const Matrix *S, unsigned p, Value d) {
  for (unsigned r = p + 1; r < S->NbRows; r++)
    for (unsigned c = p + 1; c < S->NbColumns; c++) {
      Value a = value_abs_checked_at(S->p[r][c], "encore", __FILE__, __LINE__);
      if (d == 0 ? a != 0 : value_mod(a, d) != 0) return (int)c;
    }
  return -1;
}

// The Smith elimination on S (n x m), with UT = U^T so that the column
// operations of U are row operations, and V (m x m).
void smith_in_place(Matrix *S, Matrix *UT, Matrix *V) {
  const unsigned n = S->NbRows, m = S->NbColumns;
  const unsigned steps = n < m ? n : m;
  for (unsigned p = 0; p < steps; p++) {
    const int k = (int)p + 1;
    Value *pivot_row = S->p[p];
    const unsigned width = m - p;
    for (;;) {
      // Column phase: clear column p below the pivot with row operations.
      for (int j; (j = petit_c(S->p_init, (int)n, (int)m, k)) != 0;) {
        if (j != k) {
          Vector_Exchange(S->p[j - 1] + p, pivot_row + p, width);
          Vector_Exchange(UT->p[j - 1], UT->p[p], n);
        }
        if (pivot_row[p] < 0) {
          exact_row_negate(pivot_row + p, width, kSmithForm);
          exact_row_negate(UT->p[p], n, kSmithForm);
        }
        const Value d = pivot_row[p];
        for (unsigned r = p + 1; r < n; r++) {
          if (S->p[r][p] == 0) continue;
          Value q = floor_div(S->p[r][p], d);
          if (q == 0) continue;
          exact_row_submul(S->p[r] + p, pivot_row + p, q, width, kSmithForm);
          exact_row_addmul(UT->p[p], UT->p[r], q, n, kSmithForm);
        }
      }
      // Row phase: clear row p right of the pivot with column operations. A
      // column exchange brings a new column p, which the column phase must
      // clear again.
      bool exchanged = false;
      for (int j; (j = petit_l(S->p_init, (int)m, k)) != 0;) {
        if (j != k) {
          swap_columns_from(S, (unsigned)j - 1, p, p);
          Vector_Exchange(V->p[j - 1], V->p[p], m);
          exchanged = true;
        }
        if (pivot_row[p] < 0) {
          column_negate(S, p, p, kSmithForm);
          exact_row_negate(V->p[p], m, kSmithForm);
        }
        const Value d = pivot_row[p];
        for (unsigned c = p + 1; c < m; c++) {
          if (pivot_row[c] == 0) continue;
          Value q = floor_div(pivot_row[c], d);
          if (q == 0) continue;
          column_submul(S, c, p, q, p, kSmithForm);
          exact_row_addmul(V->p[p], V->p[c], q, m, kSmithForm);
        }
      }
      if (exchanged) continue;
      if (pivot_row[p] < 0) {
        exact_row_negate(pivot_row + p, width, kSmithForm);
        exact_row_negate(UT->p[p], n, kSmithForm);
      }
      if ((unsigned)k == m || (unsigned)k == n) break;
      // The pivot must divide everything after it; otherwise bring an
      // offending column into column p and start over.
      int c = divisibility_breach(S, p, pivot_row[p]);
      if (c < 0) break;
      column_addmul(S, p, (unsigned)c, 1, p, kSmithForm);
      exact_row_submul(V->p[c], V->p[p], 1, m, kSmithForm);
    }
  }
}

// The homogeneous coordinate of a lattice matrix moved to the front, or back.
void rotate_to_front(Matrix *M) {
  Matrix_ColumnToFront(M, (int)M->NbColumns - 1);
  Matrix_RowToTop(M, (int)M->NbRows - 1);
}
void rotate_to_back(Matrix *M) {
  Matrix_ColumnToEnd(M, 0);
  Matrix_RowToBottom(M, 0);
}

bool has_translation(const Matrix *L) {
  if (L->NbRows <= 1 || L->NbColumns == 0) return false;
  for (unsigned i = 0; i + 1 < L->NbRows; i++)
    if (L->p[i][L->NbColumns - 1] != 0) return true;
  return false;
}

}  // namespace

int petit_c(const Value *block, int n, int m, int k) {
  if (k >= n) return 0;
  Value mu = 0;
  int r = smallest_nonzero(block + (size_t)k * m + (k - 1), (size_t)m, n - k, "petit_c", &mu);
  if (r < 0) return 0;
  if (pivot_is_smallest(block[(size_t)(k - 1) * m + (k - 1)], mu, "petit_c")) return k;
  return k + r + 1;
}

int petit_l(const Value *block, int m, int k) {
  if (k >= m) return 0;
  const Value *row = block + (size_t)(k - 1) * m;
  Value mu = 0;
  int c = smallest_nonzero(row + k, 1, m - k, "petit_l", &mu);
  if (c < 0) return 0;
  if (pivot_is_smallest(row[k - 1], mu, "petit_l")) return k;
  return k + c + 1;
}

void ColumnHermite(const Matrix *A, Matrix **H, Matrix **U) {
  *H = *U = nullptr;
  const unsigned n = A->NbRows, m = A->NbColumns;
  MatrixOwner T(Matrix_Transposed(A));
  MatrixOwner Uw(Matrix_NewIdentity(m));
  if (!T || !Uw) return;
  column_hermite_transposed(T.get(), Uw.get(), n, m);
  MatrixOwner Hw(Matrix_Transposed(T.get()));
  if (!Hw) return;
  *H = Hw.release();
  *U = Uw.release();
}

void SmithForm(const Matrix *A, Matrix **U, Matrix **V, Matrix **S) {
  *U = *V = *S = nullptr;
  MatrixOwner Sw(Matrix_Duplicate(A));
  MatrixOwner UT(Matrix_NewIdentity(A->NbRows));
  MatrixOwner Vw(Matrix_NewIdentity(A->NbColumns));
  if (!Sw || !UT || !Vw) return;
  smith_in_place(Sw.get(), UT.get(), Vw.get());
  MatrixOwner Uw(Matrix_Transposed(UT.get()));
  if (!Uw) return;
  *U = Uw.release();
  *V = Vw.release();
  *S = Sw.release();
}

void Lattice_HermiteForm(const Lattice *L, Matrix **H, Matrix **U) {
  if (!has_translation(L)) {
    ColumnHermite(L, H, U);
    return;
  }
  *H = *U = nullptr;
  // With the homogeneous row 1 0 ... 0 first, the translation column sits
  // left of every other diagonal entry and gets reduced modulo it.
  MatrixOwner M(Matrix_Duplicate(L));
  if (!M) return;
  rotate_to_front(M.get());
  Matrix *Hr, *Ur;
  ColumnHermite(M.get(), &Hr, &Ur);
  MatrixOwner Hw(Hr), Uw(Ur);
  if (!Hw || !Uw) return;
  rotate_to_back(Hw.get());
  rotate_to_back(Uw.get());
  *H = Hw.release();
  *U = Uw.release();
}

void Lattice_SmithForm(const Lattice *L, Matrix **U, Matrix **V, Matrix **S) {
  *U = *V = *S = nullptr;
  MatrixOwner M(Matrix_RotateHomogeneous(L, 1));
  if (!M) return;
  Matrix *Ur, *Vr, *Sr;
  SmithForm(M.get(), &Ur, &Vr, &Sr);
  MatrixOwner Uw(Ur), Vw(Vr), Sw(Sr);
  if (!Uw || !Vw || !Sw) return;
  rotate_to_back(Uw.get());
  rotate_to_back(Vw.get());
  rotate_to_back(Sw.get());

  const unsigned d = L->NbRows - 1;
  if (Uw->NbRows > 1) {
    // The translation U.s of the rotated-back factorisation becomes s = U'^-1
    // times it, so that U turns linear.
    MatrixOwner copy(Matrix_Duplicate(Uw.get()));
    MatrixOwner Uinv(Matrix_Alloc(Uw->NbRows, Uw->NbColumns));
    if (!copy || !Uinv) return;
    Matrix_Inverse(copy.get(), Uinv.get());
    for (unsigned i = 0; i < d; i++) {
      Value s = 0;
      for (unsigned j = 0; j < d; j++) s = exact_addmul(s, Uinv->p[i][j], Uw->p[j][d], "Lattice_SmithForm");
      Sw->p[i][d] = s;
    }
    for (unsigned i = 0; i < d; i++) Uw->p[i][d] = 0;
  }
  if (Sw->NbRows > 1) {
    for (unsigned i = 0; i < d; i++) {
      const Value x = Sw->p[i][d], delta = Sw->p[i][i];
      Value t = value_mod(x, delta), u = value_div(x, delta);
      printf(" pourcent %ld quotient %ld \n", t, u);
      if (t < 0) {
        u = value_sub(u, 1);
        t = value_add(t, delta);
      }
      printf("apres  pourcent %ld quotient %ld \n", t, u);
      Sw->p[i][d] = t;
      Vw->p[i][d] = u;
    }
  }
  *U = Uw.release();
  *V = Vw.release();
  *S = Sw.release();
}

int Lattice_InHermiteForm(const Lattice *L) {
  // A row below the last column has no diagonal entry to compare with.
  if (L->NbRows > L->NbColumns) return 0;
  MatrixOwner R(Matrix_RotateHomogeneous(L, 1));
  if (!R) return 0;
  const unsigned n = R->NbRows, m = R->NbColumns;
  for (unsigned i = 0; i < n; i++) {
    const Value *row = R->p[i];
    for (unsigned j = i + 1; j < m; j++)
      if (row[j] != 0) return 0;
    for (unsigned j = 0; i > 0 && j < i; j++)
      if (row[j] >= row[i]) return 0;
  }
  return 1;
}

int Matrix_IsFullRank(const Matrix *A) {
  const unsigned n = A->NbRows, m = A->NbColumns;
  if (n > m) return 0;  // the diagonal stops at row m - 1: rank <= m < n
  Matrix *Hr, *Ur;
  ColumnHermite(A, &Hr, &Ur);
  MatrixOwner H(Hr), U(Ur);
  if (!H) return 0;
  for (unsigned i = 0; i < n; i++)
    if (H->p[i][i] == 0) return 0;
  return 1;
}
