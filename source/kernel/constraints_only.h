// The constraint side alone of a constraint matrix (an internal step of
// Constraints2Polyhedron).
#ifndef HEDRONA_KERNEL_CONSTRAINTS_ONLY_H
#define HEDRONA_KERNEL_CONSTRAINTS_ONLY_H

#include "hedrona/polyhedron.h"

namespace hedrona_kernel {

// A polyhedron with flags 0x11 from the rows of M (working storage, at least
// one row, at least two columns); integer tightens every row for integer
// points. Null after a report when memory runs out.
Polyhedron *constraints_only_polyhedron(Matrix *M, bool integer);

}  // namespace hedrona_kernel

#endif
