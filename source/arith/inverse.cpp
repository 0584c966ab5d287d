// Exact inverses of square integer matrices by fraction-free Gauss-Jordan
// elimination.
#include "hedrona/matrix.h"

namespace {

// e * a - d * b, both products checked (first operands e and d) and raised
// from the inverse named fn.
inline Value cross(Value e, Value a, Value d, Value b, const char *fn) {
  Value ea = value_mul_checked_at(e, a, fn, __FILE__, __LINE__);
  Value db = value_mul_checked_at(d, b, fn, __FILE__, __LINE__);
  return value_sub(ea, db);
}

// Makes the k x k M diagonal, applying every row operation to the first k
// columns of MInv as well. False when M is singular.
bool diagonalize(Matrix *M, Matrix *MInv, unsigned k, const char *fn) {
  for (unsigned i = 0; i < k; i++) {
    if (M->p[i][i] == 0) {
      unsigned r = i + 1;
      while (r < k && M->p[r][i] == 0) r++;
      if (r == k) return false;
      Vector_Exchange(M->p[i], M->p[r], k);
      Vector_Exchange(MInv->p[i], MInv->p[r], k);
    }
    for (unsigned j = 0; j < k; j++) {
      Value d = M->p[j][i];
      if (j == i || d == 0) continue;
      Value e = M->p[i][i], g;
      Gcd(d, e, &g);
      if (g != 1) {
        d = value_div(d, g);
        e = value_div(e, g);
      }
      // Rows below i are already 0 left of column i; rows above are not.
      for (unsigned l = j > i ? i : 0; l < k; l++) M->p[j][l] = cross(e, M->p[j][l], d, M->p[i][l], fn);
      for (unsigned l = 0; l < k; l++) MInv->p[j][l] = cross(e, MInv->p[j][l], d, MInv->p[i][l], fn);
      // Keep the entries small: both rows share the factors of the pair.
      Value gi, gm;
      Vector_Gcd(MInv->p[j], k, &gi);
      Vector_Gcd(M->p[j], k, &gm);
      Gcd(gi, gm, &g);
      if (g != 1) {
        Vector_Divide(MInv->p[j], MInv->p[j], g, k);
        Vector_Divide(M->p[j], M->p[j], g, k);
      }
    }
  }
  return true;
}

bool square_or_report(const Matrix *M) {
  if (M->NbRows == M->NbColumns) return true;
  fprintf(stderr, "Trying to invert a non-square matrix !\n");
  return false;
}

}  // namespace

int MatInverse(Matrix *M, Matrix *MInv) {
  if (!square_or_report(M)) return 0;
  const unsigned k = M->NbRows;
  for (unsigned i = 0; i < k; i++) {
    Vector_Set(MInv->p[i], 0, k + 1);
    MInv->p[i][i] = 1;
    MInv->p[i][k] = 1;
  }
  if (!diagonalize(M, MInv, k, "MatInverse")) return 0;
  for (unsigned j = 0; j < k; j++) {
    MInv->p[j][k] = M->p[j][j];
    Vector_Normalize_Sign(MInv->p[j], k + 1, (int)k);
  }
  return 1;
}

int Matrix_Inverse(Matrix *M, Matrix *MInv) {
  if (!square_or_report(M)) return 0;
  const unsigned k = M->NbRows;
  for (unsigned i = 0; i < k; i++) {
    Vector_Set(MInv->p[i], 0, k);
    MInv->p[i][i] = 1;
  }
  if (!diagonalize(M, MInv, k, "Matrix_Inverse")) return 0;
  // Reduce each row with its denominator K (kept positive on M's diagonal)
  // and gather the lcm d of the denominators.
  Value d = 1;
  for (unsigned j = 0; j < k; j++) {
    Value K = M->p[j][j], g;
    Vector_Gcd(MInv->p[j], k, &g);
    Gcd(g, K, &g);
    if (K < 0) g = value_neg(g);
    if (g != 1) {
      Vector_Divide(MInv->p[j], MInv->p[j], g, k);
      K = value_div(K, g);
      M->p[j][j] = K;
    }
    Gcd(d, K, &g);
    value_mul_checked(d, d, value_div(K, g));
  }
  if (d != 1)
    for (unsigned j = 0; j < k; j++) {
      Value f = value_div(d, M->p[j][j]);
      for (unsigned l = 0; l < k; l++) value_mul_checked(MInv->p[j][l], MInv->p[j][l], f);
    }
  return 1;
}
