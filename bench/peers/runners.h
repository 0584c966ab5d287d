// One conversion run by a peer library, and what it reports about its result.
#ifndef HEDRONA_BENCH_PEERS_RUNNERS_H
#define HEDRONA_BENCH_PEERS_RUNNERS_H

#include <functional>

#include "families.h"

namespace bench {

// Counts of the minimal systems, in the terms Hedrona uses: generators =
// vertices + rays + lines; facets = irredundant inequalities without the
// positivity constraint 1 >= 0 (PPL never shows it, cddlib shows it as the row
// [1, 0, ..., 0] when it is a facet, Hedrona keeps it among its constraints
// only when it is a facet); equations and lines counted on their own.
// -1 marks a count that the peer does not compute in that direction.
struct Counts {
  long pieces = -1;  // members of the resulting union
  long generators = -1;
  long lines = -1;
  long facets = -1;
  long equations = -1;
  long max_bits = 0;  // widest coefficient of the result, to watch 64-bit headroom
};

// One timed repetition of an instance. Reading the counts off the result is
// part of it (as for Hedrona); it is linear in the output and negligible.
using Run = std::function<Counts()>;

// Build what an instance needs before timing (the operands of set
// operations) and return its repetition; an empty Run when the peer has no
// counterpart of the operation.
Run prepare_ppl(const Instance &instance);
Run prepare_cdd(const Instance &instance);

}  // namespace bench

#endif
