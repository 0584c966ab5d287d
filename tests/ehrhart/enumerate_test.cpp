// Enumeration of small parametric polytopes worked out by hand: the pieces,
// their quasi-polynomials and printouts, the boxes of parameter values, the
// point counts and the reports of unbounded, degenerate and overflowing runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hedrona/domain.h"
#include "hedrona/ehrhart.h"
#include "points.h"
#include "qp_support.h"
#include "testing.h"

namespace {

using namespace testing_support;

const char *kN[] = {"n", "m"};

DomainOwner poly(const Rows &rows) { return from_constraints(rows, (unsigned)rows[0].size()); }

Value value_at(Enumeration *en, std::vector<Value> params) {
  MallocOwner<Value> v(compute_poly(en, params.data()));
  return *v;
}

int pieces(const Enumeration *en) {
  int k = 0;
  for (; en; en = en->next) k++;
  return k;
}

// 0 <= x <= n, n >= 0.
const Rows kInterval = {{1, 1, 0, 0}, {1, -1, 1, 0}};
const Rows kNonNegative = {{1, 1, 0}};

TEST(Enumerate, IntervalIsOnePieceWithPolynomialNPlusOne) {
  DomainOwner P = poly(kInterval), C = poly(kNonNegative);
  EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
  ASSERT_TRUE(en);
  EXPECT_EQ(pieces(en.get()), 1);
  const evalue &ep = en->EP;
  ASSERT_EQ(ep.d, 0);
  ASSERT_TRUE(ep.node);
  EXPECT_EQ(ep.node->type, polynomial);
  EXPECT_EQ(ep.node->length, 2);
  EXPECT_EQ(ep.node->param_index, 1);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(ep.node->arr[i].d, 1);
    EXPECT_EQ(ep.node->arr[i].num, 1);
  }
  DomainOwner expected = poly({{1, 1, 0}});
  EXPECT_TRUE(SameSet(en->domain, expected.get()));
}

TEST(Enumerate, PrintoutWithNames) {
  DomainOwner P = poly(kInterval), C = poly(kNonNegative);
  Enumeration *en = nullptr;
  const std::string out = capture_stdout([&] { en = Polyhedron_Enumerate(P.get(), C.get(), 0, kN); });
  EnumerationOwner owner(en);
  EXPECT_EQ(out,
            "---------------------------------------\n"
            "Domain:\n"
            "         n  >= 0\n"
            "          1 >= 0\n"
            "\n"
            "Vertices:\n"
            "[ n ]\n"
            "[ 0 ]\n"
            "\n"
            "Ehrhart Polynomial:\n"
            "( 1 * n + 1 )\n"
            "\n");
}

TEST(Enumerate, WithoutParametersCountsOnce) {
  // 0 <= y <= x <= 3: ten points; the empty segment 1 <= x <= 0: none.
  struct Case {
    Rows rows;
    Value count;
  } cases[] = {
      {{{1, 0, 1, 0}, {1, 1, -1, 0}, {1, -1, 0, 3}}, 10},
      {{{1, 1, -1}, {1, -1, 0}}, 0},
      {{{1, 2, -1}, {1, -2, 7}}, 3},  // 1/2 <= x <= 7/2
  };
  for (const Case &c : cases) {
    DomainOwner P = poly(c.rows);
    PolyhedronOwner C(Universe_Polyhedron(0));
    EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
    ASSERT_TRUE(en);
    EXPECT_EQ(pieces(en.get()), 1);
    EXPECT_EQ(en->domain->Dimension, 0u);
    ASSERT_EQ(en->EP.d, 0);
    ASSERT_TRUE(en->EP.node);
    EXPECT_EQ(en->EP.node->type, polynomial);
    EXPECT_EQ(en->EP.node->length, 1);
    EXPECT_EQ(en->EP.node->param_index, 0);
    EXPECT_EQ(en->EP.node->arr[0].d, 1);
    EXPECT_EQ(en->EP.node->arr[0].num, c.count);
    EXPECT_EQ(value_at(en.get(), {}), c.count);
  }
}

