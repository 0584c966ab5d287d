// Equalities that involve parameters only fix some parameters as functions of
// the others: they are solved one parameter at a time and the solved
// parameters are eliminated from every other constraint.
#include <algorithm>
#include <cstdlib>

#include "hedrona/compress.h"
#include "hedrona/lattice.h"
#include "arith/report.h"
#include "arith/assertion.h"

using namespace hedrona;

namespace {

// Kind mark of the rows of M that leave it (moved to the equalities, or 0).
constexpr Value REMOVED = 2;

// Returns a malloc'd one-entry list whose element 0, the count of eliminated parameters, is zero.
// Returns nullptr after reporting when allocation fails.
unsigned *count_only_list() {
  unsigned *list = (unsigned *)malloc(sizeof(unsigned));
  if (!list) {
    out_of_memory("Constraints_Remove_parm_eqs");
    return nullptr;
  }
  list[0] = 0;
  return list;
}

// The rows of M whose kind passes keep(kind), in order.
Matrix *kept_rows(const Matrix *M, bool (*keep)(Value)) {
  // Two passes: the first counts the kept rows so that R is allocated at exactly that height, and
  // the second copies them. Returns nullptr if that allocation fails.
  unsigned n = 0;
  for (unsigned i = 0; i < M->NbRows; i++)
    if (keep(M->p[i][0])) n++;
  Matrix *R = Matrix_Alloc(n, M->NbColumns);
  if (!R) return nullptr;
  unsigned k = 0;
  for (unsigned i = 0; i < M->NbRows; i++)
    if (keep(M->p[i][0])) Vector_Copy(M->p[i], R->p[k++], M->NbColumns);
  return R;
}

}  // namespace

