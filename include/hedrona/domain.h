// Domain operations: finite unions of polyhedra (lists through next) and the
// set operations, images, preimages and costs on them.
#ifndef HEDRONA_DOMAIN_H
#define HEDRONA_DOMAIN_H

#include "hedrona/polyhedron.h"

// ---- set operations -----------------------------------------------------------

// 1 when the first polyhedron of P1 contains the first of P2 (both completed
// in place); the dimension is taken from P1.
int Polyhedron_Contains(Polyhedron *P1, Polyhedron *P2);
// Inserts P into D, dropping members that P contains, or P when a member
// contains it. Consumes both arguments and returns the resulting list.
Polyhedron *Domain_AddPolyhedron(Polyhedron *P, Polyhedron *D);
Polyhedron *DomainIntersection(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace);
// RayWorkspace is not used.
Polyhedron *DomainUnion(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace);
// The integer points of D1 that are not in D2, as a union of polyhedra.
Polyhedron *DomainDifference(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace);
// The convex hull of all members of D.
Polyhedron *DomainConvex(Polyhedron *D, unsigned RayWorkspace);

// ---- images, preimages and costs ----------------------------------------------

// An affine map from dimension nx to ny is a homogeneous (ny + 1) x (nx + 1)
// matrix: the last column holds the constants, the last row is (0, ..., 0, 1).

// C[i] = [A[i][0], A[i][1..] . F] made primitive over columns 1.., for NbRows
// rows; C's rows hold F->NbColumns + 1 Values.
void Rays_Mult(Value **A, Matrix *F, Value **C, unsigned NbRows);
// The same with F's transpose; C's rows hold F->NbRows + 1 Values.
void Rays_Mult_Transpose(Value **A, Matrix *F, Value **C, unsigned NbRows);
// {x : F.x in P}.
Polyhedron *Polyhedron_Preimage(Polyhedron *P, Matrix *F, unsigned RayWorkspace);
Polyhedron *DomainPreimage(Polyhedron *D, Matrix *F, unsigned RayWorkspace);
// {F.x : x in P}. An invertible F maps both systems directly and gives a
// polyhedron with flags 0; otherwise the generators' images are converted.
Polyhedron *Polyhedron_Image(Polyhedron *P, Matrix *F, unsigned RayWorkspace);
Polyhedron *DomainImage(Polyhedron *D, Matrix *F, unsigned RayWorkspace);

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
CostRange *DomainCost(Polyhedron *P, Value *Cost);

#endif