TEST(Enumerate, WithoutParametersPrintsTheGenerators) {
  // 1/2 <= x <= 7/2: vertices with denominator 2.
  DomainOwner P = poly({{1, 2, -1}, {1, -2, 7}});
  PolyhedronOwner C(Universe_Polyhedron(0));
  Enumeration *en = nullptr;
  const std::string out = capture_stdout([&] { en = Polyhedron_Enumerate(P.get(), C.get(), 0, kN); });
  EnumerationOwner owner(en);
  EXPECT_EQ(out,
            "---------------------------------------\n"
            "Domain:\n"
            "          1 >= 0\n"
            "\n"
            "Vertices:\n"
            "[   1 ]/   2 \n"
            "[   7 ]/   2 \n"
            "\n"
            "Ehrhart Polynomial:\n"
            "( 3 )\n"
            "\n");
}

TEST(Enumerate, ContextOfTheSameDimensionGivesOne) {
  DomainOwner P = poly({{1, 1, 0}, {1, -1, 5}}), C = poly({{1, 1, -2}});
  Enumeration *en = nullptr;
  const std::string out = capture_stdout([&] { en = Polyhedron_Enumerate(P.get(), C.get(), 0, kN); });
  EnumerationOwner owner(en);
  ASSERT_TRUE(en);
  EXPECT_EQ(en->EP.d, 1);
  EXPECT_EQ(en->EP.num, 1);
  DomainOwner expected = poly({{1, 1, -2}, {1, -1, 5}});
  EXPECT_TRUE(SameSet(en->domain, expected.get()));
  EXPECT_EQ(out,
            "---------------------------------------\n"
            "Domain:\n"
            "         - n + 5 >= 0\n"
            "         n  -2 >= 0\n"
            "\n"
            "\n"
            "Ehrhart Polynomial:\n"
            "1\n");
}

TEST(Enumerate, NoParametricVertexGivesNull) {
  DomainOwner P = poly(kInterval), C = poly({{1, -1, -1}});  // n <= -1
  Enumeration *en = reinterpret_cast<Enumeration *>(1);
  const std::string out = capture_stdout([&] { en = Polyhedron_Enumerate(P.get(), C.get(), 0, kN); });
  EXPECT_EQ(en, nullptr);
  EXPECT_EQ(out, "\nEhrhart Polynomial:\nNULL\n");
  EXPECT_EQ(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr), nullptr);
}

TEST(Enumerate, TriangleIsHalfOfNPlusOneTimesNPlusTwo) {
  // for i in 0..N, for j in 0..i
  DomainOwner P = poly({{1, 0, 1, 0, 0}, {1, 1, -1, 0, 0}, {1, -1, 0, 1, 0}}), C = poly(kNonNegative);
  EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
  ASSERT_TRUE(en);
  EXPECT_EQ(qp::text(en->EP), "( 1/2 * n^2 + 3/2 * n + 1 )\n");
  for (Value N = 0; N <= 30; N++) EXPECT_EQ(value_at(en.get(), {N}), (N + 1) * (N + 2) / 2);
}

TEST(Enumerate, HalfIntegralVertexGivesPeriodTwo) {
  // 0 <= 2x <= n: floor(n/2) + 1 = n/2 + [1, 1/2]_n
  DomainOwner P = poly({{1, 1, 0, 0}, {1, -2, 1, 0}}), C = poly(kNonNegative);
  EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
  ASSERT_TRUE(en);
  EXPECT_EQ(qp::text(en->EP), "( 1/2 * n + [ 1, 1/2 ]_n )\n");
  for (Value n = 0; n <= 20; n++) EXPECT_EQ(value_at(en.get(), {n}), n / 2 + 1);
}

// The interpolation before reduction: on the box 0 <= n <= 3 of the period-2
// case each coefficient is a periodic node of length 2.
TEST(Enumerate, InterpolationKeepsOneEntryPerResidueClass) {
  DomainOwner P = poly({{1, 1, 0, 0}, {1, -2, 1, 0}});
  DomainOwner B = poly({{1, 1, 0}, {1, -1, 3}});
  PolyhedronOwner U(Universe_Polyhedron(0));
  DomainOwner L(Polyhedron_Scan(P.get(), B.get(), 0));
  DomainOwner LQ(Polyhedron_Scan(B.get(), U.get(), 0));
  Value point[4] = {0, 0, 0, 1};
  Value periods[2] = {2, 0};
  evalue e;
  e.d = 0;
  e.node = P_Enum(L.get(), LQ.get(), point, 1, 1, 2, periods);
  EvalueOwner owner(&e);
  ASSERT_TRUE(e.node);
  EXPECT_EQ(qp::text(e), "( [ 1/2, 1/2 ]_n * n + [ 1, 1/2 ]_n )\n");
  EXPECT_EQ(point[2], 0) << "the parameter's entry is scratch";
}

