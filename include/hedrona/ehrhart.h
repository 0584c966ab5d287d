// Ehrhart enumeration: quasi-polynomials (evalue, enode) and their
// arithmetic and print format, the Enumeration list of pieces, evaluation at
// parameter values, and homogenization.
//
// Ownership: an evalue is embedded by value (in a node's entries, in an
// Enumeration piece, on the stack) and owns the node tree it points to;
// evalue_release frees that tree and leaves the evalue itself in place. An
// enode owns the trees of its entries. An Enumeration element owns its domain
// and its EP; its elements are allocated with malloc and the whole list is
// released with Enumeration_Release. Parameter names are borrowed, never
// owned. Operations that write a result operand say whether they release
// what it held: emul and edot overwrite without releasing, eadd and
// evalue_div update in place.
#ifndef HEDRONA_EHRHART_H
#define HEDRONA_EHRHART_H

#include <cstdio>

#include "hedrona/arith.h"
#include "hedrona/matrix.h"
#include "hedrona/polyhedron.h"

HEDRONA_API_BEGIN

// ---- quasi-polynomials ------------------------------------------------------

struct enode;

// A rational constant num/d when d != 0; the node tree node (null for an
// empty value) when d == 0.
struct evalue {
  Value d;
  union {
    Value num;
    enode *node;
  };
};

enum enode_kind : int {
  polynomial = 0,  // sum of arr[k] * p^k
  periodic = 1,    // arr[p mod length], remainder in 0 .. length-1
  vector = 2       // an operand of edot; evaluates to 0
};

// One heap block: the header followed by length entries. param_index counts
// the parameters from 1.
struct enode {
  enode_kind type;
  int length;
  int param_index;
  evalue arr[];
};

// A new node with every entry empty (d = 0, node null). A length of 0 writes
// "Allocating enode of size 0 !" on standard error and gives null; so does a
// negative length, after a report.
HD_GIVE enode *enode_alloc(int kind, int length, int param_index);
// A deep copy (null for null, and for length 0 with the message above).
HD_GIVE enode *enode_copy(HD_KEEP const enode *p);
// Frees the tree e holds and leaves e empty; e itself stays where it is.
void evalue_release(HD_KEEP evalue *e);
// 1 when a and b are structurally equal (constants compared term by term, so
// 1/2 and 2/4 differ), else 0.
int evalue_equal(HD_KEEP const evalue *a, HD_KEEP const evalue *b);
// Shortens periodic nodes to their least period and polynomials to their
// degree, and replaces one-entry periodic and polynomial nodes by their entry.
void evalue_reduce(HD_KEEP evalue *e);
// res <- res + e1. Incompatible operands leave res unchanged after a message
// on standard error. Raises overflow_error from eadd.
void eadd(HD_KEEP const evalue *e1, HD_KEEP evalue *res);
// res <- e1 * e2 for a constant e2; res is overwritten without being released
// and must not be e1 or e2. Raises overflow_error from emul.
void emul(HD_KEEP const evalue *e1, HD_KEEP const evalue *e2, HD_KEEP evalue *res);
// res <- sum of p.arr[i] * q.arr[i] over two vector nodes (q's entries
// constants); res is overwritten without being released.
void edot(HD_KEEP const enode *p, HD_KEEP const enode *q, HD_KEEP evalue *res);
// e <- e / n in place. n = 0 leaves e unchanged after a report. Raises
// overflow_error from evalue_div.
void evalue_div(HD_KEEP evalue *e, Value n);
// Every node's param_index k becomes map[k - 1] + 1 (map holds 0-based
// positions).
void evalue_remap_params(HD_KEEP evalue *e, HD_KEEP const int *map);
// The print format of values and nodes; names[k - 1] is the name of
// parameter k.
void evalue_print(FILE *out, HD_KEEP const evalue *e, HD_KEEP const char *const *names);
void enode_print(FILE *out, HD_KEEP const enode *p, HD_KEEP const char *const *names);

// One piece of an enumeration: the quasi-polynomial EP valid on domain (a
// domain in parameter space).
struct Enumeration {
  Polyhedron *domain;
  evalue EP;
  Enumeration *next;
};

// Frees every piece of the list (null is ignored).
void Enumeration_Release(HD_TAKE Enumeration *e);

