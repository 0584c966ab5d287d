// libFuzzer target over the input of the domain test program.
#include <cstdint>
#include <cstdio>

#include "domain_test.h"
#include "hedrona/matrix.h"

namespace {

FILE *sink() {
  static FILE *out = fopen("/dev/null", "w");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Small matrices keep every run short: the size of a polyhedron's
  // generator system can grow exponentially with its dimension.
  Matrix_Read_Limit = 64;
  // Caught overflows are expected on arbitrary input; do not trace them.
  exception_trace_mask = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return 0;
  // An overflow that the library passes on would end the program (as it
  // should); here it is a normal outcome of arbitrary input. The program's
  // and library's owners must release everything on the way.
  CATCH(overflow_error) {
    domain_test_main(in, sink());
    UNCATCH(overflow_error);
  } HANDLER {
  } END_CATCH
  fclose(in);
  return 0;
}
