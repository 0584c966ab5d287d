// Whole-matrix building blocks of the lattice code: lcm, copies, transposes,
// row and column moves, and the integrality test.
#include <cstdlib>
#include <memory>

#include "hedrona/lattice.h"

namespace {

// Copies the block of rows [r0, r1) and columns [c0, c1) of M to dst, starting
// at row dr and column dc.
void copy_block(const Matrix *M, unsigned r0, unsigned r1, unsigned c0, unsigned c1, Matrix *dst, unsigned dr,
                unsigned dc) {
  if (c1 == c0) return;  // a matrix without columns has no row pointers
  for (unsigned i = r0; i < r1; i++) Vector_Copy(M->p[i] + c0, dst->p[dr + i - r0] + dc, c1 - c0);
}

}  // namespace

// Zero acts as a neutral input here, so Lcm3(0, b) gives b rather than 0. Otherwise the result is
// |a|.|b| / gcd; for a = 4, b = 6 that is 24 / 2 = 12.
void Lcm3(Value a, Value b, Value *out) {
  if (a == 0) {
    *out = b;
    return;
  }
  if (b == 0) {
    *out = a;
    return;
  }
  // The magnitudes wrap on -2^63, which the checked product then refuses.
  Value product, g;
  value_mul_checked(product, value_abs(a), value_abs(b));
  Gcd(a, b, &g);
  *out = value_div(product, g);
}

// The cell is held by the unique_ptr until Lcm3 returns, so it is released if Lcm3 leaves by an
// exception. On success the caller owns the pointer and must release it with free().
Value *Lcm_Alloc(Value a, Value b) {
  std::unique_ptr<Value, decltype(&free)> lcm((Value *)malloc(sizeof(Value)), &free);
  if (!lcm) {
    fprintf(stderr, "Lcm_Alloc: out of memory space\n");
    return nullptr;
  }
  *lcm = 0;
  Lcm3(a, b, lcm.get());
  return lcm.release();
}

Matrix *Matrix_NewIdentity(unsigned n) {
  Matrix *I = Matrix_Alloc(n, n);
  if (I)
    for (unsigned i = 0; i < n; i++) I->p[i][i] = 1;
  return I;
}

Matrix *Matrix_Duplicate(const Matrix *M) {
  Matrix *D = Matrix_Alloc(M->NbRows, M->NbColumns);
  // Duplicate, append-row and append-column all copy M into the top-left block of the new matrix.
  // Anything outside that block is left as Matrix_Alloc gives it.
  if (D) copy_block(M, 0, M->NbRows, 0, M->NbColumns, D, 0, 0);
  return D;
}

Matrix *Matrix_Transposed(const Matrix *M) {
  Matrix *T = Matrix_Alloc(M->NbColumns, M->NbRows);
  if (T)
    for (unsigned i = 0; i < M->NbRows; i++)
      for (unsigned j = 0; j < M->NbColumns; j++) T->p[j][i] = M->p[i][j];
  return T;
}

Matrix *Matrix_AppendZeroRow(const Matrix *M) {
  Matrix *R = Matrix_Alloc(M->NbRows + 1, M->NbColumns);
  if (R) copy_block(M, 0, M->NbRows, 0, M->NbColumns, R, 0, 0);
  return R;
}

Matrix *Matrix_AppendZeroColumn(const Matrix *M) {
  Matrix *R = Matrix_Alloc(M->NbRows, M->NbColumns + 1);
  if (R) copy_block(M, 0, M->NbRows, 0, M->NbColumns, R, 0, 0);
  return R;
}

// r must lie in [0, NbRows). The rows after r are copied one position up, so deleting row 1 of
// four rows keeps rows 0, 2, 3.
Matrix *Matrix_DeleteRow(const Matrix *M, int r) {
  Matrix *R = Matrix_Alloc(M->NbRows - 1, M->NbColumns);
  if (R) {
    copy_block(M, 0, (unsigned)r, 0, M->NbColumns, R, 0, 0);
    copy_block(M, (unsigned)r + 1, M->NbRows, 0, M->NbColumns, R, (unsigned)r, 0);
  }
  return R;
}

Matrix *Matrix_DeleteColumn(const Matrix *M, int c) { return Matrix_DeleteColumns(M, c, 1); }

// Columns c .. c+k-1 go and the later ones shift left. With 5 columns, c = 1 and k = 2, the result
// keeps columns 0, 3 and 4.
Matrix *Matrix_DeleteColumns(const Matrix *M, int c, int k) {
  Matrix *R = Matrix_Alloc(M->NbRows, M->NbColumns - (unsigned)k);
  if (R) {
    copy_block(M, 0, M->NbRows, 0, (unsigned)c, R, 0, 0);
    copy_block(M, 0, M->NbRows, (unsigned)(c + k), M->NbColumns, R, 0, (unsigned)c);
  }
  return R;
}

