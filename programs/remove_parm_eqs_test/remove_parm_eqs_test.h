// The parameter-equality test program: a parametric polyhedron and its
// context read from a stream, the removal of parameter equalities checked on
// matrices and on polyhedra, and the full-dimensional system checked against
// the original enumeration at random parameter values.
#ifndef HEDRONA_PROGRAMS_REMOVE_PARM_EQS_TEST_H
#define HEDRONA_PROGRAMS_REMOVE_PARM_EQS_TEST_H

#include <cstdio>

// Reads the polyhedron and then the context matrix from in. argc counts
// argv[0]; any further argument only draws a warning. Labels, result lines
// and enumerations go to standard output, matrices and diagnostics to
// standard error. Returns the exit status: 0 when the full-dimensional test
// passed, 1 when it failed or the input does not hold two usable matrices.
int remove_parm_eqs_test_main(FILE *in, int argc, const char *const *argv);

#endif
