// Lattices and normal forms: the integer-matrix toolbox, the lower column
// Hermite and Smith forms, integer linear systems and lattice operations.
//
// Ownership: every matrix, vector or lattice returned (as a result or through
// an out argument) is new and the caller frees it with Matrix_Free or
// Vector_Free; arguments are borrowed and left as they were, except by the
// in-place rearrangements. A result that Matrix_Alloc cannot provide is null
// (reported there). Indices are 0-based and must lie inside the matrix.
//
// The normal forms here are not the Hermite routines of source/arith/
// hermite.cpp (hermite, DomLeftHermite, DomRightHermite) and do not call
// them: their pivot rules are fixed so that the unimodular factors, not only
// the forms, are determined. Every product and sum of their eliminations is
// checked exactly and raises overflow_error, from the routine named in each
// comment, only when a result leaves 64 bits.
#ifndef HEDRONA_LATTICE_H
#define HEDRONA_LATTICE_H

#include "hedrona/arith.h"
#include "hedrona/matrix.h"
#include "hedrona/polyhedron.h"

HEDRONA_API_BEGIN

// ---- least common multiple --------------------------------------------------

// *out = lcm(a, b), positive when both are non-zero. The lcm with 0 is the
// other operand, sign kept (Lcm3(0, -6) = -6, Lcm3(0, 0) = 0). The product of
// the magnitudes is checked and raises overflow_error from Lcm3.
void Lcm3(Value a, Value b, HD_KEEP Value *out);
// The same in a new heap Value, released with free; null (after a message on
// standard error) when it cannot be allocated.
HD_GIVE Value *Lcm_Alloc(Value a, Value b);

// ---- construction and copying -----------------------------------------------

HD_GIVE Matrix *Matrix_NewIdentity(unsigned n);
HD_GIVE Matrix *Matrix_Duplicate(HD_KEEP const Matrix *M);
HD_GIVE Matrix *Matrix_Transposed(HD_KEEP const Matrix *M);
HD_GIVE Matrix *Matrix_AppendZeroRow(HD_KEEP const Matrix *M);
HD_GIVE Matrix *Matrix_AppendZeroColumn(HD_KEEP const Matrix *M);
// M without row r (the rows below move up), without column c, or without the
// k columns c..c+k-1.
HD_GIVE Matrix *Matrix_DeleteRow(HD_KEEP const Matrix *M, int r);
HD_GIVE Matrix *Matrix_DeleteColumn(HD_KEEP const Matrix *M, int c);
HD_GIVE Matrix *Matrix_DeleteColumns(HD_KEEP const Matrix *M, int c, int k);
// The leading (rows-1) x (columns-1) block: a homogeneous lattice's linear part.
HD_GIVE Matrix *Matrix_DropLastRowColumn(HD_KEEP const Matrix *M);
// n x n: the leading n x n block of M when M has at least n rows; otherwise
// M (taken to be square, m x m) padded with identity rows and columns.
HD_GIVE Matrix *Matrix_ResizeSquare(HD_KEEP const Matrix *M, int n);
// A copy with the homogeneous coordinate moved: direction 1 brings the last
// column to the front and then the last row to the top; any other direction
// sends the first column to the end and then the first row to the bottom. The
// two undo each other.
HD_GIVE Matrix *Matrix_RotateHomogeneous(HD_KEEP const Matrix *M, int direction);

// ---- in-place rearrangements ------------------------------------------------

void Matrix_SwapRows(HD_KEEP Matrix *M, int r1, int r2);
void Matrix_SwapColumns(HD_KEEP Matrix *M, int c1, int c2);
// Row r becomes the last row; the rows after it move up one place.
void Matrix_RowToBottom(HD_KEEP Matrix *M, int r);
// Row r becomes row 0; the rows before it move down one place.
void Matrix_RowToTop(HD_KEEP Matrix *M, int r);
// In every row, entry c becomes entry 0; the entries before it move right.
void Matrix_ColumnToFront(HD_KEEP Matrix *M, int c);
// In every row, entry c becomes the last; the entries after it move left.
void Matrix_ColumnToEnd(HD_KEEP Matrix *M, int c);

// ---- tests --------------------------------------------------------------------

// 1 when every entry (the corner included) is a multiple of the bottom-right
// entry d (only 0 is a multiple of d = 0), else 0; 1 for a matrix without rows.
// Tells whether a homogeneous rational matrix with its common denominator in
// the corner is integral.
int Matrix_IsIntegral(HD_KEEP const Matrix *M);

// ---- Hermite and Smith normal forms -------------------------------------------
//
// The pivot of step k is always the diagonal position (k-1, k-1). Searches
// take the smallest non-zero magnitude, the pivot itself on a tie and
// otherwise the position nearest to it. A magnitude of -2^63 raises
// overflow_error from the search.

