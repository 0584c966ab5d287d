// Comparison of two polyhedra along one coordinate and the topological sort
// of polyhedra by that comparison.
#include "domain_list.h"
#include "holders.h"
#include "rows.h"
#include "topo_levels.h"
#include "arith/report.h"

using namespace hedrona_kernel;

namespace {

// The rows of P with kind 1 whose coefficient at index has the sign wanted,
// appended to M as inequalities.
void append_bounds(Matrix *M, Polyhedron *P, int index, int sign) {
  const unsigned width = P->Dimension + 2;
  for (unsigned i = 0; i < P->NbConstraints; i++) {
    const Value *c = P->Constraints[i];
    if (c[0] != 1 || value_sign(c[index]) != sign) continue;
    Value *row = M->p[M->NbRows++];
    row[0] = 1;
    Vector_Copy(c + 1, row + 1, width - 1);
  }
}

// True when the rows of P with this role bound coordinate index from the
// side given by sign (-1 upper, 1 lower): an equality that involves it, or an
// inequality with a coefficient of that sign.
bool bounds_from(const Value *c, int index, int sign) {
  if (c[index] == 0) return false;
  return c[0] == 0 || value_sign(c[index]) == sign;
}

// [1, +-c[1..n+1]] with the sign that makes the coefficient at index have
// the sign wanted.
void oriented_row(Value *row, const Value *c, unsigned width, int index, int sign) {
  row[0] = 1;
  if (value_sign(c[index]) == sign)
    Vector_Copy(c + 1, row + 1, width - 1);
  else
    Vector_Negate(c + 1, row + 1, width - 1);
}

bool nonempty(Polyhedron *P) { return P && !emptyQ(P); }

// Where the projections meet (H): 1 when A's lower bounds lie above B's upper
// bounds everywhere, -1 when some upper bound of A can lie at or below some
// lower bound of B, else 1.
int compare_over(Polyhedron *A, Polyhedron *B, Polyhedron *H, int index, unsigned RayWorkspace) {
  const unsigned width = A->Dimension + 2;
  MatrixOwner M(Matrix_Alloc(A->NbConstraints + B->NbConstraints, width));
  if (!M) {
    out_of_memory("PolyhedronLTQ");
    return 0;
  }
  M->NbRows = 0;
  append_bounds(M.get(), A, index, 1);
  append_bounds(M.get(), B, index, -1);
  PolyhedronOwner U(AddConstraints(first_row(M->p, M->NbRows), M->NbRows, H, RayWorkspace));
  if (U && emptyQ(U.get())) return 1;
  MatrixOwner pair(Matrix_Alloc(2, width));
  if (!pair) {
    out_of_memory("PolyhedronLTQ");
    return 0;
  }
  for (unsigned i = 0; i < A->NbConstraints; i++) {
    const Value *a = A->Constraints[i];
    if (!bounds_from(a, index, -1)) continue;
    // The coordinate is at least this upper bound of A ...
    oriented_row(pair->p[0], a, width, index, 1);
    for (unsigned j = 0; j < B->NbConstraints; j++) {
      const Value *b = B->Constraints[j];
      if (!bounds_from(b, index, 1)) continue;
      // ... and at most this lower bound of B.
      oriented_row(pair->p[1], b, width, index, -1);
      PolyhedronOwner V(AddConstraints(pair->p[0], 2, H, RayWorkspace));
      if (nonempty(V.get())) return -1;
    }
  }
  return 1;
}

}  // namespace

