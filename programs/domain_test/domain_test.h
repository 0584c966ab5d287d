// The domain test program: two operands (domains or matrices) and an
// operation code read from a stream, the result written to another.
#ifndef HEDRONA_PROGRAMS_DOMAIN_TEST_H
#define HEDRONA_PROGRAMS_DOMAIN_TEST_H

#include <cstdio>

// Reads the input from in, writes results to out and diagnostics to standard
// error; returns the exit status (always 0).
int domain_test_main(FILE *in, FILE *out);

#endif
