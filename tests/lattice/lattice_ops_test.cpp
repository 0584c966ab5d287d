// Lattice operations: the tests on lattice matrices, intersection, inclusion,
// equality, images and preimages (hand-worked, and against brute-force
// membership of the integer points of a box), and the affine-hull basis of a
// polyhedron.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "hedrona/lattice.h"
#include "lattice_support.h"
#include "polyhedron_check.h"
#include "testing.h"

using lattice_testing::completes;
using lattice_testing::for_each_box_point;
using lattice_testing::i128;
using lattice_testing::in_lattice;
using lattice_testing::rank_of;
using testing_support::capture_stderr;
using testing_support::DomainOwner;
using testing_support::from_constraints;
using testing_support::from_generators;
using testing_support::make_matrix;
using testing_support::matrix_rows;
using testing_support::MatrixOwner;
using testing_support::raised_from;
using testing_support::Rows;

namespace {

// Column count taken from the first row, or 0 when there are no rows; `lattice` uses it so every
// literal table becomes a matrix exactly as wide as its first row.
unsigned width(const Rows &rows) { return rows.empty() ? 0 : (unsigned)rows[0].size(); }
MatrixOwner lattice(const Rows &rows) { return make_matrix(rows, width(rows)); }

// Points of a lattice result; the empty lattice has none.
bool claims(const Lattice *L, const std::vector<i128> &x) { return !Lattice_IsEmpty(L) && in_lattice(L, x); }

// A random full-rank lattice of dimension d: a lower triangular basis with
// diagonal entries in 1..top, scrambled by unimodular column operations, and
// a translation in -4..4.
MatrixOwner random_lattice(std::mt19937_64 &rng, unsigned d, int top) {
  MatrixOwner L(Matrix_Alloc(d + 1, d + 1));
  for (unsigned i = 0; i < d; i++) {
    // Diagonal entries in 1..top keep the triangular basis non-singular, and its determinant is
    // the product of the diagonal: with d = 3 and top = 2 the index is at most 8.
    L->p[i][i] = 1 + (Value)(rng() % top);
    // Below-diagonal entries fall in -2..2 and the translation column in -4..4.
    for (unsigned j = 0; j < i; j++) L->p[i][j] = (Value)(rng() % 5) - 2;
    L->p[i][d] = (Value)(rng() % 9) - 4;
  }
  L->p[d][d] = 1;
  // Adding q times column b to column a leaves the generated lattice unchanged, because the step
  // can be undone, but it breaks the triangular shape. Steps with a == b or q == 0 do nothing yet
  // still count, so at most three real operations happen. Columns a and b are both below d, so the
  // translation column stays untouched.
  for (int step = 0; d >= 2 && step < 3; step++) {
    unsigned a = (unsigned)(rng() % d), b = (unsigned)(rng() % d);
    if (a == b) continue;
    Value q = (Value)(rng() % 3) - 1;
    for (unsigned i = 0; i < d; i++) L->p[i][a] += q * L->p[i][b];
  }
  return L;
}

// A random sublattice of B: B's basis times a triangular integer matrix,
// translated by a point of B.
MatrixOwner random_sublattice(std::mt19937_64 &rng, const Matrix *B) {
  const unsigned d = B->NbRows - 1;
  MatrixOwner K(Matrix_Alloc(d + 1, d + 1));
  for (unsigned i = 0; i < d; i++) {
    // K's diagonal is 1 or 2, so each coordinate direction of A is at most twice as coarse as B's,
    // and A is a proper sublattice about as often as not.
    K->p[i][i] = 1 + (Value)(rng() % 2);
    for (unsigned j = 0; j < i; j++) K->p[i][j] = (Value)(rng() % 3) - 1;
    // K's translation k is an integer vector, so in the homogeneous product B.K the new
    // translation is B_lin k + b, a point of B. That makes A a subset of B.
    K->p[i][d] = (Value)(rng() % 5) - 2;
  }
  K->p[d][d] = 1;
  MatrixOwner A(Matrix_Alloc(d + 1, d + 1));
  Matrix_Product(B, K.get(), A.get());
  return A;
}

// Half-widths of the brute-force box: 31 points in one dimension, 37^2 = 1369 in two, 9^3 = 729 in
// three.
int box_for(unsigned d) { return d == 1 ? 15 : d == 2 ? 18 : 4; }
// Three dimensions use diagonal entries of at most 2, so the lattices stay dense compared with a
// box of half-width 4.
int top_for(unsigned d) { return d == 3 ? 2 : 3; }

}  // namespace