// ---- evaluation -------------------------------------------------------------
//
// A parameter vector holds one Value per parameter, parameter k at index k-1.
// Evaluation runs in double precision and rounds at the very end.

// 1 when point lies in one of the polyhedra of P (each completed in place
// when it lacks its constraints), else 0. Unchecked arithmetic.
int in_domain(HD_KEEP Polyhedron *P, HD_KEEP const Value *point);
double compute_evalue(HD_KEEP const evalue *e, HD_KEEP const Value *point);
// The value of the first piece whose domain contains point (of the first
// piece when its domain has dimension 0), plus 0.25, truncated; 0 when no
// piece applies. A new Value, released with free.
HD_GIVE Value *compute_poly(HD_KEEP Enumeration *en, HD_KEEP Value *point);

// ---- homogenization -----------------------------------------------------------
//
// The homogenizing parameter h is the last one: the constant column of a
// polyhedron becomes the coefficient of h.

// The cone {(x, h) : a.x + c.h >= 0 (or = 0)} over P. Null on failure.
HD_GIVE Polyhedron *Polyhedron_Homogenize(HD_KEEP Polyhedron *P, unsigned RayWorkspace);
// The section h = 1 of the first polyhedron of P, one dimension less. Null on
// failure (and, after a report, for dimension 0).
HD_GIVE Polyhedron *Polyhedron_Dehomogenize(HD_KEEP Polyhedron *P, unsigned RayWorkspace);
// e at h = 1, where h is the index of the homogenizing parameter. A node of h
// must be a polynomial or a periodic node of at least two entries, whose
// value at h = 1 is a constant; otherwise the process stops with an
// assertion failure. Raises overflow_error from dehomogenize_polynomial.
void evalue_dehomogenize(HD_KEEP evalue *e, int h);
void enode_dehomogenize(HD_KEEP enode *p, int h);
// Every piece at h = 1: its domain (every member) and its EP.
void Enumeration_Dehomogenize(HD_KEEP Enumeration *en, int h, unsigned RayWorkspace);
// A Matrix record whose rows are P's own constraint rows; it owns nothing but
// itself and is released with Matrix_ViewFree, never Matrix_Free. Null after
// a report when memory runs out.
HD_GIVE Matrix *Polyhedron_ConstraintsView(HD_KEEP Polyhedron *P);
void Matrix_ViewFree(HD_TAKE Matrix *view);

// ---- enumeration ------------------------------------------------------------
//
// A point vector holds dimension + 2 Values: entry 0 stays 0, entries 1 ..
// dimension the coordinates (variables, then parameters), the last entry 1.
// The per-chamber arrays periods and sizes hold one Value per parameter plus
// one for the constant column.

// Cleared when an enumeration reports an arithmetic overflow, set again before
// each chamber. Nothing in the library reads it.
extern int overflow_warning_flag;

// The number of integer points of P (n variables, then the parameters of C)
// for every integer parameter value of C, as a list of pieces; null when P
// has no parametric vertex in C, or after the report of an overflow while
// counting or interpolating (overflow_warning_flag is then 0). With names
// (one per parameter of C) every piece is printed on standard output as it
// is computed. P and C are completed in place.
HD_GIVE Enumeration *Polyhedron_Enumerate(HD_KEEP Polyhedron *P, HD_KEEP Polyhedron *C, unsigned RayWorkspace,
                                          HD_KEEP const char **param_name);
// The one-piece enumeration of P without parameters (C is ignored). With CT
// (the transformation of eliminated parameters) the piece's domain is its
// preimage of the universe intersected with CEq. Null after an overflow report.
HD_GIVE Enumeration *Enumerate_NoParameters(HD_KEEP Polyhedron *P, HD_KEEP Polyhedron *C, HD_KEEP Matrix *CT,
                                            HD_KEEP Polyhedron *CEq, unsigned RayWorkspace,
                                            HD_KEEP const char **param_name);
// The quasi-polynomial in the parameters pos .. nb_param of the counts over the
// scan L, sampled on the scan LQ of a box of parameter values; dim is L's
// dimension, periods[k] the period of parameter k + 1 (0: degree 0). The
// entries of point from the first parameter on are used as scratch and left 0.
HD_GIVE enode *P_Enum(HD_KEEP Polyhedron *L, HD_KEEP Polyhedron *LQ, HD_KEEP Value *point, int pos, int nb_param,
                      int dim, HD_KEEP Value *periods);