// Pivot search down column k-1 (1-based k) of an n x m row-major block, in
// rows k..n-1: 0 when k >= n or they are all 0, k when the pivot entry is
// non-zero and no larger in magnitude than the smallest of them, else the
// 1-based row of that smallest one. Raises from petit_c.
int petit_c(HD_KEEP const Value *block, int n, int m, int k);
// The same along row k-1, in columns k..m-1 (1-based result). Raises from
// petit_l.
int petit_l(HD_KEEP const Value *block, int m, int k);

// Lower column Hermite form A = H.U: H n x m lower triangular with a
// non-negative diagonal, entries left of a positive diagonal entry reduced
// into 0..H[i][i]-1 (rows below min(n, m) are not reduced); U m x m
// unimodular. Raises from ColumnHermite (eliminations) or petit_c (search).
void ColumnHermite(HD_KEEP const Matrix *A, HD_GIVE Matrix **H, HD_GIVE Matrix **U);
// Smith form A = U.S.V: S n x m diagonal, non-negative, non-zero entries
// first, each dividing the next; U n x n and V m x m unimodular. Raises from
// SmithForm, petit_c, petit_l or encore (the divisibility scan).
void SmithForm(HD_KEEP const Matrix *A, HD_GIVE Matrix **U, HD_GIVE Matrix **V, HD_GIVE Matrix **S);

// ---- lattices -------------------------------------------------------------------
//
// A lattice of dimension d is a (d+1) x (d+1) homogeneous matrix [[A, t],
// [0, 1]] standing for {A.z + t : z integer}. Its canonical form is the one
// of Lattice_HermiteForm. Argument errors of the lattice operations are fixed
// messages on standard error (Pol_status is not touched), after which the
// operation returns the empty lattice.
typedef Matrix Lattice;

// L = H.U with L's translation kept in the last column and reduced modulo
// the diagonal of the linear part's column Hermite form; U unimodular.
void Lattice_HermiteForm(HD_KEEP const Lattice *L, HD_GIVE Matrix **H, HD_GIVE Matrix **U);
// L = U.S.V with U = [[U', 0], [0, 1]], S = [[D, s], [0, 1]] (D the Smith
// form of the linear part, 0 <= s_i < D[i][i] where D[i][i] > 0) and the
// quotients of that reduction in V's last column. Writes two lines per
// coordinate on standard output, " pourcent t quotient u" before and
// "apres  pourcent t quotient u" after the sign correction; other code
// (and its expected output) relies on them.
void Lattice_SmithForm(HD_KEEP const Lattice *L, HD_GIVE Matrix **U, HD_GIVE Matrix **V, HD_GIVE Matrix **S);
// 1 when L, homogeneous coordinate brought to the front, is lower triangular
// with every entry left of the diagonal smaller (signed) than the diagonal
// entry; it tells callers that Lattice_HermiteForm can be skipped. 0 for a
// matrix with more rows than columns.
int Lattice_InHermiteForm(HD_KEEP const Lattice *L);
// 1 when the column Hermite form of A (n <= m expected) has no zero among
// its n diagonal entries; 0 otherwise, and for n > m (rank at most m < n).
int Matrix_IsFullRank(HD_KEEP const Matrix *A);

// The n x n empty lattice: zero but for a 1 in the corner (n >= 1).
HD_GIVE Lattice *Lattice_NewEmpty(int n);
// 1 when the linear part is all 0 and the corner is 1, whatever the
// translation. The 1 x 1 lattice [1] (dimension 0) therefore counts as empty.
int Lattice_IsEmpty(HD_KEEP const Lattice *L);
// 1 when L is square with last row 0 ... 0 1 ([1] for 1 x 1).
int Lattice_IsProper(HD_KEEP const Lattice *L);
// 1 when L has one row or a zero translation.
int Lattice_IsLinear(HD_KEEP const Lattice *L);
// 1 when the last columns of A and B agree on every row of A (0 when B has
// fewer rows).
int Lattice_SameTranslation(HD_KEEP const Lattice *A, HD_KEEP const Lattice *B);
// 1 when the Hermite forms of A and B agree over A's shape (0 when B is
// smaller).
int Lattice_Equal(HD_KEEP const Lattice *A, HD_KEEP const Lattice *B);
// 1 when A is a subset of B.
int Lattice_IsSubset(HD_KEEP const Lattice *A, HD_KEEP const Lattice *B);
// X intersected with Y, in Hermite form; the empty lattice when they do not
// meet or (after a message) when they are not square lattices of one size.
HD_GIVE Lattice *LatticeIntersection(HD_KEEP const Lattice *X, HD_KEEP const Lattice *Y);
// F(L) for a square homogeneous F of L's size, not normalized: F.L when F is
// integral (corner 1), else the preimage under F's inverse. The empty lattice
// when the sizes differ or F is not invertible.
HD_GIVE Lattice *Lattice_Image(HD_KEEP const Lattice *L, HD_KEEP const Matrix *F);
// {x : G(x) in L} for G (d+1) x (e+1) with its denominator in the corner, as
// an (e+1) x (e+1) lattice, not normalized. Raises from LatticePreimage when
// a scaled entry leaves 64 bits.
HD_GIVE Lattice *LatticePreimage(HD_KEEP const Lattice *L, HD_KEEP const Matrix *G);
// The dimension of P's affine hull (-1 for an empty P) and, in *B, a
// homogeneous (d+1) x (d+1) matrix whose first columns span that hull's
// direction and which carries P's equalities. P is completed in place when it
// holds its constraints only. Raises from FindHermiteBasisofDomain.
int FindHermiteBasisofDomain(HD_KEEP Polyhedron *P, HD_GIVE Matrix **B);

