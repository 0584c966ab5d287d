// Integer scaling of a parametric polytope: each variable is stretched by the
// lcm of the denominators with which it occurs in the vertices, so that all
// vertices become integral.
#include "arith/protect.h"
#include "arith/report.h"
#include "hedrona/lattice.h"
#include "hedrona/parametric.h"

using namespace hedrona;

void Param_Polyhedron_Scale_Integer(Param_Polyhedron *PP, Polyhedron **P, Value *det, unsigned RayWorkspace) {
  *det = 1;
  if (!PP || !PP->vertices) return;
  PROTECT(all_exceptions_mask) {
    // Without chambers (vertex domains only) the coords give m as well.
    const unsigned m = PP->chambers && PP->chambers->domain ? PP->chambers->domain->Dimension
                                                            : PP->vertices->coords->NbColumns - 2;
    const unsigned n = PP->vertices->coords->NbRows;
    VectorOwner denoms(Vector_Alloc(n));
    if (!denoms) return;
    Value *f = denoms->p;
    for (Param_Vertex *V = PP->vertices; V; V = V->next)
      for (unsigned i = 0; i < n; i++) Lcm3(f[i], V->coords->p[i][m + 1], &f[i]);
    Value all = 1;
    for (unsigned i = 0; i < n; i++) {
      value_mul_checked(*det, f[i], *det);
      Lcm3(all, f[i], &all);
    }
    for (Param_Vertex *V = PP->vertices; V; V = V->next)
      for (unsigned i = 0; i < n; i++) {
        Value *row = V->coords->p[i];
        Vector_Scale(row, row, f[i], m + 1);
        Vector_Normalize(row, m + 2);
      }
    for (unsigned i = 0; i < n; i++) f[i] = value_div(all, f[i]);
    if (!P || !*P) return;
    // The homogeneous coordinate is scaled by all too, so that the preimage
    // stretches variable i by all / f[i], the lcm found for it.
    MatrixOwner T(Matrix_Alloc(n + m + 1, n + m + 1));
    if (!T) return;
    for (unsigned i = 0; i < n; i++) T->p[i][i] = f[i];
    for (unsigned i = n; i <= n + m; i++) T->p[i][i] = all;
    *P = Polyhedron_Preimage(*P, T.get(), RayWorkspace);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
}
