// Convex polyhedra held in both of their dual forms: the Polyhedron record,
// saturation matrices, Chernikova's double-description step, the conversions
// between constraint and generator systems, and redundancy removal.
//
// Row layout (width n + 2 for dimension n):
//   constraint: [kind (0 equality, 1 inequality), a1 .. an, constant]
//               meaning a.x + c = 0, respectively >= 0;
//   generator:  [kind (0 line, 1 ray or vertex), x1 .. xn, d]
//               d = 0 for lines and rays, the denominator of a vertex.
//
// Ownership: every polyhedron, domain, matrix and saturation matrix returned
// is new (HD_GIVE); the caller releases it with Polyhedron_Free (one),
// Domain_Free (a whole list), Matrix_Free or SatMatrix_Free, all of which
// accept null. Arguments are borrowed (HD_KEEP) and left as they were, with
// these exceptions, each stated at its function: an operation may complete a
// constraints-only polyhedron in place with its generators; the builders use
// their matrix arguments as working storage; Chernikova and BuildSat write
// into theirs; DomainAddConstraints may return its argument itself.
#ifndef HEDRONA_POLYHEDRON_H
#define HEDRONA_POLYHEDRON_H

#include <cstdio>

#include "hedrona/arith.h"
#include "hedrona/matrix.h"

HEDRONA_API_BEGIN

// ---- the record -------------------------------------------------------------

struct Polyhedron {
  unsigned Dimension;
  unsigned NbConstraints;
  unsigned NbRays;
  unsigned NbEquations;  // the first NbEquations constraint rows
  unsigned NbLines;      // the first NbLines generator rows
  Value **Constraints;   // one pointer array for both systems ...
  Value **Rays;          // ... Rays points into it after the constraints
  Value *p_init;         // one Value block: constraint rows, then generator rows
  int p_init_size;       // its size as recorded by the Value-array cache
  Polyhedron *next;      // next member of the same domain
  unsigned flags;
};

// Validity flags. 0x02, 0x04 and 0x08 are always set and cleared together.
#define POLY_CONSTRAINTS_VALID 0x01u
#define POLY_GENERATOR_MARK 0x02u
#define POLY_GENERATORS_VALID 0x04u
#define POLY_GENERATOR_MARK2 0x08u
#define POLY_TRACKING 0x10u
#define POLY_BOTH_VALID 0x1Fu
#define POLY_CONSTRAINTS_ONLY 0x11u

// Completion masks: an operation about to use one side of P first calls
// Polyhedron_Complete(P, mask), which computes the generators of a
// constraints-only P in place.
#define POLY_NEED_CONSTRAINTS 0x11u
#define POLY_NEED_FACETS 0x12u
#define POLY_NEED_GENERATORS 0x14u
#define POLY_NEED_VERTICES 0x18u

// Options carried by the RayWorkspace argument of the builders. Both bits of
// OPT_CONSTRAINTS_ONLY must be present; OPT_INTEGER acts only together with it
// (0x80000002 on its own is a plain, very large, workspace size).
#define OPT_CONSTRAINTS_ONLY 0x80000001u
#define OPT_INTEGER 0x80000002u

// A new record with the given counts, every row Value 0, NbEquations =
// NbLines = 0, next null, flags 0. Null after a report when memory runs out.
HD_GIVE Polyhedron *Polyhedron_Alloc(unsigned Dimension, unsigned NbConstraints, unsigned NbRays);
// Releases one polyhedron (next is not followed); null is ignored.
void Polyhedron_Free(HD_TAKE Polyhedron *P);
// Releases every member of a domain; null is ignored.
void Domain_Free(HD_TAKE Polyhedron *D);
// A copy of P with next null (null for null).
HD_GIVE Polyhedron *Polyhedron_Copy(HD_KEEP Polyhedron *P);
// A copy of every member, linked in the same order.
HD_GIVE Polyhedron *Domain_Copy(HD_KEEP Polyhedron *D);
// The n + 1 equalities x1 = 0, ..., xn = 0, 1 = 0 and no generators.
HD_GIVE Polyhedron *Empty_Polyhedron(unsigned Dimension);
// The positivity constraint 1 >= 0, the n axis lines and the origin.
HD_GIVE Polyhedron *Universe_Polyhedron(unsigned Dimension);
// True when P is empty; completes a constraints-only P first.
bool emptyQ(HD_KEEP Polyhedron *P);

