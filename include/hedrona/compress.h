// Parameter compression: the matrix add-ons it is built from (identities,
// block copies, splitting and eliminating with equalities, column
// permutations, compression of the last columns), integer solutions and
// validity lattices of parametric equalities, the removal of equalities that
// fix parameters, and the full-dimensionizing of constraint systems.
//
// Ownership: every Matrix or array returned is new and belongs to the caller
// (matrices released with Matrix_Free, unsigned arrays with free). An output
// argument `Matrix **out` is filled with a new matrix when *out is null;
// when it points to a matrix, the function writes into that matrix after
// checking its size, and a failed size check stops the process with the
// platform's assertion report (in every build). Functions taking `Matrix **`
// for their main operands (Constraints_Remove_parm_eqs,
// Constraints_fullDimensionize, Polyhedron_Remove_parm_eqs) release the
// matrices or polyhedra they are given and store new ones in their place.
// Other arguments are borrowed and left as they were, except where a comment
// says that they are transformed in place.
//
// Constraint matrices have the layout of the polyhedron rows: column 0 the
// kind (0 equality, 1 inequality), then the variables, then the parameters,
// then the constant; n variables and p parameters make n + p + 2 columns.
// A homogeneous lattice matrix of dimension q is (q + 1) x (q + 1): columns
// are the generators L, the last column the translation t, the last row
// (0, ..., 0, 1); it stands for {L.k + t : k integer}.
//
// Lists of eliminated parameters (elimParms) hold their count first, then
// the 0-based parameter indices in the order in which they were eliminated
// (not necessarily ascending).
#ifndef HEDRONA_COMPRESS_H
#define HEDRONA_COMPRESS_H

#include "hedrona/arith.h"
#include "hedrona/matrix.h"
#include "hedrona/polyhedron.h"

HEDRONA_API_BEGIN

// ---- identities and copies ----------------------------------------------------

HD_GIVE Matrix *Identity_Matrix(unsigned int dim);
// *I = a new dim x dim identity, or the top-left dim x dim block of the given
// *I overwritten with the identity (the rest kept).
void Matrix_identity(unsigned int dim, HD_KEEP Matrix **I);
// Rows sr..er-1 and columns sc..ec-1 of M into the top-left of *sub (a new
// (er - sr) x (ec - sc) matrix when *sub is null).
void Matrix_subMatrix(HD_KEEP Matrix *M, unsigned int sr, unsigned int sc, unsigned int er, unsigned int ec,
                      HD_KEEP Matrix **sub);
// Every row of M into *Cl (a new matrix of M's shape when null).
void Matrix_clone(HD_KEEP Matrix *M, HD_KEEP Matrix **Cl);
// The nbR x nbC block of M1 at (sr1, sc1) into M2 at (sr2, sc2); the blocks
// must lie inside both matrices.
void Matrix_copySubMatrix(HD_KEEP Matrix *M1, unsigned int sr1, unsigned int sc1, unsigned int nbR,
                          unsigned int nbC, HD_KEEP Matrix *M2, unsigned int sr2, unsigned int sc2);
// Negates every entry of M in place.
void Matrix_negate(HD_KEEP Matrix *M);

// ---- splitting and eliminating ----------------------------------------------

// New *Eqs (the rows of M of kind 0) and *Ineqs (all others), in M's order.
// Whatever *Eqs and *Ineqs pointed to is not looked at.
void split_constraints(HD_KEEP Matrix *M, HD_KEEP Matrix **Eqs, HD_KEEP Matrix **Ineqs);
// Removes variable var from row vrow of V (in place) with the equality in
// row erow of E. The row of V is only multiplied by a positive factor, so an
// inequality keeps its sense. Raises overflow_error from
// eliminate_var_with_constr.
void eliminate_var_with_constr(HD_KEEP Matrix *E, unsigned int erow, HD_KEEP Matrix *V, unsigned int vrow,
                               unsigned int var);
// Gaussian elimination of the first Eqs->NbRows variables from Ineqs with the
// equalities of Eqs, both transformed in place (Eqs left in echelon form over
// those variables). 0 when some variable has no pivot left.
int Constraints_eliminateFirstVars(HD_KEEP Matrix *Eqs, HD_KEEP Matrix *Ineqs);
// Each row's last q entries (the block ending with the constant) replaced by
// that segment times the square q x q compression matrix, in place.
void mpolyhedron_compress_last_vars(HD_KEEP Matrix *M, HD_KEEP Matrix *compression);

