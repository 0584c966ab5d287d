// Full-dimensionizing: the equalities that involve variables eliminate as
// many variables, after the other coordinates have been compressed onto the
// equalities' validity lattice so that the elimination stays integral.
#include <cstdlib>

#include "hedrona/compress.h"
#include "hedrona/lattice.h"
#include "arith/report.h"
#include "arith/assertion.h"

using namespace hedrona;

namespace {

// The inequalities after elimination, over (eliminated variables, compressed
// parameters, remaining variables), rebuilt as kind 1, remaining variables,
// parameters, constant.
Matrix *full_dimensional_rows(const Matrix *Ineqs, unsigned k, unsigned nbParms) {
  // The input columns are kind, k eliminated variables, nbParms parameters, rest remaining
  // variables and the constant. The output drops the eliminated columns and moves the remaining
  // variables ahead of the parameters. Example: W = 8, k = 2 and nbParms = 2 give rest = 2 and an
  // output width of 6. Every output row is an inequality, so its kind is 1.
  const unsigned W = Ineqs->NbColumns, rest = W - k - nbParms - 2;
  Matrix *R = Matrix_Alloc(Ineqs->NbRows, rest + nbParms + 2);
  if (!R) return nullptr;
  for (unsigned i = 0; i < Ineqs->NbRows; i++) {
    const Value *from = Ineqs->p[i];
    Value *to = R->p[i];
    to[0] = 1;
    if (rest) Vector_Copy(from + 1 + k + nbParms, to + 1, rest);
    if (nbParms) Vector_Copy(from + 1 + k, to + 1 + rest, nbParms);
    to[rest + nbParms + 1] = from[W - 1];
  }
  return R;
}

// Equalities and inequalities with the eliminable variables first, the
// parameters next; null after a message when no set can be eliminated.
bool permute_for_elimination(Matrix *Eqs, Matrix *Ineqs, unsigned nbParms, const char *fn, MatrixOwner &permEqs,
                             MatrixOwner &permIneqs) {
  // The permutation is freed when perm goes out of scope. Each constraint matrix is permuted into
  // a new copy, and the matrices passed in are left unchanged.
  MallocOwner<unsigned[]> perm(elimination_permutation(Eqs, nbParms));
  if (!perm) {
    errormsg1(fn, "baddim", "no set of variables can be eliminated");
    return false;
  }
  permEqs.reset(Constraints_permuteCopy(Eqs, perm.get()));
  permIneqs.reset(Constraints_permuteCopy(Ineqs, perm.get()));
  // Failing to copy either matrix also returns false, with no message. Whatever copy was made
  // stays in its owner.
  return permEqs && permIneqs;
}

}  // namespace

