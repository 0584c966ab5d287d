// Homogenization: the cone over a polyhedron and its section at h = 1 (exact
// small cases, and on random polytopes the rational points of the cone
// against the polytope), quasi-polynomials read at h = 1, and whole
// enumerations brought back.
#include <gtest/gtest.h>

#include <functional>

#include "points.h"
#include "qp_support.h"
#include "testing.h"

using namespace qp;
using namespace testing_support;

namespace {

using Build = std::function<evalue()>;

// Homogenizing 1 <= x <= 3 adds h as the last coordinate: the constant of each row moves to h, so
// x - 1 >= 0 becomes x - h >= 0.
TEST(Homogenize, IntervalAndBack) {
  DomainOwner P = from_constraints({{1, 1, -1}, {1, -1, 3}}, 3);  // 1 <= x <= 3
  DomainOwner H(Polyhedron_Homogenize(P.get(), 0));
  ASSERT_TRUE(H);
  EXPECT_EQ(H->Dimension, 2u);
  EXPECT_TRUE(PolyhedronOK(H.get()));
  DomainOwner cone = from_constraints({{1, 1, -1, 0}, {1, -1, 3, 0}}, 4);  // x - h >= 0, -x + 3h >= 0
  EXPECT_TRUE(SameSet(H.get(), cone.get()));
  const Rows rows = constraint_rows(H.get());
  EXPECT_NE(std::find(rows.begin(), rows.end(), Row{1, 1, -1, 0}), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), Row{1, -1, 3, 0}), rows.end());

  // Dehomogenizing at h = 1 brings back the interval, one dimension lower.
  DomainOwner back(Polyhedron_Dehomogenize(H.get(), 0));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Dimension, 1u);
  EXPECT_TRUE(SameSet(back.get(), P.get()));
}

// The equality x = 2 stays an equality, x - 2h = 0. The cone also gains h >= 0, which is the third
// row of the expected set.
TEST(Homogenize, EqualitiesBecomeHomogeneous) {
  DomainOwner P = from_constraints({{0, 1, 0, -2}, {1, 0, 1, 0}}, 4);  // x = 2, y >= 0
  DomainOwner H(Polyhedron_Homogenize(P.get(), 0));
  DomainOwner cone = from_constraints({{0, 1, 0, -2, 0}, {1, 0, 1, 0, 0}, {1, 0, 0, 1, 0}}, 5);
  EXPECT_TRUE(SameSet(H.get(), cone.get()));
  EXPECT_EQ(H->NbEquations, 1u);
}

// The polytopes have one to three dimensions. Each cone is checked point by point and then must
// dehomogenize back to the original polytope.
TEST(Homogenize, ConeOverRandomPolytopes) {
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 60; trial++) {
    const unsigned n = std::uniform_int_distribution<unsigned>(1, 3)(rng);
    DomainOwner P = random_polytope(rng, n, 3, 3);
    DomainOwner H(Polyhedron_Homogenize(P.get(), 0));
    ASSERT_TRUE(H);
    ASSERT_EQ(H->Dimension, n + 1);
    ASSERT_TRUE(PolyhedronOK(H.get())) << "trial " << trial;
    // (x, h) with h >= 1 lies in the cone exactly when x / h lies in P.
    for (Value h = 1; h <= 3; h++)
      for_each_point(n, 4, [&](const Point &x) {
        Point xh = x;
        xh.push_back(h);
        ASSERT_EQ(holds(H.get(), xh), holds(P.get(), x, h)) << "trial " << trial << " h = " << h;
      });
    DomainOwner back(Polyhedron_Dehomogenize(H.get(), 0));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Dimension, n);
    ASSERT_TRUE(PolyhedronOK(back.get())) << "trial " << trial;
    // An empty P is compared by emptiness alone.
    if (emptyQ(P.get()))
      EXPECT_TRUE(emptyQ(back.get())) << "trial " << trial;
    else
      EXPECT_TRUE(SameSet(back.get(), P.get())) << "trial " << trial;
  }
}

// Only the first member of the chain is dehomogenized; the result has no next member.
TEST(Homogenize, DehomogenizeTakesTheFirstMemberOnly) {
  std::vector<DomainOwner> members;
  members.push_back(from_constraints({{1, 1, -1, 0}, {1, -1, 3, 0}}, 4));
  members.push_back(from_constraints({{1, 1, -7, 0}, {1, -1, 9, 0}}, 4));
  DomainOwner D = chain(std::move(members));
  DomainOwner S(Polyhedron_Dehomogenize(D.get(), 0));
  ASSERT_TRUE(S);
  EXPECT_EQ(S->next, nullptr);
  DomainOwner expected = from_constraints({{1, 1, -1}, {1, -1, 3}}, 3);
  EXPECT_TRUE(SameSet(S.get(), expected.get()));
}

