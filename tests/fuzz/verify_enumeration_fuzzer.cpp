// libFuzzer target over the input of the enumeration verifier.
#include "fuzz_support.h"
#include "verify_enumeration.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return start_fuzzing(40); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || !only_small_numbers(data, size, 2)) return 0;
  // A small cube of parameter values: the walk is exhaustive.
  static const char *const args[] = {"verify_enumeration", "-r2"};
  run_on_input(data, size, [](FILE *in) { verify_enumeration_main(in, sink(), 2, args); });
  return 0;
}
