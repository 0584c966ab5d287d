// Integer solutions of linear equation systems, and a unimodular basis of a
// matrix's row space, both on the lower column Hermite form.
//
// The column Hermite form pivots on the diagonal, so its diagonal reveals the
// rank only when independent equations come first: the solver moves zero and
// dependent equations to the bottom before it factors.
#include <vector>

#include "arith/exact.h"
#include "hedrona/lattice.h"

using hedrona::MatrixOwner;
using hedrona::VectorOwner;
using hedrona_internal::exact_addmul;
using hedrona_internal::exact_neg;
using hedrona_internal::exact_sub;

namespace {

const char kSolve[] = "SolveIntegerSystem";

// The rows of E (equations with n coefficients each) that come first: rows
// 0..k-1 are accepted as independent, row l is the candidate.
bool depends_on_accepted(const Matrix *E, unsigned k, unsigned l, unsigned n) {
  MatrixOwner T(Matrix_Alloc(k + 1, n));
  if (!T) return false;
  for (unsigned t = 0; t < k && n > 0; t++) Vector_Copy(E->p[t], T->p[t], n);
  if (n > 0) Vector_Copy(E->p[l], T->p[k], n);
  Matrix *Hr, *Ur;
  ColumnHermite(T.get(), &Hr, &Ur);
  MatrixOwner H(Hr), U(Ur);
  if (!H) return false;
  // A diagonal position beyond the last column counts as 0: k + 1 equations
  // in n < k + 1 unknowns cannot all be independent.
  for (unsigned t = 0; t <= k; t++)
    if (t >= n || H->p[t][t] == 0) return true;
  return false;
}

// Zero equations to the bottom, then dependent ones below the independent
// ones, as far as the greedy scan goes. Returns nothing: E is reordered.
void order_equations(Matrix *E, unsigned n) {
  const int m = (int)E->NbRows;
  int i = m - 1;
  if (i > 0)
    for (int j = 0; j < i;) {
      if (Vector_IsZero(E->p[j], n)) {
        Matrix_SwapRows(E, j, i);
        i--;
      } else {
        j++;
      }
    }
  if (i <= 0) return;
  int l = 1, k = 1;
  do {
    if (depends_on_accepted(E, (unsigned)k, (unsigned)l, n)) {
      Matrix_SwapRows(E, l, i);
      i--;
    } else {
      l++;
      k++;
    }
  } while (l < i && k != (i < (int)n ? i : (int)n));
}

void no_solution(Matrix **kernel, Vector **solution) {
  *kernel = Matrix_Alloc(0, 0);
  *solution = Vector_Alloc(0);
}

}  // namespace

