// The invariant checker of polyhedra, and its assertion in debug builds.
//
// A polyhedron is well formed when its flags are 0x1F or 0 (both systems) or
// 0x11 (constraints only); equalities and lines come first, are counted right
// and are independent; every generator satisfies every constraint; an empty
// polyhedron has its canonical form; and both systems are minimal (every
// inequality a facet, every generator extreme, no saturation set inside
// another), except that the positivity constraint 1 >= 0 is kept whenever the
// rays are as many as the pointed dimension, as the redundancy removal does,
// even when its face lies inside a facet. Debug builds of the library check every polyhedron that the
// builders, the incremental operations and the direct image path return.
#ifndef HEDRONA_KERNEL_INVARIANTS_H
#define HEDRONA_KERNEL_INVARIANTS_H

#include <string>

#include "hedrona/polyhedron.h"

namespace hedrona_internal {

// Which systems must consist of primitive rows (gcd of columns 1..n+1 is 1).
// Rows that no elimination touches keep their input form, so only the side
// that the kernel computes is primitive in general.
enum PrimitiveRows : unsigned {
  kNoPrimitiveRows = 0,
  kPrimitiveConstraints = 1,
  kPrimitiveGenerators = 2,
};

// What is wrong with P, or "" when it is well formed.
std::string polyhedron_fault(const Polyhedron *P, unsigned primitive = kNoPrimitiveRows);

// What makes A and B differ as sets (every generator of each must satisfy
// every constraint of the other; both must carry generators), or "".
std::string same_set_fault(const Polyhedron *A, const Polyhedron *B);

// Stops the process with the platform's assertion report when a member of D
// (null is fine) is not well formed. Members with entries of 2^40 or more in
// magnitude are passed over: the kernel's unchecked arithmetic wraps by
// design, and such entries are the usual trace of it.
void assert_domain_well_formed(const Polyhedron *D, const char *file, unsigned line, const char *function);

// True when every row of M is a generator of the documented shape (kind 0 or
// 1, a non-negative last column, 0 there for lines). The result of other rows
// follows the algorithm but need not be a well-formed polyhedron.
bool well_formed_generator_rows(const Matrix *M);

}  // namespace hedrona_internal

#ifdef NDEBUG
#define HEDRONA_CHECK_RESULT(D) ((void)0)
#else
#define HEDRONA_CHECK_RESULT(D) hedrona_internal::assert_domain_well_formed((D), __FILE__, __LINE__, __func__)
#endif

#endif
