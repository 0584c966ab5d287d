// Homogenization: the cone over a polyhedron with the constant column as one
// more coordinate h, and the way back to h = 1 for polyhedra, quasi-polynomials
// and whole enumerations.
#include <cstdlib>

#include "arith/report.h"
#include "evalue_internal.h"
#include "hedrona/ehrhart.h"
#include "hedrona/lattice.h"

using namespace hedrona;
using namespace hedrona_ehrhart;

// The platform's assertion report, reached in every build (NDEBUG included).
extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((__noreturn__));

namespace {

// The value at h = 1 of a periodic node in h.
evalue dehomogenize_periodic(const enode *en) {
  if (!(en->arr[1].d != 0))
    __assert_fail("value_notzero_p(en->arr[1].d)", __FILE__, __LINE__, "evalue *dehomogenize_periodic(enode *)");
  return en->arr[1];
}

// The value at h = 1 of a polynomial in h: the sum of its coefficients, each
// of which is a constant or a periodic node in h read at h = 1.
evalue dehomogenize_polynomial(const enode *en) {
  if (!(en->type == polynomial))
    __assert_fail("en->type == polynomial", __FILE__, __LINE__, "evalue *dehomogenize_polynomial(enode *)");
  Value c = 0, d = 1;
  for (int i = 0; i < en->length; i++) {
    const evalue *coefficient = &en->arr[i];
    if (coefficient->d == 0) {
      const enode *sub = coefficient->node;
      // Reading a node pointer as a numerator would be garbage.
      if (!(sub && sub->arr[sub->length >= 2 ? 1 : 0].d != 0))
        __assert_fail("sub && value_notzero_p(sub->arr[sub->length >= 2 ? 1 : 0].d)", __FILE__, __LINE__,
                      "evalue *dehomogenize_polynomial(enode *)");
      coefficient = &sub->arr[sub->length >= 2 ? 1 : 0];
    }
    // The sum is reduced once at the end.
    Value c_den, num_d, d_den;
    value_mul_checked(c_den, c, coefficient->d);
    value_mul_checked(num_d, coefficient->num, d);
    value_mul_checked(d_den, d, coefficient->d);
    c = value_add(c_den, num_d);
    d = d_den;
  }
  reduce_fraction(&c, &d);
  evalue sum;
  sum.d = d;
  sum.num = c;
  return sum;
}

// Every member of D at h = 1, in order; null when one of them fails.
Polyhedron *dehomogenize_domain(Polyhedron *D, unsigned RayWorkspace) {
  DomainOwner result;
  Polyhedron *last = nullptr;
  for (Polyhedron *P = D; P; P = P->next) {
    Polyhedron *Q = Polyhedron_Dehomogenize(P, RayWorkspace);
    if (!Q) return nullptr;
    if (last)
      last->next = Q;
    else
      result.reset(Q);
    last = Q;
  }
  return result.release();
}

}  // namespace

Matrix *Polyhedron_ConstraintsView(Polyhedron *P) {
  Matrix *view = (Matrix *)malloc(sizeof(Matrix));
  if (!view) {
    out_of_memory("Polyhedron_ConstraintsView");
    return nullptr;
  }
  view->NbRows = P->NbConstraints;
  view->NbColumns = P->Dimension + 2;
  view->p = P->Constraints;
  // The rows live in P's block; a size of 0 says that the view owns none of it.
  view->p_init = P->p_init;
  view->p_init_size = 0;
  return view;
}

void Matrix_ViewFree(Matrix *view) { free(view); }

Polyhedron *Polyhedron_Homogenize(Polyhedron *P, unsigned RayWorkspace) {
  if (!P) return nullptr;
  MatrixViewOwner view(Polyhedron_ConstraintsView(P));
  if (!view) return nullptr;
  // The constant column becomes the coefficient of h; the new constant is 0.
  MatrixOwner cone(Matrix_AppendZeroColumn(view.get()));
  if (!cone) return nullptr;
  return Constraints2Polyhedron(cone.get(), RayWorkspace);
}

Polyhedron *Polyhedron_Dehomogenize(Polyhedron *P, unsigned RayWorkspace) {
  if (!P) return nullptr;
  if (P->Dimension == 0) {
    errormsg1("Polyhedron_Dehomogenize", "baddim", "no dimension to remove");
    return nullptr;
  }
  MatrixOwner M(Polyhedron2Constraints(P));
  if (!M) return nullptr;
  // Without the last column, the coefficient of h becomes the constant.
  MatrixOwner section(Matrix_Alloc(M->NbRows, M->NbColumns - 1));
  if (!section) return nullptr;
  for (unsigned i = 0; i < M->NbRows; i++) Vector_Copy(M->p[i], section->p[i], M->NbColumns - 1);
  return Constraints2Polyhedron(section.get(), RayWorkspace);
}

void evalue_dehomogenize(evalue *e, int h) {
  if (e->d != 0 || !e->node) return;
  enode *en = e->node;
  if (en->param_index != h) {
    enode_dehomogenize(en, h);
    return;
  }
  // Computed before anything is released: an overflow leaves e whole.
  const evalue at_one = en->type == periodic && en->length >= 2 ? dehomogenize_periodic(en) : dehomogenize_polynomial(en);
  evalue_release(e);
  *e = at_one;
}

void enode_dehomogenize(enode *p, int h) {
  if (!p) return;
  for (int i = 0; i < p->length; i++) evalue_dehomogenize(&p->arr[i], h);
}

void Enumeration_Dehomogenize(Enumeration *en, int h, unsigned RayWorkspace) {
  for (Enumeration *piece = en; piece; piece = piece->next) {
    // Every member of the domain goes down, not only the first one (the
    // others would otherwise be lost with their storage).
    Polyhedron *section = dehomogenize_domain(piece->domain, RayWorkspace);
    Domain_Free(piece->domain);
    piece->domain = section;
    evalue_dehomogenize(&piece->EP, h);
  }
}
