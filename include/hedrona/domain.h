// Domain operations: finite unions of polyhedra (lists through next) and the
// set operations, images, preimages and costs on them.
//
// Ownership: every domain returned is new (HD_GIVE) and released with
// Domain_Free; a CostRange is released with free. Arguments are borrowed
// (HD_KEEP) and at most completed in place with their generators, except:
// Domain_AddPolyhedron and DomainTightenConstraints consume their domain
// arguments (HD_TAKE); DomSimplify and Stras_DomainSimplify return D itself
// when C is null; the arrays that receive results (Filter, point, the
// bounds, time and order, the rows C of Rays_Mult) and the matrices of
// GaussSimplify are written in place.
#ifndef HEDRONA_DOMAIN_H
#define HEDRONA_DOMAIN_H

#include "hedrona/polyhedron.h"

HEDRONA_API_BEGIN

// ---- set operations -----------------------------------------------------------

// 1 when the first polyhedron of P1 contains the first of P2 (both completed
// in place); the dimension is taken from P1.
int Polyhedron_Contains(HD_KEEP Polyhedron *P1, HD_KEEP Polyhedron *P2);
// Inserts P into D, dropping members that P contains, or P when a member
// contains it. Consumes both arguments and returns the resulting list.
HD_GIVE Polyhedron *Domain_AddPolyhedron(HD_TAKE Polyhedron *P, HD_TAKE Polyhedron *D);
HD_GIVE Polyhedron *DomainIntersection(HD_KEEP Polyhedron *D1, HD_KEEP Polyhedron *D2, unsigned RayWorkspace);
// RayWorkspace is not used.
HD_GIVE Polyhedron *DomainUnion(HD_KEEP Polyhedron *D1, HD_KEEP Polyhedron *D2, unsigned RayWorkspace);
// The integer points of D1 that are not in D2, as a union of polyhedra.
HD_GIVE Polyhedron *DomainDifference(HD_KEEP Polyhedron *D1, HD_KEEP Polyhedron *D2, unsigned RayWorkspace);
// The convex hull of all members of D.
HD_GIVE Polyhedron *DomainConvex(HD_KEEP Polyhedron *D, unsigned RayWorkspace);

// ---- images, preimages and costs ----------------------------------------------

// An affine map from dimension nx to ny is a homogeneous (ny + 1) x (nx + 1)
// matrix: the last column holds the constants, the last row is (0, ..., 0, 1).

// C[i] = [A[i][0], A[i][1..] . F] made primitive over columns 1.., for NbRows
// rows; C's rows hold F->NbColumns + 1 Values.
void Rays_Mult(HD_KEEP Value **A, HD_KEEP Matrix *F, HD_KEEP Value **C, unsigned NbRows);
// The same with F's transpose; C's rows hold F->NbRows + 1 Values.
void Rays_Mult_Transpose(HD_KEEP Value **A, HD_KEEP Matrix *F, HD_KEEP Value **C, unsigned NbRows);
// {x : F.x in P}.
HD_GIVE Polyhedron *Polyhedron_Preimage(HD_KEEP Polyhedron *P, HD_KEEP Matrix *F, unsigned RayWorkspace);
HD_GIVE Polyhedron *DomainPreimage(HD_KEEP Polyhedron *D, HD_KEEP Matrix *F, unsigned RayWorkspace);
// {F.x : x in P}. An invertible F maps both systems directly and gives a
// polyhedron with flags 0; otherwise the generators' images are converted.
HD_GIVE Polyhedron *Polyhedron_Image(HD_KEEP Polyhedron *P, HD_KEEP Matrix *F, unsigned RayWorkspace);
HD_GIVE Polyhedron *DomainImage(HD_KEEP Polyhedron *D, HD_KEEP Matrix *F, unsigned RayWorkspace);

// Range of a linear cost over a polyhedron. A denominator of 0 stands for an
// infinite bound, in the direction of the numerator's sign.
struct CostRange {
  Value max_num;
  Value max_den;
  Value min_num;
  Value min_den;
  int max_index;  // generator where the bound is reached, -1 when none
  int min_index;
};

// The range of Cost (Dimension coefficients, then the constant) over P, read
// off its generators; released with free. Null when memory runs out.
HD_GIVE CostRange *DomainCost(HD_KEEP Polyhedron *P, HD_KEEP Value *Cost);

// ---- simplification in a context and integer tightening ------------------------