// ---- tests on lattice matrices ------------------------------------------------

TEST(LatticeTests, EmptyProperLinearSameTranslation) {
  // The empty lattice of size 3 is all zeros except the homogeneous corner.
  MatrixOwner E(Lattice_NewEmpty(3));
  EXPECT_EQ(matrix_rows(E.get()), (Rows{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}));

  // Expected results of `Lattice_IsEmpty`, `Lattice_IsProper` and `Lattice_IsLinear`. In the
  // table, proper holds only for square matrices whose last row is zero apart from a corner 1, and
  // linear only when the translation column is zero.
  struct Case {
    Rows L;
    int empty, proper, linear;
  } cases[] = {
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}, 1, 1, 1},
      {{{0, 0, 5}, {0, 0, 7}, {0, 0, 1}}, 1, 1, 0},  // the translation is ignored
      {{{1}}, 1, 1, 1},                              // dimension 0 counts as empty
      {{{2}}, 0, 0, 1},
      {{{2, 0}, {0, 1}}, 0, 1, 1},
      {{{2, 1}, {0, 1}}, 0, 1, 0},
      {{{0, 0}, {0, 2}}, 0, 0, 1},
      {{{2, 0}, {1, 1}}, 0, 0, 1},
      {{{2, 0, 1}, {0, 1, 0}}, 0, 0, 0},  // not square
  };
  for (const Case &c : cases) {
    MatrixOwner L = lattice(c.L);
    // The printed rows are attached to each failure so the failing case can be identified.
    const std::string text = testing::PrintToString(c.L);
    EXPECT_EQ(Lattice_IsEmpty(L.get()), c.empty) << text;
    EXPECT_EQ(Lattice_IsProper(L.get()), c.proper) << text;
    EXPECT_EQ(Lattice_IsLinear(L.get()), c.linear) << text;
  }

  // A is 2Z + 1 and B is 3Z + 1, which share the translation 1; C is 3Z, with translation 0.
  MatrixOwner A = lattice({{2, 1}, {0, 1}}), B = lattice({{3, 1}, {0, 1}}), C = lattice({{3, 0}, {0, 1}});
  EXPECT_EQ(Lattice_SameTranslation(A.get(), B.get()), 1);
  EXPECT_EQ(Lattice_SameTranslation(A.get(), C.get()), 0);
}

