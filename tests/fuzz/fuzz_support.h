// What every fuzz target of the programs shares: the settings it starts
// with, the filter of inputs that cannot be run in a fuzzer's time, and the
// run of a program on the bytes of one input.
#ifndef HEDRONA_TESTS_FUZZ_FUZZ_SUPPORT_H
#define HEDRONA_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "hedrona/matrix.h"
#include "program_input.h"

// Matrices of at most max_values Values keep every run short (the size of a
// generator system can grow exponentially with the dimension); caught
// overflows are expected on arbitrary input and are not traced; standard
// output, where the programs and the library print, is discarded (libFuzzer
// reports on standard error). Returns LLVMFuzzerInitialize's status.
inline int start_fuzzing(long max_values) {
  Matrix_Read_Limit = max_values;
  exception_trace_mask = 0;
  return freopen("/dev/null", "w", stdout) ? 0 : 1;
}

// A stream that discards what a program writes to its output argument.
inline FILE *sink() {
  static FILE *out = fopen("/dev/null", "w");
  return out;
}

// The work of some programs grows with the magnitude of the entries, not
// only with the sizes that the matrix reader bounds: a vertex denominator of
// 10^13 makes an enumeration period of 10^13, and a lattice difference lists
// as many cosets as the index. Such inputs are legitimate but not fuzzable,
// so a target passes over runs of more digits than it allows.
inline bool only_small_numbers(const uint8_t *data, size_t size, int max_digits) {
  int digits = 0;
  for (size_t i = 0; i < size; i++) {
    digits = data[i] >= '0' && data[i] <= '9' ? digits + 1 : 0;
    if (digits > max_digits) return false;
  }
  return true;
}

// The counting programs interpolate from (variables + 1) x period samples per
// parameter, so their work is exponential in the number of parameters, which
// an input can raise as far as the matrix reader allows (eight parameters of
// period 10 take 3^8 x 10^6 counts). Such inputs are passed over as well. The
// parameters are the columns of the context, the second matrix; an input
// without one stops at the reading and is run.
inline bool few_parameters(const uint8_t *data, size_t size, unsigned max_parameters) {
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return false;
  hedrona::MatrixOwner P = program_input::read_matrix(in);
  hedrona::MatrixOwner C = P ? program_input::read_matrix(in) : nullptr;
  fclose(in);
  return !C || C->NbColumns <= max_parameters + 2;
}

// Runs program on the input as a stream. An overflow that the library passes
// on would end the program (as it should); here it is a normal outcome of
// arbitrary input, and the owners of the program and the library must
// release everything on the way.
template <class Program>
void run_on_input(const uint8_t *data, size_t size, Program program) {
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return;
  CATCH(overflow_error) {
    program(in);
    UNCATCH(overflow_error);
  } HANDLER {
  } END_CATCH
  fclose(in);
}

#endif
