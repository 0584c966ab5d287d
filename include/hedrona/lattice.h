// Lattices and normal forms: the integer-matrix toolbox.
//
// Ownership: routines that return a matrix give a new one (HD_GIVE; null when
// Matrix_Alloc fails, which reports it) and never modify their argument
// (HD_KEEP); the caller frees it with Matrix_Free. Lcm_Alloc gives a Value
// released with free. The rearrangements work in place on a borrowed matrix.
// Indices are 0-based and must lie inside the matrix: nothing here checks its
// arguments.
#ifndef HEDRONA_LATTICE_H
#define HEDRONA_LATTICE_H

#include "hedrona/arith.h"
#include "hedrona/matrix.h"

HEDRONA_API_BEGIN

// ---- least common multiple --------------------------------------------------

// *out = lcm(a, b), positive when both are non-zero. The lcm with 0 is the
// other operand, sign kept (Lcm3(0, -6) = -6, Lcm3(0, 0) = 0). The product of
// the magnitudes is checked and raises overflow_error from Lcm3.
void Lcm3(Value a, Value b, HD_KEEP Value *out);
// The same in a new heap Value, released with free; null (after a message on
// standard error) when it cannot be allocated.
HD_GIVE Value *Lcm_Alloc(Value a, Value b);

// ---- construction and copying -----------------------------------------------

HD_GIVE Matrix *Matrix_NewIdentity(unsigned n);
HD_GIVE Matrix *Matrix_Duplicate(HD_KEEP const Matrix *M);
HD_GIVE Matrix *Matrix_Transposed(HD_KEEP const Matrix *M);
HD_GIVE Matrix *Matrix_AppendZeroRow(HD_KEEP const Matrix *M);
HD_GIVE Matrix *Matrix_AppendZeroColumn(HD_KEEP const Matrix *M);
// M without row r (the rows below move up), without column c, or without the
// k columns c..c+k-1.
HD_GIVE Matrix *Matrix_DeleteRow(HD_KEEP const Matrix *M, int r);
HD_GIVE Matrix *Matrix_DeleteColumn(HD_KEEP const Matrix *M, int c);
HD_GIVE Matrix *Matrix_DeleteColumns(HD_KEEP const Matrix *M, int c, int k);
// The leading (rows-1) x (columns-1) block: a homogeneous lattice's linear part.
HD_GIVE Matrix *Matrix_DropLastRowColumn(HD_KEEP const Matrix *M);
// n x n: the leading n x n block of M when M has at least n rows; otherwise
// M (taken to be square, m x m) padded with identity rows and columns.
HD_GIVE Matrix *Matrix_ResizeSquare(HD_KEEP const Matrix *M, int n);
// A copy with the homogeneous coordinate moved: direction 1 brings the last
// column to the front and then the last row to the top; any other direction
// sends the first column to the end and then the first row to the bottom. The
// two undo each other.
HD_GIVE Matrix *Matrix_RotateHomogeneous(HD_KEEP const Matrix *M, int direction);

// ---- in-place rearrangements ------------------------------------------------

void Matrix_SwapRows(HD_KEEP Matrix *M, int r1, int r2);
void Matrix_SwapColumns(HD_KEEP Matrix *M, int c1, int c2);
// Row r becomes the last row; the rows after it move up one place.
void Matrix_RowToBottom(HD_KEEP Matrix *M, int r);
// Row r becomes row 0; the rows before it move down one place.
void Matrix_RowToTop(HD_KEEP Matrix *M, int r);
// In every row, entry c becomes entry 0; the entries before it move right.
void Matrix_ColumnToFront(HD_KEEP Matrix *M, int c);
// In every row, entry c becomes the last; the entries after it move left.
void Matrix_ColumnToEnd(HD_KEEP Matrix *M, int c);

// ---- tests --------------------------------------------------------------------

// 1 when every entry (the corner included) is a multiple of the bottom-right
// entry d (only 0 is a multiple of d = 0), else 0; 1 for a matrix without rows.
// Tells whether a homogeneous rational matrix with its common denominator in
// the corner is integral.
int Matrix_IsIntegral(HD_KEEP const Matrix *M);

HEDRONA_API_END

#endif
