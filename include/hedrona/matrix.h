// Vectors and matrices: the Value-array cache, operations on bare Value
// arrays, the Vector record, and the Matrix record with its text format.
//
// Ownership: Vector_Alloc, Matrix_Alloc, the readers and the Hermite forms'
// Matrix ** outputs give new records (HD_GIVE) that the caller releases with
// Vector_Free or Matrix_Free; both accept null. A block from value_block_take
// goes back through value_block_give with the size it came with. Every other
// pointer is borrowed (HD_KEEP): the bare-array operations write only their
// output array, and the functions that change a matrix argument (hermite,
// the inverses' working storage, Matrix_Extend, the readers of rows) say so.
#ifndef HEDRONA_MATRIX_H
#define HEDRONA_MATRIX_H

#include <cstdio>

#include "hedrona/arith.h"

HEDRONA_API_BEGIN

// ---- Value-array cache ----------------------------------------------------

#define VALUE_CACHE_CAPACITY 20

// A block of at least n Values, the first n zero; *size receives its real
// size. Null when the allocator fails.
HD_GIVE Value *value_block_take(int n, HD_KEEP int *size);
// Hands a block back to the cache (or to the allocator when the cache is full).
void value_block_give(HD_TAKE Value *block, int size);
// Number of blocks the cache holds now.
int value_cache_count(void);

// ---- Vector -----------------------------------------------------------------

struct Vector {
  unsigned Size;
  Value *p;
};

HD_GIVE Vector *Vector_Alloc(unsigned length);
void Vector_Free(HD_TAKE Vector *vector);
void Vector_Print(HD_KEEP FILE *out, HD_KEEP const char *format, HD_KEEP Vector *vector);
// Reads a vector from standard input (length, then that many tokens).
HD_GIVE Vector *Vector_Read(void);
// The same from any stream.
HD_GIVE Vector *Vector_Read_File(HD_KEEP FILE *in);

// ---- operations on bare Value arrays ----------------------------------------

void Vector_Set(HD_KEEP Value *p, int n, unsigned length);
void Vector_Exchange(HD_KEEP Value *p1, HD_KEEP Value *p2, unsigned length);
void Vector_Copy(HD_KEEP const Value *p1, HD_KEEP Value *p2, unsigned length);
void Vector_Add(HD_KEEP const Value *p1, HD_KEEP const Value *p2, HD_KEEP Value *p3, unsigned length);
void Vector_Sub(HD_KEEP const Value *p1, HD_KEEP const Value *p2, HD_KEEP Value *p3, unsigned length);
void Vector_Or(HD_KEEP const Value *p1, HD_KEEP const Value *p2, HD_KEEP Value *p3, unsigned length);
void Vector_Scale(HD_KEEP const Value *p1, HD_KEEP Value *p2, Value lambda, unsigned length);
void Vector_Divide(HD_KEEP const Value *p1, HD_KEEP Value *p2, Value lambda, unsigned length);
void Vector_Negate(HD_KEEP const Value *p1, HD_KEEP Value *p2, unsigned length);
void Inner_Product(HD_KEEP const Value *p1, HD_KEEP const Value *p2, unsigned length, HD_KEEP Value *ip);
void Vector_Max(HD_KEEP const Value *p, unsigned length, HD_KEEP Value *max);
void Vector_Min(HD_KEEP const Value *p, unsigned length, HD_KEEP Value *min);
void Vector_Combine(HD_KEEP const Value *p1, HD_KEEP const Value *p2, HD_KEEP Value *p3, Value lambda, Value mu,
                    unsigned length);
int Vector_Equal(HD_KEEP const Value *p1, HD_KEEP const Value *p2, unsigned length);
void Vector_Min_Not_Zero(HD_KEEP const Value *p, unsigned length, HD_KEEP int *index, HD_KEEP Value *min);
void Vector_Gcd(HD_KEEP const Value *p, unsigned length, HD_KEEP Value *gcd);
void Vector_Map(HD_KEEP const Value *p1, HD_KEEP const Value *p2, HD_KEEP Value *p3, unsigned length,
                Value *(*f)(Value, Value));
void Vector_Normalize(HD_KEEP Value *p, unsigned length);
void Vector_Normalize_Sign(HD_KEEP Value *p, unsigned length, int pos);
void Vector_Reduce(HD_KEEP const Value *p, unsigned length, void (*f)(Value, Value *), HD_KEEP Value *r);
void Vector_Sort(HD_KEEP Value *p, unsigned n);
int Constraint_Reduce_Gcd(HD_KEEP const Value *old, HD_KEEP Value *new_row, int len, HD_KEEP Value *g);
int Vector_IsZero(HD_KEEP const Value *p, unsigned length);
int First_Non_Zero(HD_KEEP const Value *p, int length);

