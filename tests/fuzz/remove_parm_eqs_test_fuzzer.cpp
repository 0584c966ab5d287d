// libFuzzer target over the input of the parameter-equality test program.
#include "fuzz_support.h"
#include "remove_parm_eqs_test.h"

// Each input is enumerated twice, and its generator systems grow with the
// dimension.
extern "C" int LLVMFuzzerInitialize(int *, char ***) { return start_fuzzing(40); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || !only_small_numbers(data, size, 2)) return 0;
  run_on_input(data, size, [](FILE *in) {
    const char *argv[] = {"remove_parm_eqs_test"};
    remove_parm_eqs_test_main(in, 1, argv);
  });
  return 0;
}