// ---- choosing what to eliminate -----------------------------------------------

// The first (in numeric order) mask of Eqs->NbRows columns among start..end
// that are linearly independent in Eqs (bit j for column start + j), or 0.
unsigned long long eliminable_vars(HD_KEEP Matrix *Eqs, unsigned int start, unsigned int end);
// A new array of Eqs->NbColumns - 1 entries mapping each old position (after
// column 0) to its new one: the eliminable variables first, then the
// parameters, then the other variables, the constant last. Null when no set
// of variables can be eliminated.
HD_GIVE unsigned int *elimination_permutation(HD_KEEP Matrix *Eqs, unsigned int nbParms);
// New array of last + 1 entries: the variables not in the list elim keep
// their order, the parameters follow, the listed variables go last before
// the constant (entry last).
HD_GIVE unsigned int *elimination_permutation_last(HD_KEEP unsigned int *elim, int nbElim, unsigned int last,
                                                   unsigned int nbParms);
HD_GIVE unsigned int *permutation_inverse(HD_KEEP unsigned int *perm, unsigned int n);
unsigned int bit_count(unsigned long long x);

// ---- permuting columns ------------------------------------------------------

// Cp[i][perm[x] + 1] = C[i][x + 1], kinds kept; *Cp new when null.
void Constraints_permute(HD_KEEP Matrix *C, HD_KEEP unsigned int *perm, HD_KEEP Matrix **Cp);
HD_GIVE Matrix *Constraints_permuteCopy(HD_KEEP Matrix *M, HD_KEEP unsigned int *perm);

// ---- further operations of the family ---------------------------------------

// *inv = g.T^-1 for the least positive g making it integral (g by lcm of the
// row denominators); *inv null and g 0 when T is singular or not square.
// Raises overflow_error from mtransformation_inverse.
void mtransformation_inverse(HD_KEEP Matrix *transf, HD_KEEP Matrix **inv, Value *g);
// A new_dim x new_dim identity with the square M in its bottom-right corner.
HD_GIVE Matrix *mtransformation_expand_left_to_dim(HD_KEEP Matrix *M, int new_dim);
// result[perm[i]][perm[j]] = T[i][j].
HD_GIVE Matrix *mtransformation_permute(HD_KEEP Matrix *transf, HD_KEEP unsigned int *permutation);
// Divides columns 1.. of each row by their gcd in place, printing
// " gcd[i] = g" for each row on standard output.
void Constraints_divideRowGcds(HD_KEEP Matrix *M);
// In place: each constant loses the sum of the negative (inflate),
// respectively positive (deflate), variable coefficients of its row.
void Constraints_inflate(HD_KEEP Matrix *M, unsigned int nbParms);
void Constraints_deflate(HD_KEEP Matrix *M, unsigned int nbParms);
// A basis of the integer kernel of M, as the columns of a new
// M->NbColumns x (kernel dimension) matrix.
HD_GIVE Matrix *Matrix_integerKernel(HD_KEEP Matrix *M);

// ---- integer solutions and validity lattices --------------------------------

// *I = an integer solution (NbColumns - 2 rows, 1 column) of the independent
// equalities Eqs over all their middle columns, or null when there is none
// (a caller-given *I is then released). Null after a message when Eqs has
// more rows than unknowns or dependent rows.
void Equalities_integerSolution(HD_KEEP Matrix *Eqs, HD_KEEP Matrix **I);
// For A (r x a) and B (r x b): *I and *Lb, the u3 and u2 parts of a basis of
// the integer kernel of [[A, 0, Id], [0, B, Id]] (A.u1 = B.u2 = -u3).
void linearInter(HD_KEEP Matrix *A, HD_KEEP Matrix *B, HD_KEEP Matrix **I, HD_KEEP Matrix **Lb);
// *vl = the homogeneous lattice of the parameter values (the columns after
// the first nbVars variables) for which the equalities Eqs have an integer
// solution; null when they have none (a caller-given *vl is then released),
// or after a message when the equalities are not independent over the
// variables.
void Equalities_validityLattice(HD_KEEP Matrix *Eqs, int nbVars, HD_KEEP Matrix **vl);
HD_GIVE Matrix *Equalities_validityLattice_alloc(HD_KEEP Matrix *Eqs, unsigned int nbParms);
// *subLat = the homogeneous lattice of the first k coordinates of lat.
void Lattice_extractSubLattice(HD_KEEP Matrix *lat, unsigned int k, HD_KEEP Matrix **subLat);
// The lattice of the p with M.p + c divisible by d row by row (c and d are
// r x 1).
void congruences_validityLattice(HD_KEEP Matrix *M, HD_KEEP Matrix *c, HD_KEEP Matrix *d, HD_KEEP Matrix **vl);
HD_GIVE Matrix *congruences_validityLattice_alloc(HD_KEEP Matrix *M, HD_KEEP Matrix *c, HD_KEEP Matrix *d);
// diag(l_1, ..., l_b): l_j the least positive step after which column j's
// contribution M[i][j].p_j repeats modulo every d_i.
HD_GIVE Matrix *Congruence_periods(HD_KEEP Matrix *M, HD_KEEP Matrix *d);

