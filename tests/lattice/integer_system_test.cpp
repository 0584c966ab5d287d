// Integer linear systems and row-space bases: hand-worked systems, the
// reordering of zero and dependent equations, brute-force solutions in a box
// on random systems, and overflow.
#include <gtest/gtest.h>

#include <random>

#include "hedrona/lattice.h"
#include "lattice_support.h"
#include "testing.h"

using lattice_testing::completes;
using lattice_testing::for_each_box_point;
using lattice_testing::i128;
using lattice_testing::in_lattice;
using lattice_testing::rank_of;
using lattice_testing::rows128;
using lattice_testing::unimodular;
using testing_support::make_matrix;
using testing_support::matrix_rows;
using testing_support::MatrixOwner;
using testing_support::raised_from;
using testing_support::Row;
using testing_support::Rows;
using testing_support::VectorOwner;

namespace {

// Result of SolveIntegerSystem as the tests read it: rank is -1 when there is no integer solution
// (see the hand-worked cases). The kernel holds one column per free direction, and the owners
// release both outputs.
struct Solved {
  int rank;
  MatrixOwner kernel;
  VectorOwner solution;
};

// The equations (coefficients, constant) with a zero last row appended.
Solved solve(const Rows &equations, unsigned unknowns) {
  Rows rows = equations;
  rows.push_back(Row(unknowns + 1, 0));
  // Each row has the coefficients followed by the constant, so the equation is a·x + c = 0. For
  // example, {1, 2, -4} reads x + 2y - 4 = 0, that is x + 2y = 4.
  MatrixOwner M = make_matrix(rows, unknowns + 1);
  Matrix *K;
  Vector *x;
  // Both outputs are wrapped unconditionally. The callers assert they are set even when the rank
  // is -1.
  int r = SolveIntegerSystem(M.get(), &K, &x);
  return {r, MatrixOwner(K), VectorOwner(x)};
}

// Copies the Size entries so a solution compares directly with an expected Row.
Row vector_of(const Vector *v) { return Row(v->p, v->p + v->Size); }

}  // namespace

// Expected kernels are written as n rows of k columns. A rank of -1 comes with an empty kernel and
// solution, and zero unknowns give an empty solution.
TEST(SolveIntegerSystem, HandWorkedSystems) {
  struct Case {
    const char *name;
    Rows equations;
    unsigned unknowns;
    int rank;
    Rows kernel;
    Row solution;
  } cases[] = {
      {"x + 2y = 4, 3x + 4y = 10", {{1, 2, -4}, {3, 4, -10}}, 2, 2, {}, {2, 1}},
      {"2x + 4y = 3 has no integer solution", {{2, 4, -3}}, 2, -1, {}, {}},
      {"2x + 4y = 6", {{2, 4, -6}}, 2, 1, {{-2}, {1}}, {3, 0}},
      {"multiples of the first equation moved below",
       {{1, 1, 1, -3}, {2, 2, 2, -6}, {3, 3, 3, -9}, {1, -1, 0, 0}, {0, 1, -1, 0}}, 3, 3, {}, {1, 1, 1}},
      {"zero equations end below", {{0, 0, 0}, {1, 1, -2}, {0, 0, 0}}, 2, 1, {{-1}, {1}}, {2, 0}},
      // one unknown, two equations: the diagonal position (1, 1) lies outside
      // the factored matrix and counts as a dependent equation
      {"2x = 4, 3x = 6", {{2, -4}, {3, -6}}, 1, 1, {}, {2}},
      {"2x = 4, 3x = 7", {{2, -4}, {3, -7}}, 1, -1, {}, {}},
      {"3x - 2y = 0", {{3, -2, 0}}, 2, 1, {{-2}, {-3}}, {0, 0}},
      {"no equations", {}, 2, 0, {{1, 0}, {0, 1}}, {0, 0}},
      {"no unknowns, 0 = 0", {{0}}, 0, 0, {}, {}},
      {"no unknowns, 1 = 0", {{1}}, 0, -1, {}, {}},
      {"inconsistent after the rank: x = 1, 2x = 3", {{1, -1}, {2, -3}}, 1, -1, {}, {}},
  };
  for (const Case &c : cases) {
    Solved s = solve(c.equations, c.unknowns);
    EXPECT_EQ(s.rank, c.rank) << c.name;
    ASSERT_TRUE(s.kernel && s.solution) << c.name;
    EXPECT_EQ(matrix_rows(s.kernel.get()), c.kernel) << c.name;
    // Comparing rows alone would not show the column count, so an absent kernel is also checked to
    // have no columns.
    if (c.kernel.empty()) {
      EXPECT_EQ(s.kernel->NbColumns, 0u) << c.name;
    }
    EXPECT_EQ(vector_of(s.solution.get()), c.solution) << c.name;
  }
}

