// Elimination of the parameters that equalities of the projection fix: each
// equality removes its first column, and the remaining parameters are
// renumbered.
#include "arith/protect.h"
#include "arith/report.h"
#include "scan_state.h"

using namespace hedrona_parametric;

Matrix *Elim_Columns_Prepare(Polyhedron *E, int *pivot, int *keep, int m) {
  const int f = (int)E->NbEquations, dim = (int)E->Dimension;
  for (int i = 0; i < f; i++) {
    const Value *row = E->Constraints[i];
    if (row[0] != 0) {
      fprintf(stderr, "Internal error: Elim_Columns (polyparam), expecting equalities first in E.\n");
      return nullptr;
    }
    // Only a coefficient can be eliminated; an equality on the constant
    // alone has nothing to pivot on.
    int j = 1;
    while (j <= dim && row[j] == 0) j++;
    if (j > dim) {
      fprintf(stderr, "Internal error: Elim_Columns (polyparam), expecting non-empty constraint in E.\n");
      return nullptr;
    }
    pivot[i] = j;
  }
  // keep[i]: the i-th column of a constraint row that is not a pivot.
  for (int i = 0, col = 0; i <= dim - f + 1; i++, col++) {
    for (;;) {
      bool is_pivot = false;
      for (int e = 0; e < f; e++) is_pivot = is_pivot || pivot[e] == col;
      if (!is_pivot) break;
      col++;
    }
    keep[i] = col;
  }
  const int n = dim - m;
  Matrix *CT = Matrix_Alloc((unsigned)(m - f + 1), (unsigned)(m + 1));
  if (!CT) return nullptr;
  for (int r = 0; r <= m - f; r++)
    for (int col = 0; col <= m; col++)
      if (keep[r + n + 1] == col + n + 1) CT->p[r][col] = 1;
  return CT;
}

Polyhedron *Elim_Columns(Polyhedron *A, Polyhedron *E, const int *pivot, const int *keep) {
  Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    MatrixOwner M(Polyhedron2Constraints(A));
    if (!M) return nullptr;
    const unsigned f = E->NbEquations, width = M->NbColumns;
    for (unsigned i = 0; i < f; i++) {
      const Value *e = E->Constraints[i];
      const int p = pivot[i];
      // A positive multiplier of each row keeps the direction of its
      // inequality.
      const Value a = value_abs(e[p]);
      const Value sign = e[p] < 0 ? -1 : 1;
      for (unsigned j = 0; j < M->NbRows; j++) {
        Value *row = M->p[j];
        if (row[p] == 0) continue;
        const Value b = value_mul(row[p], sign);
        for (unsigned l = 1; l < width; l++) {
          Value x, y;
          value_mul_checked(x, row[l], a);
          value_mul_checked(y, e[l], b);
          row[l] = value_sub(x, y);
        }
      }
    }
    MatrixOwner R(Matrix_Alloc(M->NbRows, width - f));
    if (!R) return nullptr;
    for (unsigned j = 0; j < M->NbRows; j++)
      for (unsigned col = 0; col < width - f; col++) R->p[j][col] = M->p[j][keep[col]];
    result = Constraints2Polyhedron(R.get(), scan_state().workspace);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}
