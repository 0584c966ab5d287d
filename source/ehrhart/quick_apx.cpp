// The quick approximation of enumerations: the variables are stretched until
// every parametric vertex is integral, so that one sample per parameter
// value and degree suffices (period 1), and the count of the stretched
// polytope is divided by the stretch.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "arith/protect.h"
#include "arith/report.h"
#include "hedrona/compress.h"
#include "hedrona/domain.h"
#include "hedrona/ehrhart.h"
#include "hedrona/lattice.h"
#include "hedrona/parametric.h"
#include "pieces.h"

using namespace hedrona;
using namespace hedrona_ehrhart;

Enumeration *Ehrhart_Quick_Apx_Full_Dim(Polyhedron *Pi, Polyhedron *C, unsigned int RayWorkspace,
                                        const char **names) {
  if (!Pi || !C) return nullptr;
  Polyhedron_Complete(Pi, POLY_NEED_GENERATORS);
  Polyhedron_Complete(C, POLY_NEED_GENERATORS);
  // The constraints-only option passes a workspace of 0 to every call below.
  const unsigned ws = (RayWorkspace & OPT_CONSTRAINTS_ONLY) == OPT_CONSTRAINTS_ONLY ? 0 : RayWorkspace;
  if (C->Dimension == 0) return Enumerate_NoParameters(Pi, nullptr, nullptr, nullptr, ws, names);

  ReducedSystem R;
  if (!reduce_system(Pi, C, ws, names, R)) return nullptr;
  const int nb_param = R.nb_param;
  // Variables that remain once the fixed parameters are removed.
  const int dim = (int)Pi->Dimension - R.eliminated;
  // Every parameter is fixed, so one count suffices.
  if (nb_param == 0) return Enumerate_NoParameters(R.P.P, nullptr, R.CT.get(), R.CEq.get(), ws, names);
  if (!R.PP->vertices) return nullptr;

  // One more entry than there are parameters: the sizes and periods of the
  // constant column, which stay unused.
  std::vector<Value> periods(nb_param + 1, 0), box_sizes(nb_param + 1, 0);
  Value det = 1;
  Polyhedron *stretched = R.P.P;
  // Stretches the system until every vertex is integral; det receives the stretch factor.
  Param_Polyhedron_Scale_Integer(R.PP.get(), &stretched, &det, ws);
  // Frees a previously substituted polyhedron but never the caller's Pi.
  R.P.replace(stretched);
  if (!R.P.P) return nullptr;
  // Integral vertices need no period above 1.
  for (int k = 0; k < nb_param; k++) periods[k] = 1;

  EnumerationOwner res;
  for (Param_Chamber *Q = R.PP->chambers; Q; Q = Q->next) {
    // Kept before chamber_domain runs. Without CT, QD is the piece's domain; with CT, it is Q's
    // own domain until it is freed below.
    Polyhedron *QD = Q->domain;
    Polyhedron *D = chamber_domain(Q, R.CT.get(), R.CEq.get(), ws);
    if (!D) continue;
    Enumeration *piece = prepend_piece(res, D, names, "Ehrhart_Quick_Apx_Full_Dim");
    if (!piece) return nullptr;

    // report_counting_overflow clears this flag again.
    overflow_warning_flag = 1;
    // Each box size is the period times dim + 1 - nb_param. For dim 3, two parameters and period
    // 1, that gives 2.
    for (int k = 0; k < nb_param; k++) {
      if (periods[k] == 0)
        box_sizes[k] = 1;
      else
        value_mul_checked(box_sizes[k], periods[k], dim + 1 - nb_param);
    }
    PolyhedronOwner B;
    // An overflow in the box search counts as finding no box.
    PROTECT(overflow_error) {
      B.reset(Polyhedron_Preprocess(QD, box_sizes.data(), ws));
    } ON_UNWIND {
      fprintf(stderr, "Enumerate: arithmetic overflow error.\n");
      B.reset();
    } END_PROTECT
    if ((!B || emptyQ(B.get())) && only_vertices(QD))
      B.reset(Polyhedron_Preprocess2(QD, box_sizes.data(), periods.data(), ws));
    // The piece keeps the constant -1, and the other chambers still go on.
    if (!B || emptyQ(B.get())) {
      printf("Degenerate Domain. Can not continue.\n");
      set_constant(&piece->EP, -1);
      continue;
    }

    // The counts are taken over the whole chamber; the box only chooses the
    // samples.
    DomainOwner L(Polyhedron_Scan(R.P.P, QD, ws));
    PolyhedronOwner universe(Universe_Polyhedron(0));
    DomainOwner LQ(universe ? Polyhedron_Scan(B.get(), universe.get(), ws) : nullptr);
    // With CT, QD belongs to Q and is not needed after the scans; without CT, the piece owns it.
    if (R.CT) {
      Domain_Free(Q->domain);
      Q->domain = nullptr;
    }
    B.reset();

    // dim variables plus the constant and homogeneous columns.
    MallocOwner<Value[]> point((Value *)calloc((size_t)dim + 2, sizeof(Value)));
    if (!point) {
      out_of_memory("Ehrhart_Quick_Apx_Full_Dim");
      return nullptr;
    }
    point[dim + 1] = 1;
    bool overflow = false;
    PROTECT(overflow_error) {
      // Samples over LQ and counts over L, with period 1 for each parameter.
      piece->EP.node = P_Enum(L.get(), LQ.get(), point.get(), 1, nb_param, dim, periods.data());
      piece->EP.d = 0;
    } ON_UNWIND {
      report_counting_overflow();
      overflow = true;
    } END_PROTECT
    if (overflow) return nullptr;
    point.reset();
    L.reset();
    LQ.reset();
    // Dividing by det undoes the stretch.
    evalue_div(&piece->EP, det);
    evalue_reduce(&piece->EP);

    remap_to_context(&piece->EP, R.CT.get());
    if (names) print_polynomial(&piece->EP, names);
  }
  return res.release();
}

