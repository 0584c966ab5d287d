// The enumerate program: a parametric polyhedron and its context read from a
// stream, the number of integer points printed as a piecewise quasi-polynomial
// in the parameters.
#ifndef HEDRONA_PROGRAMS_ENUMERATE_H
#define HEDRONA_PROGRAMS_ENUMERATE_H

#include <cstdio>

// Reads the polyhedron and the context matrices from in; the enumeration's
// printout goes to standard output, diagnostics to standard error. names
// (count of them) name the parameters in order; the rest get the default
// names P, Q, R, ... Returns the exit status: 0, or 1 after a missing or
// unusable matrix or an arithmetic overflow.
int enumerate_main(FILE *in, int count, const char *const *names);

#endif
