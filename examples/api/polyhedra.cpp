// A first use of the library: the square 0 <= x, y <= 2 built from its
// constraints, its generators, and its intersection with the half-plane
// x + y <= 3. Every record the program receives is released before it ends.
#include <cstdio>

#include "hedrona/domain.h"

namespace {

// A constraint matrix from rows [kind, a_x, a_y, c], each meaning
// a_x*x + a_y*y + c >= 0 (kind 1) or = 0 (kind 0).
Matrix *constraints(const Value (*rows)[4], unsigned count) {
  Matrix *M = Matrix_Alloc(count, 4);
  if (!M) return nullptr;
  for (unsigned i = 0; i < count; i++) Vector_Copy(rows[i], M->p[i], 4);
  return M;
}

}  // namespace

int main() {
  const Value square_rows[][4] = {{1, 1, 0, 0}, {1, -1, 0, 2}, {1, 0, 1, 0}, {1, 0, -1, 2}};
  const Value half_plane_rows[][4] = {{1, -1, -1, 3}};

  // Constraints2Polyhedron uses its matrix as working storage, so the matrix
  // is released, not reused, once the polyhedron exists.
  Matrix *M = constraints(square_rows, 4);
  if (!M) return 1;
  Polyhedron *square = Constraints2Polyhedron(M, 0);
  Matrix_Free(M);
  M = constraints(half_plane_rows, 1);
  if (!M) return 1;
  Polyhedron *half_plane = Constraints2Polyhedron(M, 0);
  Matrix_Free(M);
  if (!square || !half_plane) {
    Polyhedron_Free(square);  // null is accepted
    Polyhedron_Free(half_plane);
    return 1;
  }

  std::printf("Generators of the square (kind, x, y, denominator):\n");
  Matrix *generators = Polyhedron2Rays(square);
  if (generators) Matrix_Print(stdout, "%4ld ", generators);
  Matrix_Free(generators);

  // A domain operation returns a new domain, whatever its arguments.
  Polyhedron *cut = DomainIntersection(square, half_plane, 0);
  std::printf("\nThe square cut by x + y <= 3:\n");
  int status = cut ? 0 : 1;
  if (cut) Polyhedron_Print(stdout, "%4ld ", cut);

  Domain_Free(cut);
  Polyhedron_Free(half_plane);
  Polyhedron_Free(square);
  return status;
}
