// Conversions between matrices and polyhedra on small systems whose rows
// (order included) were worked out by stepping through Chernikova and the
// redundancy removal by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "hedrona/polyhedron.h"
#include "polyhedron_check.h"
#include "testing.h"

using namespace testing_support;

namespace {

struct Expected {
  const char *name;
  Rows input;
  unsigned width;
  unsigned workspace;
  Rows constraints;
  Rows generators;
  unsigned equations;
  unsigned lines;
  unsigned flags;
};

const Rows kEmpty1 = {{0, 1, 0}, {0, 0, 1}};

// Constraints2Polyhedron.
const Expected kFromConstraints[] = {
    // The line of x1 is cut: it becomes the ray, x2 stays a line.
    {"universe2_cut_by_x1", {{1, 1, 0, 0}}, 4, 0, {{1, 1, 0, 0}, {1, 0, 0, 1}},
     {{0, 0, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}}, 0, 1, 0x1F},
    {"x_nonnegative", {{1, 1, 0}}, 3, 0, {{1, 1, 0}, {1, 0, 1}}, {{1, 1, 0}, {1, 0, 1}}, 0, 0, 0x1F},
    // The untouched input row keeps its form.
    {"2x_nonnegative", {{1, 2, 0}}, 3, 0, {{1, 2, 0}, {1, 0, 1}}, {{1, 1, 0}, {1, 0, 1}}, 0, 0, 0x1F},
    // dim = 0 and no ray: the positivity constraint is kept (0 >= 0).
    {"x_nonnegative_and_nonpositive", {{1, 1, 0}, {1, -1, 0}}, 3, 0, {{0, 1, 0}, {1, 0, 1}}, {{1, 0, 1}}, 1, 0, 0x1F},
    {"contradictory_pair", {{1, 1, -1}, {1, -1, 0}}, 3, 0, kEmpty1, {}, 2, 0, 0x1F},
    // The second inequality's partition puts the vertex first; of the two
    // rows with one saturation set the later one is kept.
    {"duplicates", {{1, 1, 0}, {1, 1, 0}}, 3, 0, {{1, 1, 0}, {1, 0, 1}}, {{1, 0, 1}, {1, 1, 0}}, 0, 0, 0x1F},
    {"zero_row_negative_constant", {{1, 0, -1}}, 3, 0, kEmpty1, {}, 2, 0, 0x1F},
    {"zero_row_nonnegative_constant", {{1, 0, 5}}, 3, 0, {{1, 0, 1}}, {{0, 1, 0}, {1, 0, 1}}, 0, 1, 0x1F},
    {"no_rows_dimension2", {}, 4, 0, {{1, 0, 0, 1}}, {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}, 0, 2, 0x1F},
    {"dimension0_true", {{1, 3}}, 2, 0, {{1, 1}}, {{1, 1}}, 0, 0, 0x1F},
    {"dimension0_false", {{0, 3}}, 2, 0, {{0, 1}}, {}, 1, 0, 0x1F},
    // The equality cuts the line of x: no new ray, one generator fewer.
    {"equality_cuts_line", {{0, 1, -2}}, 3, 0, {{0, 1, -2}, {1, 0, 1}}, {{1, 2, 1}}, 1, 0, 0x1F},
    // Triangle x >= 0, y >= 0, x + y <= 2: the vertices in creation order.
    {"triangle", {{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 2}}, 4, 0, {{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 2}},
     {{1, 0, 0, 1}, {1, 0, 2, 1}, {1, 2, 0, 1}}, 0, 0, 0x1F},
    // Constraints only.
    {"opposite_pair_only", {{1, 1, -1}, {1, -1, 1}}, 3, OPT_CONSTRAINTS_ONLY, {{0, 1, -1}}, {}, 1, 0, 0x11},
    {"tightest_duplicate_only", {{1, 1, 2}, {1, 1, 5}}, 3, OPT_CONSTRAINTS_ONLY, {{1, 1, 2}}, {}, 0, 0, 0x11},
    {"tightest_duplicate_second_only", {{1, 1, 5}, {1, 1, 2}}, 3, OPT_CONSTRAINTS_ONLY, {{1, 1, 2}}, {}, 0, 0, 0x11},
    // Sorted by decreasing magnitude at the first differing coefficient,
    // the positive first at equal magnitudes; zero rows last.
    {"sorted_only", {{1, 0, 0, 4}, {1, -1, 3, 0}, {1, 2, 0, 1}, {1, 1, -1, 0}, {1, 1, 1, 0}}, 4, OPT_CONSTRAINTS_ONLY,
     {{1, 2, 0, 1}, {1, 1, 1, 0}, {1, 1, -1, 0}, {1, -1, 3, 0}, {1, 0, 0, 4}}, {}, 0, 0, 0x11},
    // x >= 2 and x <= 1 contradict: written 0 = 1, then found empty.
    {"contradiction_only", {{1, 1, -2}, {1, -1, 1}}, 3, OPT_CONSTRAINTS_ONLY, kEmpty1, {}, 2, 0, 0x1F},
    {"zero_row_negative_only", {{1, 0, -3}, {1, 1, 0}}, 3, OPT_CONSTRAINTS_ONLY, kEmpty1, {}, 2, 0, 0x1F},
    {"zero_row_kept_only", {{1, 0, 3}, {1, 1, 0}}, 3, OPT_CONSTRAINTS_ONLY, {{1, 1, 0}, {1, 0, 3}}, {}, 0, 0, 0x11},
    // The equalities are eliminated; the inequality x + y >= 0, reduced by
    // them, becomes 2 >= 0 and then the primitive 1 >= 0.
    {"equalities_only", {{1, 1, 1, 0}, {0, 0, 2, -4}, {0, 2, 2, -4}}, 4, OPT_CONSTRAINTS_ONLY,
     {{0, 1, 0, 0}, {0, 0, 1, -2}, {1, 0, 0, 1}}, {}, 2, 0, 0x11},
    // Integer tightening: 2x = 4 keeps x = 2; 2x = 3 has no integer point;
    // 2x - 3 >= 0 becomes x - 2 >= 0.
    {"integer_equality_divisible", {{0, 2, -4}}, 3, OPT_CONSTRAINTS_ONLY | OPT_INTEGER, {{0, 1, -2}}, {}, 1, 0, 0x11},
    {"integer_equality_indivisible", {{0, 2, -3}}, 3, OPT_CONSTRAINTS_ONLY | OPT_INTEGER, kEmpty1, {}, 2, 0, 0x1F},
    {"integer_inequality", {{1, 2, -3}}, 3, OPT_CONSTRAINTS_ONLY | OPT_INTEGER, {{1, 1, -2}}, {}, 0, 0, 0x11},
    // Without the integer bit the same equality is kept as the rational x = 3/2.
    {"rational_equality_only", {{0, 2, -3}}, 3, OPT_CONSTRAINTS_ONLY, {{0, 2, -3}}, {}, 1, 0, 0x11},
    // 2x - 1 >= 0 and -2x + 1 >= 0 hold only at x = 1/2; tightened they read
    // x - 1 >= 0 and -x >= 0, a contradictory pair.
    {"integer_tightening_contradicts", {{1, 2, -1}, {1, -2, 1}}, 3, OPT_CONSTRAINTS_ONLY | OPT_INTEGER, kEmpty1, {},
     2, 0, 0x1F},
};

// The rows, counts and flags that a builder must give for the case e.
void expect_result(const Polyhedron *P, const Expected &e) {
  EXPECT_EQ(constraint_rows(P), e.constraints);
  EXPECT_EQ(generator_rows(P), e.generators);
  EXPECT_EQ(P->NbEquations, e.equations);
  EXPECT_EQ(P->NbLines, e.lines);
  EXPECT_EQ(P->flags, e.flags);
  EXPECT_TRUE(PolyhedronOK(P, kNoPrimitiveRows));
}

class FromConstraints : public ::testing::TestWithParam<Expected> {};

TEST_P(FromConstraints, GivesTheRowsOfTheAlgorithm) {
  const Expected &e = GetParam();
  DomainOwner P = from_constraints(e.input, e.width, e.workspace);
  ASSERT_TRUE(P);
  expect_result(P.get(), e);
  EXPECT_EQ(P->Dimension, e.width - 2);
  if (e.flags == POLY_CONSTRAINTS_ONLY) {
    EXPECT_EQ(P->Rays, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FromConstraints, ::testing::ValuesIn(kFromConstraints),
                         [](const auto &info) { return std::string(info.param.name); });

// Rays2Polyhedron.
const Expected kFromGenerators[] = {
    {"ray_and_vertex", {{1, 1, 0}, {1, 0, 1}}, 3, 0, {{1, 1, 0}, {1, 0, 1}}, {{1, 1, 0}, {1, 0, 1}}, 0, 0, 0x1F},
    {"no_rows", {}, 3, 0, kEmpty1, {}, 2, 0, 0x1F},
    {"rays_only", {{1, 1, 0}}, 3, 0, kEmpty1, {}, 2, 0, 0x1F},
    {"single_vertex", {{1, 3, 2}}, 3, 0, {{0, 2, -3}, {1, 0, 1}}, {{1, 3, 2}}, 1, 0, 0x1F},
    // A constraints-only workspace value counts as 0 here.
    {"single_vertex_option", {{1, 3, 2}}, 3, OPT_CONSTRAINTS_ONLY, {{0, 2, -3}, {1, 0, 1}}, {{1, 3, 2}}, 1, 0, 0x1F},
};

class FromGenerators : public ::testing::TestWithParam<Expected> {};

TEST_P(FromGenerators, GivesTheRowsOfTheAlgorithm) {
  const Expected &e = GetParam();
  DomainOwner P = from_generators(e.input, e.width, e.workspace);
  ASSERT_TRUE(P);
  expect_result(P.get(), e);
}

INSTANTIATE_TEST_SUITE_P(Cases, FromGenerators, ::testing::ValuesIn(kFromGenerators),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Constraints2Polyhedron, RejectsRowsWithoutConstant) {
  for (unsigned width : {0u, 1u}) {
    MatrixOwner m(Matrix_Alloc(1, width));
    Pol_status = 0;
    std::string err = capture_stderr([&] { EXPECT_EQ(Constraints2Polyhedron(m.get(), 0), nullptr); });
    EXPECT_EQ(err, "?Constraints2Polyhedron: invalid polyhedron dimension\n");
    EXPECT_EQ(Pol_status, 1);
  }
}

// 0x80000002 alone lacks a bit of the constraints-only option: it is a plain
// workspace size, too large to allocate.
TEST(Constraints2Polyhedron, IntegerBitAloneIsAWorkspaceSize) {
  MatrixOwner m = make_matrix({{0, 2, -4}}, 3);
  std::string err = capture_stderr([&] { EXPECT_EQ(Constraints2Polyhedron(m.get(), OPT_INTEGER), nullptr); });
  EXPECT_EQ(err, "?Matrix_Alloc: out of memory space\n?Constraints2Polyhedron: out of memory space\n");
}

TEST(Constraints2Polyhedron, UsesItsMatrixAsWorkingStorage) {
  // A dropped zero row is exchanged with the last row.
  MatrixOwner m = make_matrix({{1, 0, 0, 5}, {1, 1, 0, 0}, {1, 0, 1, 0}}, 4);
  DomainOwner P(Constraints2Polyhedron(m.get(), 0));
  ASSERT_TRUE(P);
  EXPECT_EQ(m->NbRows, 2u);
  EXPECT_EQ(constraint_rows(P.get()), (Rows{{1, 0, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}}));
}

TEST(Polyhedron2Matrices, CopyBothSystems) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 2}}, 4);
  MatrixOwner C(Polyhedron2Constraints(P.get()));
  MatrixOwner R(Polyhedron2Rays(P.get()));
  EXPECT_EQ(matrix_rows(C.get()), constraint_rows(P.get()));
  EXPECT_EQ(matrix_rows(R.get()), generator_rows(P.get()));
  EXPECT_EQ(C->NbColumns, 4u);
  EXPECT_EQ(Polyhedron2Constraints(nullptr), nullptr);
}