// Equality is between sets, not entries. Example: the bases (1,0),(0,2) and (1,4),(0,2) agree
// because (1,4) = (1,0) + 2(0,2). The translations (0,1) and (0,3) differ by (0,2), which lies in
// the lattice, so the pair is equal. With (1,5) the difference (0,5) has an odd second coordinate,
// so that pair is not equal.
TEST(LatticeTests, EqualComparesCanonicalForms) {
  struct Case {
    Rows A, B;
    int equal;
  } cases[] = {
      {{{2, 0}, {0, 1}}, {{-2, 0}, {0, 1}}, 1},
      {{{2, 1}, {0, 1}}, {{2, 3}, {0, 1}}, 1},  // 1 and 3 agree modulo 2
      {{{2, 1}, {0, 1}}, {{2, 0}, {0, 1}}, 0},
      {{{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}, {{2, 2, 0}, {0, 3, 0}, {0, 0, 1}}, 1},
      {{{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}, {{2, 1, 0}, {0, 3, 0}, {0, 0, 1}}, 0},
      {{{1, 0, 0}, {0, 2, 1}, {0, 0, 1}}, {{1, 0, 0}, {4, 2, 3}, {0, 0, 1}}, 1},
      {{{1, 0, 0}, {0, 2, 1}, {0, 0, 1}}, {{1, 0, 0}, {5, 2, 3}, {0, 0, 1}}, 0},
  };
  for (const Case &c : cases) {
    MatrixOwner A = lattice(c.A), B = lattice(c.B);
    EXPECT_EQ(Lattice_Equal(A.get(), B.get()), c.equal) << testing::PrintToString(c.A);
    // Both argument orders are checked, so the result must not depend on which lattice comes
    // first.
    EXPECT_EQ(Lattice_Equal(B.get(), A.get()), c.equal) << testing::PrintToString(c.B);
  }
}

// ---- intersection and inclusion -------------------------------------------------

TEST(LatticeIntersection, HandWorked) {
  // Worked meets: x ≡ 1 (mod 2) and x ≡ 2 (mod 3) give x ≡ 5 (mod 6). x ≡ 1 (mod 4) and x ≡ 3 (mod
  // 6) give 9 (mod 12). 4Z + 1 is odd while 6Z is even, so that meet is the empty matrix. The
  // even-sum lattice, spanned by (1,1) and (0,2), lies inside Z^2, so it is its own meet.
  struct Case {
    const char *name;
    Rows X, Y, meet;
  } cases[] = {
      {"2Z and 3Z", {{2, 0}, {0, 1}}, {{3, 0}, {0, 1}}, {{6, 0}, {0, 1}}},
      {"2Z and 2Z + 1", {{2, 0}, {0, 1}}, {{2, 1}, {0, 1}}, {{0, 0}, {0, 1}}},
      {"2Z + 1 and 3Z + 2", {{2, 1}, {0, 1}}, {{3, 2}, {0, 1}}, {{6, 5}, {0, 1}}},
      {"4Z + 1 and 6Z + 3", {{4, 1}, {0, 1}}, {{6, 3}, {0, 1}}, {{12, 9}, {0, 1}}},
      {"4Z + 1 and 6Z", {{4, 1}, {0, 1}}, {{6, 0}, {0, 1}}, {{0, 0}, {0, 1}}},
      {"Z^2 and the even-sum lattice", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 2, 0}, {0, 0, 1}},
       {{1, 0, 0}, {1, 2, 0}, {0, 0, 1}}},
  };
  for (const Case &c : cases) {
    MatrixOwner X = lattice(c.X), Y = lattice(c.Y);
    // Rows are compared exactly, so these cases also pin down the normalized form of the result,
    // not just the set it describes.
    MatrixOwner meet(LatticeIntersection(X.get(), Y.get()));
    EXPECT_EQ(matrix_rows(meet.get()), c.meet) << c.name;
  }
}