// This drops the homogeneous last row and column, leaving the linear block.
Matrix *Matrix_DropLastRowColumn(const Matrix *M) {
  Matrix *R = Matrix_Alloc(M->NbRows - 1, M->NbColumns - 1);
  if (R) copy_block(M, 0, M->NbRows - 1, 0, M->NbColumns - 1, R, 0, 0);
  return R;
}

Matrix *Matrix_ResizeSquare(const Matrix *M, int n) {
  const unsigned size = (unsigned)n;
  Matrix *R = Matrix_Alloc(size, size);
  if (!R) return nullptr;
  // With at least n rows, the n x n top-left block is copied, which needs n columns as well. With
  // fewer rows m, only the m x m block is kept and the rest of the diagonal is set to 1. For
  // example, a 2 x 2 block resized to 4 gains ones at (2,2) and (3,3).
  if (M->NbRows >= size) {
    copy_block(M, 0, size, 0, size, R, 0, 0);
  } else {
    const unsigned m = M->NbRows;
    copy_block(M, 0, m, 0, m, R, 0, 0);
    for (unsigned i = m; i < size; i++) R->p[i][i] = 1;
  }
  return R;
}

Matrix *Matrix_RotateHomogeneous(const Matrix *M, int direction) {
  Matrix *R = Matrix_Duplicate(M);
  if (!R || R->NbRows == 0 || R->NbColumns == 0) return R;
  // Direction 1 moves the last row and column to the front. Any other value moves the first row
  // and column to the end, which undoes direction 1.
  if (direction == 1) {
    Matrix_ColumnToFront(R, (int)R->NbColumns - 1);
    Matrix_RowToTop(R, (int)R->NbRows - 1);
  } else {
    Matrix_ColumnToEnd(R, 0);
    Matrix_RowToBottom(R, 0);
  }
  return R;
}

void Matrix_SwapRows(Matrix *M, int r1, int r2) {
  if (M->NbColumns < 1) return;
  Vector_Exchange(M->p[r1], M->p[r2], M->NbColumns);
}

void Matrix_SwapColumns(Matrix *M, int c1, int c2) {
  for (unsigned i = 0; i < M->NbRows; i++) {
    Value t = M->p[i][c1];
    M->p[i][c1] = M->p[i][c2];
    M->p[i][c2] = t;
  }
}

// Row pointers stay fixed (Matrix_Extend recomputes them from the block), so
// rows move by their entries, one column at a time.
void Matrix_RowToBottom(Matrix *M, int r) {
  // Rows r+1 .. last move up one and row r lands last. For example, r = 0 among three rows gives
  // the order 1, 2, 0.
  const unsigned last = M->NbRows - 1;
  for (unsigned j = 0; j < M->NbColumns; j++) {
    Value t = M->p[r][j];
    for (unsigned i = (unsigned)r; i < last; i++) M->p[i][j] = M->p[i + 1][j];
    M->p[last][j] = t;
  }
}

void Matrix_RowToTop(Matrix *M, int r) {
  for (unsigned j = 0; j < M->NbColumns; j++) {
    Value t = M->p[r][j];
    // Rows 0 .. r-1 move down one so that row r can sit at index 0.
    for (unsigned i = (unsigned)r; i > 0; i--) M->p[i][j] = M->p[i - 1][j];
    M->p[0][j] = t;
  }
}

void Matrix_ColumnToFront(Matrix *M, int c) {
  for (unsigned i = 0; i < M->NbRows; i++) {
    Value *row = M->p[i];
    Value t = row[c];
    // Columns 0 .. c-1 shift right one and column c becomes column 0, in every row.
    for (unsigned j = (unsigned)c; j > 0; j--) row[j] = row[j - 1];
    row[0] = t;
  }
}

void Matrix_ColumnToEnd(Matrix *M, int c) {
  const unsigned last = M->NbColumns - 1;
  for (unsigned i = 0; i < M->NbRows; i++) {
    Value *row = M->p[i];
    Value t = row[c];
    // Columns c+1 .. last shift left one and column c becomes the last column.
    for (unsigned j = (unsigned)c; j < last; j++) row[j] = row[j + 1];
    row[last] = t;
  }
}

int Matrix_IsIntegral(const Matrix *M) {
  if (M->NbRows == 0 || M->NbColumns == 0) return 1;
  // The bottom-right entry is taken as the denominator, and every entry, that corner included,
  // must be a multiple of it. With a corner of 3, an entry of 6 passes and an entry of 4 fails. A
  // zero corner passes only an all-zero matrix.
  const Value d = M->p[M->NbRows - 1][M->NbColumns - 1];
  for (unsigned i = 0; i < M->NbRows; i++)
    for (unsigned j = 0; j < M->NbColumns; j++) {
      Value v = M->p[i][j];
      if (d == 0 ? v != 0 : value_mod(v, d) != 0) return 0;
    }
  return 1;
}
