// The enumeration verifier: a parametric polyhedron and its context read from
// a stream, enumerated once, and the quasi-polynomial compared with a direct
// count at every parameter vector of a cube of values.
#ifndef HEDRONA_PROGRAMS_VERIFY_ENUMERATION_H
#define HEDRONA_PROGRAMS_VERIFY_ENUMERATION_H

#include <cstdio>

#include "hedrona/ehrhart.h"

// The enumeration under test; Polyhedron_Enumerate unless a test substitutes
// a deliberately wrong one.
using EnumerateFunction = Enumeration *(*)(Polyhedron *P, Polyhedron *C, unsigned RayWorkspace,
                                           const char **param_name);

// argv[0] is the program's name, argv[1 .. argc-1] its options. The progress
// line goes to out, the reports to standard error. Returns the exit status:
// 0 when every check passed or there was nothing to check, -1 after a failed
// check or an unknown option, 1 when a matrix is missing or unreadable.
int verify_enumeration_main(FILE *in, FILE *out, int argc, const char *const *argv,
                            EnumerateFunction enumerate = Polyhedron_Enumerate);

#endif
