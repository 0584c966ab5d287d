// The pairwise comparisons of a topological sort of polyhedra and the
// placement of the polyhedra into levels from them.
#ifndef HEDRONA_KERNEL_TOPO_LEVELS_H
#define HEDRONA_KERNEL_TOPO_LEVELS_H

#include <cstddef>

#include "holders.h"

namespace hedrona_kernel {

// The strict upper triangle of comparisons of n polyhedra: entry (i, j),
// i < j, is -1 when i must come before j, 1 when j must come before i, 0 when
// they are unordered, and -2 while not yet known.
class ComparisonTriangle {
 public:
  // All entries -2. False when memory runs out.
  bool init(unsigned n);
  unsigned size() const { return n_; }
  int &at(unsigned i, unsigned j) { return cells_[row_[i] + (j - i - 1)]; }

 private:
  unsigned n_ = 0;
  MallocOwner<int[]> cells_;
  MallocOwner<size_t[]> row_;  // start of row i in cells_
};

// Places the polyhedra level by level: a level takes, in index order, every
// polyhedron not yet placed that no unplaced one must precede; their
// comparisons are then cleared. time[k] receives k's level and order (when
// not null) the 1-based indices in the order placed. Returns false when the
// comparisons form a cycle: the level that would place nothing is not
// repeated, the polyhedra left keep time -1 and the rest of order is 0.
bool assign_levels(ComparisonTriangle &t, int *time, int *order);

}  // namespace hedrona_kernel

#endif