int PolyhedronLTQ(Polyhedron *P1, Polyhedron *P2, int index, int pdim, unsigned RayWorkspace) {
  if (P1->next || P2->next) {
    errormsg1("PolyhedronLTQ", "compoly", "Can only compare polyhedra");
    return 0;
  }
  if (P1->Dimension != P2->Dimension) {
    errormsg1("PolyhedronLTQ", "diffdim", "Polyhedra are not same dimension");
    return 0;
  }
  const int n = (int)P1->Dimension;
  if (index < 1 || pdim < 0 || index + pdim > n) {
    errormsg1("PolyhedronLTQ", "baddim", "index out of range");
    return 0;
  }
  Polyhedron_Complete(P1, POLY_NEED_FACETS);
  Polyhedron_Complete(P1, POLY_NEED_VERTICES);
  Polyhedron_Complete(P2, POLY_NEED_FACETS);
  Polyhedron_Complete(P2, POLY_NEED_VERTICES);
  const unsigned width = (unsigned)n + 2;
  // Lines along coordinates index .. n - pdim: the projections onto the
  // coordinates before index and the parameters.
  const unsigned e = (unsigned)(n - (pdim + index) + 1);
  MatrixOwner Lines(Matrix_Alloc(e, width));
  if (!Lines) {
    out_of_memory("PolyhedronLTQ");
    return 0;
  }
  for (unsigned i = 0; i < e; i++) Lines->p[i][index + i] = 1;
  PolyhedronOwner Q1(AddRays(Lines->p[0], e, P1, RayWorkspace));
  PolyhedronOwner Q2(AddRays(Lines->p[0], e, P2, RayWorkspace));
  Lines.reset();
  if (!Q1 || !Q2) return 0;
  DomainList H(DomainIntersection(Q1.get(), Q2.get(), RayWorkspace));
  Q1.reset();
  Q2.reset();
  if (!nonempty(H.get())) return 0;
  DomainList A(DomainIntersection(P1, H.get(), RayWorkspace));
  DomainList B(DomainIntersection(P2, H.get(), RayWorkspace));
  if (!A.get() || !B.get()) return 0;
  return compare_over(A.get(), B.get(), H.get(), index, RayWorkspace);
}

namespace hedrona_kernel {

bool ComparisonTriangle::init(unsigned n) {
  n_ = n;
  const size_t cells = (size_t)n * (n - 1) / 2;
  cells_ = take_block<int>(cells);
  row_ = take_block<size_t>(n);
  if (!cells_ || !row_) return false;
  for (size_t c = 0; c < cells; c++) cells_[c] = -2;
  size_t start = 0;
  for (unsigned i = 0; i < n; i++) {
    row_[i] = start;
    start += n - i - 1;
  }
  return true;
}

bool assign_levels(ComparisonTriangle &t, int *time, int *order) {
  const unsigned n = t.size();
  for (unsigned k = 0; k < n; k++) time[k] = -1;
  if (order)
    for (unsigned k = 0; k < n; k++) order[k] = 0;
  unsigned placed = 0;
  for (int level = 0; placed < n; level++) {
    const unsigned before = placed;
    for (unsigned k = 0; k < n; k++) {
      if (time[k] != -1) continue;
      bool free_of_predecessors = true;
      for (unsigned l = 0; l < k && free_of_predecessors; l++) free_of_predecessors = t.at(l, k) != -1;
      for (unsigned m = k + 1; m < n && free_of_predecessors; m++) free_of_predecessors = t.at(k, m) != 1;
      if (!free_of_predecessors) continue;
      time[k] = level;
      if (order) order[placed] = (int)k + 1;
      placed++;
    }
    if (placed == before) return false;
    for (unsigned k = 0; k < n; k++) {
      if (time[k] != level) continue;
      for (unsigned l = 0; l < k; l++) t.at(l, k) = 0;
      for (unsigned m = k + 1; m < n; m++) t.at(k, m) = 0;
    }
  }
  return true;
}

}  // namespace hedrona_kernel

int Polyhedra_TopoSort(Polyhedron **L, unsigned n, int index, int pdim, int *time, int *order,
                       unsigned RayWorkspace) {
  if (n < 2) return 0;
  ComparisonTriangle t;
  if (!t.init(n)) return 0;
  for (unsigned k = 0; k < n; k++) time[k] = -1;
  for (unsigned i = 0; i + 1 < n; i++) {
    Polyhedron_Complete(L[i], POLY_NEED_FACETS);
    Polyhedron_Complete(L[i], POLY_NEED_VERTICES);
    for (unsigned j = i + 1; j < n; j++) {
      if (t.at(i, j) == -2) t.at(i, j) = PolyhedronLTQ(L[i], L[j], index, pdim, RayWorkspace);
      const int v = t.at(i, j);
      if (v == 0) continue;
      // Order is transitive: pass v on to the pairs it decides.
      for (unsigned k = 0; k < i; k++)
        if (t.at(k, i) == v) t.at(k, j) = v;
      for (unsigned k = i + 1; k < j; k++)
        if (t.at(i, k) == -v) t.at(k, j) = v;
      for (unsigned k = j + 1; k < n; k++)
        if (t.at(i, k) == -v) t.at(j, k) = -v;
    }
  }
  if (!assign_levels(t, time, order)) {
    errormsg1("Polyhedra_TopoSort", "cycle", "cyclic order of polyhedra");
    return 0;
  }
  return 1;
}
