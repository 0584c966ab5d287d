// The report for every failure that is not arithmetic; delivered on its own.
#include "hedrona/arith.h"

void errormsg1(const char *function, const char *code, const char *message) {
  (void)code;  // a key word for callers reading the source; never printed
  Pol_status = 1;
  fprintf(stderr, "?%s: %s\n", function, message);
}
