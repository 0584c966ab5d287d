// Z-polyhedra: the integer points of a polyhedron carried onto a lattice,
// {L.(z, 1) : z integer, z in P}, and Z-domains, finite unions of them held
// as lists. Every operation maps polyhedra through their lattices, does the
// rational work with the domain operations and pulls the result back.
//
// Ownership: every Z-domain returned is new (HD_GIVE) and released with
// ZDomain_Release (ZDomainOwner), which releases each element's lattice and
// polyhedron too and accepts null. Arguments are borrowed (HD_KEEP); their
// constraints-only polyhedra may be completed in place. The exceptions:
// AddZPolytoZDomain consumes and returns its Z-domain, and SplitZpolyhedron
// returns its argument itself when the lattices do not meet. Argument errors
// are fixed messages on standard error (Pol_status is not touched), after
// which the operation returns what its comment says. Overflow raised by the
// normal forms or the polyhedron operations travels to the caller's handler;
// working storage is released on the way.
#ifndef HEDRONA_ZPOLYHEDRON_H
#define HEDRONA_ZPOLYHEDRON_H

#include <cstdio>

#include "hedrona/lattice.h"
#include "hedrona/polyhedron.h"

HEDRONA_API_BEGIN

struct ZPolyhedron {
  Lattice *lattice;        // (d+1) x (d+1); owned
  Polyhedron *polyhedron;  // dimension d, possibly a domain; owned
  ZPolyhedron *next;       // next element of the Z-domain
};

// ---- records ------------------------------------------------------------------

// A one-element Z-domain on copies of L and P (P is completed in place).
// Null after a message when L's row count is not P's dimension + 1, when L
// is neither empty nor of full rank, or when L's last row is not 0 ... 0 d
// with d != 0. A lattice with a denominator in its corner is replaced by
// the proper lattice of its integer points and P by the matching polyhedron.
HD_GIVE ZPolyhedron *ZPolAlloc(HD_KEEP Lattice *L, HD_KEEP Polyhedron *P);
// The element A (first of the list) with a proper lattice: its lattice's
// integer points and the polyhedron in their coordinates.
HD_GIVE ZPolyhedron *ZPolyhedron_Normalize(HD_KEEP ZPolyhedron *A);
void ZDomain_Release(HD_TAKE ZPolyhedron *Z);
HD_GIVE ZPolyhedron *ZDomain_Duplicate(HD_KEEP ZPolyhedron *Z);
// The empty lattice of size d+1 on the empty polyhedron of dimension d.
HD_GIVE ZPolyhedron *ZPolyhedron_NewEmpty(int d);
// 1 when Z is null or its first element has an empty lattice or polyhedron.
int ZPolyhedron_IsEmpty(HD_KEEP ZPolyhedron *Z);
// 1 when A's lattice lies in B's and A's rational image in B's (first
// elements), else 0.
int ZPolyhedron_IsSubset(HD_KEEP ZPolyhedron *A, HD_KEEP ZPolyhedron *B);
void ZDomain_Print(HD_KEEP FILE *out, HD_KEEP const char *format, HD_KEEP ZPolyhedron *Z);

// ---- canonical form and union ---------------------------------------------------

// Z (non-null) as B.C: C the element in its affine hull's coordinates with a
// lattice in Hermite form, B the hull's basis. Z without an integer point
// gives the empty Z-polyhedron and the identity.
void CNF(HD_KEEP ZPolyhedron *Z, HD_GIVE ZPolyhedron **C, HD_GIVE Matrix **B);
// D with the element X (not X->next) added in canonical form: dropped when
// an element includes it, replacing an element it includes, merged into an
// element with an equal lattice, else appended. Consumes D.
HD_GIVE ZPolyhedron *AddZPolytoZDomain(HD_KEEP ZPolyhedron *X, HD_TAKE ZPolyhedron *D);
// Null when every element is empty.
HD_GIVE ZPolyhedron *ZDomain_Union(HD_KEEP ZPolyhedron *A, HD_KEEP ZPolyhedron *B);

// ---- operations ------------------------------------------------------------------

// The empty Z-polyhedron when nothing is common; null for a null A.
HD_GIVE ZPolyhedron *ZDomain_Intersection(HD_KEEP ZPolyhedron *A, HD_KEEP ZPolyhedron *B);
// A minus B; null after a message when the first lattices differ in size.
HD_GIVE ZPolyhedron *ZDomainDifference(HD_KEEP ZPolyhedron *A, HD_KEEP ZPolyhedron *B);
// 1 when A minus B is null or empty.
int ZDomain_IsSubset(HD_KEEP ZPolyhedron *A, HD_KEEP ZPolyhedron *B);
// F(Z) for a square homogeneous F; elements of another size are left out
// after a message. Null for a null Z.
HD_GIVE ZPolyhedron *ZPolImage(HD_KEEP ZPolyhedron *Z, HD_KEEP Matrix *F);
// {x : G(x) in Z} for G (d+1) x (e+1); the empty Z-polyhedron of dimension
// e after a message when G does not fit.
HD_GIVE ZPolyhedron *ZDomainPreimage(HD_KEEP ZPolyhedron *Z, HD_KEEP Matrix *G);
// The same for the first element of Z alone.
HD_GIVE ZPolyhedron *ZPolyhedronPreimage(HD_KEEP ZPolyhedron *Z, HD_KEEP Matrix *G);
// The union in canonical form, elements with one rational image sharing
// merged lattices; null after a message for a null Z.
HD_GIVE ZPolyhedron *ZDomainSimplify(HD_KEEP ZPolyhedron *Z);
// Z (first element) split along the cosets of its lattice's intersection
// with B, the last coset first; Z itself when they do not meet, null after
// a message for a B that does not fit.
HD_GIVE ZPolyhedron *SplitZpolyhedron(HD_KEEP ZPolyhedron *Z, HD_KEEP Lattice *B);

HEDRONA_API_END

// ---- owners (C++) -------------------------------------------------------------

namespace hedrona {
using ZDomainOwner = Owner<ZPolyhedron, ZDomain_Release>;
}  // namespace hedrona

#endif