// ---- integer linear systems --------------------------------------------------

// M is (m+1) x (n+1): rows 0..m-1 are the equations sum_j M[i][j].x_j +
// M[i][n] = 0 (the last row is not read). Returns the rank r and, in
// *kernel, an n x (n-r) basis of the integer solutions of the homogeneous
// system (0 x 0 when r = n) and, in *solution, one integer solution; or -1,
// a 0 x 0 kernel and a zero-length solution when there is none. Raises from
// SolveIntegerSystem when the substitution or a product leaves 64 bits.
int SolveIntegerSystem(HD_KEEP const Matrix *M, HD_GIVE Matrix **kernel, HD_GIVE Vector **solution);
// The number r of rows of a maximal independent set of A's rows (n x m),
// chosen greedily in row order, and in *basis an m x m unimodular matrix
// whose first r columns span A's rational row space. 0 and the identity for
// a matrix without rows or with zero rows only.
int Matrix_RowSpaceBasis(HD_KEEP const Matrix *A, HD_GIVE Matrix **basis);

// ---- lattice unions -----------------------------------------------------------
//
// A union of lattices of one size as a singly linked list; null is the empty
// union. Every list returned is new and owned by the caller, who releases it
// (lattices included) with LatticeUnion_Release. Argument errors are fixed
// messages on standard error, after which the operation returns null.

struct LatticeUnion {
  Lattice *lattice;    // owned by the record
  LatticeUnion *next;  // null at the end
};

// A record with null lattice and next; null after a message when memory runs
// out.
HD_GIVE LatticeUnion *LatticeUnion_NewNode(void);
// Releases every record of the list and its lattice; null is ignored.
void LatticeUnion_Release(HD_TAKE LatticeUnion *list);
// Each lattice with Matrix_Print and the given format, nothing in between.
void LatticeUnion_Print(HD_KEEP FILE *out, HD_KEEP const char *format, HD_KEEP LatticeUnion *list);
// X as the cosets of I = X intersected with Y: I itself (in the basis of the
// Smith factorisation, not normalized), then its translates in Hermite form.
// Null after a message when X and Y do not meet. X is used as it is (callers
// normalize it). Raises overflow_error from the normal forms.
HD_GIVE LatticeUnion *Lattice2LatticeUnion(HD_KEEP const Lattice *X, HD_KEEP const Lattice *Y);
// v followed by its translates v + sum j_i.u_i (column i of u's linear part,
// 0 <= j_i < S[i][i], not all 0), each in Hermite form, the coordinates
// varying in order; v is copied.
HD_GIVE LatticeUnion *LatticeUnion_FromCosets(HD_KEEP const Lattice *u, HD_KEEP const Lattice *v,
                                              HD_KEEP const Matrix *S);
// A minus B as a union of translates of A intersected with B, simplified;
// null when it is empty (A inside B) and, after a message, for arguments
// that are not square lattices of one size.
HD_GIVE LatticeUnion *LatticeDifference(HD_KEEP const Lattice *A, HD_KEEP const Lattice *B);
// Merges complete sets of translates of one lattice into the coarser lattice
// they form; consumes the list (lattices in Hermite form expected) and
// returns the merged one.
HD_GIVE LatticeUnion *LatticeUnion_Simplify(HD_TAKE LatticeUnion *list);
// Comparisons for the standard sorts (qsort convention: the arguments point
// at the array elements): 1, -1 or 0 when the first is greater, smaller or
// equal. Int_Compare takes ints; the other two take Lattice pointers and
// compare the lower triangle of the linear part (row by row), respectively
// the last column.
int Int_Compare(HD_KEEP const void *a, HD_KEEP const void *b);
int LatticeLinear_Compare(HD_KEEP const void *a, HD_KEEP const void *b);
int LatticeTranslation_Compare(HD_KEEP const void *a, HD_KEEP const void *b);

HEDRONA_API_END

// ---- owners (C++) -------------------------------------------------------------

namespace hedrona {
using LatticeUnionOwner = Owner<LatticeUnion, LatticeUnion_Release>;
}  // namespace hedrona

#endif