// Completes P in place when (P->flags & mask) == POLY_TRACKING.
void Polyhedron_Complete(HD_KEEP Polyhedron *P, unsigned mask);

// The domain D in the polyhedron print format, each Value with format.
void Polyhedron_Print(HD_KEEP FILE *out, HD_KEEP const char *format, HD_KEEP Polyhedron *D);
// Polyhedron_Print to standard error, each Value as a 32-bit int ("%4d").
void Polyhedron_Show(HD_KEEP Polyhedron *D);
// The constraint rows of P, respectively of every member of D, in the
// matrix text format.
void Polyhedron_PrintConstraints(HD_KEEP FILE *out, HD_KEEP const char *format, HD_KEEP Polyhedron *P);
void Domain_PrintConstraints(HD_KEEP FILE *out, HD_KEEP const char *format, HD_KEEP Polyhedron *D);

// ---- saturation matrices ----------------------------------------------------

// One row per generator, one bit per constraint: constraint j lives in word
// j / 32 under the mask 0x80000000 >> (j % 32); a set bit means that the
// generator does not saturate the constraint.
struct SatMatrix {
  int NbRows;
  int NbColumns;        // 32-bit words per row
  unsigned **p;         // row pointers into p_init
  unsigned *p_init;     // row i at word offset i * NbColumns
};

// rows x columns words, not initialised; p and p_init null when either is 0.
HD_GIVE SatMatrix *SMAlloc(int rows, int columns);
// Null is ignored.
void SatMatrix_Free(HD_TAKE SatMatrix *S);
// Grows S to rows rows of (Mat->NbRows - 1) / 32 + 1 words, keeping the words
// there. On failure S is left as it was (a report is written).
void SatMatrix_Extend(HD_KEEP SatMatrix *S, HD_KEEP const Matrix *Mat, int rows);
// From Sat (a row per row of Mat, a bit per row of Ray) to a row per row of
// Ray and a bit per row of Mat.
HD_GIVE SatMatrix *SatMatrix_Transpose(HD_KEEP const Matrix *Mat, HD_KEEP const Matrix *Ray,
                                      HD_KEEP const SatMatrix *Sat);
// The saturation rows of the generators of Ray against the first NbConstraints
// rows of Mat, in a matrix of capacity rows. Column 0 of Ray is overwritten
// with the scalar products of the last of those constraints.
HD_GIVE SatMatrix *BuildSat(HD_KEEP Matrix *Mat, HD_KEEP Matrix *Ray, unsigned NbConstraints, unsigned capacity);

// p3[1..length] = (p2[pos]/g).p1 - (p1[pos]/g).p2, g = gcd(|p1[pos]|,
// |p2[pos]|), made primitive; p3[0] is not written; p3 may be p1.
void Combine(HD_KEEP Value *p1, HD_KEEP Value *p2, HD_KEEP Value *p3, int pos, unsigned length);

// Intersects the generator system (Ray, Sat; its first NL rows lines) with
// the rows FirstConstraint.. of Mat, one at a time. capacity is the allocated
// row count of Ray and Sat; both double whenever they fill. dual = 1 when the
// rows of Mat are generators and Ray receives constraints. Returns false,
// after a report, when working memory could not be had; Ray and Sat are then
// not a valid description and the caller abandons them.
bool Chernikova(HD_KEEP Matrix *Mat, HD_KEEP Matrix *Ray, HD_KEEP SatMatrix *Sat, unsigned NL, unsigned capacity,
                unsigned FirstConstraint, unsigned dual);

// ---- conversions --------------------------------------------------------------

