// Catching an arithmetic overflow. The segment 0 <= x <= 2^32 cut by
// 2^32*x - 1 >= 0 needs the product 2^32 * 2^32, which leaves the 64-bit
// range: the library raises overflow_error, releases its working storage on
// the way out, and the protected region below receives the exception. Without
// an open region the process would abort with a dump of the exception stack.
#include <cstdio>

#include "hedrona/domain.h"

namespace {

Polyhedron *segment_polyhedron(const Value (*rows)[3], unsigned count) {
  Matrix *M = Matrix_Alloc(count, 3);
  if (!M) return nullptr;
  for (unsigned i = 0; i < count; i++) Vector_Copy(rows[i], M->p[i], 3);
  Polyhedron *P = Constraints2Polyhedron(M, 0);
  Matrix_Free(M);
  return P;
}

}  // namespace

int main() {
  const Value two_32 = (Value)1 << 32;
  const Value segment_rows[][3] = {{1, 1, 0}, {1, -1, two_32}};
  const Value cut_rows[][3] = {{1, two_32, -1}};
  Polyhedron *segment = segment_polyhedron(segment_rows, 2);
  Polyhedron *cut = segment_polyhedron(cut_rows, 1);
  if (!segment || !cut) return 1;

  Polyhedron *result = nullptr;
  CATCH(overflow_error) {
    result = DomainIntersection(segment, cut, 0);
    UNCATCH(overflow_error);
    std::printf("no overflow\n");
  }
  HANDLER {
    // The region's entry has left the stack; last_thrown_code says what came.
    std::printf("caught: %s; open regions: %d\n", get_exception_name(last_thrown_code), exception_stack_depth());
  }
  END_CATCH

  Domain_Free(result);  // still null after the overflow
  Polyhedron_Free(cut);
  Polyhedron_Free(segment);
  return 0;
}
