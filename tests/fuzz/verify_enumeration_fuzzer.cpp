// libFuzzer target over the input of the enumeration verifier.
#include <cstdint>
#include <cstdio>

#include "hedrona/matrix.h"
#include "small_numbers.h"
#include "verify_enumeration.h"

namespace {

FILE *sink() {
  static FILE *out = fopen("/dev/null", "w");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  Matrix_Read_Limit = 40;
  exception_trace_mask = 0;
  if (!freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || !only_small_numbers(data, size, 2)) return 0;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return 0;
  // A small cube of parameter values: the walk is exhaustive.
  static const char *const args[] = {"verify_enumeration", "-r2"};
  // An overflow that the library passes on would end the program (as it
  // should); here it is a normal outcome of arbitrary input.
  CATCH(overflow_error) {
    verify_enumeration_main(in, sink(), 2, args);
    UNCATCH(overflow_error);
  } HANDLER {
  } END_CATCH
  fclose(in);
  return 0;
}
