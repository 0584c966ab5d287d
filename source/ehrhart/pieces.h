// The steps that the enumeration and the quick approximation share: the
// vertex search with the parameter equalities eliminated, then chamber by
// chamber the piece of the result, its validity domain, the report of an
// overflow, and the renumbering of parameters.
#ifndef HEDRONA_EHRHART_PIECES_H
#define HEDRONA_EHRHART_PIECES_H

#include "hedrona/ehrhart.h"
#include "hedrona/parametric.h"

namespace hedrona_ehrhart {

extern const char kPieceSeparator[];

// The two lines after an overflow while counting or interpolating, and the
// flag update.
void report_counting_overflow();

// A new empty piece (no domain, an empty EP); null after a report naming
// function.
Enumeration *new_piece(const char *function);
void set_constant(evalue *e, Value num);
// "\nEhrhart Polynomial:\n", the value and "\n" on standard output.
void print_polynomial(const evalue *EP, const char **names);

// No lines, and every generator a vertex: the domain is a polytope.
bool only_vertices(Polyhedron *D);

// A polyhedron handed back by the vertex search (or computed here), released
// unless it is the caller's own.
struct ReducedPolyhedron {
  Polyhedron *P;
  Polyhedron *original;
  void replace(Polyhedron *next) {
    if (next == P) return;
    if (P != original) Polyhedron_Free(P);
    P = next;
  }
  ~ReducedPolyhedron() {
    if (P != original) Polyhedron_Free(P);
  }
};

// The parametric vertices and chambers of a polyhedron in its context, with
// the parameters fixed by equalities eliminated.
struct ReducedSystem {
  ReducedPolyhedron P{nullptr, nullptr};  // over the remaining parameters
  hedrona::ParamPolyhedronOwner PP;
  hedrona::DomainOwner CEq;  // the equalities of the eliminated parameters
  hedrona::MatrixOwner CT;   // remaining parameters -> those of the context
  int eliminated = 0;
  int nb_param = 0;  // parameters that remain
};

// Fills R from Pi in C (Polyhedron2Param_SimplifiedDomain). Without
// parametric vertices: with names, prints "\nEhrhart Polynomial:\nNULL\n",
// and returns false.
bool reduce_system(Polyhedron *Pi, Polyhedron *C, unsigned ws, const char **names, ReducedSystem &R);

// The validity domain of chamber Q in the parameters of the context: Q's own
// domain (taken from Q) without CT, else its preimage under CT cut by CEq.
// Null when that is empty or of lower dimension (Q's domain is then
// released): the chamber gives no piece.
Polyhedron *chamber_domain(Param_Chamber *Q, Matrix *CT, Polyhedron *CEq, unsigned ws);

// Prepends a new piece with domain D (taken) to res and, with names, prints
// the separator and the domain. Null after a report naming function.
Enumeration *prepend_piece(hedrona::EnumerationOwner &res, Polyhedron *D, const char **names, const char *function);

// Makes the parameters of EP's nodes those of the context: parameter j of the
// reduced space is the first non-zero column of CT's row j.
void remap_to_context(evalue *EP, const Matrix *CT);

}  // namespace hedrona_ehrhart

#endif