TEST(LatticeIntersection, MalformedArgumentsGiveMessageAndEmptyLattice) {
  MatrixOwner wide = lattice({{2, 0, 1}, {0, 1, 0}}), Z = lattice({{1, 0}, {0, 1}});
  MatrixOwner Z2 = lattice({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  struct Case {
    const Matrix *X, *Y;
    const char *message;
  } cases[] = {
      {wide.get(), Z.get(), "\nIn LatticeIntersection : The Input Matrix X is a not a well defined Lattice\n"},
      {Z.get(), wide.get(), "\nIn LatticeIntersection : The Input Matrix Y is a not a well defined Lattice\n"},
      {Z.get(), Z2.get(), "\nIn LatticeIntersection : the input lattices X and Y are of incompatible dimensions\n"},
  };
  for (const Case &c : cases) {
    Matrix *meet = nullptr;
    // Each malformed call must print exactly the given message and still return a matrix.
    EXPECT_EQ(capture_stderr([&] { meet = LatticeIntersection(c.X, c.Y); }), c.message);
    // `meet` goes into the owner before the `ASSERT` that may end the test early.
    MatrixOwner owner(meet);
    ASSERT_TRUE(meet);
    // The expected empty lattice takes its size from X's rows, which is 2 in all three cases.
    MatrixOwner empty(Lattice_NewEmpty((int)c.X->NbRows));
    EXPECT_EQ(matrix_rows(meet), matrix_rows(empty.get()));
  }
}

// 6Z + 2 lies in 2Z because 6 and 2 are both even, while 6Z + 1 holds odd points. For 2Z x 2Z:
// (2,0) = 2(1,1) - (0,2) and (0,2) are both in the even-sum lattice.
TEST(LatticeIsSubset, HandWorked) {
  struct Case {
    Rows A, B;
    int subset;
  } cases[] = {
      {{{6, 0}, {0, 1}}, {{2, 0}, {0, 1}}, 1},
      {{{2, 0}, {0, 1}}, {{6, 0}, {0, 1}}, 0},
      {{{6, 2}, {0, 1}}, {{2, 0}, {0, 1}}, 1},
      {{{6, 1}, {0, 1}}, {{2, 0}, {0, 1}}, 0},
      {{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 2, 0}, {0, 0, 1}}, 1},
  };
  for (const Case &c : cases) {
    MatrixOwner A = lattice(c.A), B = lattice(c.B);
    EXPECT_EQ(Lattice_IsSubset(A.get(), B.get()), c.subset) << testing::PrintToString(c.A);
  }
}

TEST(LatticeIntersection, AgreesWithBruteForceMembership) {
  // A fixed seed makes every trial reproducible from the trial number in the trace.
  std::mt19937_64 rng(3);
  int nonempty = 0;
  for (int trial = 0; trial < 300; trial++) {
    const unsigned d = 1 + (unsigned)(rng() % 3);
    MatrixOwner X = random_lattice(rng, d, top_for(d)), Y = random_lattice(rng, d, top_for(d));
    MatrixOwner meet(LatticeIntersection(X.get(), Y.get()));
    ASSERT_TRUE(meet);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << testing::PrintToString(matrix_rows(X.get()))
                                      << " and " << testing::PrintToString(matrix_rows(Y.get())));
    // A non-empty meet must come back in Hermite form.
    EXPECT_TRUE(Lattice_IsEmpty(meet.get()) || Lattice_InHermiteForm(meet.get()));
    nonempty += !Lattice_IsEmpty(meet.get());
    // Inside the box, a point must be claimed by the meet exactly when it lies in both X and Y.
    for_each_box_point(d, box_for(d), [&](const std::vector<i128> &x) {
      bool both = in_lattice(X.get(), x) && in_lattice(Y.get(), x);
      if (claims(meet.get(), x) != both) ADD_FAILURE() << "point disagrees";
    });
    // The loop stops at the first failing trial, so later trials add no further failures.
    if (HasFailure()) return;
  }
  // Requiring more than half of the results to be non-empty keeps the test from passing on empty
  // meets alone.
  EXPECT_GT(nonempty, 150);
}

TEST(LatticeIsSubset, AgreesWithBruteForceMembership) {
  std::mt19937_64 rng(4);
  int subsets = 0;
  for (int trial = 0; trial < 300; trial++) {
    const unsigned d = 1 + (unsigned)(rng() % 3);
    MatrixOwner B = random_lattice(rng, d, top_for(d));
    // Odd trials build A inside B; even trials draw A independently.
    MatrixOwner A = trial % 2 ? random_sublattice(rng, B.get()) : random_lattice(rng, d, top_for(d));
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << testing::PrintToString(matrix_rows(A.get()))
                                      << " in " << testing::PrintToString(matrix_rows(B.get())));
    bool inside = true;
    for_each_box_point(d, box_for(d), [&](const std::vector<i128> &x) {
      if (in_lattice(A.get(), x) && !in_lattice(B.get(), x)) inside = false;
    });
    const int subset = Lattice_IsSubset(A.get(), B.get());
    EXPECT_EQ(subset, inside ? 1 : 0);
    // Equality must agree with inclusion in both directions.
    EXPECT_EQ(Lattice_Equal(A.get(), B.get()), subset && Lattice_IsSubset(B.get(), A.get()) ? 1 : 0);
    subsets += subset;
    if (HasFailure()) return;
  }
  // The 150 odd trials give subsets by construction, so more than 150 needs at least one
  // independent pair to be a subset as well.
  EXPECT_GT(subsets, 150);
}

// ---- images and preimages --------------------------------------------------------

