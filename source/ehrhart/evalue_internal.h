// Helpers of the quasi-polynomial code shared with homogenization: release and
// ownership of a node tree that no evalue holds yet (a node under
// construction), and the reduction of a constant's fraction.
#ifndef HEDRONA_EHRHART_EVALUE_INTERNAL_H
#define HEDRONA_EHRHART_EVALUE_INTERNAL_H

#include "hedrona/ehrhart.h"

namespace hedrona_ehrhart {

// Frees the node and the trees of all its entries (null is ignored).
void enode_free(enode *p);
using EnodeOwner = hedrona::Owner<enode, enode_free>;

// num/d divided by their gcd unless that is 0 or 1; the signs stay where they
// are. Raises overflow_error from Gcd only for a magnitude of -2^63.
void reduce_fraction(Value *num, Value *d);

}  // namespace hedrona_ehrhart

#endif
