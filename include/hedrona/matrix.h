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

#endif