TEST(Polyhedron2Matrices, RaysCompleteAConstraintsOnlyPolyhedron) {
  DomainOwner P = from_constraints({{1, 1, -1}, {1, -1, 3}}, 3, OPT_CONSTRAINTS_ONLY);
  ASSERT_EQ(P->flags, POLY_CONSTRAINTS_ONLY);
  MatrixOwner C(Polyhedron2Constraints(P.get()));
  EXPECT_EQ(P->flags, POLY_CONSTRAINTS_ONLY);  // mask 0x11 needs nothing more
  EXPECT_EQ(matrix_rows(C.get()), (Rows{{1, 1, -1}, {1, -1, 3}}));
  MatrixOwner R(Polyhedron2Rays(P.get()));
  EXPECT_EQ(P->flags, POLY_BOTH_VALID);
  EXPECT_EQ(matrix_rows(R.get()), (Rows{{1, 1, 1}, {1, 3, 1}}));
  EXPECT_TRUE(PolyhedronOK(P.get()));
}

TEST(Polyhedron_Compute_Dual, CompletesInPlaceKeepingNext) {
  DomainOwner P = from_constraints({{1, 1, 0}, {1, -1, 4}}, 3, OPT_CONSTRAINTS_ONLY);
  Polyhedron *second = Universe_Polyhedron(1);
  P->next = second;
  Polyhedron *identity = P.get();
  Polyhedron_Compute_Dual(P.get());
  EXPECT_EQ(P.get(), identity);
  EXPECT_EQ(P->next, second);
  EXPECT_EQ(P->flags, POLY_BOTH_VALID);
  EXPECT_EQ(generator_rows(P.get()), (Rows{{1, 0, 1}, {1, 4, 1}}));
  Polyhedron alone = *P;
  alone.next = nullptr;
  EXPECT_TRUE(PolyhedronOK(&alone));
}

