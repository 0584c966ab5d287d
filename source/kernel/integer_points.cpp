// Search for an integer point of a polyhedron, depth first over the loop
// bounds of its scan.
#include "domain_list.h"
#include "holders.h"
#include "arith/report.h"

using namespace hedrona_kernel;

namespace {

// True when the origin satisfies every constraint of P.
bool holds_origin(Polyhedron *P) {
  Polyhedron_Complete(P, POLY_NEED_CONSTRAINTS);
  const unsigned last = P->Dimension + 1;
  for (unsigned i = 0; i < P->NbConstraints; i++) {
    const Value *c = P->Constraints[i];
    if (c[last] < 0 || (c[0] == 0 && c[last] != 0)) return false;
  }
  return true;
}

}  // namespace

int exist_points(int pos, Polyhedron *S, Value *point) {
  Value lo = 0, hi = 0;
  if (Variable_Bounds(pos, S, point, &lo, &hi) != 0) {
    errormsg1("exist_points", "infdom", "infinite domain");
    return -1;
  }
  point[pos] = 0;
  if (hi < lo) return 0;
  if (!S->next) {
    // Leave a point that the search really found.
    point[pos] = lo;
    return 1;
  }
  for (Value x = lo;; x = value_add(x, 1)) {
    point[pos] = x;
    // An unbounded deeper level counts as "not found" here.
    if (exist_points(pos + 1, S->next, point) > 0) return 1;
    if (x == hi) break;
  }
  point[pos] = 0;
  return 0;
}

int Polyhedron_HasIntegerPoint(Polyhedron *P, Polyhedron *C, unsigned RayWorkspace) {
  if (!P) return 0;
  // Without a context there are no parameters.
  PolyhedronOwner no_parameters;
  if (!C) {
    no_parameters.reset(Universe_Polyhedron(0));
    if (!no_parameters) return 0;
    C = no_parameters.get();
  }
  Polyhedron_Complete(P, POLY_NEED_FACETS);
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  Polyhedron_Complete(C, POLY_NEED_FACETS);
  Polyhedron_Complete(C, POLY_NEED_VERTICES);
  const unsigned n = P->Dimension;
  if (C->Dimension == n) {
    // Only parameters: they are taken as 0, as everywhere in the search.
    if (!holds_origin(P)) return 0;
    for (Polyhedron *K = C; K; K = K->next)
      if (holds_origin(K)) return 1;
    return 0;
  }
  MallocOwner<Value[]> point = take_block<Value>(n + 2);
  if (!point) {
    out_of_memory("Polyhedron_HasIntegerPoint");
    return 0;
  }
  for (unsigned i = 0; i <= n; i++) point[i] = 0;
  point[n + 1] = 1;
  DomainList S(Polyhedron_Scan(P, C, RayWorkspace));
  if (!S.get()) return 0;  // reported where it failed
  return exist_points(1, S.get(), point.get());
}