// The number of integer points of the scan L from coordinate pos on, the
// coordinates before pos taken from point; -1 (after a report) when one is
// unbounded.
void count_points(int pos, HD_KEEP Polyhedron *L, HD_KEEP Value *point, Value *result);
// A box of sizes[j] consecutive values in each coordinate j, inside D; null
// when the search finds none.
HD_GIVE Polyhedron *Polyhedron_Preprocess(HD_KEEP Polyhedron *D, HD_KEEP Value *sizes, unsigned RayWorkspace);
// A box from the least coordinates of the vertices of the bounded D, wide
// enough to cover D; sizes and periods grow with it. Null when the box would be
// much larger than D.
HD_GIVE Polyhedron *Polyhedron_Preprocess2(HD_KEEP Polyhedron *D, HD_KEEP Value *sizes, HD_KEEP Value *periods,
                                           unsigned RayWorkspace);
// D cut by the combinations of its constraints that eliminate one coordinate,
// each tightened by size.
HD_GIVE Polyhedron *old_Polyhedron_Preprocess(HD_KEEP Polyhedron *D, Value size, unsigned RayWorkspace);
// Depth-first search over the scan S, from coordinate pos on, near 0 (at most
// 100 values each way per coordinate). 1 with the point left in point, else 0.
int Search_Integer_Point(HD_KEEP Value *point, HD_KEEP Polyhedron *S, int pos);
// An enumeration over k parameters that evaluates to 0 everywhere.
HD_GIVE Enumeration *Zero_Enumeration(unsigned k, unsigned RayWorkspace);

// ---- quick approximation ------------------------------------------------------
//
// Every parametric vertex is made integral by stretching the variables, the
// stretched polytope is counted with period 1 in every parameter, and the
// polynomial is divided by the product of the stretch factors: polynomials
// with rational coefficients instead of quasi-polynomials, exact where the
// vertices are integral.

// The approximate enumeration of the full-dimensional P over the context C,
// pieces in reverse chamber order; a chamber without a sampling box gets the
// constant -1 after "Degenerate Domain. Can not continue.". Null when P has
// no parametric vertex, or after the report of an overflow while counting.
// With names every piece is printed on standard output as it is computed.
HD_GIVE Enumeration *Ehrhart_Quick_Apx_Full_Dim(HD_KEEP Polyhedron *P, HD_KEEP Polyhedron *C, unsigned int RayWorkspace,
                                                HD_KEEP const char **param_name);
// The approximation of the full-dimensional form of the constraints M over
// the context C (whose columns give the parameters): the variables fixed by
// M's equalities are eliminated and the parameters compressed by their
// validity lattice (a new matrix in *validityLattice, null when the
// equalities have no integer solution); C is compressed by it in place. The
// full-dimensional system is printed after "M_full= " (on standard error;
// "<NULL>" on standard output when there is none, and the result is then
// null). The result is in the compressed parameters.
HD_GIVE Enumeration *Ehrhart_Quick_Apx_Lattice(HD_KEEP Matrix *M, HD_KEEP Matrix *C, HD_GIVE Matrix **validityLattice,
                                               int RayWorkspace);
// The same after removing the equalities that fix parameters from copies of
// M and C: *parmEqualities (new, in the context's width) and *elimParms (new,
// count then indices) say what was removed; M and C are not changed. A
// contradiction among them gives an enumeration that is 0 everywhere, in the
// context's parameters, and a null lattice.
HD_GIVE Enumeration *Ehrhart_Quick_Apx_Constraints(HD_KEEP Matrix *M, HD_KEEP Matrix *C, HD_GIVE Matrix **validityLattice,
                                                   HD_GIVE Matrix **parmEqualities, HD_GIVE unsigned int **elimParms,
                                                   unsigned int RayWorkspace);

HEDRONA_API_END

// ---- owners (C++) -------------------------------------------------------------

namespace hedrona {
// Releases the tree of an embedded value (a local, an entry); the evalue
// storage itself is not freed.
using EvalueOwner = Owner<evalue, evalue_release>;
using EnumerationOwner = Owner<Enumeration, Enumeration_Release>;
using MatrixViewOwner = Owner<Matrix, Matrix_ViewFree>;
}  // namespace hedrona

#endif
