// Images and preimages of polyhedra under affine maps, and cost ranges.
#include <cstdlib>

#include "domain_list.h"
#include "hedrona/lattice.h"
#include "holders.h"
#include "arith/report.h"
#include "arith/protect.h"
#include "invariants.h"

using namespace hedrona_kernel;

namespace {

// C[i] = [A[i][0], products of A[i][1..] with F (or with F's transpose)],
// made primitive over the products.
void multiply_rows(Value **A, const Matrix *F, Value **C, unsigned NbRows, bool transpose) {
  // With transpose, output j sums A's row against F's row j, mapping generators x to F·x. Without
  // it, output j sums against F's column j, mapping constraints c to c·F. Column 0, the row's
  // kind, is copied unchanged.
  const unsigned outputs = transpose ? F->NbRows : F->NbColumns;
  const unsigned inputs = transpose ? F->NbColumns : F->NbRows;
  for (unsigned i = 0; i < NbRows; i++) {
    C[i][0] = A[i][0];
    for (unsigned j = 0; j < outputs; j++) {
      Value s = 0;
      for (unsigned k = 0; k < inputs; k++)
        s = value_addmul(s, A[i][k + 1], transpose ? F->p[j][k] : F->p[k][j]);
      C[i][j + 1] = s;
    }
    // The products are divided by their gcd: (4, 6) becomes (2, 3).
    Value g;
    Vector_Gcd(C[i] + 1, outputs, &g);
    if (g != 1) Vector_Divide(C[i] + 1, C[i] + 1, g, outputs);
  }
}

// The members' images (or preimages) under F, gathered as a domain.
Polyhedron *map_members(Polyhedron *D, Matrix *F, unsigned RayWorkspace,
                        Polyhedron *(*map)(Polyhedron *, Matrix *, unsigned)) {
  // add consumes each image and the list so far. If a map call unwinds, R's destructor frees the
  // members already gathered.
  DomainList R;
  for (Polyhedron *p = D; p; p = p->next) R.add(map(p, F, RayWorkspace));
  return R.release();
}

}  // namespace

