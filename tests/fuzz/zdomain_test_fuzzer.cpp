// libFuzzer target over the input of the Z-domain test program.
#include "fuzz_support.h"
#include "zdomain_test.h"

// Lattices of dimension 3 at most, polyhedra of few constraints; the Smith
// form writes its own lines on standard output.
extern "C" int LLVMFuzzerInitialize(int *, char ***) { return start_fuzzing(16); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || !only_small_numbers(data, size, 1)) return 0;
  run_on_input(data, size, [](FILE *in) { zdomain_test_main(in, sink()); });
  return 0;
}
