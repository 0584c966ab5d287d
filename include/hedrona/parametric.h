// Parametric polyhedra: the vertices of a polyhedron over n variables and m
// parameters as affine functions of the parameters, each valid on a domain of
// parameter space, and the chambers of parameter space on which one set of
// vertices holds.
//
// Ownership: a Param_Polyhedron owns its vertex and chamber lists, their
// matrices, bit vectors and domains, and its constraints and rays matrices;
// Param_Polyhedron_Release frees all of it. Bit vectors are malloc'ed arrays
// of 32-bit words (released with free). Polyhedra and matrices passed in are
// borrowed unless the declaration says HD_TAKE; results marked HD_GIVE are new.
// Find_m_faces and the operations built on it share one scan state for the
// length of a call: they are not re-entrant.
#ifndef HEDRONA_PARAMETRIC_H
#define HEDRONA_PARAMETRIC_H

#include <cstdio>

#include "hedrona/domain.h"
#include "hedrona/matrix.h"
#include "hedrona/polyhedron.h"

// ---- records ----------------------------------------------------------------

// Bit vectors: element i in word i / 32 under 0x80000000 >> (i % 32); k
// elements take (k - 1) / 32 + 1 words (one word for k = 0).

struct Param_Vertex {
  // n rows x (m + 2): variable i = (sum coords[i][j] p_j + coords[i][m]) /
  // coords[i][m + 1].
  Matrix *coords;
  // Constraints (over the m parameters) of the validity domain, or null when
  // the domains went to chambers.
  Matrix *domain;
  // Constraints of the scanned polyhedron saturated by the vertex's face.
  unsigned *facets;
  Param_Vertex *next;
};

struct Param_Chamber {
  unsigned *vertex_set;  // bit i: the i-th vertex of the list holds here
  Polyhedron *domain;    // a domain over the m parameters
  Param_Chamber *next;
};

struct Param_Polyhedron {
  int vertex_count;
  Param_Vertex *vertices;
  Param_Chamber *chambers;
  Matrix *constraints;  // of the polyhedron that was scanned
  Matrix *rays;         // lines and rays of the recession cone in the variables
};

HEDRONA_API_BEGIN

// ---- vertices ---------------------------------------------------------------

// The parametric vertices of *P (n variables, then the Dimension of C
// parameters) in the context C. keep set: each vertex's domain becomes a
// chamber of the result (chamber i belongs to vertex i); clear: each vertex
// carries its domain as a constraint matrix. With CT given (then CEq too),
// the parameters fixed by equalities of the projection are eliminated: *CEq
// receives the projection in the parameters of C, *CT the parameter
// transformation (null when nothing was eliminated) and *P the scanned
// polyhedron (the caller keeps its reference to the polyhedron it passed).
// Null when P or C is null, P does not meet C, or the work fails (*CEq and
// *CT are then null).
HD_GIVE Param_Polyhedron *Find_m_faces(HD_KEEP Polyhedron **P, HD_KEEP Polyhedron *C, int keep, int RayWorkspace,
                                       HD_GIVE Polyhedron **CEq, HD_GIVE Matrix **CT);
// Find_m_faces without chambers and without elimination: each vertex carries
// its validity domain. Completes both polyhedra in place.
HD_GIVE Param_Polyhedron *Polyhedron2Param_VertexDomains(HD_KEEP Polyhedron *P, HD_KEEP Polyhedron *C,
                                                         unsigned RayWorkspace);
// The vertices of a polyhedron without parameters, valid everywhere: one
// chamber, the universe of dimension 0. rays becomes part of the result.
HD_GIVE Param_Polyhedron *Param_Polyhedron_Constant(HD_KEEP Polyhedron *P, HD_TAKE Matrix *rays);