// A null domain gives null. A 0-dimensional universe has no coordinate to remove, so it is refused
// with a message and yields null.
TEST(Homogenize, NothingToDehomogenize) {
  EXPECT_EQ(Polyhedron_Homogenize(nullptr, 0), nullptr);
  EXPECT_EQ(Polyhedron_Dehomogenize(nullptr, 0), nullptr);
  DomainOwner point(Universe_Polyhedron(0));
  Polyhedron *none = reinterpret_cast<Polyhedron *>(1);
  EXPECT_EQ(capture_stderr([&] { none = Polyhedron_Dehomogenize(point.get(), 0); }),
            "?Polyhedron_Dehomogenize: no dimension to remove\n");
  EXPECT_EQ(none, nullptr);
}

// The view points at P's own constraint rows: it has one column per dimension plus the status and
// constant columns. Freeing the view must therefore leave those rows in P.
TEST(Homogenize, ConstraintsViewSharesTheRows) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 4}}, 4);
  const Rows before = constraint_rows(P.get());
  {
    MatrixViewOwner view(Polyhedron_ConstraintsView(P.get()));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->NbRows, P->NbConstraints);
    EXPECT_EQ(view->NbColumns, P->Dimension + 2);
    EXPECT_EQ(view->p, P->Constraints);
    EXPECT_EQ(matrix_rows(view.get()), before);
  }
  // Freeing the view left the rows to P.
  EXPECT_EQ(constraint_rows(P.get()), before);
  Matrix_ViewFree(nullptr);
}

// Substitutes h = 1. A polynomial in h sums its coefficients (1/2 + 1/3 = 5/6), and a periodic in
// h takes entry 1 ([2, 7] gives 7). Periodic coefficients are read at h = 1 first: 5 + 2 = 7, and
// the one-entry [4] gives 4 + 1 = 5. The result is not reduced afterwards.
TEST(Dehomogenize, ValuesAtHEqualOne) {
  const struct {
    const char *name;
    Build e;
    int h;
    const char *expected;
  } cases[] = {
      {"polynomial with constant coefficients", [] { return poly(2, {cst(1, 2), cst(1, 3)}); }, 2, "5/6"},
      {"sum reduced at the end", [] { return poly(2, {cst(1, 2), cst(1, 2)}); }, 2, "1"},
      {"sum 0", [] { return poly(2, {cst(2), cst(-2)}); }, 2, "0"},
      {"periodic: its entry at h = 1", [] { return per(2, {cst(2), cst(7)}); }, 2, "7"},
      {"periodic of three", [] { return per(1, {cst(2), cst(7), cst(9)}); }, 1, "7"},
      {"periodic coefficients read at h = 1", [] { return poly(2, {per(2, {cst(3), cst(5)}), per(2, {cst(1), cst(2)})}); },
       2, "7"},
      {"one-entry periodic coefficient", [] { return poly(2, {per(2, {cst(4)}), cst(1)}); }, 2, "5"},
      {"node of another parameter keeps its kind and length",
       [] { return per(1, {poly(2, {cst(1), cst(2)}), poly(2, {cst(3), cst(4)})}); }, 2, "[ 3, 7 ]_n"},
      {"deeper, not reduced", [] { return poly(1, {per(1, {poly(3, {cst(1), cst(1)}), cst(2)}), cst(0)}); }, 3,
       "( 0 * n + [ 2, 2 ]_n )\n"},
      {"no node of h", [] { return poly(1, {cst(1), per(2, {cst(1), cst(2)})}); }, 3,
       "( [ 1, 2 ]_m * n + 1 )\n"},
      {"constant", [] { return cst(3, 4); }, 1, "3/4"},
      {"empty", [] { return empty(); }, 1, "NULL"},
  };
  for (const auto &c : cases) {
    evalue e = c.e();
    EvalueOwner hold(&e);
    evalue_dehomogenize(&e, c.h);
    EXPECT_EQ(text(e), c.expected) << c.name;
  }
  // The node form applies the value form to each entry.
  evalue e = vec({poly(1, {cst(1), cst(1)}), per(1, {cst(4), cst(5)})});
  EvalueOwner hold(&e);
  enode_dehomogenize(e.node, 1);
  EXPECT_EQ(text(e), "{ 2, 5 }\n");
}

using DehomogenizeDeathTest = ::testing::Test;

TEST(DehomogenizeDeathTest, MalformedNodesOfH) {
  // Threadsafe style re-executes the test binary for each death. The expected reports are regular
  // expressions, so parentheses and brackets are escaped.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char *name;
    Build e;
    const char *report;
  } cases[] = {
      {"one-entry periodic", [] { return per(1, {cst(1)}); },
       "dehomogenize_polynomial\\(enode \\*\\): Assertion `en->type == polynomial' failed"},
      {"vector", [] { return node(vector, 1, {cst(1), cst(2)}); },
       "dehomogenize_polynomial\\(enode \\*\\): Assertion `en->type == polynomial' failed"},
      {"periodic entry 1 not a constant", [] { return per(1, {cst(1), poly(2, {cst(1), cst(1)})}); },
       "dehomogenize_periodic\\(enode \\*\\): Assertion `value_notzero_p\\(en->arr\\[1\\].d\\)' failed"},
      {"coefficient whose entry at h = 1 is a node",
       [] { return poly(1, {per(1, {cst(1), poly(2, {cst(1), cst(1)})})}); },
       "dehomogenize_polynomial\\(enode \\*\\): Assertion `sub && value_notzero_p"},
  };
  for (const auto &c : cases) {
    EXPECT_DEATH(
        {
          evalue e = c.e();
          evalue_dehomogenize(&e, 1);
        },
        c.report)
        << c.name;
  }
}

