// Polyhedra derived from an existing one by adding constraints or generators:
// Chernikova restarts from the existing double description.
#include <cassert>
#include <cstring>

#include "domain_list.h"
#include "holders.h"
#include "rows.h"
#include "saturation.h"
#include "hedrona/domain.h"
#include "arith/report.h"
#include "arith/protect.h"
#include "invariants.h"

using namespace hedrona_kernel;

namespace {

// A generator workspace of capacity rows holding the n rows at first.
Matrix *workspace_rows(const Value *first, unsigned n, unsigned capacity, unsigned width) {
  if (capacity < n) capacity = n;
  Matrix *m = Matrix_Alloc(capacity, width);
  if (!m) return nullptr;
  if (n > 0) Vector_Copy(first, m->p_init, n * width);
  m->NbRows = n;
  return m;
}

// Processes the rows first.. of Mat against the generators in Ray (whose first
// NL rows are lines) and returns the minimal result; null after a report.
// Mat and Ray are working storage. known, when given, is the saturation of
// Ray's rows against Mat's first rows; facets, when given, receives that of
// the result in the layout of remove_redundants_keeping.
Polyhedron *restart(Matrix *Mat, Matrix *Ray, unsigned capacity, unsigned NL, unsigned first, unsigned dual,
                    const SatMatrix *known = nullptr, SatMatrixOwner *facets = nullptr) {
  SatMatrixOwner sat(known ? widened_sat(known, Mat, Ray, capacity) : BuildSat(Mat, Ray, first, capacity));
  if (!sat) return nullptr;
#ifndef NDEBUG
  if (known) {
    // The carried relation must be the one the scalar products give.
    SatMatrixOwner built(BuildSat(Mat, Ray, first, capacity));
    if (built)
      for (unsigned i = 0; i < Ray->NbRows; i++)
        assert(memcmp(built->p[i], sat->p[i], (size_t)sat->NbColumns * sizeof(unsigned)) == 0);
  }
#endif
  if (!Chernikova(Mat, Ray, sat.get(), NL, capacity, first, dual)) return nullptr;
  Pol_status = 0;
  // The dual run leaves constraints in Ray and generators in Mat.
  Matrix *constraints = dual ? Ray : Mat, *generators = dual ? Mat : Ray;
  if (dual) {
    SatMatrixOwner sat2(SatMatrix_Transpose(Ray, Mat, sat.get()));
    sat.reset();
    if (!sat2) return nullptr;
    sat = std::move(sat2);
  }
  Polyhedron *Q = facets ? remove_redundants_keeping(constraints, generators, sat.get(), *facets)
                         : Remove_Redundants(constraints, generators, sat.get(), nullptr);
  HEDRONA_CHECK_RESULT(Q);
  return Q;
}

// The relation remembered for P laid out for a primal restart: one row per
// generator, one bit per constraint.
SatMatrixOwner remembered_for_constraints(const Polyhedron *P) {
  SatMatrixOwner relation = take_remembered_relation(P);
  // Without constraints there is nothing to carry (and no rows to carry it).
  if (!relation || P->NbConstraints == 0) return SatMatrixOwner();
  return SatMatrixOwner(transposed_sat(relation.get(), P->NbConstraints, P->NbRays));
}

// Q with its relation, for the operation that may continue from it.
Polyhedron *remembered(Polyhedron *Q, SatMatrixOwner &relation) {
  if (Q) remember_relation(Q, std::move(relation));
  return Q;
}

}  // namespace

