// Small helpers over the row blocks of polyhedra, shared by the domain
// operations.
#ifndef HEDRONA_KERNEL_ROWS_H
#define HEDRONA_KERNEL_ROWS_H

#include "hedrona/polyhedron.h"
#include "holders.h"

namespace hedrona_kernel {

// The first of n rows, or null when there is none (the pointer array of an
// empty system may be null itself).
inline Value *first_row(Value **rows, unsigned n) { return n > 0 ? rows[0] : nullptr; }
inline Value *first_row(Matrix *M) { return M->NbRows > 0 ? M->p[0] : nullptr; }

// A matrix of n1 + n2 rows of width Values: the n1 rows at first1 followed by
// the n2 rows at first2 (each a contiguous block, as in a polyhedron). Null
// when it cannot be allocated (Matrix_Alloc reports).
inline Matrix *stacked_rows(const Value *first1, unsigned n1, const Value *first2, unsigned n2, unsigned width) {
  Matrix *m = Matrix_Alloc(n1 + n2, width);
  if (!m) return nullptr;
  if (n1 > 0) Vector_Copy(first1, m->p_init, n1 * width);
  if (n2 > 0) Vector_Copy(first2, m->p_init + (size_t)n1 * width, n2 * width);
  return m;
}

// The emptiness test of emptyQ without completing: for polyhedra just built.
inline bool built_empty(const Polyhedron *P) {
  return ((P->flags & POLY_CONSTRAINTS_VALID) && P->NbEquations > P->Dimension) ||
         ((P->flags & POLY_GENERATORS_VALID) && P->NbRays == 0);
}

// A domain is empty only when every one of its members is.
inline bool all_members_empty(Polyhedron *D) {
  for (Polyhedron *p = D; p; p = p->next)
    if (!emptyQ(p)) return false;
  return true;
}

}  // namespace hedrona_kernel

#endif