// Gaussian elimination over columns 1..Dimension of the rows p[0..NbRows-1],
// the first NE of which are equalities; returns their rank. Rows rank..NE-1
// end zero; rows NE.. are reduced by the equalities. Returns -1, after a
// report and with the rows unchanged, when working memory cannot be had.
int Gauss4(HD_KEEP Value **p, int NE, int NbRows, int Dimension);
int Gauss(HD_KEEP Matrix *Mat, int NE, int Dimension);

// The polyhedron of a constraint matrix; the matrix is working storage (its
// rows, their order and its NbRows may change). Null on failure.
HD_GIVE Polyhedron *Constraints2Polyhedron(HD_KEEP Matrix *Constraints, unsigned RayWorkspace);
// The polyhedron generated by the rows of a generator matrix (working
// storage as above). Null on failure.
HD_GIVE Polyhedron *Rays2Polyhedron(HD_KEEP Matrix *Rays, unsigned RayWorkspace);
// The minimal polyhedron of a double description made by Chernikova. Mat, Ray
// and Sat are working storage. Filter, when not null, is a cleared array of
// Sat->NbColumns words that receives the bit of every row of Mat kept.
HD_GIVE Polyhedron *Remove_Redundants(HD_KEEP Matrix *Mat, HD_KEEP Matrix *Ray, HD_KEEP SatMatrix *Sat,
                                      HD_KEEP unsigned *Filter);
// The two systems as new matrices.
HD_GIVE Matrix *Polyhedron2Constraints(HD_KEEP Polyhedron *P);
HD_GIVE Matrix *Polyhedron2Rays(HD_KEEP Polyhedron *P);
// Computes the generators of a constraints-only P in place (P keeps its
// identity and next).
void Polyhedron_Compute_Dual(HD_KEEP Polyhedron *P);


// ---- incremental constraints and rays ---------------------------------------
//
// Each restarts Chernikova from the existing double description of P: the
// saturation bits of P's own rows are rebuilt and only the new rows are
// processed. Results are new; P is only completed in place.

// P intersected with the NbCon constraint rows starting at Con.
HD_GIVE Polyhedron *AddConstraints(HD_KEEP Value *Con, unsigned NbCon, HD_KEEP Polyhedron *P, unsigned RayWorkspace);
// P intersected with one inequality made from the row Con (its kind is
// ignored): Pass bit 0x1 clear gives -(a.x + c) - 1 >= 0, set gives
// a.x + c - 1 >= 0; bit 0x2 drops the "- 1". Null when a is 0 or P has
// dimension 0.
HD_GIVE Polyhedron *SubConstraint(HD_KEEP Value *Con, HD_KEEP Polyhedron *P, unsigned RayWorkspace, int Pass);
// The convex hull of P and the NbAddedRays generator rows starting at AddedRays.
HD_GIVE Polyhedron *AddRays(HD_KEEP Value *AddedRays, unsigned NbAddedRays, HD_KEEP Polyhedron *P,
                            unsigned RayWorkspace);
// Every member of D cut by all rows of Mat (members contained in an earlier
// result are dropped). A null Mat returns D itself, not a copy.
HD_GIVE Polyhedron *DomainAddConstraints(HD_KEEP Polyhedron *D, HD_KEEP Matrix *Mat, unsigned RayWorkspace);
// Every member of D extended by all rows of Rays (members contained in an
// earlier result are dropped). No rows: a copy of D.
HD_GIVE Polyhedron *DomainAddRays(HD_KEEP Polyhedron *D, HD_KEEP Matrix *Rays, unsigned RayWorkspace);

HEDRONA_API_END

// ---- owners (C++) -------------------------------------------------------------

namespace hedrona {
// One polyhedron (next not followed), and a whole domain.
using PolyhedronOwner = Owner<Polyhedron, Polyhedron_Free>;
using DomainOwner = Owner<Polyhedron, Domain_Free>;
using SatMatrixOwner = Owner<SatMatrix, SatMatrix_Free>;
}  // namespace hedrona

#endif