// M's columns are kind, n variables, the parameters and the constant, and C holds the kind, the
// same parameters and the constant. Parameter-only equalities of both are solved one parameter at
// a time, and each solved parameter is eliminated from the remaining rows of M and C. On success
// *M1 and *Ctxt1 are freed and replaced, and *elimParms receives a malloc'd list whose element 0
// is the count, followed by the parameter indices in elimination order.
Matrix *Constraints_Remove_parm_eqs(Matrix **M1, Matrix **Ctxt1, int renderSpace, unsigned int **elimParms) {
  static const char fn[] = "Constraints_Remove_parm_eqs";
  Matrix *M = *M1, *C = *Ctxt1;
  // The system must be at least as wide as the context, and the context needs at least a kind
  // column and a constant column.
  if (M->NbColumns < C->NbColumns || C->NbColumns < 2) {
    errormsg1(fn, "diffdim", "context wider than the system");
    return nullptr;
  }
  // Example: wM = 7 and wC = 4 give n = 3. In M, columns 1..3 are variables, 4..5 are parameters
  // and 6 is the constant.
  const unsigned n = M->NbColumns - C->NbColumns, wC = C->NbColumns, wM = M->NbColumns;

  // Classify. A parameter equality's first non-zero entry (kind included)
  // lies among the parameters or the constant; a zero row is trivial.
  unsigned nbParmEqs = 0, nbCtxtEqs = 0;
  bool trivial = false;
  for (unsigned i = 0; i < M->NbRows; i++) {
    // Inequalities have kind 1, so their first non-zero entry is column 0. A first non-zero past n
    // therefore means an equality with no variable coefficient. With n = 3, the row
    // [0,0,0,0,1,-1,2] has first = 4.
    const int first = First_Non_Zero(M->p[i], (int)wM);
    if (first < 0) trivial = true;
    else if ((unsigned)first > n) nbParmEqs++;
  }
  for (unsigned i = 0; i < C->NbRows; i++) {
    // Only context equalities (kind 0) count here.
    if (C->p[i][0] != 0) continue;
    if (First_Non_Zero(C->p[i], (int)wC) < 0) trivial = true;
    else nbCtxtEqs++;
  }
  // Nothing to solve or drop: M and C are left untouched, the list is empty and an empty matrix is
  // returned.
  if (nbParmEqs == 0 && nbCtxtEqs == 0 && !trivial) {
    *elimParms = count_only_list();
    return Matrix_Alloc(0, renderSpace ? wM : wC);
  }

  // The equalities over the parameters, in the context's width (Eqs) and in
  // the system's (EqsM): context equalities first, then those of M.
  const unsigned nbEqs = nbCtxtEqs + nbParmEqs;
  MatrixOwner Eqs(Matrix_Alloc(nbEqs, wC)), EqsM(Matrix_Alloc(nbEqs, wM));
  if (!Eqs || !EqsM) return nullptr;
  unsigned row = 0;
  for (unsigned i = 0; i < C->NbRows; i++) {
    // Uses the same test as the counting loop, so row ends at exactly nbEqs.
    if (C->p[i][0] != 0 || First_Non_Zero(C->p[i], (int)wC) < 0) continue;
    Vector_Copy(C->p[i], Eqs->p[row], wC);
    Vector_Copy(C->p[i] + 1, EqsM->p[row] + n + 1, wC - 1);
    row++;
  }
  for (unsigned i = 0; i < M->NbRows; i++) {
    const int first = First_Non_Zero(M->p[i], (int)wM);
    if (first < 0) {
      // Zero rows leave M without becoming equalities.
      M->p[i][0] = REMOVED;
    } else if ((unsigned)first > n) {
      Vector_Copy(M->p[i] + n + 1, Eqs->p[row] + 1, wC - 1);
      Vector_Copy(M->p[i], EqsM->p[row], wM);
      M->p[i][0] = REMOVED;
      row++;
    }
  }

  MallocOwner<unsigned[]> list((unsigned *)malloc((nbEqs + 1) * sizeof(unsigned)));
  if (!list) {
    out_of_memory(fn);
    return nullptr;
  }
  list[0] = 0;
  for (unsigned j = 0; j < nbEqs; j++) {
    // A row reduced to zero by earlier pivots is skipped. Otherwise column k is either a parameter
    // column or the constant column.
    const int k = First_Non_Zero(Eqs->p[j], (int)wC);
    if (k < 0) continue;  // made 0 by earlier eliminations
    // Only the constant is left, which reads c = 0 with c non-zero, so the system has no solution.
    // Both inputs are then replaced by empty matrices of their widths, and the list and the
    // returned matrix are empty.
    if ((unsigned)k == wC - 1) {
      printf("Contradiction in %dth row of Eqs: ", (int)j);
      printf("Eqs= \n");
      fflush(stdout);
      Matrix_Print(stderr, "%4ld ", Eqs.get());
      MatrixOwner noM(Matrix_Alloc(0, wM)), noC(Matrix_Alloc(0, wC));
      unsigned *none = count_only_list();
      if (!noM || !noC || !none) {
        free(none);
        return nullptr;
      }
      Matrix_Free(*M1);
      Matrix_Free(*Ctxt1);
      *M1 = noM.release();
      *Ctxt1 = noC.release();
      *elimParms = none;
      return Matrix_Alloc(0, renderSpace == 1 ? wM : wC);
    }
    // Parameter indices start at 0 after the kind column. In EqsM the same parameter sits n
    // columns further right, hence parm + n below.
    const unsigned parm = (unsigned)k - 1;
    list[++list[0]] = parm;
    // Row j becomes the pivot for parm in both widths. Clearing parm from every other equality
    // means later rows pick a different first non-zero column, so no parameter is listed twice.
    for (unsigned r = 0; r < nbEqs; r++) {
      if (r == j) continue;
      eliminate_var_with_constr(Eqs.get(), j, Eqs.get(), r, parm);
      eliminate_var_with_constr(EqsM.get(), j, EqsM.get(), r, parm + n);
    }
    // Only C's inequalities are rewritten, because all context equalities were moved into Eqs.
    for (unsigned r = 0; r < C->NbRows; r++)
      if (C->p[r][0] != 0) eliminate_var_with_constr(Eqs.get(), j, C, r, parm);
    // Rows marked REMOVED are skipped because they leave M.
    for (unsigned r = 0; r < M->NbRows; r++)
      if (M->p[r][0] != REMOVED) eliminate_var_with_constr(EqsM.get(), j, M, r, parm + n);
  }

  // Shrinks the list to count + 1 entries. If realloc fails, the larger block stays valid and is
  // kept.
  unsigned *shrunk = (unsigned *)realloc(list.get(), (list[0] + 1) * sizeof(unsigned));
  if (shrunk) {
    (void)list.release();
    list.reset(shrunk);
  } else {
    fprintf(stderr, "Constraints_Remove_parm_eqs > cannot realloc()");
  }

  MatrixOwner newM(kept_rows(M, [](Value kind) { return kind != REMOVED; }));
  // The new context keeps only inequalities, since its equalities were all solved.
  MatrixOwner newC(kept_rows(C, [](Value kind) { return kind != 0; }));
  unsigned nonzero = 0;
  for (unsigned j = 0; j < nbEqs; j++)
    if (!Vector_IsZero(Eqs->p[j], wC)) nonzero++;
  MatrixOwner result(Matrix_Alloc(nonzero, renderSpace ? wM : wC));
  if (!newM || !newC || !result) return nullptr;
  unsigned k = 0;
  for (unsigned j = 0; j < nbEqs; j++) {
    if (Vector_IsZero(Eqs->p[j], wC)) continue;
    // In system width the parameters and constant go after the n variable columns, and the copy
    // starts past the kind column.
    if (renderSpace) Vector_Copy(Eqs->p[j] + 1, result->p[k] + n + 1, wC - 1);
    else Vector_Copy(Eqs->p[j], result->p[k], wC);
    k++;
  }
  Matrix_Free(*M1);
  Matrix_Free(*Ctxt1);
  *M1 = newM.release();
  *Ctxt1 = newC.release();
  *elimParms = list.release();
  return result.release();
}

