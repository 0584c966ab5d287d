// Operations on transformation and constraint matrices offered alongside
// compression: scaled inverses, embedding, row normalisation, inflating and
// deflating constants, integer kernels.
#include "hedrona/compress.h"
#include "hedrona/lattice.h"
#include "arith/report.h"
#include "arith/assertion.h"

using namespace hedrona;

void mtransformation_inverse(Matrix *transf, Matrix **inv, Value *g) {
  static const char fn[] = "mtransformation_inverse";
  *inv = nullptr;
  *g = 0;
  const unsigned n = transf->NbRows;
  MatrixOwner work(Matrix_Duplicate(transf)), rows(Matrix_Alloc(n, n + 1));
  if (!work || !rows) return;
  if (!MatInverse(work.get(), rows.get())) return;
  Value lcm = 1;
  for (unsigned i = 0; i < n; i++) Lcm3(lcm, rows->p[i][n], &lcm);
  MatrixOwner result(Matrix_Alloc(n, n));
  if (!result) return;
  for (unsigned i = 0; i < n; i++) {
    const Value factor = value_div(lcm, rows->p[i][n]);
    for (unsigned j = 0; j < n; j++) result->p[i][j] = value_mul_checked_at(rows->p[i][j], factor, fn, __FILE__, __LINE__);
  }
  *g = lcm;
  *inv = result.release();
}

Matrix *mtransformation_expand_left_to_dim(Matrix *M, int new_dim) {
  static const char prototype[] = "Matrix *mtransformation_expand_left_to_dim(Matrix *, int)";
  HEDRONA_ASSERT(new_dim >= 0 && (unsigned)new_dim >= M->NbColumns, "new_dim>=M->NbColumns", prototype);
  HEDRONA_ASSERT(M->NbRows == M->NbColumns, "M->NbRows==M->NbColumns", prototype);
  Matrix *result = Identity_Matrix((unsigned)new_dim);
  if (!result) return nullptr;
  const unsigned offset = (unsigned)new_dim - M->NbRows;
  Matrix_copySubMatrix(M, 0, 0, M->NbRows, M->NbColumns, result, offset, offset);
  return result;
}

void Constraints_divideRowGcds(Matrix *M) {
  if (M->NbColumns == 0) return;
  for (unsigned i = 0; i < M->NbRows; i++) {
    Value g;
    Vector_Gcd(M->p[i] + 1, M->NbColumns - 1, &g);
    printf(" gcd[%d] = ", (int)i);
    printf("%ld", g);
    printf("\n");
    Vector_Divide(M->p[i] + 1, M->p[i] + 1, g, M->NbColumns - 1);
  }
}

namespace {

// Each constant minus the sum of its row's variable coefficients of the given
// sign: inflating loosens every constraint by its negative part, deflating
// tightens it by its positive part.
void shift_constants(Matrix *M, unsigned nbParms, int sign) {
  if (M->NbColumns < nbParms + 2) return;
  const unsigned nbVars = M->NbColumns - nbParms - 2, last = M->NbColumns - 1;
  for (unsigned i = 0; i < M->NbRows; i++)
    for (unsigned j = 1; j <= nbVars; j++)
      if (value_sign(M->p[i][j]) == sign) M->p[i][last] = value_sub(M->p[i][last], M->p[i][j]);
}

}  // namespace

void Constraints_inflate(Matrix *M, unsigned int nbParms) { shift_constants(M, nbParms, -1); }

void Constraints_deflate(Matrix *M, unsigned int nbParms) { shift_constants(M, nbParms, 1); }

Matrix *Matrix_integerKernel(Matrix *M) {
  Matrix *h = nullptr;
  DomRightHermite(M, &h, nullptr, nullptr);
  MatrixOwner H(h);
  if (!H) return nullptr;
  const unsigned m = M->NbColumns;
  unsigned r = H->NbRows;
  while (r > 0 && (m == 0 || Vector_IsZero(H->p[r - 1], m))) r--;
  if (r >= m) return Matrix_Alloc(m, 0);
  // The non-zero rows of a row Hermite form are independent: the last m - r
  // columns of their column transform span their integer kernel, which is M's.
  MatrixOwner top;
  {
    Matrix *t = nullptr;
    Matrix_subMatrix(H.get(), 0, 0, r, m, &t);
    top.reset(t);
  }
  if (!top) return nullptr;
  Matrix *h2 = nullptr, *u = nullptr;
  DomLeftHermite(top.get(), &h2, nullptr, &u);
  MatrixOwner H2(h2), U(u);
  if (!H2 || !U) return nullptr;
  Matrix *kernel = nullptr;
  Matrix_subMatrix(U.get(), 0, r, m, m, &kernel);
  return kernel;
}
