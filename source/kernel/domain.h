// What the domain operations offer the library's own programs beyond the
// public interface.
#ifndef HEDRONA_KERNEL_DOMAIN_H
#define HEDRONA_KERNEL_DOMAIN_H

#include "hedrona/domain.h"

namespace hedrona_kernel {

// DomainConvex(DomainUnion(D1, D2, RayWorkspace), RayWorkspace), the same
// rows in the same order, built from the members that the union keeps
// instead of copies of them: the copies would double the storage of a domain
// of many small members. D1 and D2 are kept (their members may be completed
// in place); the result is given. Null when either is null, on a dimension
// mismatch (reported as DomainUnion reports it) and when storage runs out.
HD_GIVE Polyhedron *hull_of_union(HD_KEEP Polyhedron *D1, HD_KEEP Polyhedron *D2, unsigned RayWorkspace);

}  // namespace hedrona_kernel

#endif