Polyhedron *AddConstraints(Value *Con, unsigned NbCon, Polyhedron *P, unsigned RayWorkspace) {
  if (NbCon == 0) return Polyhedron_Copy(P);
  Polyhedron_Complete(P, POLY_NEED_CONSTRAINTS);
  const unsigned width = P->Dimension + 2;
  if (constraints_only(RayWorkspace)) {
    MatrixOwner all(stacked_rows(first_row(P->Constraints, P->NbConstraints), P->NbConstraints, Con, NbCon, width));
    if (!all) {
      out_of_memory("AddConstraints");
      return nullptr;
    }
    return Constraints2Polyhedron(all.get(), RayWorkspace);
  }
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  Polyhedron *Q = nullptr;
  PROTECT(all_exceptions_mask) {
    MatrixOwner Mat(stacked_rows(first_row(P->Constraints, P->NbConstraints), P->NbConstraints, Con, NbCon, width));
    unsigned R = RayWorkspace > P->NbRays ? RayWorkspace : P->NbRays;
    MatrixOwner Ray(Mat ? workspace_rows(first_row(P->Rays, P->NbRays), P->NbRays, R, width) : nullptr);
    if (!Mat || !Ray) {
      out_of_memory("AddConstraints");
      return nullptr;
    }
    SatMatrixOwner known = remembered_for_constraints(P), facets;
    Q = remembered(restart(Mat.get(), Ray.get(), R, P->NbLines, P->NbConstraints, 0, known.get(), &facets), facets);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return Q;
}

Polyhedron *SubConstraint(Value *Con, Polyhedron *P, unsigned RayWorkspace, int Pass) {
  Polyhedron_Complete(P, POLY_NEED_FACETS);
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  const unsigned n = P->Dimension, width = n + 2;
  Polyhedron *Q = nullptr;
  PROTECT(all_exceptions_mask) {
    if (n == 0 || Vector_IsZero(Con + 1, n)) return nullptr;
    MatrixOwner Mat(stacked_rows(first_row(P->Constraints, P->NbConstraints), P->NbConstraints, nullptr, 0, width));
    if (Mat) Matrix_Extend(Mat.get(), P->NbConstraints + 1);
    unsigned R = constraints_only(RayWorkspace) ? 0 : RayWorkspace;
    if (R < P->NbRays) R = P->NbRays;
    MatrixOwner Ray(Mat ? workspace_rows(first_row(P->Rays, P->NbRays), P->NbRays, R, width) : nullptr);
    if (!Mat || Mat->NbRows != P->NbConstraints + 1 || !Ray) {
      out_of_memory("SubConstraint");
      return nullptr;
    }
    Value *row = Mat->p[P->NbConstraints];
    row[0] = 1;
    if (Pass & 1)
      Vector_Copy(Con + 1, row + 1, n + 1);
    else
      Vector_Negate(Con + 1, row + 1, n + 1);
    if (!(Pass & 2)) row[n + 1] = value_sub(row[n + 1], 1);
    SatMatrixOwner known = remembered_for_constraints(P), facets;
    Q = remembered(restart(Mat.get(), Ray.get(), R, P->NbLines, P->NbConstraints, 0, known.get(), &facets), facets);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return Q;
}

Polyhedron *AddRays(Value *AddedRays, unsigned NbAddedRays, Polyhedron *P, unsigned RayWorkspace) {
  SatMatrixOwner relation = take_remembered_relation(P);
  return remembered(AddRays(AddedRays, NbAddedRays, P, RayWorkspace, relation), relation);
}

Polyhedron *hedrona_kernel::AddRays(Value *AddedRays, unsigned NbAddedRays, Polyhedron *P, unsigned RayWorkspace,
                                    SatMatrixOwner &facets) {
  SatMatrixOwner known(facets.release());
  // A relation of other sizes belongs to another polyhedron.
  if (known && ((unsigned)known->NbRows != P->NbConstraints || (unsigned)known->NbColumns != sat_words(P->NbRays) ||
                (P->flags & POLY_BOTH_VALID) != POLY_BOTH_VALID))
    known.reset();
  Polyhedron_Complete(P, POLY_NEED_FACETS);
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  const unsigned width = P->Dimension + 2;
  Polyhedron *Q = nullptr;
  PROTECT(all_exceptions_mask) {
    // The generators act as the constraints of the dual computation, and the
    // constraints of P as its generators (the equalities as its lines).
    MatrixOwner Mat(stacked_rows(first_row(P->Rays, P->NbRays), P->NbRays, AddedRays, NbAddedRays, width));
    unsigned R = constraints_only(RayWorkspace) ? 0 : RayWorkspace;
    if (R < P->NbConstraints) R = P->NbConstraints;
    MatrixOwner Ray(Mat ? workspace_rows(first_row(P->Constraints, P->NbConstraints), P->NbConstraints, R, width)
                         : nullptr);
    if (!Mat || !Ray) {
      out_of_memory("AddRays");
      return nullptr;
    }
    Q = restart(Mat.get(), Ray.get(), R, P->NbEquations, P->NbRays, 1, known.get(), &facets);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return Q;
}

namespace {

// Appends q to the list unless a member already there contains it.
void append_unless_contained(DomainList &list, Polyhedron *q) {
  if (!q) return;
  for (Polyhedron *r = list.get(); r; r = r->next) {
    if (Polyhedron_Contains(r, q)) {
      Polyhedron_Free(q);
      return;
    }
  }
  list.append(q);
}

}  // namespace

Polyhedron *DomainAddConstraints(Polyhedron *D, Matrix *Mat, unsigned RayWorkspace) {
  if (!D) return nullptr;
  if (!Mat) return D;
  if (Mat->NbColumns != D->Dimension + 2) {
    errormsg1("DomainAddConstraints", "diffdim", "operation on different dimensions");
    return nullptr;
  }
  DomainList result;
  for (Polyhedron *p = D; p; p = p->next)
    append_unless_contained(result, AddConstraints(first_row(Mat), Mat->NbRows, p, RayWorkspace));
  return result.release();
}

Polyhedron *DomainAddRays(Polyhedron *D, Matrix *Rays, unsigned RayWorkspace) {
  if (!D) return nullptr;
  if (!Rays || Rays->NbRows == 0) return Domain_Copy(D);
  if (Rays->NbColumns != D->Dimension + 2) {
    errormsg1("DomainAddRays", "diffdim", "operation on different dimensions");
    return nullptr;
  }
  DomainList result;
  for (Polyhedron *p = D; p; p = p->next)
    append_unless_contained(result, AddRays(first_row(Rays), Rays->NbRows, p, RayWorkspace));
  return result.release();
}