void Rays_Mult(Value **A, Matrix *F, Value **C, unsigned NbRows) {
  PROTECT(all_exceptions_mask) {
    multiply_rows(A, F, C, NbRows, false);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
}

void Rays_Mult_Transpose(Value **A, Matrix *F, Value **C, unsigned NbRows) {
  PROTECT(all_exceptions_mask) {
    multiply_rows(A, F, C, NbRows, true);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
}

// Each constraint c of P becomes c·F, so a point x of F's source space satisfies it exactly when
// F·x satisfies c. F needs P->Dimension + 1 rows, and the result has F->NbColumns − 1 dimensions.
Polyhedron *Polyhedron_Preimage(Polyhedron *P, Matrix *F, unsigned RayWorkspace) {
  Polyhedron_Complete(P, POLY_NEED_CONSTRAINTS);
  Polyhedron *Q = nullptr;
  PROTECT(all_exceptions_mask) {
    if (P->Dimension + 1 != F->NbRows) {
      errormsg1("Polyhedron_Preimage", "dimincomp", "incompatable dimensions");
      // A map without columns has no source space to be empty in.
      return F->NbColumns > 0 ? Empty_Polyhedron(F->NbColumns - 1) : nullptr;
    }
    // M has one column more than F, for the kind column. The owner frees it on every return and on
    // unwinding.
    MatrixOwner M(Matrix_Alloc(P->NbConstraints, F->NbColumns + 1));
    if (!M) {
      out_of_memory("Polyhedron_Preimage", true);
      Pol_status = 1;
      return nullptr;
    }
    Rays_Mult(P->Constraints, F, M->p, P->NbConstraints);
    Q = Constraints2Polyhedron(M.get(), RayWorkspace);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return Q;
}

Polyhedron *DomainPreimage(Polyhedron *D, Matrix *F, unsigned RayWorkspace) {
  Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    if (F) result = map_members(D, F, RayWorkspace, Polyhedron_Preimage);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}

Polyhedron *Polyhedron_Image(Polyhedron *P, Matrix *F, unsigned RayWorkspace) {
  Polyhedron_Complete(P, POLY_NEED_FACETS);
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  const unsigned n = P->Dimension;
  Polyhedron *Q = nullptr;
  PROTECT(all_exceptions_mask) {
    if (n + 1 != F->NbColumns || F->NbRows == 0) {
      errormsg1("Polyhedron_Image", "dimincomp", "incompatible dimensions");
      // A map without rows has no target space to be empty in.
      return F->NbRows > 0 ? Empty_Polyhedron(F->NbRows - 1) : nullptr;
    }
    // A square F is tried for inversion. When Matrix_Inverse fails, the code falls through to the
    // generator-only path below.
    if (F->NbRows == n + 1) {
      // Invertible map: both systems are mapped directly (generators by F,
      // constraints by a multiple of its inverse).
      MatrixOwner Inv(Matrix_Alloc(n + 1, n + 1));
      if (!Inv) {
        out_of_memory("Polyhedron_Image", true);
        return nullptr;
      }
      MatrixOwner work(Matrix_Duplicate(F));
      int ok = work ? Matrix_Inverse(work.get(), Inv.get()) : 0;
      work.reset();
      if (ok) {
        // Q takes P's row counts, since an invertible map keeps every constraint and generator.
        Q = Polyhedron_Alloc(n, P->NbConstraints, P->NbRays);
        if (!Q) {
          out_of_memory("Polyhedron_Image", true);
          return nullptr;
        }
        PolyhedronOwner guard(Q);
        Rays_Mult_Transpose(P->Rays, F, Q->Rays, P->NbRays);
        Rays_Mult(P->Constraints, Inv.get(), Q->Constraints, P->NbConstraints);
        Q->NbEquations = P->NbEquations;
        Q->NbLines = P->NbLines;
        // Mapping can leave the equalities and lines out of echelon form, so Gauss4 redoes them
        // over n + 1 columns. It reduces the other rows too. Its −1 marks a failed allocation.
        if ((Q->NbEquations && Gauss4(Q->Constraints, (int)Q->NbEquations, (int)Q->NbConstraints, (int)n + 1) < 0) ||
            (Q->NbLines && Gauss4(Q->Rays, (int)Q->NbLines, (int)Q->NbRays, (int)n + 1) < 0)) {
          return nullptr;  // the guard releases Q
        }
        guard.release();
        // An empty P maps to independent equalities that are not the
        // canonical empty form, which only the builders produce.
        if (Q->NbRays > 0) HEDRONA_CHECK_RESULT(Q);
        return Q;
      }
    }
    // For a non-square or singular F, only the generators are mapped. Rays2Polyhedron rebuilds the
    // constraints and drops redundant rows.
    MatrixOwner M(Matrix_Alloc(P->NbRays, F->NbRows + 1));
    if (!M) {
      out_of_memory("Polyhedron_Image", true);
      return nullptr;
    }
    Rays_Mult_Transpose(P->Rays, F, M->p, P->NbRays);
    Q = Rays2Polyhedron(M.get(), RayWorkspace);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return Q;
}

Polyhedron *DomainImage(Polyhedron *D, Matrix *F, unsigned RayWorkspace) {
  Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    if (F) result = map_members(D, F, RayWorkspace, Polyhedron_Image);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}

// Scores every generator by Cost over its n + 1 entries. A vertex's value is v/d with d = r[n+1].
// Rays have d = 0, so they act as unbounded. The sentinels −1/0 and 1/0 stand for −∞ and +∞ until
// the first vertex or ray replaces them.
CostRange *DomainCost(Polyhedron *P, Value *Cost) {
  Polyhedron_Complete(P, POLY_NEED_FACETS);
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  const unsigned n = P->Dimension;
  CostRange *range = nullptr;
  PROTECT(all_exceptions_mask) {
    range = (CostRange *)malloc(sizeof(CostRange));
    if (!range) {
      out_of_memory("DomainCost", true);
      return nullptr;
    }
    // The guard frees range on any early return or unwinding until it is released after the loop.
    MallocOwner<CostRange> guard(range);
    range->max_num = -1;
    range->max_den = 0;
    range->min_num = 1;
    range->min_den = 0;
    range->max_index = range->min_index = -1;
    // The flags make the first generator replace the sentinels, whatever the cross products give.
    bool taken_max = false, taken_min = false;
    for (unsigned i = 0; i < P->NbRays; i++) {
      const Value *r = P->Rays[i];
      Value v = 0;
      for (unsigned k = 1; k <= n + 1; k++) {
        Value t;
        value_mul_checked(t, r[k], Cost[k - 1]);
        v = value_add(v, t);
      }
      const Value d = r[n + 1];
      if (r[0] == 0) {
        // A line runs both ways: a non-zero cost along it is unbounded above
        // and below, and a zero cost says nothing about the range.
        if (v != 0) {
          range->max_num = value_abs(v);
          range->max_den = 0;
          range->max_index = (int)i;
          range->min_num = value_neg(value_abs(v));
          range->min_den = 0;
          range->min_index = (int)i;
          taken_max = taken_min = true;
        }
        continue;
      }
      Value w, c;
      value_mul_checked(w, v, range->max_den);
      value_mul_checked(c, range->max_num, d);
      // Fractions are compared by cross-multiplication: a maximum of 3/2 against v = 4, d = 1
      // gives w = 8 and c = 3, so 4 wins. On a tie, a vertex with d = 1 replaces one with another
      // denominator.
      if (c < w || !taken_max || (range->max_den != 1 && d == 1 && w == c)) {
        range->max_num = v;
        range->max_den = d;
        range->max_index = (int)i;
        taken_max = true;
      }
      value_mul_checked(w, v, range->min_den);
      value_mul_checked(c, range->min_num, d);
      // The minimum follows the same rule in the other direction.
      if (w < c || !taken_min || (range->min_den != 1 && d == 1 && w == c)) {
        range->min_num = v;
        range->min_den = d;
        range->min_index = (int)i;
        taken_min = true;
      }
    }
    // range is kept only once every generator has been scored.
    guard.release();
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return range;
}
