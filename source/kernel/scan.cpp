// Contexts lifted to the full space, the loop bounds that scan a polyhedron's
// integer points, and the bounds of one coordinate at a given point.
#include "domain_list.h"
#include "holders.h"
#include "arith/report.h"
#include "arith/assertion.h"
#include "arith/protect.h"

using namespace hedrona_kernel;


Polyhedron *align_context(Polyhedron *C, int n) {
  Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    if (!C) return nullptr;
    const unsigned m = C->Dimension;
    // A negative n would pass the unsigned comparison only to ask for an
    // impossible number of new coordinates.
    if (n < 0 || m > (unsigned)n) {
      errormsg1("align_context", "diffdim", "context dimension exceeds data");
      return nullptr;
    }
    if (m == (unsigned)n) {
      result = Domain_Copy(C);
      return result;
    }
    const unsigned k = (unsigned)n - m;
    DomainList lifted;
    for (Polyhedron *p = C; p; p = p->next) {
      if (p->Dimension != m) {
        errormsg1("align_context", "diffdim", "context not of uniform dimension");
        return nullptr;
      }
      const bool constraints = (p->flags & POLY_NEED_CONSTRAINTS) != POLY_TRACKING;
      const bool generators = (p->flags & POLY_NEED_GENERATORS) != POLY_TRACKING;
      // An empty context member has no generator; new lines alone would
      // describe a non-empty set, so it stays without generators.
      const unsigned NbC = constraints ? p->NbConstraints : 0;
      const unsigned NbR = generators && p->NbRays > 0 ? k + p->NbRays : 0;
      Polyhedron *q = Polyhedron_Alloc((unsigned)n, NbC, NbR);
      if (!q) return nullptr;
      lifted.append(q);
      for (unsigned i = 0; i < NbC; i++) {
        q->Constraints[i][0] = p->Constraints[i][0];
        Vector_Copy(p->Constraints[i] + 1, q->Constraints[i] + 1 + k, m + 1);
      }
      q->NbEquations = constraints ? p->NbEquations : 0;
      if (NbR > 0) {
        for (unsigned i = 0; i < k; i++) q->Rays[i][i + 1] = 1;  // lines along the new coordinates
        for (unsigned i = 0; i < p->NbRays; i++) {
          q->Rays[k + i][0] = p->Rays[i][0];
          Vector_Copy(p->Rays[i] + 1, q->Rays[k + i] + 1 + k, m + 1);
        }
        q->NbLines = p->NbLines + k;
      }
      q->flags = p->flags;
    }
    result = lifted.release();
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}

Polyhedron *Polyhedron_Scan(Polyhedron *D, Polyhedron *C, unsigned RayWorkspace) {
  if (!D || !C) return nullptr;
  const unsigned n = D->Dimension, m = C->Dimension;
  if (n == m) return nullptr;
  // The scan of a union is not defined.
  HEDRONA_ASSERT(!D->next, "!D->next", "Polyhedron *Polyhedron_Scan(Polyhedron *, Polyhedron *, unsigned int)");
  Polyhedron_Complete(D, POLY_NEED_FACETS);
  Polyhedron_Complete(D, POLY_NEED_VERTICES);
  Polyhedron_Complete(C, POLY_NEED_FACETS);
  Polyhedron_Complete(C, POLY_NEED_VERTICES);
  MatrixOwner Lines(Matrix_Alloc(n, n + 2));
  if (!Lines) {
    out_of_memory("Polyhedron_Scan");
    return nullptr;
  }
  DomainList Ctx(align_context(C, (int)n));
  if (!Ctx.get()) return nullptr;
  DomainList D1(DomainIntersection(Ctx.get(), D, RayWorkspace));
  DomainList result;
  const unsigned variables = n - m;
  for (unsigned k = 0; k < variables; k++) {
    // Lines along the variables after k: adding them projects k's successors
    // away, leaving the bounds of variable k.
    Vector_Set(Lines->p_init, 0, n * (n + 2));
    for (unsigned j = k + 1; j < variables; j++) Lines->p[j - k - 1][j + 1] = 1;
    Lines->NbRows = variables - k - 1;
    DomainList projected(Lines->NbRows > 0 ? DomainAddRays(D1.get(), Lines.get(), RayWorkspace) : nullptr);
    Polyhedron *Dk = Lines->NbRows > 0 ? projected.get() : D1.get();
    result.append(DomSimplify(Dk, Ctx.get(), RayWorkspace));
    Ctx.reset(DomainIntersection(Ctx.get(), Dk, RayWorkspace));
  }
  return result.release();
}

int Variable_Bounds(int pos, Polyhedron *P, Value *point, Value *lower, Value *upper) {
  Polyhedron_Complete(P, POLY_NEED_FACETS);
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  if (P->NbConstraints == 0) return 3;
  const unsigned n = P->Dimension;
  int flags = 3;
  Value lo = 0, hi = 0;
  for (unsigned i = 0; i < P->NbConstraints; i++) {
    const Value *c = P->Constraints[i];
    const Value a = c[pos];
    Value d;
    Inner_Product(point + 1, c + 1, n + 1, &d);
    if (a == 0) {
      if (d < 0 || (d != 0 && c[0] == 0)) {
        *lower = 1;
        *upper = 0;
        return 0;
      }
      continue;
    }
    const Value e = value_neg(d);
    const Value q = value_div(e, a);
    const bool exact = value_mul(a, q) == e;
    if (c[0] == 0) {
      if (!exact) {
        *lower = 1;
        *upper = 0;
        return 0;
      }
      lo = (flags & 1) || q > lo ? q : lo;
      hi = (flags & 2) || q < hi ? q : hi;
      flags = 0;
    }
    if (a < 0) {
      // a.x + d >= 0 with a < 0: x <= d / |a|, rounded down.
      Value bound = q;
      if (d < 0 && !exact) bound = value_sub(value_neg(value_div(e, value_neg(a))), 1);
      hi = (flags & 2) || bound < hi ? bound : hi;
      flags &= ~2;
    } else {
      // x >= -d / a, rounded up.
      Value bound = q;
      if (d < 0 && !exact) bound = value_add(value_div(e, a), 1);
      lo = (flags & 1) || bound > lo ? bound : lo;
      flags &= ~1;
    }
  }
  if (!(flags & 1)) *lower = lo;
  if (!(flags & 2)) *upper = hi;
  return flags;
}