Enumeration *Ehrhart_Quick_Apx_Lattice(Matrix *M, Matrix *C, Matrix **validityLattice, int RayWorkspace) {
  *validityLattice = nullptr;
  // C's columns beyond the homogeneous and constant ones are the parameters.
  if (!M || !C || C->NbColumns < 2 || M->NbColumns < C->NbColumns) {
    errormsg1("Ehrhart_Quick_Apx_Lattice", "baddim", "the context does not fit the constraints");
    return nullptr;
  }
  // May produce a validity lattice, to which the context is then compressed.
  MatrixOwner full(full_dimensionize(M, C->NbColumns - 2, validityLattice));
  if (*validityLattice) mpolyhedron_compress_last_vars(C, *validityLattice);
  printf("M_full= \n");
  fflush(stdout);
  if (full)
    Matrix_Print(stderr, "%4ld ", full.get());
  else
    printf("<NULL>\n");
  // Without a full-dimensional system there is nothing to count.
  if (!full) return nullptr;
  PolyhedronOwner P(Constraints2Polyhedron(full.get(), (unsigned)RayWorkspace));
  PolyhedronOwner Q(Constraints2Polyhedron(C, (unsigned)RayWorkspace));
  full.reset();
  if (!P || !Q) return nullptr;
  // Null names turns off the printing of domains and polynomials.
  return Ehrhart_Quick_Apx_Full_Dim(P.get(), Q.get(), (unsigned)RayWorkspace, nullptr);
}

Enumeration *Ehrhart_Quick_Apx_Constraints(Matrix *M, Matrix *C, Matrix **validityLattice, Matrix **parmEqualities,
                                           unsigned int **elimParms, unsigned int RayWorkspace) {
  *validityLattice = nullptr;
  *parmEqualities = nullptr;
  *elimParms = nullptr;
  if (!M || !C) return nullptr;
  // Works on copies, because the removal may replace the matrices.
  Matrix *m = Matrix_Duplicate(M), *c = Matrix_Duplicate(C);
  MatrixOwner Mc(m), Cc(c);
  if (!Mc || !Cc) return nullptr;
  *parmEqualities = Constraints_Remove_parm_eqs(&m, &c, 0, elimParms);
  // The removal may have replaced both copies.
  (void)Mc.release();
  (void)Cc.release();
  // Adopts whatever matrices the removal left.
  Mc.reset(m);
  Cc.reset(c);
  // Without the equality matrix, the lattice step is not run.
  if (!*parmEqualities) return nullptr;
  // Only a contradiction removes rows without returning them as equalities:
  // no parameter value gives a point.
  if (Mc->NbRows == 0 && Cc->NbRows == 0 && (*parmEqualities)->NbRows == 0 && M->NbRows + C->NbRows > 0)
    return Zero_Enumeration(C->NbColumns >= 2 ? C->NbColumns - 2 : 0, RayWorkspace);
  return Ehrhart_Quick_Apx_Lattice(Mc.get(), Cc.get(), validityLattice, (int)RayWorkspace);
}
