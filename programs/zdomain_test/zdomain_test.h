// The Z-domain test program: up to three lattices (matrices) and three
// domains and an operation code read from a stream, the result written to
// another.
#ifndef HEDRONA_PROGRAMS_ZDOMAIN_TEST_H
#define HEDRONA_PROGRAMS_ZDOMAIN_TEST_H

#include <cstdio>

// Reads the input from in, writes results to out and diagnostics to standard
// error; returns the exit status (always 0). The lines of Lattice_SmithForm
// go to standard output, wherever out points.
int zdomain_test_main(FILE *in, FILE *out);

#endif