TEST(Polyhedron_Compute_Dual, LeavesCompleteAndUntrackedPolyhedraAlone) {
  DomainOwner full = from_constraints({{1, 1, 0}}, 3);
  std::string before = polyhedron_text(full.get());
  Polyhedron_Compute_Dual(full.get());
  EXPECT_EQ(polyhedron_text(full.get()), before);

  DomainOwner raw(Polyhedron_Alloc(1, 1, 0));
  raw->Constraints[0][0] = 1;
  raw->Constraints[0][1] = 1;
  Polyhedron_Compute_Dual(raw.get());
  EXPECT_EQ(raw->flags, 0u);
  EXPECT_EQ(raw->NbRays, 0u);
  EXPECT_FALSE(emptyQ(raw.get()));  // flags 0 is never reported empty
}

TEST(Polyhedron_Compute_DualDeathTest, NeitherSideValidAborts) {
  DomainOwner P(Polyhedron_Alloc(1, 0, 0));
  P->flags = POLY_TRACKING;
  EXPECT_DEATH(Polyhedron_Compute_Dual(P.get()), "Assertion");
}

TEST(EmptyQ, CompletesAConstraintsOnlyPolyhedron) {
  DomainOwner feasible = from_constraints({{1, 1, 0}}, 3, OPT_CONSTRAINTS_ONLY);
  EXPECT_FALSE(emptyQ(feasible.get()));
  EXPECT_EQ(feasible->flags, POLY_BOTH_VALID);
  // x >= 1, y >= 1, x + y <= 1: empty, though no pass of the
  // constraints-only path sees it.
  DomainOwner empty = from_constraints({{1, 1, 0, -1}, {1, 0, 1, -1}, {1, -1, -1, 1}}, 4, OPT_CONSTRAINTS_ONLY);
  ASSERT_EQ(empty->flags, POLY_CONSTRAINTS_ONLY);
  EXPECT_TRUE(emptyQ(empty.get()));
}

