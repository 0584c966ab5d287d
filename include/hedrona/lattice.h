// Lattices and normal forms: the integer-matrix toolbox.
//
// Routines that return a matrix allocate a new one (null when Matrix_Alloc
// fails, which reports it) and never modify their argument; the caller frees
// it with Matrix_Free. The rearrangements work in place. Indices are 0-based
// and must lie inside the matrix: nothing here checks its arguments.
#ifndef HEDRONA_LATTICE_H
#define HEDRONA_LATTICE_H

#include "hedrona/arith.h"
#include "hedrona/matrix.h"

// ---- least common multiple --------------------------------------------------

// *out = lcm(a, b), positive when both are non-zero. The lcm with 0 is the
// other operand, sign kept (Lcm3(0, -6) = -6, Lcm3(0, 0) = 0). The product of
// the magnitudes is checked and raises overflow_error from Lcm3.
void Lcm3(Value a, Value b, Value *out);
// The same in a new heap Value, released with free; null (after a message on
// standard error) when it cannot be allocated.
Value *Lcm_Alloc(Value a, Value b);

// ---- construction and copying -----------------------------------------------

Matrix *Matrix_NewIdentity(unsigned n);
Matrix *Matrix_Duplicate(const Matrix *M);
Matrix *Matrix_Transposed(const Matrix *M);
Matrix *Matrix_AppendZeroRow(const Matrix *M);
Matrix *Matrix_AppendZeroColumn(const Matrix *M);
// M without row r (the rows below move up), without column c, or without the
// k columns c..c+k-1.
Matrix *Matrix_DeleteRow(const Matrix *M, int r);
Matrix *Matrix_DeleteColumn(const Matrix *M, int c);
Matrix *Matrix_DeleteColumns(const Matrix *M, int c, int k);
// The leading (rows-1) x (columns-1) block: a homogeneous lattice's linear part.
Matrix *Matrix_DropLastRowColumn(const Matrix *M);
// n x n: the leading n x n block of M when M has at least n rows; otherwise
// M (taken to be square, m x m) padded with identity rows and columns.
Matrix *Matrix_ResizeSquare(const Matrix *M, int n);
// A copy with the homogeneous coordinate moved: direction 1 brings the last
// column to the front and then the last row to the top; any other direction
// sends the first column to the end and then the first row to the bottom. The
// two undo each other.
Matrix *Matrix_RotateHomogeneous(const Matrix *M, int direction);

// ---- in-place rearrangements ------------------------------------------------

void Matrix_SwapRows(Matrix *M, int r1, int r2);
void Matrix_SwapColumns(Matrix *M, int c1, int c2);
// Row r becomes the last row; the rows after it move up one place.
void Matrix_RowToBottom(Matrix *M, int r);
// Row r becomes row 0; the rows before it move down one place.
void Matrix_RowToTop(Matrix *M, int r);
// In every row, entry c becomes entry 0; the entries before it move right.
void Matrix_ColumnToFront(Matrix *M, int c);
// In every row, entry c becomes the last; the entries after it move left.
void Matrix_ColumnToEnd(Matrix *M, int c);

// ---- tests --------------------------------------------------------------------

// 1 when every entry (the corner included) is a multiple of the bottom-right
// entry d (only 0 is a multiple of d = 0), else 0; 1 for a matrix without rows.
// Tells whether a homogeneous rational matrix with its common denominator in
// the corner is integral.
int Matrix_IsIntegral(const Matrix *M);

#endif
