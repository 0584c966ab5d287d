// Working storage of the kernel: an exception unwinding through a protected
// region releases whatever the owners hold.
#ifndef HEDRONA_KERNEL_HOLDERS_H
#define HEDRONA_KERNEL_HOLDERS_H

#include <cstdlib>
#include <memory>

#include "hedrona/matrix.h"
#include "hedrona/polyhedron.h"

namespace hedrona_kernel {

// The owners of the public headers serve the kernel too.
using namespace hedrona;

// An uninitialised array of n elements from malloc (at least one, so that a
// null result always means failure).
template <class T>
MallocOwner<T[]> take_block(size_t n) {
  return MallocOwner<T[]>(static_cast<T *>(malloc((n > 0 ? n : 1) * sizeof(T))));
}

// Number of generator pairs of one step of Chernikova from which the
// adjacency test uses an index of saturating generators. It changes only the
// speed (tests set it to compare both ways).
extern size_t chernikova_indexed_pairs;

// Bits set in x.
inline unsigned popcount32(unsigned x) { return (unsigned)__builtin_popcount(x); }

// The pair loops of Chernikova count bits once per pair of generators: on
// x86-64 they are compiled twice, and the processor's population-count
// instruction is used where it has one (any x86-64 of the last fifteen
// years); elsewhere the compiler's generic count serves.
#if defined(__x86_64__) && defined(__GNUC__)
#define HEDRONA_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define HEDRONA_POPCOUNT_CLONES
#endif

// Words of a saturation row (or any bit row) for m bits. No bits still get one
// word: the unsigned (m - 1) / 32 + 1 would ask for 2^27 of them.
inline unsigned sat_words(size_t m) { return m == 0 ? 1 : (unsigned)((m - 1) / 32 + 1); }

// Both bits of the constraints-only option are present.
inline bool constraints_only(unsigned workspace) { return (workspace & OPT_CONSTRAINTS_ONLY) == OPT_CONSTRAINTS_ONLY; }

// Bit of row j in the saturation layout.
inline unsigned sat_bit(unsigned j) { return 0x80000000u >> (j % 32); }
inline unsigned sat_word(unsigned j) { return j / 32; }

// Swaps two saturation rows word by word; no scratch row is needed.
inline void sat_exchange(unsigned *a, unsigned *b, int words) {
  for (int w = 0; w < words; w++) {
    unsigned t = a[w];
    a[w] = b[w];
    b[w] = t;
  }
}

}  // namespace hedrona_kernel

#endif