// Gauss4 on rows worked by hand: the pivot rows made primitive and positive,
// the others reduced with positive multipliers; column 0 stays in place.
TEST(Gauss, ReducesEqualitiesAndTheRowsAfterThem) {
  MatrixOwner m = make_matrix({{7, 0, 2, 4, -2}, {8, -3, 0, 3, 0}, {9, -1, 1, 3, -1}, {1, 1, 1, 1, 1}}, 5);
  int rank = Gauss(m.get(), 3, 4);
  EXPECT_EQ(rank, 2);
  EXPECT_EQ(matrix_rows(m.get()),
            (Rows{{7, 1, 0, -1, 0}, {8, 0, 1, 2, -1}, {9, 0, 0, 0, 0}, {1, 0, 0, 0, 1}}));
}

// The positivity constraint is a facet only when the rays and lines span a
// face of one dimension less than the polyhedron. A cone over a square in
// x4 = 0 has four rays, as many as the dimension, yet spans only three
// dimensions; with a fourth direction it spans four.
TEST(Positivity, KeptOnlyWhenTheRaysSpanAFacet) {
  const Rows square = {{1, 1, 0, 1, 0, 0}, {1, -1, 0, 1, 0, 0}, {1, 0, 1, 1, 0, 0}, {1, 0, -1, 1, 0, 0},
                       {1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 1}};
  Rows spanning = square;
  spanning.push_back({1, 0, 0, 0, 1, 0});
  const Row positivity = {1, 0, 0, 0, 0, 1};
  for (const auto &[rows, expected] : {std::pair{square, false}, std::pair{spanning, true}}) {
    DomainOwner P = from_generators(rows, 6);
    ASSERT_TRUE(P);
    EXPECT_TRUE(PolyhedronOK(P.get(), kNoPrimitiveRows));
    const Rows constraints = constraint_rows(P.get());
    EXPECT_EQ(std::count(constraints.begin(), constraints.end(), positivity), expected ? 1 : 0);
    // Four facets of the cone, then x4 >= 0 and x4 <= 1, or x4 >= 0 and the
    // positivity constraint.
    EXPECT_EQ(P->NbConstraints, 6u) << testing::PrintToString(constraints);
  }
}

