// Integer points, comparison and topological sort of polyhedra, and Gauss
// simplification.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "points.h"
#include "hedrona/domain.h"
#include "kernel/topo_levels.h"
#include "polyhedron_check.h"
#include "testing.h"

using namespace testing_support;

namespace {

// ---- Polyhedron_HasIntegerPoint and exist_points ----------------------------------

struct PointCase {
  const char *name;
  Rows P;
  Rows C;  // empty: the universe of dimension 0 (no parameters)
  int expected;
  const char *report;
};

const PointCase kPointCases[] = {
    {"segment", {{1, 1, 0}, {1, -1, 5}}, {}, 1, ""},
    // 1/3 <= x <= 2/3: bounds ceiling(1/3) = 1 and floor(2/3) = 0.
    {"no_integer_between_thirds", {{1, 3, -1}, {1, -3, 2}}, {}, 0, ""},
    {"half_line", {{1, 1, 0}}, {}, -1, "?exist_points: infinite domain\n"},
    // 2y - x = 1, written as two inequalities, within 0 <= x <= 3: the
    // points (1, 1) and (3, 2).
    {"strip", {{1, 1, 0, 0}, {1, -1, 0, 3}, {1, -1, 2, -1}, {1, 1, -2, 1}}, {}, 1, ""},
    // 2y = 2x + 1 has no integer point.
    {"odd_line", {{1, 1, 0, 0}, {1, -1, 0, 3}, {0, -2, 2, -1}}, {}, 0, ""},
    // Parameters are taken as 0: 0 <= x <= N answers for N = 0 (x = 0) ...
    {"parametric_zero_inside", {{1, 1, 0, 0}, {1, -1, 1, 0}}, {{1, 1, 0}}, 1, ""},
    // ... and 1 <= x <= N in the context N >= 1 has no point at N = 0,
    // although it has for every N of the context.
    {"parametric_answers_for_zero", {{1, 1, 0, -1}, {1, -1, 1, 0}}, {{1, 1, -1}}, 0, ""},
    // No variables beyond the parameters: the origin is in P and C or not.
    {"only_parameters_origin_in", {{1, 1, 0}, {1, -1, 5}}, {{1, 1, 3}}, 1, ""},
    {"only_parameters_origin_out", {{1, 1, -1}, {1, -1, 5}}, {{1, 1, 3}}, 0, ""},
};

class HasIntegerPoint : public ::testing::TestWithParam<PointCase> {};

TEST_P(HasIntegerPoint, Answers) {
  const PointCase &c = GetParam();
  DomainOwner P = from_constraints(c.P, c.P[0].size());
  DomainOwner C = c.C.empty() ? DomainOwner(Universe_Polyhedron(0)) : from_constraints(c.C, c.C[0].size());
  int r = 2;
  std::string err = capture_stderr([&] { r = Polyhedron_HasIntegerPoint(P.get(), C.get(), 0); });
  EXPECT_EQ(r, c.expected);
  EXPECT_EQ(err, c.report);
}

INSTANTIATE_TEST_SUITE_P(Cases, HasIntegerPoint, ::testing::ValuesIn(kPointCases),
                         [](const auto &info) { return std::string(info.param.name); });

// exist_points leaves the point found (the first in lexicographic order).
TEST(ExistPoints, LeavesThePointFound) {
  DomainOwner P = from_constraints({{1, 1, 0, -1}, {1, -1, 0, 3}, {1, -1, 2, -1}, {1, 1, -2, 1}}, 4);
  DomainOwner C(Universe_Polyhedron(0));
  DomainOwner S(Polyhedron_Scan(P.get(), C.get(), 0));
  Value point[4] = {0, 0, 0, 1};
  EXPECT_EQ(exist_points(1, S.get(), point), 1);
  EXPECT_EQ(point[1], 1);
  EXPECT_EQ(point[2], 1);

  DomainOwner Q = from_constraints({{1, 1, -2}, {1, -1, 5}}, 3);
  DomainOwner T(Polyhedron_Scan(Q.get(), C.get(), 0));
  Value one[3] = {0, 0, 1};
  EXPECT_EQ(exist_points(1, T.get(), one), 1);
  EXPECT_EQ(one[1], 2);
}

TEST(HasIntegerPointProperty, AgreesWithBruteForce) {
  std::mt19937 rng(31337);
  DomainOwner C(Universe_Polyhedron(0));
  for (int round = 0; round < 200; round++) {
    const unsigned n = 1 + round % 3;
    Rows rows = random_polytope_rows(rng, n, 3, 4);
    // Steep cuts leave polytopes with rational points but no integer one.
    for (size_t i = 2 * n; i < rows.size(); i++) rows[i][1] *= 3;
    DomainOwner P = from_constraints(rows, n + 2);
    bool any = false;
    for_each_point(n, 4, [&](const Point &x) { any = any || holds(P.get(), x); });
    EXPECT_EQ(Polyhedron_HasIntegerPoint(P.get(), C.get(), 0), any ? 1 : 0) << "round " << round;
  }
}

// ---- PolyhedronLTQ -------------------------------------------------------------------

struct LtqCase {
  const char *name;
  Rows P1, P2;
  int index;
  int expected;
};

const Rows k01 = {{1, 1, 0}, {1, -1, 1}}, k56 = {{1, 1, -5}, {1, -1, 6}};
const Rows k05 = {{1, 1, 0}, {1, -1, 5}}, k38 = {{1, 1, -3}, {1, -1, 8}};
// Unit squares at x in [0, 1] and [5, 6], and one above the first.
const Rows kSquareLow = {{1, 1, 0, 0}, {1, -1, 0, 1}, {1, 0, 1, 0}, {1, 0, -1, 1}};
const Rows kSquareFar = {{1, 1, 0, -5}, {1, -1, 0, 6}, {1, 0, 1, 0}, {1, 0, -1, 1}};
const Rows kSquareHigh = {{1, 1, 0, 0}, {1, -1, 0, 1}, {1, 0, 1, -4}, {1, 0, -1, 5}};

const LtqCase kLtqCases[] = {
    // [0, 1] ends at 1, [5, 6] starts at 5: x >= 1 and x <= 5 meet.
    {"before", k01, k56, 1, -1},
    // The lower bound 5 of [5, 6] exceeds the upper bound 1 of [0, 1].
    {"after", k56, k01, 1, 1},
    {"overlap", k05, k38, 1, 1},
    {"overlap_reversed", k38, k05, 1, 1},
    // Along y, where the x-ranges meet.
    {"below", kSquareLow, kSquareHigh, 2, -1},
    {"above", kSquareHigh, kSquareLow, 2, 1},
    // The x-ranges do not meet: nothing to compare.
    {"apart", kSquareLow, kSquareFar, 2, 0},
};

class PolyhedronLtq : public ::testing::TestWithParam<LtqCase> {};

TEST_P(PolyhedronLtq, Compares) {
  const LtqCase &c = GetParam();
  const unsigned width = c.P1[0].size();
  DomainOwner A = from_constraints(c.P1, width), B = from_constraints(c.P2, width);
  EXPECT_EQ(PolyhedronLTQ(A.get(), B.get(), c.index, 0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PolyhedronLtq, ::testing::ValuesIn(kLtqCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PolyhedronLtqErrors, Reports) {
  std::vector<DomainOwner> m;
  m.push_back(from_constraints(k01, 3));
  m.push_back(from_constraints(k56, 3));
  DomainOwner D = chain(std::move(m));
  DomainOwner A = from_constraints(k05, 3), S = from_constraints(kSquareLow, 4);
  struct {
    Polyhedron *P1, *P2;
    int index;
    const char *report;
  } cases[] = {
      {D.get(), A.get(), 1, "?PolyhedronLTQ: Can only compare polyhedra\n"},
      {A.get(), D.get(), 1, "?PolyhedronLTQ: Can only compare polyhedra\n"},
      {A.get(), S.get(), 1, "?PolyhedronLTQ: Polyhedra are not same dimension\n"},
      {A.get(), A.get(), 2, "?PolyhedronLTQ: index out of range\n"},
      {A.get(), A.get(), 0, "?PolyhedronLTQ: index out of range\n"},
  };
  for (auto &c : cases) {
    int r = 2;
    std::string err = capture_stderr([&] { r = PolyhedronLTQ(c.P1, c.P2, c.index, 0, 0); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(err, c.report);
  }
}

// ---- Polyhedra_TopoSort ---------------------------------------------------------------

// [5, 6], [0, 1], [2, 3]: (0, 1) = 1 and (0, 2) = 1 (each must come after),
// (1, 2) = -1. Level 0 takes [0, 1], level 1 [2, 3], level 2 [5, 6].
TEST(TopoSort, OrdersIntervals) {
  DomainOwner a = from_constraints(k56, 3), b = from_constraints(k01, 3),
                c = from_constraints({{1, 1, -2}, {1, -1, 3}}, 3);
  Polyhedron *L[3] = {a.get(), b.get(), c.get()};
  int time[3], order[3];
  EXPECT_EQ(Polyhedra_TopoSort(L, 3, 1, 0, time, order, 0), 1);
  EXPECT_EQ(std::vector<int>(time, time + 3), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 3, 1}));
  // order may be left out.
  EXPECT_EQ(Polyhedra_TopoSort(L, 3, 1, 0, time, nullptr, 0), 1);
  EXPECT_EQ(std::vector<int>(time, time + 3), (std::vector<int>{2, 0, 1}));
}

// Unordered polyhedra share a level: the two far squares do not meet in x;
// the high square comes after the low one.
TEST(TopoSort, UnorderedShareALevel) {
  DomainOwner high = from_constraints(kSquareHigh, 4), far = from_constraints(kSquareFar, 4),
                low = from_constraints(kSquareLow, 4);
  Polyhedron *L[3] = {high.get(), far.get(), low.get()};
  int time[3], order[3];
  EXPECT_EQ(Polyhedra_TopoSort(L, 3, 2, 0, time, order, 0), 1);
  EXPECT_EQ(std::vector<int>(time, time + 3), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 3, 1}));
}

TEST(TopoSort, FewerThanTwo) {
  DomainOwner a = from_constraints(k01, 3);
  Polyhedron *L[1] = {a.get()};
  int time[1] = {7};
  EXPECT_EQ(Polyhedra_TopoSort(L, 1, 1, 0, time, nullptr, 0), 0);
  EXPECT_EQ(Polyhedra_TopoSort(L, 0, 1, 0, time, nullptr, 0), 0);
  EXPECT_EQ(time[0], 7);
}

// The level placement on comparisons that form a cycle (0 before 1 before 2
// before 0; 3 unordered): level 0 takes 3, the next level would take
// nothing and is not repeated.
TEST(TopoSortLevels, CycleStops) {
  hedrona_kernel::ComparisonTriangle t;
  ASSERT_TRUE(t.init(4));
  t.at(0, 1) = -1;
  t.at(1, 2) = -1;
  t.at(0, 2) = 1;
  t.at(0, 3) = t.at(1, 3) = t.at(2, 3) = 0;
  int time[4], order[4];
  EXPECT_FALSE(hedrona_kernel::assign_levels(t, time, order));
  EXPECT_EQ(std::vector<int>(time, time + 4), (std::vector<int>{-1, -1, -1, 0}));
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{4, 0, 0, 0}));
}