// ---- Matrix -------------------------------------------------------------------

struct Matrix {
  unsigned NbRows;
  unsigned NbColumns;
  Value **p;
  Value *p_init;
  int p_init_size;
};

HD_GIVE Matrix *Matrix_Alloc(unsigned NbRows, unsigned NbColumns);
// Null is ignored.
void Matrix_Free(HD_TAKE Matrix *matrix);
// Grows matrix in place to NbRows rows (not fewer than it has).
void Matrix_Extend(HD_KEEP Matrix *matrix, unsigned NbRows);
void Matrix_Print(HD_KEEP FILE *out, HD_KEEP const char *format, HD_KEEP Matrix *matrix);
// Readers of the matrix text format, from standard input.
HD_GIVE Matrix *Matrix_Read(void);
// The rows of an allocated matrix, read in place.
void Matrix_Read_Input(HD_KEEP Matrix *matrix);
// The same from any stream; they read it line by line, so the stream can be
// shared with other line-based readers.
HD_GIVE Matrix *Matrix_Read_File(HD_KEEP FILE *in);
void Matrix_Read_Input_File(HD_KEEP Matrix *matrix, HD_KEEP FILE *in);

// Largest number of Values a matrix read from text may hold (512 MiB). A
// header asking for more is refused rather than allocated.
#define MATRIX_READ_MAX_VALUES (1 << 26)
// The limit in force, MATRIX_READ_MAX_VALUES unless a caller that reads
// untrusted input in bulk (a fuzzer, say) lowers it.
extern long Matrix_Read_Limit;

// ---- Hermite forms, inverses and products -----------------------------------
//
// Checked products and magnitudes raise overflow_error from the function that
// performs them; the matrices are then left partly transformed and stay with
// their owners.

// Brings H (n x m) to row Hermite form in place by unimodular row operations:
// in each pivot column the pivot is positive, the entries below it are 0 and
// those above it lie in [0, pivot). Each operation is applied to the rows of U
// (n x n, identity on entry) and its inverse to the rows of Q (n x n, identity
// on entry), so that U.H0 = H and Q ends as the transpose of U^-1. U and Q may
// be null.
void hermite(HD_KEEP Matrix *H, HD_KEEP Matrix *U, HD_KEEP Matrix *Q);
// New *H = U.A in row Hermite form, *U unimodular, *Q = U^-1 (so A = Q.H). U
// and Q may be null. After a failed allocation, the outputs not made are null
// and those made belong to the caller.
void DomRightHermite(HD_KEEP const Matrix *A, HD_GIVE Matrix **H, HD_GIVE Matrix **U, HD_GIVE Matrix **Q);
// The column form: new *H = A.U (pivots positive, zero to the right of each
// pivot in its row, in [0, pivot) to the left), *U unimodular m x m, *Q = U^-1.
void DomLeftHermite(HD_KEEP const Matrix *A, HD_GIVE Matrix **H, HD_GIVE Matrix **Q, HD_GIVE Matrix **U);
// M^-1 of a square k x k M as k rows with their own denominators: row j of
// the inverse is MInv[j][0..k-1] / MInv[j][k] (MInv is k x (k+1), denominator
// positive, row reduced). Returns 0 when M is singular or not square. M is
// used as working storage and left diagonal.
int MatInverse(HD_KEEP Matrix *M, HD_KEEP Matrix *MInv);
// d.M^-1 (k x k) for the least d making it integral; d is not returned.
// Returns 0 when M is singular or not square. M is used as working storage and
// left diagonal, holding each row's denominator.
int Matrix_Inverse(HD_KEEP Matrix *M, HD_KEEP Matrix *MInv);
// S = X.P, where P and S hold rational rows in the MatInverse layout (last
// column the denominator). S has P's column count and X's row count.
void rat_prodmat(HD_KEEP Matrix *S, HD_KEEP const Matrix *X, HD_KEEP const Matrix *P);
// C = A.B (plain arithmetic); C must already have the product's shape.
void Matrix_Product(HD_KEEP const Matrix *A, HD_KEEP const Matrix *B, HD_KEEP Matrix *C);
// p2 = M.p1 (p2 has M's row count).
void Matrix_Vector_Product(HD_KEEP const Matrix *M, HD_KEEP const Value *p1, HD_KEEP Value *p2);
// p2 = p1.M (p2 has M's column count).
void Vector_Matrix_Product(HD_KEEP const Value *p1, HD_KEEP const Matrix *M, HD_KEEP Value *p2);

HEDRONA_API_END

// ---- owners (C++) -------------------------------------------------------------

namespace hedrona {
using VectorOwner = Owner<Vector, Vector_Free>;
using MatrixOwner = Owner<Matrix, Matrix_Free>;
}  // namespace hedrona

#endif