void Constraints_fullDimensionize(Matrix **M, Matrix **C, Matrix **VL, Matrix **Eqs, Matrix **ParmEqs,
                                  unsigned int **elimVars, unsigned int **elimParms, int RayWorkspace) {
  static const char fn[] = "Constraints_fullDimensionize";
  (void)elimVars;
  (void)RayWorkspace;
  // The variable count is taken before parameter equalities are removed, as the difference between
  // the widths of M and C.
  const unsigned nbVars = (*M)->NbColumns >= (*C)->NbColumns ? (*M)->NbColumns - (*C)->NbColumns : 0;
  *ParmEqs = Constraints_Remove_parm_eqs(M, C, 0, elimParms);
  if (!*ParmEqs || (*M)->NbColumns == 0) return;
  // When parameters were eliminated, both M and C are rebuilt without their columns. The old
  // matrices are freed only once both new ones exist, so a failure leaves the pair consistent.
  if (*elimParms) {
    Matrix *m = nullptr, *c = nullptr;
    Constraints_removeElimCols(*M, nbVars, *elimParms, &m);
    MatrixOwner newM(m);
    Constraints_removeElimCols(*C, 0, *elimParms, &c);
    MatrixOwner newC(c);
    if (!newM || !newC) return;
    Matrix_Free(*M);
    Matrix_Free(*C);
    *M = newM.release();
    *C = newC.release();
  }
  Matrix *eqs = nullptr, *ineqs = nullptr;
  split_constraints(*M, &eqs, &ineqs);
  *Eqs = eqs;
  MatrixOwner Ineqs(ineqs);
  if (!*Eqs || !Ineqs) return;
  // C holds kind, parameters and constant, hence the -2. k is the number of equalities, which is
  // also the number of variables to eliminate.
  const unsigned nbParms = (*C)->NbColumns - 2, k = (*Eqs)->NbRows;
  // With no equalities, M stays as it is and VL is the identity. An existing *VL has its top-left
  // block overwritten.
  if (k == 0) {
    Matrix_identity(nbParms + 1, VL);
    return;
  }
  MatrixOwner permEqs, permIneqs;
  if (!permute_for_elimination(*Eqs, Ineqs.get(), nbParms, fn, permEqs, permIneqs)) {
    // On failure, *VL is freed and set to null so the caller never sees a lattice for the wrong
    // system.
    if (*VL) Matrix_Free(*VL);
    *VL = nullptr;
    return;
  }
  Equalities_validityLattice(permEqs.get(), (int)k, VL);
  if (!*VL) return;
  // Both the equalities and the inequalities are re-expressed on the lattice before elimination,
  // so that the elimination stays integral.
  mpolyhedron_compress_last_vars(permEqs.get(), *VL);
  mpolyhedron_compress_last_vars(permIneqs.get(), *VL);
  // A failed elimination stops the process through the assertion report instead of returning.
  HEDRONA_ASSERT(Constraints_eliminateFirstVars(permEqs.get(), permIneqs.get()),
                  "Constraints_eliminateFirstVars(permutedEqs, permutedIneqs)",
                  "void Constraints_fullDimensionize(Matrix **, Matrix **, Matrix **, Matrix **, Matrix **, "
                  "unsigned int **, unsigned int **, int)");
  // M is replaced only after the new rows exist. *Eqs keeps the unpermuted equalities, and the
  // caller owns them.
  Matrix *result = full_dimensional_rows(permIneqs.get(), k, nbParms);
  if (!result) return;
  Matrix_Free(*M);
  *M = result;
}

// Returns a new matrix and leaves M untouched. *VL is null on every failure.
Matrix *full_dimensionize(Matrix *M, unsigned int nbParms, Matrix **VL) {
  *VL = nullptr;
  Matrix *eqs = nullptr, *ineqs = nullptr;
  split_constraints(M, &eqs, &ineqs);
  MatrixOwner Eqs(eqs), Ineqs(ineqs);
  if (!Eqs || !Ineqs) return nullptr;
  if (Eqs->NbRows == 0) {
    // Without equalities, the inequalities are returned as split, together with an identity
    // lattice.
    if (!(*VL = Identity_Matrix(nbParms + 1))) return nullptr;
    return Ineqs.release();
  }
  const unsigned k = Eqs->NbRows;
  MatrixOwner permEqs, permIneqs;
  if (!permute_for_elimination(Eqs.get(), Ineqs.get(), nbParms, "full_dimensionize", permEqs, permIneqs))
    return nullptr;
  Matrix *w = nullptr;
  Equalities_validityLattice(permEqs.get(), (int)k, &w);
  MatrixOwner W(w);
  if (!W) return nullptr;
  mpolyhedron_compress_last_vars(permEqs.get(), W.get());
  mpolyhedron_compress_last_vars(permIneqs.get(), W.get());
  if (!Constraints_eliminateFirstVars(permEqs.get(), permIneqs.get())) {
    fprintf(stderr, "full-dimensionize > variable elimination failed. \n");
    return nullptr;
  }
  MatrixOwner result(full_dimensional_rows(permIneqs.get(), k, nbParms));
  // The (nbParms+1)-square lattice keeps W's first nbParms rows and columns, its last column and
  // its corner. Example: a 4×4 W with nbParms = 2 keeps columns 0, 1 and 3 of rows 0, 1 and 3.
  MatrixOwner lattice(Matrix_Alloc(nbParms + 1, nbParms + 1));
  if (!result || !lattice) return nullptr;
  const unsigned last = W->NbColumns - 1;
  for (unsigned i = 0; i < nbParms; i++) {
    for (unsigned j = 0; j < nbParms; j++) lattice->p[i][j] = W->p[i][j];
    lattice->p[i][nbParms] = W->p[i][last];
  }
  lattice->p[nbParms][nbParms] = W->p[last][last];
  *VL = lattice.release();
  return result.release();
}