TEST(Enumerate, SamplesBeyondAKnownUpperBoundAreReported) {
  // The second parameter m has the single integer value 0 in the box
  // (0 <= 2m <= 1) but asks for two samples: the second lies beyond it.
  DomainOwner P = poly({{1, 1, 0, 0, 0}, {1, -1, 1, 1, 0}});
  DomainOwner B = poly({{1, 1, 0, 0}, {1, -1, 0, 1}, {1, 0, 2, 0}, {1, 0, -2, 1}});
  PolyhedronOwner U(Universe_Polyhedron(0));
  DomainOwner L(Polyhedron_Scan(P.get(), B.get(), 0));
  DomainOwner LQ(Polyhedron_Scan(B.get(), U.get(), 0));
  Value point[5] = {0, 0, 0, 0, 1};
  Value periods[3] = {1, 1, 0};
  evalue e;
  e.d = 0;
  const std::string out = capture_stdout([&] { e.node = P_Enum(L.get(), LQ.get(), point, 1, 2, 3, periods); });
  EvalueOwner owner(&e);
  EXPECT_EQ(out,
            "Domain Overflow: Parameter #2:nLB=0 n=1 nUB=0\n"
            "Domain Overflow: Parameter #2:nLB=0 n=1 nUB=0\n");
  // Sampled anyway, so the count n + m + 1 is still recovered.
  for (Value n = 0; n <= 3; n++)
    for (Value m = 0; m <= 3; m++) EXPECT_EQ(qp::exact_value(e, {n, m}), qp::make_rational(n + m + 1, 1));
}

TEST(Enumerate, UnboundedPolyhedronCountsMinusOne) {
  // 0 <= x <= n, y >= 0: three samples (two variables), each unbounded.
  DomainOwner P = poly({{1, 1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 0, 1, 0, 0}}), C = poly(kNonNegative);
  Enumeration *en = nullptr;
  const std::string err = capture_stderr([&] { en = Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr); });
  EnumerationOwner owner(en);
  EXPECT_EQ(err,
            "count_points: ? infinite domain\n"
            "count_points: ? infinite domain\n"
            "count_points: ? infinite domain\n");
  ASSERT_TRUE(en);
  EXPECT_EQ(en->EP.d, 1);
  EXPECT_EQ(en->EP.num, -1);
}

// A box of sampled values that reaches past its chamber would read another
// chamber's counts; both chambers here are too thin for a box inside them.
TEST(Enumerate, ThinChambersFollowTheirOwnCounts) {
  struct Case {
    Rows rows;
    Value (*count)(Value);
  } cases[] = {
      // 0 <= x <= n, x >= 2n - 3: 4 - n on 3/2 <= n <= 3.
      {{{1, 1, 0, 0}, {1, -1, 1, 0}, {1, 1, -2, 3}},
       [](Value n) -> Value { return n <= 1 ? n + 1 : n <= 3 ? 4 - n : 0; }},
      // 0 <= 2x, x <= 2n + 2, x <= -2n + 4: 5 - 2n on 1/2 <= n <= 2.
      {{{1, 2, 0, 0}, {1, -1, 2, 2}, {1, -1, -2, 4}},
       [](Value n) -> Value { return n <= 0 ? 2 * n + 3 : n <= 2 ? 5 - 2 * n : 0; }},
  };
  const char *expected_text[] = {"( -1 * n + 4 )\n", "( -2 * n + 5 )\n"};
  for (int k = 0; k < 2; k++) {
    DomainOwner P = poly(cases[k].rows), C = poly(kNonNegative);
    EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
    ASSERT_TRUE(en);
    EXPECT_EQ(pieces(en.get()), 2);
    // The thin chamber is the first, so its piece comes last.
    ASSERT_TRUE(en->next);
    EXPECT_EQ(qp::text(en->next->EP), expected_text[k]);
    for (Value n = 0; n <= 2 * k + 1; n++) EXPECT_EQ(value_at(en.get(), {n}), cases[k].count(n)) << "n = " << n;
  }
}

