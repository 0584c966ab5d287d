// libFuzzer target over the input of the enumerate program.
#include "enumerate.h"
#include "fuzz_support.h"

// The number of samples grows with the periods of the vertices, and the
// generator systems with the dimension.
extern "C" int LLVMFuzzerInitialize(int *, char ***) { return start_fuzzing(40); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || !only_small_numbers(data, size, 2)) return 0;
  static const char *const names[] = {"n", "m"};
  // The program catches overflows itself.
  run_on_input(data, size, [](FILE *in) { enumerate_main(in, 2, names); });
  return 0;
}