TEST(TopoSortLevels, ChainPlacesOnePerLevel) {
  hedrona_kernel::ComparisonTriangle t;
  ASSERT_TRUE(t.init(3));
  t.at(0, 1) = 1;   // 1 before 0
  t.at(0, 2) = 1;   // 2 before 0
  t.at(1, 2) = 1;   // 2 before 1
  int time[3], order[3];
  EXPECT_TRUE(hedrona_kernel::assign_levels(t, time, order));
  EXPECT_EQ(std::vector<int>(time, time + 3), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{3, 2, 1}));
}

// Random disjoint intervals in a random order: the comparisons are a total
// order, so each level holds one interval, in increasing position.
TEST(TopoSortProperty, DisjointIntervalsInPositionOrder) {
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> offset(0, 3), length(0, 4);
  for (int round = 0; round < 40; round++) {
    const unsigned n = 2 + round % 5;
    std::vector<int> slot(n);
    for (unsigned k = 0; k < n; k++) slot[k] = (int)k;
    std::shuffle(slot.begin(), slot.end(), rng);
    std::vector<DomainOwner> hold;
    std::vector<Polyhedron *> L;
    for (unsigned k = 0; k < n; k++) {
      const int a = 10 * slot[k] + offset(rng), b = a + length(rng);
      hold.push_back(from_constraints({{1, 1, -a}, {1, -1, b}}, 3));
      L.push_back(hold.back().get());
    }
    std::vector<int> time(n), order(n);
    ASSERT_EQ(Polyhedra_TopoSort(L.data(), n, 1, 0, time.data(), order.data(), 0), 1);
    EXPECT_EQ(time, slot) << "round " << round;
    for (unsigned k = 0; k < n; k++) EXPECT_EQ(slot[order[k] - 1], (int)k) << "round " << round;
  }
}