TEST(LatticeImage, HandWorked) {
  MatrixOwner L = lattice({{2, 1}, {0, 1}});
  MatrixOwner F = lattice({{3, 1}, {0, 1}});
  // F.L = [[3,1],[0,1]].[[2,1],[0,1]] = [[6,4],[0,1]], that is 3(2Z + 1) + 1 = 6Z + 4.
  MatrixOwner image(Lattice_Image(L.get(), F.get()));
  EXPECT_EQ(matrix_rows(image.get()), (Rows{{6, 4}, {0, 1}}));  // not normalized

  // x -> x / 2 maps 4Z + 2 onto 2Z + 1.
  MatrixOwner halve = lattice({{1, 0}, {0, 2}}), M = lattice({{4, 2}, {0, 1}});
  // The product is [[4,2],[0,2]]; dividing by the corner 2 gives 2Z + 1, so equality is checked as
  // sets.
  MatrixOwner halved(Lattice_Image(M.get(), halve.get()));
  MatrixOwner expected = lattice({{2, 1}, {0, 1}});
  EXPECT_EQ(Lattice_Equal(halved.get(), expected.get()), 1) << testing::PrintToString(matrix_rows(halved.get()));

  // Sizes that do not match: the empty lattice of L's size, no message.
  MatrixOwner F3 = lattice({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  Matrix *mismatch = nullptr;
  // A 3x3 function against a 2x2 lattice returns silently with an empty result.
  EXPECT_EQ(capture_stderr([&] { mismatch = Lattice_Image(L.get(), F3.get()); }), "");
  MatrixOwner owner(mismatch);
  EXPECT_EQ(matrix_rows(mismatch), (Rows{{0, 0}, {0, 1}}));
}

TEST(LatticePreimage, HandWorkedAndMessage) {
  MatrixOwner L = lattice({{2, 0}, {0, 1}}), G = lattice({{3, 0}, {0, 1}});
  MatrixOwner pre(LatticePreimage(L.get(), G.get()));
  // 3x is even exactly when x is, so the preimage is 2Z, written with basis -2.
  EXPECT_EQ(matrix_rows(pre.get()), (Rows{{-2, 0}, {0, 1}}));

  // x -> (x + 1) / 2 lands in 2Z + 1 exactly for x in 4Z + 1.
  MatrixOwner odd = lattice({{2, 1}, {0, 1}}), half = lattice({{1, 1}, {0, 2}});
  MatrixOwner pre2(LatticePreimage(odd.get(), half.get()));
  MatrixOwner expected = lattice({{4, 1}, {0, 1}});
  EXPECT_EQ(Lattice_Equal(pre2.get(), expected.get()), 1) << testing::PrintToString(matrix_rows(pre2.get()));

  // G3 has three rows against L's two, so its target dimension does not match L.
  MatrixOwner G3 = make_matrix({{1, 0}, {0, 1}, {0, 1}}, 2);
  Matrix *bad = nullptr;
  EXPECT_EQ(capture_stderr([&] { bad = LatticePreimage(L.get(), G3.get()); }),
            "\nIn LatticePreimage: Incompatible types of Lattice and the function\n");
  MatrixOwner owner(bad);
  EXPECT_EQ(matrix_rows(bad), (Rows{{0, 0}, {0, 1}}));  // Lattice_NewEmpty(columns of G)

  // The scaled entries a * L[i][j] use the checked product.
  MatrixOwner wide = lattice({{1L << 40, 0}, {0, 1}}), scale = lattice({{1, 0}, {0, 1L << 30}});
  // 2^30 * 2^40 = 2^70 does not fit in a signed 64-bit Value, so the checked product must raise
  // from `LatticePreimage`.
  EXPECT_EQ(raised_from([&] { MatrixOwner r(LatticePreimage(wide.get(), scale.get())); }), "LatticePreimage");
}

// F = [[A, b], [0, delta]] with A non-singular; the integer points x whose
// preimage A^-1 (delta x - b) lies in L.
TEST(LatticeImage, AgreesWithBruteForceMembership) {
  std::mt19937_64 rng(5);
  for (int trial = 0; trial < 300; trial++) {
    const unsigned d = 1 + (unsigned)(rng() % 2);
    MatrixOwner L = random_lattice(rng, d, 3);
    MatrixOwner F = random_lattice(rng, d, 3);
    // Every third trial puts a denominator of 1..3 in F's corner; the others use 1.
    const Value delta = trial % 3 == 0 ? 1 + (Value)(rng() % 3) : 1;
    F->p[d][d] = delta;
    MatrixOwner image(Lattice_Image(L.get(), F.get()));
    ASSERT_TRUE(image);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << testing::PrintToString(matrix_rows(L.get()))
                                      << " under " << testing::PrintToString(matrix_rows(F.get())));
    // x in F(L) iff A.y = delta x - b for some y in L: y's coordinates are
    // Cramer quotients (adjugate over determinant), in 1 or 2 dimensions.
    const i128 a = F->p[0][0], b = d == 2 ? F->p[0][1] : 0, c = d == 2 ? F->p[1][0] : 0,
               e = d == 2 ? F->p[1][1] : 1;
    const i128 det = a * e - b * c;
    // The linear part of a `random_lattice` result has determinant ± the product of its diagonal,
    // which is never 0; the assert guards the divisions below.
    ASSERT_NE((long)det, 0);
    for_each_box_point(d, 12, [&](const std::vector<i128> &x) {
      std::vector<i128> v(d), y(d);
      for (unsigned i = 0; i < d; i++) v[i] = delta * x[i] - F->p[i][d];
      std::vector<i128> adj = d == 2 ? std::vector<i128>{e * v[0] - b * v[1], -c * v[0] + a * v[1]}
                                     : std::vector<i128>{v[0]};
      bool expected = true;
      for (unsigned i = 0; i < d; i++) {
        // y = adj.v / det must be integral. Example: A = [[2,0],[0,1]] and v = (3,0) give adj.v =
        // (3,0); 3 is not divisible by 2, so x is not in the image.
        if (adj[i] % det != 0) expected = false;
        y[i] = adj[i] / det;
      }
      expected = expected && in_lattice(L.get(), y);
      if (claims(image.get(), x) != expected) ADD_FAILURE() << "point disagrees";
    });
    if (HasFailure()) return;
  }
}

// G maps Z^e to Q^d as (G_lin x + g) / a; the preimage holds the x for which
// that is an integer point of L.
TEST(LatticePreimage, AgreesWithBruteForceMembership) {
  std::mt19937_64 rng(6);
  for (int trial = 0; trial < 300; trial++) {
    const unsigned d = 1 + (unsigned)(rng() % 2), e = 1 + (unsigned)(rng() % 3);
    MatrixOwner L = random_lattice(rng, d, 3);
    // G maps e integer coordinates to d; its last column is the translation g.
    MatrixOwner G(Matrix_Alloc(d + 1, e + 1));
    for (unsigned i = 0; i < d; i++)
      for (unsigned j = 0; j <= e; j++) G->p[i][j] = (Value)(rng() % 7) - 3;
    // Every third trial uses a denominator a in 1..3; the others use 1.
    const Value a = trial % 3 == 0 ? 1 + (Value)(rng() % 3) : 1;
    G->p[d][e] = a;
    MatrixOwner pre(LatticePreimage(L.get(), G.get()));
    ASSERT_TRUE(pre);
    // The preimage lives in Z^e, so its homogeneous matrix has e + 1 rows.
    ASSERT_EQ(pre->NbRows, e + 1);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << testing::PrintToString(matrix_rows(L.get()))
                                      << " under " << testing::PrintToString(matrix_rows(G.get())));
    // Half-width 5 gives 1331 points for e = 3; half-width 10 gives 21 or 441 points otherwise.
    for_each_box_point(e, e == 3 ? 5 : 10, [&](const std::vector<i128> &x) {
      std::vector<i128> y(d);
      bool expected = true;
      for (unsigned i = 0; i < d; i++) {
        i128 v = G->p[i][e];
        for (unsigned j = 0; j < e; j++) v += G->p[i][j] * x[j];
        // If any coordinate of G_lin x + g is not divisible by a, the image point is not an
        // integer point, so x is not in the preimage.
        if (v % a != 0) expected = false;
        y[i] = v / a;
      }
      expected = expected && in_lattice(L.get(), y);
      if (claims(pre.get(), x) != expected) ADD_FAILURE() << "point disagrees";
    });
    if (HasFailure()) return;
  }
}

