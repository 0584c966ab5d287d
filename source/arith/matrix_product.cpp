// Products of integer matrices, vectors and rational-row matrices.
#include "hedrona/matrix.h"

// Computes S = X·P, where each row of P is a rational row whose last column holds its denominator.
// All rows are brought to one common denominator L, so S[i][j] = Σ_r
// X[i][r]·P[r][j]·(L/P[r][last]) and S[i][last] = L. Each row is then divided by its gcd, with the
// sign chosen so that the denominator is positive. Example: P rows (1,2) and (1,3) give L = 6; X
// row (1,1) gives 1·3 + 1·2 = 5, so the row is (5,6).
void rat_prodmat(Matrix *S, const Matrix *X, const Matrix *P) {
  if (P->NbColumns == 0) return;  // no denominator column: nothing to write
  const unsigned w = P->NbColumns, last = w - 1;
  // L = lcm of the row denominators; a zero denominator makes it 0 for good.
  Value L = P->NbRows > 0 ? P->p[0][last] : 1;
  for (unsigned r = 1; r < P->NbRows; r++) {
    Value g;
    Gcd(L, P->p[r][last], &g);
    value_mul_checked(L, L, value_div(P->p[r][last], g));
  }
  for (unsigned i = 0; i < X->NbRows; i++) {
    Value *s = S->p[i];
    for (unsigned j = 0; j < last; j++) {
      Value sum = 0;
      for (unsigned r = 0; r < P->NbRows; r++) {
        Value xp;
        if (L == 1)
          xp = value_mul(X->p[i][r], P->p[r][j]);
        else
          value_mul_checked(xp, X->p[i][r], P->p[r][j]);
        sum = value_addmul(sum, xp, value_div(L, P->p[r][last]));
      }
      s[j] = sum;
    }
    s[last] = L;
    Vector_Normalize_Sign(s, w, (int)last);
  }
}

// Each entry of C is stored as soon as its sum is done. If C shared storage with A or B, later
// sums would read entries already overwritten. On a dimension mismatch only the message is written
// and C is left as it was.
void Matrix_Product(const Matrix *A, const Matrix *B, Matrix *C) {
  if (A->NbColumns != B->NbRows || C->NbRows != A->NbRows || C->NbColumns != B->NbColumns) {
    fprintf(stderr, "? Matrix_Product : incompatable matrix dimension\n");
    return;
  }
  for (unsigned i = 0; i < A->NbRows; i++)
    for (unsigned j = 0; j < B->NbColumns; j++) {
      Value sum = 0;
      for (unsigned k = 0; k < A->NbColumns; k++) sum = value_addmul(sum, A->p[i][k], B->p[k][j]);
      C->p[i][j] = sum;
    }
}

// Computes p2 = M·p1, with p1 of length NbColumns and p2 of length NbRows. The first product of
// each row goes through the checked multiply and the rest through value_addmul.
void Matrix_Vector_Product(const Matrix *M, const Value *p1, Value *p2) {
  for (unsigned i = 0; i < M->NbRows; i++) {
    const Value *row = M->p[i];
    Value sum = 0;
    if (M->NbColumns > 0) value_mul_checked(sum, row[0], p1[0]);
    for (unsigned j = 1; j < M->NbColumns; j++) sum = value_addmul(sum, row[j], p1[j]);
    p2[i] = sum;
  }
}

void Vector_Matrix_Product(const Value *p1, const Matrix *M, Value *p2) {
  for (unsigned j = 0; j < M->NbColumns; j++) {
    Value sum = 0;
    if (M->NbRows > 0) value_mul_checked(sum, M->p[0][j], p1[0]);
    for (unsigned i = 1; i < M->NbRows; i++) sum = value_addmul(sum, p1[i], M->p[i][j]);
    p2[j] = sum;
  }
}