// Converts both polyhedra to constraints, removes the parameter equalities, and rebuilds the
// polyhedra from the results. The returned polyhedron is built from the solved equalities.
Polyhedron *Polyhedron_Remove_parm_eqs(Polyhedron **P, Polyhedron **C, int renderSpace, unsigned int **elimParms,
                                       unsigned int RayWorkspace) {
  MatrixOwner M(Polyhedron2Constraints(*P)), Ctxt(Polyhedron2Constraints(*C));
  if (!M || !Ctxt) return nullptr;
  // Operands that track their constraints (every polyhedron the builders
  // make) give constraints-only results: the generators are left to whoever
  // needs them.
  const unsigned workspace =
      ((*P)->flags & POLY_CONSTRAINTS_ONLY) && ((*C)->flags & POLY_CONSTRAINTS_ONLY) ? OPT_CONSTRAINTS_ONLY : RayWorkspace;
  // The callee may free and replace both matrices, so the owners hand over raw pointers and take
  // back whatever comes out.
  Matrix *m1 = M.release(), *c1 = Ctxt.release();
  Matrix *e = Constraints_Remove_parm_eqs(&m1, &c1, renderSpace, elimParms);
  M.reset(m1);
  Ctxt.reset(c1);
  MatrixOwner Eqs(e);
  if (!Eqs) return nullptr;
  const unsigned removed = Eqs->NbRows;
  PolyhedronOwner result(Constraints2Polyhedron(Eqs.get(), workspace));
  if (!result) return nullptr;
  // When no equality survives, *P and *C are kept as they were, even if zero rows were dropped
  // from the matrices.
  if (removed > 0) {
    PolyhedronOwner newP(Constraints2Polyhedron(M.get(), workspace)), newC(Constraints2Polyhedron(Ctxt.get(), workspace));
    if (!newP || !newC) return nullptr;
    Polyhedron_Free(*P);
    Polyhedron_Free(*C);
    *P = newP.release();
    *C = newC.release();
  }
  return result.release();
}

// Rows are kind, nbVars variables, the parameters and the constant. Example: nbVars = 1, three
// parameters and the list {2, 2, 0} (count 2, entries 2 and 0). The row [k,v,p0,p1,p2,c] then
// becomes [k,v,p1,c].
void Constraints_removeElimCols(Matrix *M, unsigned int nbVars, unsigned int *elimParms, Matrix **newM) {
  static const char fn[] = "Constraints_removeElimCols";
  const unsigned count = elimParms[0];
  if (count == 0) {
    Matrix_clone(M, newM);
    return;
  }
  if (M->NbColumns < nbVars + 2 + count) {
    errormsg1(fn, "baddim", "more eliminated parameters than parameters");
    return;
  }
  const unsigned nbParms = M->NbColumns - nbVars - 2;
  // The list is in elimination order; the walk needs it ascending.
  MallocOwner<unsigned[]> sorted((unsigned *)malloc(count * sizeof(unsigned)));
  if (!sorted) {
    out_of_memory(fn);
    return;
  }
  std::copy(elimParms + 1, elimParms + 1 + count, sorted.get());
  std::sort(sorted.get(), sorted.get() + count);
  // After sorting, a duplicate index is adjacent to its copy, so one comparison with the previous
  // entry finds it.
  for (unsigned t = 0; t < count; t++)
    if (sorted[t] >= nbParms || (t > 0 && sorted[t] == sorted[t - 1])) {
      errormsg1(fn, "baddim", "eliminated parameter out of range or listed twice");
      return;
    }
  // A caller-supplied *newM must already have count fewer columns than M.
  if (!*newM) {
    if (!(*newM = Matrix_Alloc(M->NbRows, M->NbColumns - count))) return;
  } else {
    HEDRONA_ASSERT((*newM)->NbColumns == M->NbColumns - count, "(*newM)->NbColumns==M->NbColumns - elimParms[0]",
                    "void Constraints_removeElimCols(Matrix *, unsigned int, unsigned int *, Matrix **)");
  }
  for (unsigned i = 0; i < M->NbRows; i++) {
    const Value *from = M->p[i];
    Value *to = (*newM)->p[i];
    // The kind and variable columns are copied unchanged.
    Vector_Copy(from, to, nbVars + 1);
    unsigned next = 0, column = nbVars + 1;
    for (unsigned q = 0; q < nbParms; q++) {
      // sorted is ascending, so a single cursor next tracks the next parameter to skip as q
      // increases.
      if (next < count && sorted[next] == q) {
        next++;
        continue;
      }
      to[column++] = from[nbVars + 1 + q];
    }
    // The constant always goes in the last column.
    to[(*newM)->NbColumns - 1] = from[M->NbColumns - 1];
  }
}