// ---- affine-hull basis of a polyhedron ------------------------------------------

TEST(FindHermiteBasisofDomain, EmptyAndRationalHyperplane) {
  // Constraint rows are [flag, coefficients, constant], where flag 0 marks an equality and flag 1
  // an inequality. r is the expected return value, with -1 for an empty polyhedron. An empty B
  // leaves the matrix unchecked.
  struct Case {
    const char *name;
    Rows constraints;
    unsigned width;
    int r;
    Rows B;
  } cases[] = {
      {"x >= 1, x <= 0", {{1, 1, -1}, {1, -1, 0}}, 3, -1, {{1, 0}, {0, 1}}},
      {"empty in 2 dimensions", {{1, 1, 0, -1}, {1, -1, 0, 0}}, 4, -1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      // 2x = 1: no integer point; one vertex 1/2, no direction, so r = 0 and
      // B = inverse of u = (2 -1; 0 1), scaled to integers: (1 1; 0 2)
      {"2x = 1", {{0, 2, -1}}, 3, 0, {{1, 1}, {0, 2}}},
      // a point: x = 3
      {"x = 3", {{0, 1, -3}}, 3, 0, {{1, 3}, {0, 1}}},
      // the segment 0 <= x <= 2 on the line y = 5
      {"segment", {{0, 0, 1, -5}, {1, 1, 0, 0}, {1, -1, 0, 2}}, 4, 1, {}},
  };
  for (const Case &c : cases) {
    DomainOwner P = from_constraints(c.constraints, c.width);
    ASSERT_TRUE(P) << c.name;
    Matrix *B = nullptr;
    int r = FindHermiteBasisofDomain(P.get(), &B);
    MatrixOwner owner(B);
    EXPECT_EQ(r, c.r) << c.name;
    ASSERT_TRUE(B) << c.name;
    if (!c.B.empty()) {
      EXPECT_EQ(matrix_rows(B), c.B) << c.name;
    }
  }
  // The empty polyhedron of dimension 3 must still yield a 4x4 identity basis. It has no owner, so
  // it is freed by hand.
  Polyhedron *E = Empty_Polyhedron(3);
  Matrix *B = nullptr;
  EXPECT_EQ(FindHermiteBasisofDomain(E, &B), -1);
  EXPECT_EQ(matrix_rows(B), (Rows{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}));
  Matrix_Free(B);
  Polyhedron_Free(E);
}

// P lies in the affine space that B's first r columns and its last column
// span, r is the dimension of P's affine hull, and B is invertible.
TEST(FindHermiteBasisofDomain, SpansTheAffineHullOfRandomPolyhedra) {
  std::mt19937_64 rng(12);
  for (int trial = 0; trial < 200; trial++) {
    const unsigned d = 1 + (unsigned)(rng() % 3);
    // A few points and maybe a ray, all inside an affine space of random
    // dimension: base + integer combinations of k random directions.
    const unsigned k = (unsigned)(rng() % (d + 1));
    // The k directions may be zero or dependent, so the true affine dimension is measured from the
    // generators below, not taken to be k.
    std::vector<std::vector<Value>> dirs(k, std::vector<Value>(d));
    for (auto &v : dirs)
      for (Value &x : v) x = (Value)(rng() % 5) - 2;
    Rows gens;
    // All four points share one denominator, so their numerator differences are proportional to
    // the true differences.
    const Value den = 1 + (Value)(rng() % 3);
    std::vector<Value> base(d);
    for (Value &x : base) x = (Value)(rng() % 7) - 3;
    for (int p = 0; p < 4; p++) {
      // A vertex row is [1, numerators, denominator].
      testing_support::Row g(d + 2, 0);
      g[0] = 1;
      g[d + 1] = den;
      for (unsigned i = 0; i < d; i++) {
        Value x = base[i];
        for (unsigned j = 0; j < k; j++) x += ((Value)(rng() % 5) - 2) * dirs[j][i];
        g[i + 1] = x;
      }
      gens.push_back(g);
    }
    if (k > 0 && rng() % 2) {
      // A zero last entry marks a ray. Its direction is dirs[0], so it stays inside the affine
      // space.
      testing_support::Row ray(d + 2, 0);
      ray[0] = 1;
      for (unsigned i = 0; i < d; i++) ray[i + 1] = dirs[0][i];
      gens.push_back(ray);
    }
    DomainOwner P = from_generators(gens, d + 2);
    ASSERT_TRUE(P);
    Matrix *B = nullptr;
    // -2 is not a valid dimension, so a call that never assigned r shows up.
    int r = -2;
    // Raising `overflow_error` makes `completes` false and fails the trial.
    ASSERT_TRUE(completes([&] { r = FindHermiteBasisofDomain(P.get(), &B); }));
    MatrixOwner owner(B);
    ASSERT_TRUE(B);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << testing::PrintToString(gens));

    // The affine dimension, from the generators.
    std::vector<std::vector<i128>> differences;
    // gens[0] is always a vertex. Later vertices contribute their difference from it; rays
    // contribute their direction as is.
    for (size_t g = 1; g < gens.size(); g++) {
      std::vector<i128> v(d);
      for (unsigned i = 0; i < d; i++)
        v[i] = gens[g][d + 1] == 0 ? (i128)gens[g][i + 1] : (i128)gens[g][i + 1] - gens[0][i + 1];
      differences.push_back(v);
    }
    EXPECT_EQ(r, (int)rank_of(differences));

    std::vector<std::vector<i128>> span;
    // B's first r columns plus its last column must be independent, which means rank r + 1.
    for (unsigned j = 0; j < (unsigned)r; j++) {
      std::vector<i128> column(d + 1);
      for (unsigned i = 0; i <= d; i++) column[i] = B->p[i][j];
      span.push_back(column);
    }
    std::vector<i128> translation(d + 1);
    for (unsigned i = 0; i <= d; i++) translation[i] = B->p[i][d];
    span.push_back(translation);
    EXPECT_EQ(rank_of(span), (unsigned)r + 1);
    // Dropping each generator's leading flag leaves [coordinates, denominator]. Adding that to the
    // span must not raise its rank, so the generator lies in B's affine space.
    for (const auto &g : gens) {
      auto with = span;
      with.push_back(std::vector<i128>(g.begin() + 1, g.end()));
      EXPECT_EQ(rank_of(with), (unsigned)r + 1);
    }
    // Full rank d + 1 means B is invertible.
    EXPECT_EQ(rank_of(lattice_testing::rows128(B)), d + 1);
    if (HasFailure()) return;
  }
}

