// Conversions between matrices and polyhedra: constraints to a polyhedron
// (through Chernikova from the universe), generators to a polyhedron (the
// same in the dual space), and the two systems of a polyhedron back.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "constraints_only.h"
#include "holders.h"
#include "arith/report.h"
#include "arith/assertion.h"
#include "arith/protect.h"
#include "invariants.h"

using namespace hedrona_kernel;

namespace {


void clear_sat_rows(SatMatrix *Sat, unsigned rows) {
  if (rows > 0 && Sat->p_init) memset(Sat->p_init, 0, (size_t)rows * Sat->NbColumns * sizeof(unsigned));
}

Matrix *copy_rows(Value **rows, unsigned count, unsigned width) {
  Matrix *M = Matrix_Alloc(count, width);
  if (!M) return nullptr;
  for (unsigned i = 0; i < count; i++) Vector_Copy(rows[i], M->p[i], width);
  return M;
}

}  // namespace

Polyhedron *Constraints2Polyhedron(Matrix *Constraints, unsigned RayWorkspace) {
  const unsigned D = Constraints->NbColumns;
  // A row needs at least its kind and its constant.
  if (D < 2) {
    errormsg1("Constraints2Polyhedron", "invalidpoly", "invalid polyhedron dimension");
    return nullptr;
  }
  if (Constraints->NbRows == 0) return Universe_Polyhedron(D - 2);
  if (constraints_only(RayWorkspace))
    return constraints_only_polyhedron(Constraints, (RayWorkspace & OPT_INTEGER) == OPT_INTEGER);

  const unsigned R = RayWorkspace > D - 1 ? RayWorkspace : D - 1;
  MatrixOwner Ray(Matrix_Alloc(R, D));
  if (!Ray) {
    out_of_memory("Constraints2Polyhedron");
    return nullptr;
  }
  // The universe: D - 2 lines along the axes, then the origin.
  for (unsigned i = 0; i + 1 < D; i++) Ray->p[i][i + 1] = 1;
  Ray->p[D - 2][0] = 1;
  Ray->NbRows = D - 1;
  SatMatrixOwner Sat(SMAlloc((int)R, (int)sat_words(Constraints->NbRows)));
  if (!Sat) return nullptr;
  clear_sat_rows(Sat.get(), D - 1);
  Sat->NbRows = (int)(D - 1);

  Polyhedron *P = nullptr;
  PROTECT(all_exceptions_mask) {
    if (Chernikova(Constraints, Ray.get(), Sat.get(), D - 2, R, 0, 0))
      P = Remove_Redundants(Constraints, Ray.get(), Sat.get(), nullptr);
  }
  ON_UNWIND { RETHROW(); }
  END_PROTECT
  HEDRONA_CHECK_RESULT(P);
  return P;
}

Polyhedron *Rays2Polyhedron(Matrix *Rays, unsigned RayWorkspace) {
  const unsigned D = Rays->NbColumns;
  if (D < 2) {
    errormsg1("Rays2Polyhedron", "invalidpoly", "invalid polyhedron dimension");
    return nullptr;
  }
  if (Rays->NbRows == 0) return Empty_Polyhedron(D - 2);
  unsigned R = constraints_only(RayWorkspace) ? 0 : RayWorkspace;
  if (R < D - 1) R = D - 1;
  MatrixOwner Mat(Matrix_Alloc(R, D));
  if (!Mat) {
    out_of_memory("Rays2Polyhedron");
    return nullptr;
  }
  // The dual of the whole space: a line along every homogeneous coordinate.
  for (unsigned i = 0; i + 1 < D; i++) Mat->p[i][i + 1] = 1;
  Mat->NbRows = D - 1;
  SatMatrixOwner Sat(SMAlloc((int)R, (int)sat_words(Rays->NbRows)));
  if (!Sat) return nullptr;
  clear_sat_rows(Sat.get(), D - 1);
  Sat->NbRows = (int)(D - 1);

#ifndef NDEBUG
  const bool checkable = hedrona_internal::well_formed_generator_rows(Rays);
#endif
  Polyhedron *P = nullptr;
  PROTECT(all_exceptions_mask) {
    if (Chernikova(Rays, Mat.get(), Sat.get(), D - 1, R, 0, 1)) {
      SatMatrixOwner Sat2(SatMatrix_Transpose(Mat.get(), Rays, Sat.get()));
      Sat.reset();
      if (Sat2) P = Remove_Redundants(Mat.get(), Rays, Sat2.get(), nullptr);
    }
  }
  ON_UNWIND { RETHROW(); }
  END_PROTECT
#ifndef NDEBUG
  if (checkable) HEDRONA_CHECK_RESULT(P);
#endif
  return P;
}

Matrix *Polyhedron2Constraints(Polyhedron *P) {
  if (!P) return nullptr;
  Polyhedron_Complete(P, POLY_NEED_CONSTRAINTS);
  Matrix *M = copy_rows(P->Constraints, P->NbConstraints, P->Dimension + 2);
  if (!M) out_of_memory("Polyhedron2Constraints");
  return M;
}

Matrix *Polyhedron2Rays(Polyhedron *P) {
  if (!P) return nullptr;
  Polyhedron_Complete(P, POLY_NEED_GENERATORS);
  Matrix *M = copy_rows(P->Rays, P->NbRays, P->Dimension + 2);
  if (!M) out_of_memory("Polyhedron2Rays");
  return M;
}

void Polyhedron_Compute_Dual(Polyhedron *P) {
  if ((P->flags & (POLY_NEED_FACETS | POLY_NEED_VERTICES)) != POLY_TRACKING) return;
  // Neither side valid cannot be produced by the library's operations.
  HEDRONA_ASSERT(P->flags & POLY_CONSTRAINTS_VALID, "P->flags & POLY_CONSTRAINTS_VALID",
                 "void Polyhedron_Compute_Dual(Polyhedron *)");
  // The builder uses its matrix as working storage; a copy keeps P intact
  // when the completion fails.
  MatrixOwner M(copy_rows(P->Constraints, P->NbConstraints, P->Dimension + 2));
  if (!M) return;
  Polyhedron *Q = Constraints2Polyhedron(M.get(), 0);
  if (!Q) return;
  Polyhedron old = *P;
  *P = *Q;
  P->next = old.next;
  *Q = old;
  Q->next = nullptr;
  Polyhedron_Free(Q);
}