// Trees shaped as interpolation builds them with h = 2 the last parameter.
Shape homogeneous_shape(std::mt19937 &rng) {
  // Builds shapes whose nodes over parameter 2 sit where interpolation puts them, so that
  // evalue_dehomogenize at h = 2 accepts the trees.
  std::uniform_int_distribution<int> period(1, 3), period2(2, 3);
  switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
      return {{polynomial, 2, 3}, {periodic, 2, period(rng)}};
    case 1:
      return {{polynomial, 1, 3}, {periodic, 1, period(rng)}, {polynomial, 2, 3}, {periodic, 2, period(rng)}};
    case 2:
      return {{periodic, 1, period(rng)}, {polynomial, 2, 3}};
    default:
      return {{polynomial, 1, 3}, {periodic, 2, period2(rng)}};
  }
}

TEST(Dehomogenize, RandomTreesAreReadAtHEqualOne) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 300; trial++) {
    evalue e = random_tree(rng, homogeneous_shape(rng));
    EvalueOwner hold(&e);
    evalue orig = copy(e);
    EvalueOwner hold_orig(&orig);
    evalue_dehomogenize(&e, 2);
    // After dehomogenizing, the value must match the original at h = 1 for every other coordinate
    // tried, so the h coordinate no longer matters.
    for (Value n = -6; n <= 6; n++) {
      // The second coordinate must not matter any more.
      for (Value other : {Value(-5), Value(0), Value(4)})
        ASSERT_TRUE(exact_value(e, {n, other}) == exact_value(orig, {n, 1}))
            << "trial " << trial << ": " << text(orig) << " -> " << text(e);
    }
  }
}

Enumeration *homogeneous_piece(std::vector<DomainOwner> members, evalue e, Enumeration *next) {
  // The piece takes the chain and the value e, and is linked in front of next.
  Enumeration *p = (Enumeration *)malloc(sizeof(Enumeration));
  p->domain = chain(std::move(members)).release();
  p->EP = e;
  p->next = next;
  return p;
}

TEST(Dehomogenize, WholeEnumerations) {
  // Piece 2: the cones over [1, 3] and [7, 9] in (n, h); its value n + h.
  // Piece 1: the cone over n >= 0; its value [2, 5]_h * n.
  std::vector<DomainOwner> two;
  two.push_back(from_constraints({{1, 1, -1, 0}, {1, -1, 3, 0}}, 4));
  two.push_back(from_constraints({{1, 1, -7, 0}, {1, -1, 9, 0}}, 4));
  std::vector<DomainOwner> one;
  one.push_back(from_constraints({{1, 1, 0, 0}, {1, 0, 1, 0}}, 4));
  // The value is a polynomial in n with constant term h and n-coefficient 1, so at h = 1 it
  // becomes n + 1.
  Enumeration *second = homogeneous_piece(std::move(two), poly(1, {poly(2, {cst(0), cst(1)}), cst(1)}), nullptr);
  EnumerationOwner E(homogeneous_piece(std::move(one), poly(1, {cst(0), per(2, {cst(2), cst(5)})}), second));
  // Each piece's domain loses the h coordinate and its value is read at h = 1: [2, 5]_h * n
  // becomes 5n.
  Enumeration_Dehomogenize(E.get(), 2, 0);

  EXPECT_EQ(text(E->EP), "( 5 * n + 0 )\n");
  DomainOwner half_line = from_constraints({{1, 1, 0}}, 3);
  ASSERT_TRUE(E->domain);
  EXPECT_EQ(E->domain->Dimension, 1u);
  EXPECT_TRUE(SameSet(E->domain, half_line.get()));

  const Enumeration *p = E->next;
  EXPECT_EQ(text(p->EP), "( 1 * n + 1 )\n");
  DomainOwner low = from_constraints({{1, 1, -1}, {1, -1, 3}}, 3), high = from_constraints({{1, 1, -7}, {1, -1, 9}}, 3);
  ASSERT_EQ(member_count(p->domain), 2);
  EXPECT_TRUE(SameSet(p->domain, low.get()));
  EXPECT_TRUE(SameSet(p->domain->next, high.get()));
  Value n = 8;
  // n = 8 lies in both n >= 0 and [7, 9]. The first piece gives 5 * 8 = 40, whereas the second
  // would give 9.
  MallocOwner<Value> at8(compute_poly(E.get(), &n));
  EXPECT_EQ(*at8, 40);  // the first piece (n >= 0) is found first
}

}  // namespace
