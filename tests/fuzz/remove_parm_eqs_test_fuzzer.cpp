// libFuzzer target over the input of the parameter-equality test program.
#include <cstdint>
#include <cstdio>

#include "hedrona/matrix.h"
#include "remove_parm_eqs_test.h"
#include "small_numbers.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Small matrices keep every run short: each input is enumerated twice and
  // its generator systems grow with the dimension.
  Matrix_Read_Limit = 40;
  // Caught overflows are expected on arbitrary input; do not trace them.
  exception_trace_mask = 0;
  // Labels and enumerations go to standard output; libFuzzer reports on
  // standard error.
  if (!freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || !only_small_numbers(data, size, 2)) return 0;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return 0;
  const char *argv[] = {"remove_parm_eqs_test"};
  // An overflow that the library passes on would end the program (as it
  // should); here it is a normal outcome of arbitrary input, and the
  // program's owners must release everything on the way.
  CATCH(overflow_error) {
    remove_parm_eqs_test_main(in, 1, argv);
    UNCATCH(overflow_error);
  } HANDLER {
  } END_CATCH
  fclose(in);
  return 0;
}
