// libFuzzer target over the input of the Z-domain test program.
#include <cstdint>
#include <cstdio>

#include "hedrona/matrix.h"
#include "zdomain_test.h"
#include "small_numbers.h"

namespace {

FILE *sink() {
  static FILE *out = fopen("/dev/null", "w");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Lattices of dimension 3 at most, polyhedra of few constraints.
  Matrix_Read_Limit = 16;
  // Caught overflows are expected on arbitrary input; do not trace them.
  exception_trace_mask = 0;
  // The Smith form writes its own lines on standard output.
  if (!freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || !only_small_numbers(data, size, 1)) return 0;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return 0;
  // An overflow that the library passes on would end the program (as it
  // should); here it is a normal outcome of arbitrary input. The program's
  // and library's owners must release everything on the way.
  CATCH(overflow_error) {
    zdomain_test_main(in, sink());
    UNCATCH(overflow_error);
  } HANDLER {
  } END_CATCH
  fclose(in);
  return 0;
}
