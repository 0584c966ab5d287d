// Helpers shared by the Z-polyhedron sources.
#ifndef HEDRONA_ZPOLYHEDRON_INTERNAL_H
#define HEDRONA_ZPOLYHEDRON_INTERNAL_H

#include "hedrona/domain.h"
#include "hedrona/zpolyhedron.h"

namespace zpolyhedron_internal {

using hedrona::DomainOwner;
using hedrona::MatrixOwner;
using hedrona::ZDomainOwner;

// Every polyhedron built here starts with this Chernikova workspace.
constexpr unsigned kWorkspace = 200;

// Null or every member empty.
inline bool domain_empty(Polyhedron *D) {
  for (; D; D = D->next)
    if (!emptyQ(D)) return false;
  return true;
}

// The rational image of an element: its polyhedron through its lattice.
inline DomainOwner element_image(ZPolyhedron *e) {
  return DomainOwner(DomainImage(e->polyhedron, e->lattice, kWorkspace));
}

// Only the first element: the list's other elements are not looked at.
inline bool element_empty(ZPolyhedron *e) { return ZPolyhedron_IsEmpty(e) != 0; }

inline MatrixOwner hermite_form(const Lattice *L) {
  Matrix *H = nullptr, *U = nullptr;
  Lattice_HermiteForm(L, &H, &U);
  Matrix_Free(U);
  return MatrixOwner(H);
}

// A copy when L is already in Hermite form, else its Hermite form.
inline MatrixOwner normalized(const Lattice *L) {
  if (Lattice_InHermiteForm(L)) return MatrixOwner(Matrix_Duplicate(L));
  return hermite_form(L);
}

// J.M^-1 for the least J that makes it integral; null when M is singular.
inline MatrixOwner scaled_inverse(const Matrix *M) {
  MatrixOwner copy(Matrix_Duplicate(M)), inverse(Matrix_Alloc(M->NbRows, M->NbColumns));
  if (!copy || !inverse || !Matrix_Inverse(copy.get(), inverse.get())) return nullptr;
  return inverse;
}

inline MatrixOwner product(const Matrix *A, const Matrix *B) {
  MatrixOwner C(Matrix_Alloc(A->NbRows, B->NbColumns));
  if (C) Matrix_Product(A, B, C.get());
  return C;
}

// The push rule: a copy of the element X (X->next ignored) in front of the
// list, or replacing the list when that is null or starts with an empty
// element; an empty X is not pushed.
inline void push(ZPolyhedron *X, ZDomainOwner &list) {
  if (!X || element_empty(X)) return;
  ZPolyhedron *copy = ZPolAlloc(X->lattice, X->polyhedron);
  if (!copy) return;
  if (!list || element_empty(list.get())) {
    list.reset(copy);
    return;
  }
  copy->next = list.release();
  list.reset(copy);
}

}  // namespace zpolyhedron_internal

#endif