// ---- GaussSimplify ---------------------------------------------------------------------

// (2, 4, 6) becomes (1, 2, 3) and clears column 0 of (1, 1, 1): (0, -1, -2),
// negated to (0, 1, 2), which clears column 1 of the first: (1, 0, -1).
TEST(GaussSimplify, ReducedRowEchelonForm) {
  struct {
    Rows M;
    int rank;
    Rows reduced;
  } cases[] = {
      {{{2, 4, 6}, {1, 1, 1}}, 2, {{1, 0, -1}, {0, 1, 2}}},
      {{{1, 2, 3}, {2, 4, 6}}, 1, {{1, 2, 3}, {0, 0, 0}}},
      {{{0, 0, -3}, {0, 2, 1}}, 2, {{0, 1, 0}, {0, 0, 1}}},
      {{}, 0, {}},
  };
  for (auto &c : cases) {
    MatrixOwner M = make_matrix(c.M, 3);
    EXPECT_EQ(GaussSimplify(M.get(), nullptr), c.rank);
    EXPECT_EQ(matrix_rows(M.get()), c.reduced);
  }
}

// M = (0, 1, 0, -2), pivot column 1. T row 0 has 1 there: it loses M's row.
// T row 1 has 0 on its diagonal and a 1 after it: it gains M's row.
TEST(GaussSimplify, SimplifiesTheTransformation) {
  MatrixOwner M = make_matrix({{0, 1, 0, -2}}, 4);
  MatrixOwner T = make_matrix({{1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 4);
  std::string err = capture_stderr([&] { EXPECT_EQ(GaussSimplify(M.get(), T.get()), 1); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(matrix_rows(T.get()), (Rows{{1, 0, 0, 2}, {0, 1, 1, -2}, {0, 0, 0, 1}}));

  // Pivot 2: a row with 1 there is left (2/1 is not 1), one with 2 changes.
  MatrixOwner M2 = make_matrix({{0, 2, 1, 0}}, 4);
  MatrixOwner T2 = make_matrix({{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}, 4);
  EXPECT_EQ(GaussSimplify(M2.get(), T2.get()), 1);
  EXPECT_EQ(matrix_rows(T2.get()), (Rows{{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}));
  MatrixOwner T3 = make_matrix({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}, 4);
  EXPECT_EQ(GaussSimplify(M2.get(), T3.get()), 1);
  EXPECT_EQ(matrix_rows(T3.get()), (Rows{{1, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}));
}

TEST(GaussSimplify, ChecksTheLastRowOfTheTransformation) {
  struct {
    Row last;
    const char *report;
  } cases[] = {
      {{0, 0, 1}, ""},
      {{0, 0, 2}, "?GaussSimplify: Corrupted transformation\n\n"},
      {{1, 0, 1}, "?GaussSimplify: Corrupted transformation\n\n"},
      {{0, 1, 3}, "?GaussSimplify: Corrupted transformation\n\n?GaussSimplify: Corrupted transformation\n\n"},
  };
  for (auto &c : cases) {
    MatrixOwner M = make_matrix({{1, 0, -1}}, 3);
    MatrixOwner T = make_matrix({{1, 0, 0}, {0, 1, 0}, c.last}, 3);
    std::string err = capture_stderr([&] { EXPECT_EQ(GaussSimplify(M.get(), T.get()), 1); });
    EXPECT_EQ(err, c.report);
  }
  MatrixOwner M = make_matrix({{1, 0, -1}}, 3);
  MatrixOwner narrow = make_matrix({{1, 0}, {0, 1}}, 2);
  std::string err = capture_stderr([&] { EXPECT_EQ(GaussSimplify(M.get(), narrow.get()), 1); });
  EXPECT_EQ(err, "?GaussSimplify: transformation does not fit the equalities\n");
  EXPECT_EQ(matrix_rows(narrow.get()), (Rows{{1, 0}, {0, 1}}));
}

// On random matrices: pivots positive and alone in their columns, rows
// primitive, zero rows last, and the same row space (each input row is a
// rational combination of the output's pivot rows).
TEST(GaussSimplifyProperty, ReducedFormOfTheSameRowSpace) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> v(-4, 4);
  for (int round = 0; round < 200; round++) {
    const unsigned r = 1 + round % 4, c = 2 + round % 3;
    Rows rows(r, Row(c));
    for (auto &row : rows)
      for (auto &x : row) x = round % 3 == 0 && v(rng) > 0 ? 0 : v(rng);
    MatrixOwner M = make_matrix(rows, c);
    const int rank = GaussSimplify(M.get(), nullptr);
    Rows out = matrix_rows(M.get());
    std::vector<unsigned> pivots;
    for (int i = 0; i < rank; i++) {
      unsigned p = 0;
      while (out[i][p] == 0) p++;
      EXPECT_GT(out[i][p], 0);
      if (!pivots.empty()) {
        EXPECT_GT(p, pivots.back());
      }
      pivots.push_back(p);
      for (int k = 0; k < (int)r; k++) {
        if (k == i) continue;
        EXPECT_EQ(out[k][p], 0) << "round " << round;
      }
      Value g = 0;
      for (Value x : out[i]) Gcd(g, x, &g);
      EXPECT_EQ(g, 1);
    }
    for (unsigned i = rank; i < r; i++) EXPECT_EQ(out[i], Row(c, 0));
    // x = sum over pivots of (x[p] / out[i][p]) out[i], exactly.
    for (const Row &x : rows) {
      for (unsigned col = 0; col < c; col++) {
        __int128 den = 1, num = 0;
        for (int i = 0; i < rank; i++) den *= out[i][pivots[i]];
        for (int i = 0; i < rank; i++) num += (__int128)x[pivots[i]] * (den / out[i][pivots[i]]) * out[i][col];
        EXPECT_TRUE(num == (__int128)x[col] * den) << "round " << round;
      }
    }
  }
}

}  // namespace
