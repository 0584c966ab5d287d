// Vectors and matrices: the Value-array cache, operations on bare Value
// arrays, the Vector record, and the Matrix record with its text format.
#ifndef HEDRONA_MATRIX_H
#define HEDRONA_MATRIX_H

#include <cstdio>

#include "hedrona/arith.h"

// ---- Value-array cache ----------------------------------------------------

#define VALUE_CACHE_CAPACITY 20

// A block of at least n Values, the first n zero; *size receives its real
// size. Null when the allocator fails.
Value *value_block_take(int n, int *size);
// Hands a block back to the cache (or to the allocator when the cache is full).
void value_block_give(Value *block, int size);
// Number of blocks the cache holds now.
int value_cache_count(void);

// ---- Vector -----------------------------------------------------------------

struct Vector {
  unsigned Size;
  Value *p;
};

Vector *Vector_Alloc(unsigned length);
void Vector_Free(Vector *vector);
void Vector_Print(FILE *out, const char *format, Vector *vector);
// Reads a vector from standard input (length, then that many tokens).
Vector *Vector_Read(void);
// The same from any stream.
Vector *Vector_Read_File(FILE *in);

// ---- operations on bare Value arrays ----------------------------------------

void Vector_Set(Value *p, int n, unsigned length);
void Vector_Exchange(Value *p1, Value *p2, unsigned length);
void Vector_Copy(const Value *p1, Value *p2, unsigned length);
void Vector_Add(const Value *p1, const Value *p2, Value *p3, unsigned length);
void Vector_Sub(const Value *p1, const Value *p2, Value *p3, unsigned length);
void Vector_Or(const Value *p1, const Value *p2, Value *p3, unsigned length);
void Vector_Scale(const Value *p1, Value *p2, Value lambda, unsigned length);
void Vector_Divide(const Value *p1, Value *p2, Value lambda, unsigned length);
void Vector_Negate(const Value *p1, Value *p2, unsigned length);
void Inner_Product(const Value *p1, const Value *p2, unsigned length, Value *ip);
void Vector_Max(const Value *p, unsigned length, Value *max);
void Vector_Min(const Value *p, unsigned length, Value *min);
void Vector_Combine(const Value *p1, const Value *p2, Value *p3, Value lambda, Value mu, unsigned length);
int Vector_Equal(const Value *p1, const Value *p2, unsigned length);
void Vector_Min_Not_Zero(const Value *p, unsigned length, int *index, Value *min);
void Vector_Gcd(const Value *p, unsigned length, Value *gcd);
void Vector_Map(const Value *p1, const Value *p2, Value *p3, unsigned length, Value *(*f)(Value, Value));
void Vector_Normalize(Value *p, unsigned length);
void Vector_Normalize_Sign(Value *p, unsigned length, int pos);
void Vector_Reduce(const Value *p, unsigned length, void (*f)(Value, Value *), Value *r);
void Vector_Sort(Value *p, unsigned n);
int Constraint_Reduce_Gcd(const Value *old, Value *new_row, int len, Value *g);
int Vector_IsZero(const Value *p, unsigned length);
int First_Non_Zero(const Value *p, int length);

// ---- Matrix -------------------------------------------------------------------

struct Matrix {
  unsigned NbRows;
  unsigned NbColumns;
  Value **p;
  Value *p_init;
  int p_init_size;
};

Matrix *Matrix_Alloc(unsigned NbRows, unsigned NbColumns);
void Matrix_Free(Matrix *matrix);
void Matrix_Extend(Matrix *matrix, unsigned NbRows);
void Matrix_Print(FILE *out, const char *format, Matrix *matrix);
// Readers of the matrix text format, from standard input.
Matrix *Matrix_Read(void);
void Matrix_Read_Input(Matrix *matrix);
// The same from any stream; they read it line by line, so the stream can be
// shared with other line-based readers.
Matrix *Matrix_Read_File(FILE *in);
void Matrix_Read_Input_File(Matrix *matrix, FILE *in);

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
void hermite(Matrix *H, Matrix *U, Matrix *Q);
// New *H = U.A in row Hermite form, *U unimodular, *Q = U^-1 (so A = Q.H). U
// and Q may be null. After a failed allocation, the outputs not made are null
// and those made belong to the caller.
void DomRightHermite(const Matrix *A, Matrix **H, Matrix **U, Matrix **Q);
// The column form: new *H = A.U (pivots positive, zero to the right of each
// pivot in its row, in [0, pivot) to the left), *U unimodular m x m, *Q = U^-1.
void DomLeftHermite(const Matrix *A, Matrix **H, Matrix **Q, Matrix **U);
// M^-1 of a square k x k M as k rows with their own denominators: row j of
// the inverse is MInv[j][0..k-1] / MInv[j][k] (MInv is k x (k+1), denominator
// positive, row reduced). Returns 0 when M is singular or not square. M is
// used as working storage and left diagonal.
int MatInverse(Matrix *M, Matrix *MInv);
// d.M^-1 (k x k) for the least d making it integral; d is not returned.
// Returns 0 when M is singular or not square. M is used as working storage and
// left diagonal, holding each row's denominator.
int Matrix_Inverse(Matrix *M, Matrix *MInv);
// S = X.P, where P and S hold rational rows in the MatInverse layout (last
// column the denominator). S has P's column count and X's row count.
void rat_prodmat(Matrix *S, const Matrix *X, const Matrix *P);
// C = A.B (plain arithmetic); C must already have the product's shape.
void Matrix_Product(const Matrix *A, const Matrix *B, Matrix *C);
// p2 = M.p1 (p2 has M's row count).
void Matrix_Vector_Product(const Matrix *M, const Value *p1, Value *p2);
// p2 = p1.M (p2 has M's column count).
void Vector_Matrix_Product(const Value *p1, const Matrix *M, Value *p2);

// ---- owners (C++) -------------------------------------------------------------

namespace hedrona {
using VectorOwner = Owner<Vector, Vector_Free>;
using MatrixOwner = Owner<Matrix, Matrix_Free>;
}  // namespace hedrona

#endif