// Normalizing a lattice runs the column Hermite form, whose eliminations are
// checked; the vertex scaling of the affine-hull basis uses the checked
// product. Each raises from its routine and leaves the exception stack empty.
TEST(LatticeOperations, OverflowRaisesAndReleases) {
  // 2^62 sits in the basis, so the eliminations of the column Hermite form overflow.
  const Value big = 1L << 62;
  MatrixOwner wild = lattice({{1, 3, 0}, {big, 1, 0}, {0, 0, 1}});
  MatrixOwner Z2 = lattice({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  // The segment [2^-31, 2^32], written directly (both systems): scaling the
  // vertex 2^32 to the common denominator 2^31 gives 2^63.
  const Value p = 1L << 31, q = 1L << 32;
  // Dimension 1, with 3 constraints and 2 generators filled in by hand.
  testing_support::PolyhedronOwner far(Polyhedron_Alloc(1, 3, 2));
  ASSERT_TRUE(far);
  // The first three rows are the constraints 2^31 x - 1 >= 0, -x + 2^32 >= 0 and 1 >= 0. The last
  // two are the vertices 1/2^31 and 2^32 / 1.
  const Value rows[5][3] = {{1, p, -1}, {1, -1, q}, {1, 0, 1}, {1, 1, p}, {1, q, 1}};
  for (int i = 0; i < 3; i++) Vector_Copy(rows[i], far->Constraints[i], 3);
  for (int i = 0; i < 2; i++) Vector_Copy(rows[3 + i], far->Rays[i], 3);
  struct Case {
    const char *name;
    std::function<void()> run;
    const char *raiser;
  } cases[] = {
      {"LatticeIntersection", [&] { MatrixOwner r(LatticeIntersection(wild.get(), Z2.get())); }, "ColumnHermite"},
      {"Lattice_IsSubset", [&] { Lattice_IsSubset(Z2.get(), wild.get()); }, "ColumnHermite"},
      {"Lattice_Equal", [&] { Lattice_Equal(wild.get(), Z2.get()); }, "ColumnHermite"},
      {"FindHermiteBasisofDomain",
       [&] {
         Matrix *B = nullptr;
         FindHermiteBasisofDomain(far.get(), &B);
         Matrix_Free(B);
       },
       "FindHermiteBasisofDomain"},
  };
  // Each routine must raise from the named place and unwind its exception stack back to depth 0.
  for (const Case &c : cases) {
    EXPECT_EQ(raised_from(c.run), c.raiser) << c.name;
    EXPECT_EQ(exception_stack_depth(), 0) << c.name;
  }
}
