// libFuzzer target over the input of the enumerate program.
#include <cstdint>
#include <cstdio>

#include "enumerate.h"
#include "hedrona/matrix.h"
#include "small_numbers.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Small matrices keep every run short: the number of samples grows with
  // the periods of the vertices and the generator systems with the dimension.
  Matrix_Read_Limit = 40;
  // Caught overflows are expected on arbitrary input; do not trace them.
  exception_trace_mask = 0;
  // The printout goes to standard output; libFuzzer reports on standard error.
  if (!freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || !only_small_numbers(data, size, 2)) return 0;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return 0;
  static const char *const names[] = {"n", "m"};
  // The program catches overflows itself; its owners must release
  // everything on the way.
  enumerate_main(in, 2, names);
  fclose(in);
  return 0;
}
