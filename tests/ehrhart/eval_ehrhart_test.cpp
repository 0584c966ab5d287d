// Evaluation of quasi-polynomials and enumerations at parameter vectors:
// exact cases by hand, the +0.25 truncation at its edges, domain membership
// against the tests' 128-bit oracle, and compute_poly against exact rational
// evaluation on random pieces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "points.h"
#include "qp_support.h"

using namespace qp;
using namespace testing_support;

namespace {

using Build = std::function<evalue()>;

// Periodic entries are picked by the parameter's residue taken in 0 to period-1, even for negative
// points: -1 in [1, 2] picks entry 1, giving 2, and -4 in [1, 2, 3] has residue 2, giving 3. The
// Horner case at -3 is 1 + 6 + 0 - 27/2 = -6.5. Vector, empty and unknown node kinds all evaluate
// to 0.
TEST(ComputeEvalue, ExactCases) {
  const struct {
    const char *name;
    Build e;
    std::vector<Value> point;
    double expected;
  } cases[] = {
      {"n + 1 at 5", [] { return poly(1, {cst(1), cst(1)}); }, {5}, 6.0},
      {"[1, 2] at 4", [] { return per(1, {cst(1), cst(2)}); }, {4}, 1.0},
      {"[1, 2] at 5", [] { return per(1, {cst(1), cst(2)}); }, {5}, 2.0},
      {"[1, 2] at -1", [] { return per(1, {cst(1), cst(2)}); }, {-1}, 2.0},
      {"[1, 2] at -2", [] { return per(1, {cst(1), cst(2)}); }, {-2}, 1.0},
      {"[1, 2, 3] at -1", [] { return per(1, {cst(1), cst(2), cst(3)}); }, {-1}, 3.0},
      {"[1, 2, 3] at -3", [] { return per(1, {cst(1), cst(2), cst(3)}); }, {-3}, 1.0},
      {"[1, 2, 3] at -4", [] { return per(1, {cst(1), cst(2), cst(3)}); }, {-4}, 3.0},
      {"7/2", [] { return cst(7, 2); }, {0}, 3.5},
      {"-1", [] { return cst(-1); }, {0}, -1.0},
      {"1/-4", [] { return cst(1, -4); }, {0}, -0.25},
      {"vector", [] { return vec({cst(1), cst(2)}); }, {3}, 0.0},
      {"empty", [] { return empty(); }, {3}, 0.0},
      {"unknown kind", [] { return node(5, 1, {cst(1)}); }, {3}, 0.0},
      {"Horner at a negative point", [] { return poly(1, {cst(1), cst(-2), cst(0), cst(1, 2)}); }, {-3}, -6.5},
      {"periodic coefficients in the other parameter",
       [] { return poly(2, {per(1, {cst(1), cst(2)}), cst(1, 2)}); }, {-3, 4}, 4.0},
      {"periodic of periodic", [] { return per(2, {poly(1, {cst(0), cst(1)}), per(1, {cst(5), cst(6)})}); },
       {7, -1}, 6.0},
      {"periodic of polynomial", [] { return per(2, {poly(1, {cst(0), cst(1)}), per(1, {cst(5), cst(6)})}); },
       {7, 2}, 7.0},
      {"periodic entry that is empty", [] { return per(1, {empty(), cst(1)}); }, {2}, 0.0},
  };
  for (const auto &c : cases) {
    // Each case builds a fresh tree, so no case sees another's nodes.
    evalue e = c.e();
    EvalueOwner h(&e);
    // A heap copy of the point, so that a read outside it is caught.
    std::unique_ptr<Value[]> point(new Value[c.point.size()]);
    // The array is exactly as long as the case's parameter list, so reading past the last
    // parameter leaves the allocation.
    std::copy(c.point.begin(), c.point.end(), point.get());
    EXPECT_DOUBLE_EQ(compute_evalue(&e, point.get()), c.expected) << c.name;
  }
}

// A coefficient list of length one needs no parameter value, so a null point must never be
// dereferenced.
TEST(ComputeEvalue, OneTermPolynomialReadsNoParameter) {
  // The count of a polytope without parameters: index 0, no parameter value.
  evalue e = poly(0, {cst(12)});
  EvalueOwner h(&e);
  EXPECT_EQ(compute_evalue(&e, nullptr), 12.0);
}

// One piece on the domain given by rows (over the parameters), holding e.
Enumeration *piece(const Rows &rows, unsigned width, evalue e, Enumeration *next = nullptr) {
  // The piece is malloc'd and each field is set by hand, so none is left uninitialised.
  Enumeration *p = (Enumeration *)malloc(sizeof(Enumeration));
  // Released from its owner, the domain now lives and dies with the piece.
  p->domain = from_constraints(rows, width).release();
  p->EP = e;
  p->next = next;
  return p;
}

// compute_poly returns its result through a heap pointer. The value is copied out before
// MallocOwner lets that pointer go.
Value poly_at(Enumeration *E, Value *point) {
  MallocOwner<Value> result(compute_poly(E, point));
  return *result;
}

TEST(ComputePoly, RoundsAfterAddingAQuarter) {
  const struct {
    Value num, d, expected;
  } cases[] = {
      {7, 2, 3},                     // 3.5
      {-1, 1, 0},                    // a degenerate chamber's -1
      {-6, 5, 0},                    // -1.2 lies inside (-1.25, 0.75)
      {-5, 4, -1},                   // -1.25 + 0.25 = -1
      {-2, 1, -1},                   // -1.75 truncated toward zero
      {3, 4, 1},                     // 0.75 + 0.25 = 1
      {7, 10, 0},                    // 0.95
      {29999999, 10000000, 3},       // 2.9999999
      {5, 1, 5},
  };
  for (const auto &c : cases) {
    // The row 1, 1, 0 means n >= 0, so the point n = 1 is inside and the constant is what gets
    // rounded.
    EnumerationOwner E(piece({{1, 1, 0}}, 3, cst(c.num, c.d)));
    Value n = 1;
    EXPECT_EQ(poly_at(E.get(), &n), c.expected) << c.num << "/" << c.d;
  }
}

TEST(ComputePoly, ValuesBeyondTheRangeSaturate) {
  // With no rows the domain holds every n. n^3 at 10^7 is 10^21, beyond the 64-bit range in either
  // sign.
  EnumerationOwner E(piece({}, 3, poly(1, {cst(0), cst(0), cst(0), cst(1)})));
  Value big = 10000000, small = -10000000;
  EXPECT_EQ(poly_at(E.get(), &big), VALUE_MAX);
  EXPECT_EQ(poly_at(E.get(), &small), VALUE_MIN);
}

// The list is searched in order. At n = 3 both the middle piece and the last one hold the point,
// and the middle wins with 4 rather than 100.
TEST(ComputePoly, PicksTheFirstPieceHoldingThePoint) {
  // n <= -1: 10;  n >= 0: n + 1;  n >= 3 (listed last, overlapping): 100.
  Enumeration *last = piece({{1, 1, -3}}, 3, cst(100));
  Enumeration *middle = piece({{1, 1, 0}}, 3, poly(1, {cst(1), cst(1)}), last);
  EnumerationOwner E(piece({{1, -1, -1}}, 3, cst(10), middle));
  const struct {
    Value n, expected;
  } cases[] = {{5, 6}, {0, 1}, {3, 4}, {-1, 10}, {-7, 10}};
  for (const auto &c : cases) {
    Value n = c.n;
    EXPECT_EQ(poly_at(E.get(), &n), c.expected) << "n = " << c.n;
  }
}

// A null list, a point outside every domain, and a piece whose domain is null each yield 0.
TEST(ComputePoly, NoPieceGivesZero) {
  Value n = -4;
  EXPECT_EQ(poly_at(nullptr, &n), 0);
  EnumerationOwner outside(piece({{1, 1, 0}}, 3, cst(9)));
  EXPECT_EQ(poly_at(outside.get(), &n), 0);
  // calloc leaves both domain and next null.
  EnumerationOwner no_domain((Enumeration *)calloc(1, sizeof(Enumeration)));
  no_domain->EP = cst(9);
  EXPECT_EQ(poly_at(no_domain.get(), &n), 0);
}

// With zero parameters the membership test is skipped, so the null point is never read.
TEST(ComputePoly, DomainOfDimensionZeroIsNotTested) {
  Enumeration *p = (Enumeration *)malloc(sizeof(Enumeration));
  p->domain = Universe_Polyhedron(0);
  p->EP = poly(0, {cst(12)});
  p->next = nullptr;
  EnumerationOwner E(p);
  EXPECT_EQ(poly_at(E.get(), nullptr), 12);
}

// A row starting with 0 is an equality and must hold exactly. Otherwise a point belongs to a
// chained domain when any one member holds it.
TEST(InDomain, ExactCases) {
  DomainOwner universe(Universe_Polyhedron(2));
  // A polyhedron with no constraint rows holds every point.
  PolyhedronOwner unconstrained(Polyhedron_Alloc(2, 0, 0));
  DomainOwner diagonal = from_constraints({{0, 1, -1, 0}}, 4);
  std::vector<DomainOwner> members;
  members.push_back(from_constraints({{1, -1, 0, 0}}, 4));  // x <= 0
  members.push_back(from_constraints({{1, 1, 0, -5}}, 4));  // x >= 5
  DomainOwner two = chain(std::move(members));
  const struct {
    const char *name;
    Polyhedron *D;
    Point x;
    int expected;
  } cases[] = {
      {"universe", universe.get(), {-8, 3}, 1},
      {"no constraints", unconstrained.get(), {-8, 3}, 1},
      {"empty list", nullptr, {0, 0}, 0},
      {"on the equality", diagonal.get(), {3, 3}, 1},
      {"off the equality", diagonal.get(), {3, 4}, 0},
      {"first member", two.get(), {-1, 9}, 1},
      {"second member", two.get(), {7, 0}, 1},
      {"between the members", two.get(), {2, 0}, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(in_domain(c.D, c.x.data()), c.expected) << c.name;
}

TEST(InDomain, DotProductsWrapSilently) {
  // VALUE_MAX . x >= 0 as written (no builder normalises it): at x = 2 the
  // product wraps to -2.
  PolyhedronOwner P(Polyhedron_Alloc(1, 1, 0));
  P->Constraints[0][0] = 1;
  // The leading 1 marks an inequality. The single coefficient is VALUE_MAX, and the row's constant
  // is 0.
  P->Constraints[0][1] = VALUE_MAX;
  Value one = 1, two = 2;
  // At x = 1 the product is VALUE_MAX itself, so the point holds.
  EXPECT_EQ(in_domain(P.get(), &one), 1);
  EXPECT_EQ(in_domain(P.get(), &two), 0);
}

TEST(InDomain, AgreesWithTheOracleOnRandomDomains) {
  // The fixed seed makes every failing trial reproducible by its number.
  std::mt19937 rng(606);
  for (int trial = 0; trial < 150; trial++) {
    const unsigned n = std::uniform_int_distribution<unsigned>(1, 3)(rng);
    std::vector<DomainOwner> members;
    const int count = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int k = 0; k < count; k++) members.push_back(random_polytope(rng, n, 2, 4));
    // Constraints-only members are read as they are.
    if (std::bernoulli_distribution(0.3)(rng))
      members.push_back(from_constraints(random_polytope_rows(rng, n, 2, 4), n + 2, OPT_CONSTRAINTS_ONLY));
    DomainOwner D = chain(std::move(members));
    for_each_point(n, 5, [&](const Point &x) {
      // domain_holds is the independent check; each point of the grid must agree with in_domain.
      ASSERT_EQ(in_domain(D.get(), x.data()), domain_holds(D.get(), x) ? 1 : 0) << "trial " << trial;
    });
  }
}

TEST(ComputePoly, AgreesWithExactEvaluationOnRandomPieces) {
  // Each trial pairs a random quasi-polynomial tree with a random box of three half-spaces.
  std::mt19937 rng(31);
  for (int trial = 0; trial < 200; trial++) {
    const Shape shape = random_shape(rng);
    evalue e = random_tree(rng, shape);
    // Parameters 1..3 in a random half-space each.
    Rows rows;
    for (int j = 0; j < 3; j++) {
      // Each row has width 5: the inequality flag, three parameter coefficients and the constant.
      // This gives ±x_j + c >= 0 with c drawn from 0 to 5.
      Row r(5, 0);
      r[0] = 1;
      r[j + 1] = std::bernoulli_distribution(0.5)(rng) ? 1 : -1;
      r[4] = std::uniform_int_distribution<Value>(0, 5)(rng);
      rows.push_back(r);
    }
    EnumerationOwner E(piece(rows, 5, e));
    for (const auto &x : random_points(rng, 30)) {
      Point point = x;
      const Value got = poly_at(E.get(), point.data());
      // Outside the piece's domain there is no other piece, so compute_poly must return 0.
      if (!rows_hold(rows, x)) {
        EXPECT_EQ(got, 0);
        continue;
      }
      const Rational v = exact_value(e, x);
      // The expression (4·num + den) / (4·den) equals v + 1/4, and __int128 division truncates
      // toward zero like compute_poly. For v = 7/2 this gives 30 / 8 = 3.
      const __int128 shifted = 4 * v.num + v.den, den = 4 * v.den;
      // Values a rounding step away from an integer could go either way in
      // double precision.
      if (shifted % den == 0) continue;
      EXPECT_EQ(got, (Value)(shifted / den)) << "trial " << trial << ": " << text(e);
    }
  }
}

}  // namespace