// With a positivity row that was no facet, adding a generator to such a
// polyhedron lost facets (and generators) of the result: the adjacency tests
// of the step take every constraint for a facet. Adding one generator must
// give the polyhedron that the conversion of all generators gives.
TEST(Positivity, AddRaysAgreesWithTheConversionOfAllGenerators) {
  std::mt19937 rng(61);
  int with_rays = 0;
  for (int t = 0; t < 300; t++) {
    const unsigned n = 3 + (unsigned)(t % 3), width = n + 2;
    Rows rows;
    // Rays in x_n = 0, at least n of them: a recession cone of dimension
    // n - 1 at most, however many rays it has.
    const unsigned rays = n + (unsigned)(rng() % 4), vertices = 1 + (unsigned)(rng() % 4);
    for (unsigned i = 0; i < rays; i++) {
      Row r(width, 0);
      r[0] = 1;
      for (unsigned k = 1; k < n; k++) r[k] = (Value)(rng() % 7) - 3;
      r[n - 1] = 1 + (Value)(rng() % 3);  // all on one side: a pointed cone
      rows.push_back(r);
    }
    for (unsigned i = 0; i < vertices; i++) {
      Row v(width, 0);
      v[0] = 1;
      for (unsigned k = 1; k <= n; k++) v[k] = (Value)(rng() % 7) - 3;
      v[n + 1] = 1;
      rows.push_back(v);
    }
    Row added(width, 0);
    added[0] = 1;
    for (unsigned k = 1; k <= n; k++) added[k] = (Value)(rng() % 9) - 4;
    added[n + 1] = 1;
    DomainOwner P = from_generators(rows, width);
    ASSERT_TRUE(P);
    if (P->NbRays > P->NbLines + vertices) with_rays++;
    PolyhedronOwner step(AddRays(added.data(), 1, P.get(), 0));
    rows.push_back(added);
    DomainOwner all = from_generators(rows, width);
    ASSERT_TRUE(step && all);
    EXPECT_TRUE(PolyhedronOK(P.get(), kNoPrimitiveRows)) << "trial " << t;
    EXPECT_TRUE(SameSet(step.get(), all.get())) << "trial " << t;
    EXPECT_EQ(step->NbConstraints, all->NbConstraints) << "trial " << t;
    EXPECT_EQ(step->NbRays, all->NbRays) << "trial " << t;
  }
  EXPECT_GT(with_rays, 200);
}

}  // namespace
