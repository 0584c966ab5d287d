// Context alignment, scanning, variable bounds and disjoint domains.
#include <gtest/gtest.h>

#include <random>

#include "points.h"
#include "hedrona/domain.h"
#include "polyhedron_check.h"
#include "testing.h"

using namespace testing_support;

namespace {

// ---- align_context ------------------------------------------------------------

// 0 <= p <= 5 lifted to dimension 3: two leading zero coefficients; the lines
// along the two new coordinates, then the vertices shifted.
TEST(AlignContext, LiftsByLeadingCoordinates) {
  DomainOwner C = from_constraints({{1, 1, 0}, {1, -1, 5}}, 3);
  DomainOwner A(align_context(C.get(), 3));
  ASSERT_TRUE(A);
  EXPECT_EQ(constraint_rows(A.get()), (Rows{{1, 0, 0, 1, 0}, {1, 0, 0, -1, 5}}));
  EXPECT_EQ(generator_rows(A.get()), (Rows{{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {1, 0, 0, 0, 1}, {1, 0, 0, 5, 1}}));
  EXPECT_EQ(A->NbLines, 2u);
  EXPECT_EQ(A->NbEquations, 0u);
  EXPECT_EQ(A->flags, POLY_BOTH_VALID);
  EXPECT_TRUE(PolyhedronOK(A.get(), kNoPrimitiveRows));
}

TEST(AlignContext, SameDimensionCopiesAndSmallerRefuses) {
  DomainOwner C = from_constraints({{1, 1, 0}, {1, -1, 5}}, 3);
  DomainOwner A(align_context(C.get(), 1));
  ASSERT_TRUE(A);
  EXPECT_NE(A.get(), C.get());
  EXPECT_EQ(constraint_rows(A.get()), constraint_rows(C.get()));
  EXPECT_EQ(generator_rows(A.get()), generator_rows(C.get()));
  for (int n : {0, -1}) {
    std::string err = capture_stderr([&] { EXPECT_EQ(align_context(C.get(), n), nullptr); });
    EXPECT_EQ(err, "?align_context: context dimension exceeds data\n");
  }
  EXPECT_EQ(align_context(nullptr, 3), nullptr);
}

TEST(AlignContext, EveryMemberLiftedAndUniformDimensionRequired) {
  std::vector<DomainOwner> m;
  m.push_back(from_constraints({{1, 1, 0}}, 3));
  m.push_back(from_constraints({{1, -1, 0}}, 3));
  DomainOwner C = chain(std::move(m));
  DomainOwner A(align_context(C.get(), 2));
  ASSERT_EQ(member_count(A.get()), 2);
  EXPECT_EQ(constraint_rows(A.get()), (Rows{{1, 0, 1, 0}, {1, 0, 0, 1}}));
  EXPECT_EQ(constraint_rows(A->next), (Rows{{1, 0, -1, 0}, {1, 0, 0, 1}}));

  std::vector<DomainOwner> bad;
  bad.push_back(from_constraints({{1, 1, 0}}, 3));
  bad.push_back(from_constraints({{1, 1, 0, 0}}, 4));
  DomainOwner B = chain(std::move(bad));
  std::string err = capture_stderr([&] { EXPECT_EQ(align_context(B.get(), 3), nullptr); });
  EXPECT_EQ(err, "?align_context: context not of uniform dimension\n");
}

// A constraints-only context stays so: only its constraints are copied.
TEST(AlignContext, ConstraintsOnlyStaysConstraintsOnly) {
  DomainOwner C = from_constraints({{1, 1, 0}, {1, -1, 5}}, 3, OPT_CONSTRAINTS_ONLY);
  DomainOwner A(align_context(C.get(), 2));
  ASSERT_TRUE(A);
  EXPECT_EQ(A->flags, POLY_CONSTRAINTS_ONLY);
  EXPECT_EQ(A->NbRays, 0u);
  EXPECT_EQ(constraint_rows(A.get()), (Rows{{1, 0, 1, 0}, {1, 0, -1, 5}}));
}

// An empty context member stays empty: new lines alone would make its
// generators describe a non-empty set.
TEST(AlignContext, EmptyMemberStaysEmpty) {
  DomainOwner C(Empty_Polyhedron(1));
  DomainOwner A(align_context(C.get(), 3));
  ASSERT_TRUE(A);
  EXPECT_EQ(A->NbRays, 0u);
  EXPECT_TRUE(emptyQ(A.get()));
}

// ---- Polyhedron_Scan ------------------------------------------------------------

// The triangle 0 <= j <= i <= N over (i, j, N) with the context N >= 0: the
// bounds of i free j by a line (0 <= i <= N; N >= 0 is implied), then those
// of j in the context that now holds 0 <= i <= N (N - i >= 0 is dropped).
TEST(PolyhedronScan, Triangle) {
  DomainOwner P = from_constraints({{1, 0, 1, 0, 0}, {1, 1, -1, 0, 0}, {1, -1, 0, 1, 0}}, 5);
  DomainOwner C = from_constraints({{1, 1, 0}}, 3);
  DomainOwner S(Polyhedron_Scan(P.get(), C.get(), 0));
  ASSERT_EQ(member_count(S.get()), 2);
  EXPECT_EQ(constraint_rows(S.get()), (Rows{{1, -1, 0, 1, 0}, {1, 1, 0, 0, 0}, {1, 0, 0, 0, 1}}));
  EXPECT_EQ(generator_rows(S.get()), (Rows{{0, 0, 1, 0, 0}, {1, 1, 0, 1, 0}, {1, 0, 0, 1, 0}, {1, 0, 0, 0, 1}}));
  EXPECT_EQ(constraint_rows(S->next), (Rows{{1, 0, 1, 0, 0}, {1, 1, -1, 0, 0}, {1, 0, 0, 0, 1}}));
  EXPECT_EQ(generator_rows(S->next), (Rows{{0, 0, 0, 1, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 0, 0, 0, 1}}));

  // Walking the bounds visits (N + 1)(N + 2) / 2 points for each N.
  for (Value N = 0; N <= 4; N++) {
    Value point[5] = {0, 0, 0, N, 1}, lo, hi;
    long count = 0;
    ASSERT_EQ(Variable_Bounds(1, S.get(), point, &lo, &hi), 0);
    for (Value i = lo; i <= hi; i++) {
      point[1] = i;
      Value lo2, hi2;
      ASSERT_EQ(Variable_Bounds(2, S->next, point, &lo2, &hi2), 0);
      if (hi2 >= lo2) count += hi2 - lo2 + 1;
    }
    point[1] = 0;
    EXPECT_EQ(count, (N + 1) * (N + 2) / 2) << "N = " << N;
  }
}

TEST(PolyhedronScan, NothingToScanWhenOnlyParameters) {
  DomainOwner P = from_constraints({{1, 1, 0}}, 3), C = from_constraints({{1, 1, 0}}, 3);
  EXPECT_EQ(Polyhedron_Scan(P.get(), C.get(), 0), nullptr);
}

TEST(PolyhedronScanDeathTest, UnionAborts) {
  std::vector<DomainOwner> m;
  m.push_back(from_constraints({{1, 1, 0}}, 3));
  m.push_back(from_constraints({{1, -1, 0}}, 3));
  DomainOwner D = chain(std::move(m));
  DomainOwner C(Universe_Polyhedron(0));
  EXPECT_DEATH(Polyhedron_Scan(D.get(), C.get(), 0), "!D->next");
}

// Enumerates the scan's points, level by level, in loop order.
void walk(Polyhedron *level, int pos, Value *point, std::vector<Point> &out, unsigned n) {
  Value lo, hi;
  ASSERT_EQ(Variable_Bounds(pos, level, point, &lo, &hi), 0);
  for (Value x = lo; x <= hi; x++) {
    point[pos] = x;
    if (level->next)
      walk(level->next, pos + 1, point, out, n);
    else
      out.emplace_back(point + 1, point + 1 + n);
  }
  point[pos] = 0;
}

// The scan of a random polytope visits exactly its integer points, each
// once, in lexicographic order.
TEST(PolyhedronScanProperty, VisitsTheIntegerPointsInOrder) {
  std::mt19937 rng(4242);
  DomainOwner C(Universe_Polyhedron(0));
  for (int round = 0; round < 120; round++) {
    const unsigned n = 1 + round % 3;
    DomainOwner P = random_polytope(rng, n, 3, 4);
    std::vector<Point> expected;
    for_each_point(n, 4, [&](const Point &x) {
      if (holds(P.get(), x)) expected.push_back(x);
    });
    DomainOwner S(Polyhedron_Scan(P.get(), C.get(), 0));
    ASSERT_EQ(member_count(S.get()), (int)n);
    std::vector<Value> point(n + 2, 0);
    point[n + 1] = 1;
    std::vector<Point> visited;
    walk(S.get(), 1, point.data(), visited, n);
    EXPECT_EQ(visited, expected) << "round " << round;
  }
}

// ---- Variable_Bounds --------------------------------------------------------------

// One-dimensional rows stated as given (flags 0: nothing is completed or
// rewritten), bounds of x at the point 0.
struct BoundsCase {
  const char *name;
  Rows rows;
  int flags;
  Value lower, upper;  // expected where set
};

const BoundsCase kBounds[] = {
    {"ceiling_of_3_over_2", {{1, 2, -3}}, 2, 2, 0},
    {"floor_of_3_over_2", {{1, -2, 3}}, 1, 0, 1},
    {"ceiling_of_minus_3_over_2", {{1, 2, 3}}, 2, -1, 0},
    {"floor_of_minus_3_over_2", {{1, -2, -3}}, 1, 0, -2},
    {"exact_negative", {{1, 1, 3}, {1, -1, -3}}, 0, -3, -3},
    {"tightest_of_several", {{1, 1, 0}, {1, 1, -2}, {1, -1, 9}, {1, -1, 7}}, 0, 2, 7},
    {"equality", {{0, 2, -4}}, 0, 2, 2},
    {"equality_without_integer_solution", {{0, 2, -3}}, 0, 1, 0},
    {"constant_row_negative", {{1, 1, 0}, {1, 0, -1}}, 0, 1, 0},
    {"constant_row_nonzero_equality", {{0, 0, 1}}, 0, 1, 0},
    {"constant_row_positive_ignored", {{1, 0, 1}, {1, 1, -4}}, 2, 4, 0},
    {"no_rows", {}, 3, 0, 0},
};

class VariableBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(VariableBounds, IntegerBoundsAndMissingSides) {
  const BoundsCase &c = GetParam();
  Polyhedron *P = Polyhedron_Alloc(1, c.rows.size(), 0);
  ASSERT_TRUE(P);
  DomainOwner hold(P);
  for (size_t i = 0; i < c.rows.size(); i++)
    for (unsigned j = 0; j < 3; j++) P->Constraints[i][j] = c.rows[i][j];
  Value point[3] = {0, 0, 1}, lower = 99, upper = 99;
  EXPECT_EQ(Variable_Bounds(1, P, point, &lower, &upper), c.flags);
  EXPECT_EQ(lower, c.flags & 1 ? 99 : c.lower);
  EXPECT_EQ(upper, c.flags & 2 ? 99 : c.upper);
}

INSTANTIATE_TEST_SUITE_P(Cases, VariableBounds, ::testing::ValuesIn(kBounds),
                         [](const auto &info) { return std::string(info.param.name); });

// With other coordinates set: y over x + y >= 2, y <= x at x = 3 is [-1, 3].
TEST(VariableBoundsAtPoint, OtherCoordinatesTakePart) {
  DomainOwner P = from_constraints({{1, 1, 1, -2}, {1, 1, -1, 0}}, 4);
  Value point[4] = {0, 3, 0, 1}, lower, upper;
  EXPECT_EQ(Variable_Bounds(2, P.get(), point, &lower, &upper), 0);
  EXPECT_EQ(lower, -1);
  EXPECT_EQ(upper, 3);
}

// ---- Disjoint_Domain ----------------------------------------------------------------

// [0, 5] then [3, 8]. X = [3, 5] (their overlap) comes first, then Z, the
// part of [0, 5] outside [3, 8] (x <= 2 with flag 0, x <= 3 with flag 1);
// the rest of [3, 8] outside [0, 5] (x >= 6, resp. x >= 5) is added last.
TEST(DisjointDomain, TwoOverlappingSegments) {
  struct {
    int flag;
    std::vector<Rows> pieces;
  } cases[] = {
      {0, {{{1, 1, -3}, {1, -1, 5}}, {{1, 1, 0}, {1, -1, 2}}, {{1, -1, 8}, {1, 1, -6}}}},
      {1, {{{1, 1, -3}, {1, -1, 5}}, {{1, 1, 0}, {1, -1, 3}}, {{1, -1, 8}, {1, 1, -5}}}},
  };
  for (auto &c : cases) {
    std::vector<DomainOwner> m;
    m.push_back(from_constraints({{1, 1, 0}, {1, -1, 5}}, 3));
    m.push_back(from_constraints({{1, 1, -3}, {1, -1, 8}}, 3));
    DomainOwner D = chain(std::move(m));
    DomainOwner R(Disjoint_Domain(D.get(), c.flag, 0));
    std::vector<Rows> got;
    for (const Polyhedron *p = R.get(); p; p = p->next) got.push_back(constraint_rows(p));
    EXPECT_EQ(got, c.pieces) << "flag " << c.flag;
  }
}

TEST(DisjointDomain, Arguments) {
  DomainOwner D = from_constraints({{1, 1, 0}, {1, -1, 5}}, 3);
  for (int flag : {2, -1}) {
    Pol_status = 0;
    std::string err = capture_stderr([&] { EXPECT_EQ(Disjoint_Domain(D.get(), flag, 0), nullptr); });
    EXPECT_EQ(err, "?Disjoint_Domain: flag should be equal to 0 or 1\n");
    EXPECT_EQ(Pol_status, 1);
  }
  EXPECT_EQ(Disjoint_Domain(nullptr, 0, 0), nullptr);
  DomainOwner R(Disjoint_Domain(D.get(), 0, 0));
  ASSERT_TRUE(R);
  EXPECT_NE(R.get(), D.get());
  EXPECT_EQ(constraint_rows(R.get()), constraint_rows(D.get()));
}

// A member whose positivity constraint comes before its other rows (as a
// caller may write it): the constraint without variables has nothing outside
// it, so the slicing goes on with x >= 0 and keeps [-5, -1].
TEST(DisjointDomain, ConstraintWithoutVariablesDoesNotStopTheSlicing) {
  Polyhedron *H = Polyhedron_Alloc(1, 2, 2);
  ASSERT_TRUE(H);
  const Value rows[4][3] = {{1, 0, 1}, {1, 1, 0}, {1, 1, 0}, {1, 0, 1}};
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++) H->Constraints[i][j] = rows[i][j], H->Rays[i][j] = rows[i + 2][j];
  H->flags = POLY_BOTH_VALID;
  std::vector<DomainOwner> m;
  m.emplace_back(H);
  m.push_back(from_constraints({{1, 1, 5}, {1, -1, 5}}, 3));
  DomainOwner D = chain(std::move(m));
  DomainOwner R(Disjoint_Domain(D.get(), 0, 0));
  for (Value x = -8; x <= 8; x++)
    EXPECT_EQ(domain_holds(R.get(), {x}), x >= -5) << x;
}

// Random unions: with flag 0 the pieces share no integer point and hold the
// integer points of D; with flag 1 they cover D (checked on half-integers),
// stay within it, and two pieces meet in no full-dimensional set.
TEST(DisjointDomainProperty, PiecesDoNotOverlap) {
  std::mt19937 rng(9001);
  for (int round = 0; round < 80; round++) {
    const unsigned n = 1 + round % 2;
    const int flag = (round / 2) % 2;
    std::vector<DomainOwner> m;
    for (int k = 0; k < 2 + round % 3; k++) m.push_back(random_polytope(rng, n, 1, 4));
    DomainOwner D = chain(std::move(m));
    DomainOwner R(Disjoint_Domain(D.get(), flag, 0));
    ASSERT_TRUE(R);
    const Value den = flag ? 2 : 1;
    for_each_point(n, 10, [&](const Point &x) {
      int holders = 0;
      for (const Polyhedron *p = R.get(); p; p = p->next) holders += holds(p, x, den);
      EXPECT_EQ(holders > 0, domain_holds(D.get(), x, den)) << "round " << round;
      if (flag == 0) {
        EXPECT_LE(holders, 1) << "round " << round;
      }
    });
    if (flag == 1)
      for (Polyhedron *p = R.get(); p; p = p->next)
        for (Polyhedron *q = p->next; q; q = q->next) {
          DomainOwner I(AddConstraints(q->Constraints[0], q->NbConstraints, p, 0));
          EXPECT_TRUE(emptyQ(I.get()) || I->NbEquations > 0) << "round " << round;
        }
  }
}

}  // namespace