// 1 when the columns of M (no more columns than rows) are linearly
// independent, else 0. M is destroyed.
int TestRank(HD_KEEP Matrix *M);
// Prepares the elimination of the parameters fixed by the equalities of the
// projection E (equalities first): pivot[i] receives the column eliminated by
// equality i, keep the columns of a constraint row that remain (E's dimension
// - equalities + 2 entries). Returns the 0/1 parameter transformation from
// the m parameters to the remaining ones, or null (after a message) when E's
// equalities are not first or one has no coefficient.
HD_GIVE Matrix *Elim_Columns_Prepare(HD_KEEP Polyhedron *E, int *pivot, int *keep, int m);
// A with the pivot columns eliminated through E's equalities.
HD_GIVE Polyhedron *Elim_Columns(HD_KEEP Polyhedron *A, HD_KEEP Polyhedron *E, const int *pivot, const int *keep);
// A new bit vector (free) with bit i set where array[i] != 0; null after a
// report when memory runs out.
HD_GIVE unsigned *int_array2bit_vector(const int *array, int count);
// The parameter equalities of the last Find_m_faces (if any) added to every
// member of D; D itself when there are none.
HD_GIVE Polyhedron *PDomain_AddEqualities(HD_TAKE Polyhedron *D);

// ---- printing ---------------------------------------------------------------

// One vertex, "[ row, row ]", without a line end. names: one per parameter.
void Param_Vertex_Print(FILE *out, HD_KEEP Matrix *coords, const char *const *names);
// The constraints of every member of D with names (members completed in place).
void Domain_PrintNamed(FILE *out, HD_KEEP Polyhedron *D, const char *const *names);
// Each vertex of the list with its validity domain.
void Param_Vertices_Print(FILE *out, HD_KEEP Param_Vertex *V, const char *const *names);

// ---- release ----------------------------------------------------------------

void Param_Vertex_ListRelease(HD_TAKE Param_Vertex *V);
void Param_Chamber_ListRelease(HD_TAKE Param_Chamber *C);
void Param_Polyhedron_Release(HD_TAKE Param_Polyhedron *PP);

// ---- chambers ---------------------------------------------------------------

// Intersection of two domains of parameter space keeping only the pieces of
// full dimension (as many equalities as D1's first member); null when none.
HD_GIVE Polyhedron *PDomainIntersection(HD_KEEP Polyhedron *D1, HD_KEEP Polyhedron *D2, unsigned RayWorkspace);
// The closed difference D1 - D2, pieces of lower dimension dropped; null when
// nothing remains.
HD_GIVE Polyhedron *PDomainDifference(HD_KEEP Polyhedron *D1, HD_KEEP Polyhedron *D2, unsigned RayWorkspace);
// Rewrites the chambers (chamber i the domain of vertex i of nb) into
// chambers that overlap only on lower-dimensional pieces, each with the set
// of vertices valid on it.
void PDomain_Decompose(Param_Chamber **list, int nb, unsigned RayWorkspace);
// The parametric vertices of P in C with the chambers of parameter space.
HD_GIVE Param_Polyhedron *Polyhedron2Param_Chambers(HD_KEEP Polyhedron *P, HD_KEEP Polyhedron *C,
                                                    unsigned RayWorkspace);
// The same after eliminating the parameters fixed by equalities (see
// Find_m_faces for *P, *CEq and *CT, which must not be null); the chambers are
// in the remaining parameters.
HD_GIVE Param_Polyhedron *Polyhedron2Param_SimplifiedDomain(HD_KEEP Polyhedron **P, HD_KEEP Polyhedron *C,
                                                            int RayWorkspace, HD_GIVE Polyhedron **CEq,
                                                            HD_GIVE Matrix **CT);
// The vertex coords V written over the parameters of the context through the
// transformation CT (eliminated parameters get 0); null when CT is null.
HD_GIVE Matrix *Param_Vertex_Expand(HD_KEEP Matrix *V, HD_KEEP Matrix *CT);
// Stretches every variable by the lcm of the denominators with which it
// occurs in the vertices, so that all vertices become integral: PP's vertices
// are scaled in place, *P (when P is not null) is replaced by the stretched
// polyhedron (the caller keeps its reference to the old one), *det receives
// the product of the factors.
void Param_Polyhedron_Scale_Integer(HD_KEEP Param_Polyhedron *PP, HD_KEEP Polyhedron **P, Value *det,
                                    unsigned RayWorkspace);

HEDRONA_API_END

// ---- owners (C++) -------------------------------------------------------------

namespace hedrona {
using ParamPolyhedronOwner = Owner<Param_Polyhedron, Param_Polyhedron_Release>;
// Whole lists.
using ParamVertexOwner = Owner<Param_Vertex, Param_Vertex_ListRelease>;
using ParamChamberOwner = Owner<Param_Chamber, Param_Chamber_ListRelease>;
}  // namespace hedrona

#endif
