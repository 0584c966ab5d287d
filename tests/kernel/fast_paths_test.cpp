// The kernel's fast paths change how fast a result is found, never the
// result: the same rows, in the same order, either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "kernel/holders.h"
#include "polyhedron_check.h"

using namespace testing_support;

namespace {

struct Threshold {
  size_t saved = hedrona_kernel::chernikova_indexed_pairs;
  explicit Threshold(size_t value) { hedrona_kernel::chernikova_indexed_pairs = value; }
  ~Threshold() { hedrona_kernel::chernikova_indexed_pairs = saved; }
};

std::string convert(const Rows &rows, unsigned width, bool generators, size_t threshold) {
  Threshold t(threshold);
  DomainOwner P = generators ? from_generators(rows, width) : from_constraints(rows, width);
  return P ? polyhedron_text(P.get()) : "null";
}

TEST(FastPaths, IndexedAdjacencyTestGivesIdenticalRows) {
  std::mt19937_64 rng(777);
  for (int t = 0; t < 400; t++) {
    unsigned n = 3 + (unsigned)(t % 5), count = 2 * n + (unsigned)(rng() % (3 * n));
    bool generators = t % 2;
    Rows rows;
    for (unsigned i = 0; i < count; i++) {
      Row r(n + 2, 0);
      if (i > 0 && rng() % 8 == 0) {
        rows.push_back(rows[rng() % i]);  // duplicates exercise the tie rules
        continue;
      }
      for (unsigned k = 1; k <= n; k++) r[k] = (Value)(rng() % 5) - 2;
      r[0] = generators ? (rng() % 9 == 0 ? 0 : 1) : (rng() % 10 == 0 ? 0 : 1);
      r[n + 1] = generators ? (rng() % 4 == 0 ? 0 : 1) : 1 + (Value)(rng() % 3);
      rows.push_back(r);
    }
    std::string plain = convert(rows, n + 2, generators, SIZE_MAX);
    std::string indexed = convert(rows, n + 2, generators, 0);
    ASSERT_EQ(indexed, plain) << "trial " << t;
  }
}

}  // namespace