// A chamber along the strip 3n - 1 <= 2m <= 3n + 1 has period 2 in n; the
// covering box first grows n's period to 9, then refuses m's extent. Counts
// interpolated with the grown period would be wrong (3 instead of 1 at
// n = m = 1); the enumeration goes on with the periods it had.
TEST(Enumerate, RefusedCoveringBoxLeavesThePeriodsAsTheyWere) {
  const Rows rows = {{1, 1, 0, 0, 0}, {1, -2, -3, 2, 1}, {1, -1, 3, -2, 1}, {1, -1, 1, 0, 0}, {1, -1, -1, 0, 15}};
  DomainOwner P = poly(rows), C = poly({{1, 1, 0, 0}, {1, 0, 1, 0}});
  EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
  ASSERT_TRUE(en);
  for (Value n = 0; n <= 16; n++)
    for (Value m = 0; m <= 26; m++) {
      const Point params = {n, m};
      if (count_parametric_points(rows, 1, params, 20) == 0) continue;  // outside the projection
      EXPECT_EQ(value_at(en.get(), {n, m}), count_parametric_points(rows, 1, params, 20)) << n << ", " << m;
    }
}

TEST(Enumerate, ParameterEqualityIsEliminatedAndMappedBack) {
  // 0 <= x <= q, x + 2p >= 0 with q = p + 1: q + 1 points, written in q.
  DomainOwner P = poly({{1, 1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 2, 0, 0}});
  DomainOwner C = poly({{1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, -1, 1}});
  EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
  ASSERT_TRUE(en);
  EXPECT_EQ(qp::text(en->EP), "( 1 * m + 1 )\n");
  DomainOwner expected = poly({{0, 1, -1, 1}, {1, 0, 1, -1}});
  EXPECT_TRUE(SameSet(en->domain, expected.get()));
  for (Value p = 0; p <= 5; p++) EXPECT_EQ(value_at(en.get(), {p, p + 1}), p + 2);
}

