// The positivity constraint 1 >= 0 stays in a finished polyhedron exactly when
// it is a facet: enough rays, and not all of them on one kept inequality.
#include <gtest/gtest.h>

#include "polyhedron_check.h"
#include "testing.h"

namespace {

using namespace testing_support;

bool has_positivity(const Polyhedron *P) {
  const unsigned w = P->Dimension + 2;
  for (unsigned i = 0; i < P->NbConstraints; i++) {
    bool positivity = P->Constraints[i][0] == 1 && P->Constraints[i][w - 1] > 0;
    for (unsigned j = 1; j + 1 < w; j++) positivity = positivity && P->Constraints[i][j] == 0;
    if (positivity) return true;
  }
  return false;
}

TEST(PositivityConstraint, KeptOnlyWhenTheRaysSpanAFacet) {
  struct Case {
    Rows rows;
    bool kept;
  } cases[] = {
      {{{1, 1, 0}}, true},               // x >= 0: one ray, dimension 1
      {{{1, 1, 0, 0}, {1, 0, 1, 0}}, true},  // the quadrant
      {{{1, 1, 0}, {1, -1, 4}}, false},  // a segment has no ray
      // 0 <= x <= n + 1, 0 <= y <= n + 3, -1 <= z <= 0 over (x, y, z, n):
      // four rays, all with z = 0, so all on z + 1 >= 0 and -z >= 0.
      {{{1, 1, 0, 0, 0, 0}, {1, -1, 0, 0, 1, 1}, {1, 0, 1, 0, 0, 0}, {1, 0, -1, 0, 1, 3}, {1, 0, 0, 1, 0, 1},
        {1, 0, 0, -1, 0, 0}},
       false},
      // x - n - 1 >= 0 and -x + n + 2 >= 0: every ray has x = n.
      {{{1, 1, 0, -1, -1}, {1, -1, 0, 1, 2}, {1, 0, 1, 0, 0}, {1, 0, -1, 1, 0}}, false},
  };
  for (const Case &c : cases) {
    DomainOwner P = from_constraints(c.rows, (unsigned)c.rows[0].size());
    ASSERT_TRUE(P);
    EXPECT_TRUE(PolyhedronOK(P.get()));
    EXPECT_EQ(has_positivity(P.get()), c.kept) << polyhedron_text(P.get());
  }
}

}  // namespace