int SolveIntegerSystem(const Matrix *M, Matrix **kernel, Vector **solution) {
  *kernel = nullptr;
  *solution = nullptr;
  const unsigned m = M->NbRows > 0 ? M->NbRows - 1 : 0;
  const unsigned n = M->NbColumns > 0 ? M->NbColumns - 1 : 0;
  const unsigned width = M->NbColumns;

  MatrixOwner E(Matrix_Alloc(m, width));
  if (!E) return -1;
  for (unsigned i = 0; i < m && width > 0; i++) Vector_Copy(M->p[i], E->p[i], width);
  order_equations(E.get(), n);

  MatrixOwner A(Matrix_Alloc(m, n));
  VectorOwner c(Vector_Alloc(m));
  if (!A || !c) return -1;
  for (unsigned t = 0; t < m; t++) {
    if (n > 0) Vector_Copy(E->p[t], A->p[t], n);
    c->p[t] = exact_neg(E->p[t][n], kSolve);
  }
  Matrix *Hr, *Ur;
  ColumnHermite(A.get(), &Hr, &Ur);
  MatrixOwner H(Hr), U(Ur);
  if (!H || !U) return -1;

  const unsigned diagonal = m < n ? m : n;
  unsigned r = 0;
  while (r < diagonal && H->p[r][r] != 0) r++;

  // H.y = c by forward substitution; the rows past the rank must then hold.
  VectorOwner y(Vector_Alloc(n));
  if (!y) return -1;
  for (unsigned t = 0; t < r; t++) {
    Value sum = 0;
    for (unsigned l = 0; l < t; l++) sum = exact_addmul(sum, H->p[t][l], y->p[l], kSolve);
    const Value delta = exact_sub(c->p[t], sum, kSolve);
    if (value_mod(delta, H->p[t][t]) != 0) {
      no_solution(kernel, solution);
      return -1;
    }
    y->p[t] = value_div(delta, H->p[t][t]);
  }
  for (unsigned t = r; t < m; t++) {
    Value sum = 0;
    for (unsigned l = 0; l < r; l++) sum = exact_addmul(sum, H->p[t][l], y->p[l], kSolve);
    if (sum != c->p[t]) {
      no_solution(kernel, solution);
      return -1;
    }
  }

  // A.U^-1 = H has zero columns from r on: they give the kernel, and U^-1.y
  // solves A.x = c. U is unimodular, so its inverse is integral.
  MatrixOwner copy(Matrix_Duplicate(U.get()));
  MatrixOwner Uinv(Matrix_Alloc(n, n));
  if (!copy || !Uinv) return -1;
  Matrix_Inverse(copy.get(), Uinv.get());
  MatrixOwner K(r == n ? Matrix_Alloc(0, 0) : Matrix_Alloc(n, n - r));
  VectorOwner x(Vector_Alloc(n));
  if (!K || !x) return -1;
  for (unsigned i = 0; i < n && r < n; i++) Vector_Copy(Uinv->p[i] + r, K->p[i], n - r);
  for (unsigned i = 0; i < n; i++) {
    Value s = 0;
    for (unsigned l = 0; l < r; l++) s = exact_addmul(s, Uinv->p[i][l], y->p[l], kSolve);
    x->p[i] = s;
  }
  *kernel = K.release();
  *solution = x.release();
  return (int)r;
}

int Matrix_RowSpaceBasis(const Matrix *A, Matrix **basis) {
  *basis = nullptr;
  const unsigned n = A->NbRows, m = A->NbColumns;
  if (n == 0) {
    *basis = Matrix_NewIdentity(m);
    return 0;
  }
  if (m >= n) {
    Matrix *Hr, *Ur;
    ColumnHermite(A, &Hr, &Ur);
    MatrixOwner H(Hr), U(Ur);
    if (!H || !U) return 0;
    unsigned t = 0;
    while (t < n && H->p[t][t] != 0) t++;
    if (t == n) {
      *basis = Matrix_Transposed(U.get());
      return (int)n;
    }
  }

  // Greedy choice in row order: a row joins R when the homogeneous system of
  // R and that row has full rank.
  std::vector<unsigned> nonzero;
  for (unsigned i = 0; i < n; i++)
    if (!Vector_IsZero(A->p[i], m)) nonzero.push_back(i);
  if (nonzero.empty()) {
    *basis = Matrix_NewIdentity(m);
    return 0;
  }
  std::vector<unsigned> chosen{nonzero[0]};
  for (size_t j = 1; m > 1 && chosen.size() < m && j < nonzero.size(); j++) {
    const unsigned rows = (unsigned)chosen.size() + 1;
    MatrixOwner system(Matrix_Alloc(rows + 1, m + 1));
    if (!system) return 0;
    for (unsigned t = 0; t + 1 < rows; t++) Vector_Copy(A->p[chosen[t]], system->p[t], m);
    Vector_Copy(A->p[nonzero[j]], system->p[rows - 1], m);
    Matrix *Kr;
    Vector *xr;
    int rank = SolveIntegerSystem(system.get(), &Kr, &xr);
    MatrixOwner kernel(Kr);
    VectorOwner x(xr);
    if (rank == (int)rows) chosen.push_back(nonzero[j]);
  }

  MatrixOwner R(Matrix_Alloc((unsigned)chosen.size(), m));
  if (!R) return 0;
  for (unsigned t = 0; t < chosen.size(); t++) Vector_Copy(A->p[chosen[t]], R->p[t], m);
  Matrix *Hr, *Ur;
  ColumnHermite(R.get(), &Hr, &Ur);
  MatrixOwner H(Hr), U(Ur);
  if (!U) return 0;
  *basis = Matrix_Transposed(U.get());
  return (int)R->NbRows;
}