TEST(Enumerate, ConstraintsOnlyWorkspaceGivesTheSameResult) {
  DomainOwner P = poly({{1, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, -1, -2, 1, 0}}), C = poly(kNonNegative);
  EnumerationOwner a(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
  EnumerationOwner b(Polyhedron_Enumerate(P.get(), C.get(), OPT_CONSTRAINTS_ONLY, nullptr));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(qp::text(a->EP), qp::text(b->EP));
  for (Value n = 0; n <= 12; n++) {
    const Value brute = count_parametric_points(Rows{{1, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, -1, -2, 1, 0}}, 2, {n}, 15);
    EXPECT_EQ(value_at(a.get(), {n}), brute);
  }
}

// Three variables and a thin chamber 2 <= n <= 11/4 whose vertices have
// denominators 4, 2 and 3: the interpolation through the homogenized cone
// leaves the 64-bit range.
TEST(Enumerate, OverflowWhileInterpolatingIsReportedAndGivesNull) {
  DomainOwner P = poly({{1, 1, 0, 0, 0, 2},
                        {1, -1, 0, 0, 0, 3},
                        {1, 0, 1, 0, 0, 0},
                        {1, 0, -1, 0, 0, 3},
                        {1, 0, 0, 1, 0, 1},
                        {1, 0, 0, -1, 0, 0},
                        {1, 2, 1, 1, 1, 0},
                        {1, 0, 2, -1, -2, 0}});
  DomainOwner C = poly(kNonNegative);
  const int mask = exception_trace_mask;
  exception_trace_mask = 0;
  Enumeration *en = reinterpret_cast<Enumeration *>(1);
  const std::string err = capture_stderr([&] { en = Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr); });
  exception_trace_mask = mask;
  EXPECT_EQ(en, nullptr);
  EXPECT_EQ(overflow_warning_flag, 0);
  EXPECT_NE(err.find("Enumerate: arithmetic overflow error.\n"
                     "You should rebuild Hedrona using GNU-MP or increasing the size of integers.\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(exception_stack_depth(), 0);
  // The next enumeration starts afresh.
  DomainOwner Q = poly(kInterval);
  EnumerationOwner ok(Polyhedron_Enumerate(Q.get(), C.get(), 0, nullptr));
  EXPECT_TRUE(ok);
  EXPECT_EQ(overflow_warning_flag, 1);
}

TEST(Enumerate, ZeroEnumerationIsZeroEverywhere) {
  for (unsigned k = 0; k <= 2; k++) {
    EnumerationOwner en(Zero_Enumeration(k, 0));
    for_each_point(k, 3, [&](const Point &p) {
      Point q = p;
      EXPECT_EQ(value_at(en.get(), q), 0);
    });
  }
}

TEST(CountPoints, CountsNestedScansAndReportsUnboundedOnes) {
  struct Case {
    Rows rows;
    unsigned variables;
    Point params;
    Value count;
    const char *err;
  } cases[] = {
      {{{1, 0, 1, 0, 0}, {1, 1, -1, 0, 0}, {1, -1, 0, 1, 0}}, 2, {3}, 10, ""},  // triangle at N = 3
      {{{1, 0, 1, 0, 0}, {1, 1, -1, 0, 0}, {1, -1, 0, 1, 0}}, 2, {0}, 1, ""},
      {{{1, 2, 0, -1}, {1, -2, 1, 0}}, 1, {2}, 1, ""},  // 1/2 <= x <= n/2 at n = 2
      {{{1, 2, 0, -1}, {1, -2, 1, 0}}, 1, {0}, 0, ""},
      {{{1, 1, 0, 0}, {1, -1, 0, 1}, {1, 0, 1, 0}}, 2, {}, -1, "count_points: ? infinite domain\n"},
  };
  for (const Case &c : cases) {
    DomainOwner P = poly(c.rows);
    const unsigned m = (unsigned)c.params.size();
    PolyhedronOwner context(Universe_Polyhedron(m));
    DomainOwner L(Polyhedron_Scan(P.get(), context.get(), 0));
    std::vector<Value> point(P->Dimension + 2, 0);
    for (unsigned j = 0; j < m; j++) point[1 + c.variables + j] = c.params[j];
    point.back() = 1;
    Value count = 99;
    const std::string err = capture_stderr([&] { count_points(1, L.get(), point.data(), &count); });
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(err, c.err);
    for (unsigned j = 1; j <= c.variables; j++) EXPECT_EQ(point[j], 0) << "variables are scratch";
  }
}

TEST(Preprocess, FindsABoxInsideTheDomainNearTheOrigin) {
  struct Case {
    Rows domain;
    std::vector<Value> sizes;
    Rows box;  // empty: no box
  } cases[] = {
      {{{1, 1, 0}, {1, -1, 10}}, {3}, {{1, 1, 0}, {1, -1, 2}}},
      // Below 0 the search runs downwards from the upper bound.
      {{{1, 1, 5}, {1, -1, -3}}, {2}, {{1, 1, 5}, {1, -1, -4}}},
      {{{1, 1, 0}, {1, -1, 1}}, {3}, {}},
      {{{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 10}}, {2, 3}, {{1, 1, 0, 0}, {1, -1, 0, 1}, {1, 0, 1, 0}, {1, 0, -1, 2}}},
  };
  for (const Case &c : cases) {
    DomainOwner D = poly(c.domain);
    std::vector<Value> sizes = c.sizes;
    PolyhedronOwner B(Polyhedron_Preprocess(D.get(), sizes.data(), 0));
    if (c.box.empty()) {
      EXPECT_FALSE(B) << polyhedron_text(B.get());
      continue;
    }
    ASSERT_TRUE(B);
    DomainOwner expected = poly(c.box);
    EXPECT_TRUE(SameSet(B.get(), expected.get()));
  }
}

TEST(Preprocess, EqualityIsReportedAndKept) {
  DomainOwner D = poly({{0, 1, 0, -1}, {1, 0, 1, 0}, {1, 0, -1, 9}});  // n = 1, 0 <= m <= 9
  std::vector<Value> sizes = {1, 2};
  Polyhedron *B = nullptr;
  const std::string err = capture_stderr([&] { B = Polyhedron_Preprocess(D.get(), sizes.data(), 0); });
  PolyhedronOwner owner(B);
  EXPECT_EQ(err,
            "Polyhedron_Preprocess: an equality was found where I did expect an inequality.\n"
            "Trying to continue...\n");
  ASSERT_TRUE(B);
  DomainOwner expected = poly({{1, 1, 0, -1}, {1, -1, 0, 1}, {1, 0, 1, 0}, {1, 0, -1, 1}});
  EXPECT_TRUE(SameSet(B, expected.get()));
}

TEST(Preprocess, CoveringBoxGrowsSizesAndPeriods) {
  // The chamber 3/2 <= n <= 3: from floor-like 1 to ceiling-like 3.
  DomainOwner D = poly({{1, 2, -3}, {1, -1, 3}});
  struct Case {
    Value size, period;
    Value new_size, new_period, upper;
  } cases[] = {
      {2, 1, 2, 1, 3},  // wide enough: the box is 1 .. 1 + 2
      {1, 1, 4, 4, 5},  // q = 1, period (2 + 1 + 1) / 1 = 4
      {1, 0, 4, 4, 5},  // a period of 0 counts as 1
  };
  for (const Case &c : cases) {
    Value sizes[2] = {c.size, 0}, periods[2] = {c.period, 0};
    PolyhedronOwner B(Polyhedron_Preprocess2(D.get(), sizes, periods, 0));
    ASSERT_TRUE(B);
    EXPECT_EQ(sizes[0], c.new_size);
    EXPECT_EQ(periods[0], c.new_period);
    DomainOwner expected = poly({{1, 1, -1}, {1, -1, c.upper}});
    EXPECT_TRUE(SameSet(B.get(), expected.get()));
  }
  // Far too large a box is refused: extent 30 against a size of 10.
  DomainOwner wide = poly({{1, 1, 0}, {1, -1, 30}});
  Value sizes[2] = {10, 0}, periods[2] = {1, 0};
  EXPECT_EQ(Polyhedron_Preprocess2(wide.get(), sizes, periods, 0), nullptr);
  // A refusal in a later coordinate leaves the earlier ones grown: the strip
  // 2n - 1 <= m <= 2n + 1, 0 <= n <= 15 grows n's period from 2 to
  // (15 + 2 + 1) / 2 = 9 before m's extent 32 is refused. The enumeration
  // takes the sizes and periods back, as for a box that does not fit.
  DomainOwner strip = poly({{1, -2, 1, 1}, {1, 2, -1, 1}, {1, 1, 0, 0}, {1, -1, 0, 15}});
  Value strip_sizes[3] = {4, 2, 0}, strip_periods[3] = {2, 1, 0};
  EXPECT_EQ(Polyhedron_Preprocess2(strip.get(), strip_sizes, strip_periods, 0), nullptr);
  EXPECT_EQ(strip_periods[0], 9);
  EXPECT_EQ(strip_sizes[0], 18);
}

TEST(Preprocess, OldPreprocessTightensEliminatedPairs) {
  // y >= 0, x - y >= 0, x <= 10: eliminating y from the pair gives x >= 0,
  // tightened by the size to x >= 3.
  DomainOwner D = poly({{1, 0, 1, 0}, {1, 1, -1, 0}, {1, -1, 0, 10}});
  PolyhedronOwner R(old_Polyhedron_Preprocess(D.get(), 3, 16));
  ASSERT_TRUE(R);
  DomainOwner expected = poly({{1, 0, 1, 0}, {1, 1, -1, 0}, {1, -1, 0, 10}, {1, 1, 0, -3}});
  EXPECT_TRUE(SameSet(R.get(), expected.get()));
}

TEST(Preprocess, SearchIntegerPointWalksBothWays) {
  struct Case {
    Rows rows;
    int found;
    Point point;
  } cases[] = {
      {{{1, 1, -4}, {1, -1, 9}}, 1, {4}},
      {{{1, -1, -7}}, 1, {-7}},       // no lower bound, upper -7: downwards from -7
      {{{1, 1, 150}, {1, -1, -120}}, 1, {-120}},
      {{{1, -1, -150}}, 1, {-150}},
      {{{1, 2, -1}, {1, -2, 1}}, 0, {0}},  // x = 1/2
      // 0 <= n <= 299 with an integer m only from n = 50 on: found.
      {{{1, 1, 0, 0}, {1, -1, 0, 299}, {1, -1, 300, -1}, {1, 1, -300, 250}}, 1, {50, 1}},
      // From n = 150 on: beyond the 100 values tried upwards.
      {{{1, 1, 0, 0}, {1, -1, 0, 299}, {1, -1, 300, -1}, {1, 1, -300, 150}}, 0, {0, 0}},
  };
  for (const Case &c : cases) {
    DomainOwner D = poly(c.rows);
    PolyhedronOwner U(Universe_Polyhedron(0));
    DomainOwner S(Polyhedron_Scan(D.get(), U.get(), 0));
    std::vector<Value> point(D->Dimension + 2, 0);
    point.back() = 1;
    EXPECT_EQ(Search_Integer_Point(point.data(), S.get(), 1), c.found);
    for (unsigned j = 0; j < D->Dimension; j++) EXPECT_EQ(point[j + 1], c.point[j]);
  }
}

}  // namespace