// ---- parameter equalities and full-dimensionizing ---------------------------

// Solves the equalities over parameters only (those of the context *Ctxt1
// and those of *M1 without variables) for some parameters and eliminates
// these from every other row. *M1 and *Ctxt1 are replaced by the remaining
// rows, *elimParms by a new list of the eliminated parameters (elimination
// order). Returns the equalities used, in *M1's width when renderSpace is
// non-zero, the context's otherwise.
// Contradictory equalities (for instance 0.p + 5 = 0) are reported on the
// standard streams and give 0-row matrices for the result, *M1 and *Ctxt1,
// with the list (0): after that message a 0-row *M1 means "no solution", not
// "no constraint". After a failed allocation (reported) the result is null
// and *M1, *Ctxt1 stay in place, possibly partly transformed.
HD_GIVE Matrix *Constraints_Remove_parm_eqs(HD_KEEP Matrix **M1, HD_KEEP Matrix **Ctxt1, int renderSpace,
                                            HD_KEEP unsigned int **elimParms);
// The same on polyhedra: returns the polyhedron of the equalities removed,
// and replaces *P and *C (releasing them) when there were any. When both
// carry constraint-tracking flags, the new polyhedra are constraints-only.
// A contradiction removes nothing: *P and *C keep their equalities (their
// intersection stays empty) and the result is the universe.
HD_GIVE Polyhedron *Polyhedron_Remove_parm_eqs(HD_KEEP Polyhedron **P, HD_KEEP Polyhedron **C, int renderSpace,
                                               HD_KEEP unsigned int **elimParms, unsigned int RayWorkspace);
// *newM = M without the columns of the parameters listed in elimParms (in any
// order).
void Constraints_removeElimCols(HD_KEEP Matrix *M, unsigned int nbVars, HD_KEEP unsigned int *elimParms,
                                HD_KEEP Matrix **newM);
// Removes the parameter equalities (*ParmEqs, *elimParms, *C without the
// eliminated parameters), then eliminates variables with the remaining
// equalities (*Eqs) after compressing (parameters, other variables) by
// their validity lattice *VL, whose first *C->NbColumns - 2 coordinates are
// the compressed parameters. *M becomes the full-dimensional inequalities
// over (remaining variables, compressed parameters). *VL is null when the
// equalities have no integer solution, or after a message when no set of
// variables can be eliminated or the equalities are dependent; *M and *C are
// then as after the parameter equalities were removed. Contradictory
// parameter equalities leave *M and *C with 0 rows after their message (no
// solution) and *VL the identity. elimVars and RayWorkspace are not used.
void Constraints_fullDimensionize(HD_KEEP Matrix **M, HD_KEEP Matrix **C, HD_KEEP Matrix **VL,
                                  HD_KEEP Matrix **Eqs, HD_KEEP Matrix **ParmEqs, HD_KEEP unsigned int **elimVars,
                                  HD_KEEP unsigned int **elimParms, int RayWorkspace);
// The variable elimination alone on one matrix: the new full-dimensional
// inequalities and *VL, the new (nbParms + 1)^2 lattice of the compressed
// parameters. Null (and *VL null) when the equalities have no integer
// solution, or after a message when they cannot be eliminated.
HD_GIVE Matrix *full_dimensionize(HD_KEEP Matrix *M, unsigned int nbParms, HD_KEEP Matrix **VL);

HEDRONA_API_END

#endif