// The zero and dependent rows here are the ones the solver moves below. The test requires that
// this reordering never shows in the caller's matrix.
TEST(SolveIntegerSystem, SystemIsLeftAsItWas) {
  const Rows rows = {{0, 0, 0}, {2, 2, -6}, {1, 1, -3}, {0, 0, 0}};
  MatrixOwner M = make_matrix(rows, 3);
  Matrix *K;
  Vector *x;
  SolveIntegerSystem(M.get(), &K, &x);
  Matrix_Free(K);
  Vector_Free(x);
  EXPECT_EQ(matrix_rows(M.get()), rows);
}

// Random systems with a planted solution half of the time; every integer
// point of a box is checked against the answer: the solutions are exactly
// solution + kernel lattice, and the kernel is the whole integer kernel.
TEST(SolveIntegerSystem, AgreesWithBruteForceOnRandomSystems) {
  // A fixed seed keeps every trial reproducible, and SCOPED_TRACE prints the failing system.
  std::mt19937_64 rng(41);
  int solvable = 0, unsolvable = 0;
  for (int trial = 0; trial < 1500; trial++) {
    const unsigned n = 1 + (unsigned)(rng() % 4), m = 1 + (unsigned)(rng() % 4);
    // Every third trial draws coefficients from {-1, 0, 1}, the others from {-3, ..., 3}. Small
    // entries make dependent rows and zero columns more likely.
    const int bound = trial % 3 == 0 ? 1 : 3;
    Rows eqs(m, Row(n + 1));
    for (Row &e : eqs)
      for (unsigned j = 0; j < n; j++) e[j] = (Value)(rng() % (2 * bound + 1)) - bound;
    // Overwrites the last equation's coefficients with 2·row 0 minus row m/2, before the constants
    // are set.
    if (m >= 2 && rng() % 3 == 0)  // a dependent equation
      for (unsigned j = 0; j < n; j++) eqs[m - 1][j] = 2 * eqs[0][j] - eqs[m / 2][j];
    Row planted(n);
    for (Value &v : planted) v = (Value)(rng() % 5) - 2;
    for (Row &e : eqs) {
      Value s = 0;
      for (unsigned j = 0; j < n; j++) s += e[j] * planted[j];
      // The constant -s makes the planted point a solution. Adding 0, 1 or 2 otherwise usually
      // breaks consistency, and 0 leaves it solvable.
      e[n] = rng() % 2 ? -s : -s + (Value)(rng() % 3);
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << testing::PrintToString(eqs));
    Solved s = solve(eqs, n);
    ASSERT_TRUE(s.kernel && s.solution);

    // The coefficients are copied to 128-bit integers so the reference rank is computed without
    // overflow.
    std::vector<std::vector<i128>> A(m, std::vector<i128>(n));
    for (unsigned i = 0; i < m; i++)
      for (unsigned j = 0; j < n; j++) A[i][j] = eqs[i][j];
    const unsigned rank = rank_of(A);
    std::vector<std::vector<i128>> K(n);
    std::vector<i128> x0(n);
    // A solvable answer must agree with the reference rank and give exactly n - rank kernel
    // columns. K[i] collects row i of the kernel and x0 the particular solution.
    if (s.rank >= 0) {
      solvable++;
      EXPECT_EQ((unsigned)s.rank, rank);
      const unsigned k = s.kernel->NbColumns;
      EXPECT_EQ(k, n - rank);
      for (unsigned i = 0; i < n; i++) {
        x0[i] = s.solution->p[i];
        for (unsigned j = 0; j < k; j++) K[i].push_back(s.kernel->p[i][j]);
      }
    } else {
      unsolvable++;
    }
    // Each box point must solve the system exactly when it lies in x0 plus the integer span of K's
    // columns. This checks both that no solution is missed and that no non-solution is claimed.
    for_each_box_point(n, 3, [&](const std::vector<i128> &x) {
      bool solves = true;
      for (unsigned i = 0; i < m; i++) {
        i128 v = eqs[i][n];
        for (unsigned j = 0; j < n; j++) v += eqs[i][j] * x[j];
        solves = solves && v == 0;
      }
      // For an unsolvable system nothing is claimed, so any solution found in the box is a
      // failure.
      bool claimed = s.rank >= 0 && in_lattice(K, x0, x);
      if (solves != claimed) ADD_FAILURE() << "point disagrees";
    });
    if (s.rank >= 0) {  // the particular solution itself, wherever it lies
      for (unsigned i = 0; i < m; i++) {
        i128 v = eqs[i][n];
        for (unsigned j = 0; j < n; j++) v += eqs[i][j] * x0[j];
        EXPECT_EQ((long)v, 0);
      }
    }
    // Stops at the first failing trial rather than reporting the same fault for hundreds of
    // systems.
    if (HasFailure()) return;
  }
  // Both outcomes must occur often enough for the comparison to mean something in each direction.
  EXPECT_GT(solvable, 300);
  EXPECT_GT(unsolvable, 300);
}

