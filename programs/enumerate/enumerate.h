// The enumerate program: a parametric polyhedron and its context read from a
// stream, the number of integer points printed as a piecewise quasi-polynomial
// in the parameters.
#ifndef HEDRONA_PROGRAMS_ENUMERATE_H
#define HEDRONA_PROGRAMS_ENUMERATE_H

#include <cstdio>

// Reads the polyhedron and the context matrices from in; the enumeration's
// printout goes to standard output, diagnostics to standard error. names
// (count of them) name the parameters in order; the rest get the default
// names P, Q, R, ... With names_file, the names come instead from its first
// line that is neither empty nor a comment, as Read_ParamNames reads them.
// Returns the exit status: 0, or 1 after a missing or unusable matrix or an
// arithmetic overflow.
int enumerate_main(FILE *in, int count, const char *const *names, FILE *names_file = nullptr);

// The command line: argv[1 ..] are the parameter names, or "-n FILE" to read
// them from FILE. "-n" without exactly one file, or a file that cannot be
// opened, gives the usage line on standard error and exit status 1.
int enumerate_command(FILE *in, int argc, const char *const *argv);

#endif
