// libFuzzer target over the input of the domain test program.
#include "domain_test.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return start_fuzzing(64); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  run_on_input(data, size, [](FILE *in) { domain_test_main(in, sink()); });
  return 0;
}