// Each case must raise from the named function. A depth of zero afterwards shows the raise left no
// handler frame behind, and the owners in solve release what was allocated.
TEST(SolveIntegerSystem, OverflowRaisesAndReleases) {
  const Value big = 1L << 62;
  struct Case {
    const char *name;
    Rows equations;
    unsigned unknowns;
    const char *raiser;
  } cases[] = {
      // x = 2^62 and 4x + y = 0: y = -2^64 does not fit
      {"solution product", {{1, 0, -big}, {4, 1, 0}}, 2, "SolveIntegerSystem"},
      {"negated constant", {{1, VALUE_MIN}}, 1, "SolveIntegerSystem"},
      {"factorisation", {{1, big, 0}, {3, 1, 0}}, 2, "ColumnHermite"},
      // x = 2^62 and 3x + 4y = 0: H keeps 3 left of 4, and the substitution
      // forms 3 * 2^62
      {"substitution", {{1, 0, -big}, {3, 4, 0}}, 2, "SolveIntegerSystem"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(raised_from([&] { solve(c.equations, c.unknowns); }), c.raiser) << c.name;
    EXPECT_EQ(exception_stack_depth(), 0) << c.name;
  }
}

// The returned B is square with one row and column per column of A, and the result is the rank. In
// the dependent case, the row {2, 2, 0} adds nothing and the basis spans with two independent
// columns.
TEST(RowSpaceBasis, HandWorked) {
  struct Case {
    const char *name;
    Rows A;
    unsigned columns;
    int rank;
    Rows basis;
  } cases[] = {
      {"dependent second row dropped", {{1, 1, 0}, {2, 2, 0}, {0, 1, 1}}, 3, 2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 1}}},
      {"no rows", {}, 3, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"zero rows only", {{0, 0}, {0, 0}}, 2, 0, {{1, 0}, {0, 1}}},
      // full row rank: the transpose of ColumnHermite's U, (2 4; 3 5) -> U = (1 2; 3 5)
      {"full row rank", {{2, 4}, {3, 5}}, 2, 2, {{1, 3}, {2, 5}}},
      {"more rows than columns", {{1, 0}, {0, 2}, {1, 1}}, 2, 2, {{1, 0}, {0, 1}}},
  };
  for (const Case &c : cases) {
    MatrixOwner A = make_matrix(c.A, c.columns);
    Matrix *B;
    // B is allocated by the call and handed at once to Bo for release.
    int r = Matrix_RowSpaceBasis(A.get(), &B);
    MatrixOwner Bo(B);
    EXPECT_EQ(r, c.rank) << c.name;
    EXPECT_EQ(matrix_rows(B), c.basis) << c.name;
  }
}

// Both matrices overflow inside ColumnHermite. In the second case, the third row gives the basis
// choice another row to consider before overflowing.
TEST(RowSpaceBasis, OverflowRaisesAndReleases) {
  const Value big = 1L << 62;
  struct Case {
    const char *name;
    Rows A;
  } cases[] = {
      {"full row rank", {{1, big}, {3, 1}}},
      {"greedy choice", {{1, big}, {3, 1}, {4, 2}}},
  };
  for (const Case &c : cases) {
    MatrixOwner A = make_matrix(c.A, 2);
    EXPECT_EQ(raised_from([&] {
                Matrix *B = nullptr;
                Matrix_RowSpaceBasis(A.get(), &B);
                Matrix_Free(B);
              }),
              "ColumnHermite")
        << c.name;
    EXPECT_EQ(exception_stack_depth(), 0) << c.name;
  }
}

TEST(RowSpaceBasis, SpansTheRowSpaceOnRandomMatrices) {
  std::mt19937_64 rng(77);
  for (int trial = 0; trial < 1000; trial++) {
    // The row count n may be 0, and m is the column count, so B is m by m.
    const unsigned n = (unsigned)(rng() % 6), m = 1 + (unsigned)(rng() % 5);
    MatrixOwner A = lattice_testing::random_test_matrix(rng, n, m, 6);
    Matrix *B = nullptr;
    int r = -2;
    // Trials whose computation raises, for example on overflow, are skipped rather than counted.
    if (!completes([&] { r = Matrix_RowSpaceBasis(A.get(), &B); })) continue;
    MatrixOwner Bo(B);
    SCOPED_TRACE(trial);
    const unsigned rank = rank_of(rows128(A.get()));
    EXPECT_EQ(r, (int)rank);
    // B must be an integer matrix with determinant ±1.
    EXPECT_TRUE(unimodular(B));
    // The first r columns of B and the rows of A span the same space.
    std::vector<std::vector<i128>> span;
    for (unsigned j = 0; j < (unsigned)r; j++) {
      std::vector<i128> column(m);
      for (unsigned i = 0; i < m; i++) column[i] = B->p[i][j];
      span.push_back(column);
    }
    // Rank r for the chosen columns shows they are independent. Keeping rank r after A's rows are
    // added shows those rows lie in their span, and since A has rank r the two spaces are equal.
    EXPECT_EQ(rank_of(span), (unsigned)r);
    for (const auto &row : rows128(A.get())) span.push_back(row);
    EXPECT_EQ(rank_of(span), (unsigned)r);
    if (HasFailure()) return;
  }
}