// D simplified in the context C: each member P of D keeps only the constraints
// that C does not make unnecessary, so that the result intersected with C is
// D intersected with C. Members that meet no member of C contribute nothing.
// Null D gives null, null C gives D itself (the same pointer). A domain counts
// as empty only when every member is.
HD_GIVE Polyhedron *DomSimplify(HD_KEEP Polyhedron *D, HD_KEEP Polyhedron *C, unsigned RayWorkspace);
// The same without the equality step (an equality of P stays only when the
// redundancy removal of P and C keeps it), inside a handler that re-raises.
// Null D or null C gives D itself.
HD_GIVE Polyhedron *Stras_DomainSimplify(HD_KEEP Polyhedron *D, HD_KEEP Polyhedron *C, unsigned RayWorkspace);
// Marks in Filter the constraints of P that stay irredundant in P intersected
// with Q (or, when that is empty, a set of P's constraints that with Q alone
// describe an empty set). Filter is null or a cleared array with a bit per row
// of P and of Q. Returns 1 when Filter is null or the intersection is not
// empty, 0 when it is empty or memory ran out.
int SimplifyConstraints(HD_KEEP Polyhedron *P, HD_KEEP Polyhedron *Q, HD_KEEP unsigned *Filter, unsigned RayWorkspace);
// Marks further constraints of P in Filter until the marked ones with Q
// describe an empty set. Returns 1 when they do; 0 after a report when no
// constraint is left to select (P does not separate from Q) or memory ran out.
int FindSimple(HD_KEEP Polyhedron *P, HD_KEEP Polyhedron *Q, HD_KEEP unsigned *Filter, unsigned RayWorkspace);
// D with every constraint tightened for integer points (coefficients divided
// by their gcd, constant rounded down; an equality without integer solution
// makes its member empty). Consumes D.
HD_GIVE Polyhedron *DomainTightenConstraints(HD_TAKE Polyhedron *D, unsigned RayWorkspace);

// ---- context alignment, scanning and disjoint domains ---------------------------

// Every member of the context C (all of one dimension m <= n) lifted to
// dimension n by n - m new, unconstrained leading coordinates. Each side is
// copied only when it is valid, so a constraints-only context stays so.
HD_GIVE Polyhedron *align_context(HD_KEEP Polyhedron *C, int n);
// The loop bounds that scan the integer points of the single polyhedron D
// (variables first, then the m parameters of the context C) in lexicographic
// order: one polyhedron per variable k, bounding it by the parameters and the
// variables before it. Null when D has no variables beyond C's. A D with a
// successor aborts the process.
HD_GIVE Polyhedron *Polyhedron_Scan(HD_KEEP Polyhedron *D, HD_KEEP Polyhedron *C, unsigned RayWorkspace);
// Integer bounds of coordinate pos (1-based) over P when the other coordinates
// take the values of point (Dimension + 2 Values: point[1..n], then 1;
// point[pos] should be 0). Returns a mask: 0x1 when no lower bound, 0x2 when
// no upper bound; a system without solution gives *lower = 1, *upper = 0.
int Variable_Bounds(int pos, HD_KEEP Polyhedron *P, HD_KEEP Value *point, HD_KEEP Value *lower, HD_KEEP Value *upper);
// A union of polyhedra that do not overlap: with flag 0 they share no integer
// point and hold exactly the integer points of D; with flag 1 they share no
// interior point and cover D.
HD_GIVE Polyhedron *Disjoint_Domain(HD_KEEP Polyhedron *D, int flag, unsigned RayWorkspace);

// ---- integer points, ordering of polyhedra, Gauss simplification ----------------

// 1 when P holds an integer point, 0 when it holds none, -1 when a scanned
// variable is unbounded. The parameters (the last C->Dimension coordinates)
// are never assigned: the search runs at parameter values 0, so with a
// parametric P the answer is for those values only. When P has no variables
// beyond the parameters the answer is whether the origin lies in P and C.
int Polyhedron_HasIntegerPoint(HD_KEEP Polyhedron *P, HD_KEEP Polyhedron *C, unsigned RayWorkspace);
// Depth-first search for an integer point over the scan S from coordinate pos;
// point as for Variable_Bounds, entries not yet fixed 0. Returns 1 with the
// point found left in point, 0 when there is none, -1 (after a report) when
// the coordinate pos is unbounded.
int exist_points(int pos, HD_KEEP Polyhedron *S, HD_KEEP Value *point);
// Compares P1 and P2 along coordinate index (1-based; pdim parameters last):
// 0 when their projections onto the coordinates before index do not meet, -1
// when, where they meet, P1 can lie entirely before P2, 1 otherwise.
int PolyhedronLTQ(HD_KEEP Polyhedron *P1, HD_KEEP Polyhedron *P2, int index, int pdim, unsigned RayWorkspace);
// Orders the n polyhedra of L by PolyhedronLTQ: time[k] receives the level of
// L[k]; order, when not null, the 1-based indices in the order placed.
// Returns 1; 0 when n < 2, memory runs out, or the comparisons form a cycle
// (reported; the polyhedra that could not be placed keep time -1 and the
// unused tail of order is 0).
int Polyhedra_TopoSort(HD_KEEP Polyhedron **L, unsigned n, int index, int pdim, HD_KEEP int *time, HD_KEEP int *order,
                       unsigned RayWorkspace);
// Brings the equality matrix M to reduced row-echelon form in place (pivots
// positive, rows primitive) and simplifies the transformation T with it (T
// may be null; it must have M's column count). Returns the rank.
int GaussSimplify(HD_KEEP Matrix *M, HD_KEEP Matrix *T);

HEDRONA_API_END

#endif
