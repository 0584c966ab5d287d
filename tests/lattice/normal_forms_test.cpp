// Lower column Hermite and Smith forms: hand-worked factorisations (the
// unimodular factors are fixed by the pivot rules), invariants on random
// matrices, overflow detection, and the homogeneous variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "hedrona/lattice.h"
#include "lattice_support.h"
#include "testing.h"

using lattice_testing::capture_stdout;
using lattice_testing::completes;
using lattice_testing::factors_to;
using lattice_testing::random_test_matrix;
using lattice_testing::unimodular;
using testing_support::make_matrix;
using testing_support::matrix_rows;
using testing_support::MatrixOwner;
using testing_support::raised_from;
using testing_support::Rows;

namespace {

// Column count of a row table, read from its first row; an empty table gives 0, so make_matrix
// then builds a matrix with no columns.
unsigned width(const Rows &rows) { return rows.empty() ? 0 : (unsigned)rows[0].size(); }


// Owns both outputs of ColumnHermite, so every exit from a test frees them; the cases below check
// A = H * U, e.g. H = (2 0; 0 1) times U = (1 2; 3 5) gives A = (2 4; 3 5).
struct Hermite {
  MatrixOwner H, U;
};
// The owners are built only after ColumnHermite returns, so if it raises nothing is wrapped and a
// Hermite assigned from this stays with null members.
Hermite column_hermite(const Matrix *A) {
  Matrix *H, *U;
  ColumnHermite(A, &H, &U);
  return {MatrixOwner(H), MatrixOwner(U)};
}

// The members are ordered U, V, S, but factors_to takes them as U, S, V and checks A = U * S * V.
struct Smith {
  MatrixOwner U, V, S;
};
// As with column_hermite, a raise inside SmithForm leaves the assigned Smith empty.
Smith smith_form(const Matrix *A) {
  Matrix *U, *V, *S;
  SmithForm(A, &U, &V, &S);
  return {MatrixOwner(U), MatrixOwner(V), MatrixOwner(S)};
}

// H lower triangular (within the first min(n, m) rows), diagonal
// non-negative, entries left of a positive diagonal entry in 0..H[i][i]-1.
::testing::AssertionResult hermite_shape(const Matrix *H) {
  // Only the first min(n, m) rows carry a diagonal entry; rows below are not checked, which
  // matches the 3 x 2 hand case whose last row (3, -2) is left unreduced.
  const unsigned steps = H->NbRows < H->NbColumns ? H->NbRows : H->NbColumns;
  for (unsigned i = 0; i < steps; i++) {
    // Every entry right of the diagonal must be zero, across all columns of the row and not only
    // up to min(n, m).
    for (unsigned j = i + 1; j < H->NbColumns; j++)
      if (H->p[i][j] != 0) return ::testing::AssertionFailure() << "non-zero right of (" << i << ", " << i << ")";
    if (H->p[i][i] < 0) return ::testing::AssertionFailure() << "negative diagonal at " << i;
    // Reduction is required only when the diagonal is positive; with a zero diagonal (a rank drop)
    // the entries to its left may hold anything.
    if (H->p[i][i] > 0)
      for (unsigned j = 0; j < i; j++)
        if (H->p[i][j] < 0 || H->p[i][j] >= H->p[i][i])
          return ::testing::AssertionFailure() << "(" << i << ", " << j << ") not reduced";
  }
  return ::testing::AssertionSuccess();
}

// S diagonal, non-negative, non-zero entries first, each dividing the next.
::testing::AssertionResult smith_shape(const Matrix *S) {
  // The diagonal stops at min(n, m), while the off-diagonal scan below covers the whole rectangle.
  const unsigned steps = S->NbRows < S->NbColumns ? S->NbRows : S->NbColumns;
  for (unsigned i = 0; i < S->NbRows; i++)
    for (unsigned j = 0; j < S->NbColumns; j++)
      if (i != j && S->p[i][j] != 0) return ::testing::AssertionFailure() << "off-diagonal (" << i << ", " << j << ")";
  // Only neighbours are compared; divisibility chains, so d0 | d1 | d2 follows. A zero may be
  // followed only by zero, which forces the zeros to the end.
  for (unsigned i = 0; i < steps; i++) {
    if (S->p[i][i] < 0) return ::testing::AssertionFailure() << "negative at " << i;
    if (i + 1 < steps) {
      Value a = S->p[i][i], b = S->p[i + 1][i + 1];
      // The a == 0 branch keeps b % 0 from being evaluated; e.g. a = 2, b = 6 passes, while a = 6,
      // b = 2 fails.
      if (a == 0 ? b != 0 : b % a != 0) return ::testing::AssertionFailure() << a << " does not divide " << b;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// ---- pivot searches -----------------------------------------------------------

TEST(PivotSearch, SmallestMagnitudeNearestFirstPivotWinsTies) {
  // k is the 1-based pivot step. The expected values are 1-based indexes into the 4 x 4 block: k
  // itself when the pivot is kept, and 0 when nothing non-zero lies below or to the right. In the
  // first case the entries below (0,0) are 5, -2, 2, and the first of magnitude 2 sits at 0-based
  // row 2, so 3 is reported.
  struct Case {
    Rows block;
    int k, by_column, by_row;
  } cases[] = {
      // column 0 below (0,0): 5, -2, 2 -> row 3 (1-based, the nearer of the
      // two of magnitude 2); row 0 right of it: 4, -1, 1 -> column 3
      {{{3, 4, -1, 1}, {5, 0, 0, 0}, {-2, 0, 0, 0}, {2, 0, 0, 0}}, 1, 3, 3},
      // the pivot equals the smallest magnitude: the pivot is kept
      {{{2, -2, 2, 0}, {-2, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}}, 1, 1, 1},
      // a zero pivot is never kept
      {{{0, 7, 3, 0}, {7, 0, 0, 0}, {9, 0, 0, 0}, {0, 0, 0, 0}}, 1, 2, 3},
      // nothing below or right: 0 whatever the pivot
      {{{-4, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1, 0, 0},
      // pivot index 2 looks at column and row 1 only
      {{{1, 9, 9, 9}, {9, 6, -3, 4}, {9, 3, 0, 0}, {9, -5, 0, 0}}, 2, 3, 3},
      // last step: nothing below or right of (3,3)
      {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 4, 0, 0},
  };
  for (const Case &c : cases) {
    MatrixOwner A = make_matrix(c.block, 4);
    // Both searches read the flat block through p_init; petit_c is given both dimensions, petit_l
    // only the width.
    EXPECT_EQ(petit_c(A->p_init, 4, 4, c.k), c.by_column) << "k = " << c.k;
    EXPECT_EQ(petit_l(A->p_init, 4, c.k), c.by_row) << "k = " << c.k;
  }
}

TEST(PivotSearch, MagnitudeOfMinimumRaisesFromTheSearch) {
  // VALUE_MIN sits right of the pivot and below it, so each search meets it. Its magnitude does
  // not fit in Value, so each search must raise and name itself.
  MatrixOwner A = make_matrix({{1, VALUE_MIN}, {VALUE_MIN, 0}}, 2);
  EXPECT_EQ(raised_from([&] { petit_c(A->p_init, 2, 2, 1); }), "petit_c");
  EXPECT_EQ(raised_from([&] { petit_l(A->p_init, 2, 1); }), "petit_l");
}

// ---- hand-worked factorisations -------------------------------------------------

TEST(ColumnHermite, HandWorkedFactors) {
  // H and U are the full expected outputs, with A = H * U. Exact entries are compared, because the
  // pivot rules fix U as well as H.
  struct Case {
    const char *name;
    Rows A, H, U;
  } cases[] = {
      {"keeps 2, reduces 4 with q = 2, negates -1", {{2, 4}, {3, 5}}, {{2, 0}, {0, 1}}, {{1, 2}, {3, 5}}},
      {"8 reduced modulo 10, not 2", {{6, 4}, {4, 6}}, {{2, 0}, {8, 10}}, {{3, 2}, {-2, -1}}},
      {"(2 4; 6 8)", {{2, 4}, {6, 8}}, {{2, 0}, {2, 4}}, {{1, 2}, {1, 1}}},
      {"zero diagonal, next step still pivots", {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}},
       {{1, 0, 0}, {0, 0, 0}, {4, 3, 6}}, {{1, 2, 3}, {0, 1, 0}, {0, -1, -1}}},
      {"rows below the last column not reduced", {{1, 2}, {0, 0}, {3, 4}}, {{1, 0}, {0, 0}, {3, -2}},
       {{1, 2}, {0, 1}}},
      {"1 x 1 negative", {{-5}}, {{5}}, {{-1}}},
      // ties: -3 and 3 right of the pivot 3 (the pivot stays), then 2 against 2
      {"3 x 3 with ties", {{3, -3, 3}, {0, 2, 2}, {1, 1, 4}}, {{3, 0, 0}, {0, 2, 0}, {0, 0, 1}},
       {{1, -1, 1}, {0, 1, 1}, {1, 1, 4}}},
  };
  for (const Case &c : cases) {
    MatrixOwner A = make_matrix(c.A, width(c.A));
    Hermite f = column_hermite(A.get());
    // A change in tie breaking or in the remainder range shows up here before any invariant check
    // fails; e.g. 8 must stay as it is below the diagonal 10 rather than being reduced modulo 2.
    EXPECT_EQ(matrix_rows(f.H.get()), c.H) << c.name;
    EXPECT_EQ(matrix_rows(f.U.get()), c.U) << c.name;
    EXPECT_TRUE(factors_to(A.get(), f.H.get(), f.U.get())) << c.name;
  }
}

// The pivot 3 ties in magnitude with -3 and 3 to its right, so it is kept and both are cleared,
// leaving (3, 0, 0).
TEST(ColumnHermite, PivotTieOnFirstRow) {
  MatrixOwner A = make_matrix({{3, -3, 3}, {1, 0, 2}, {0, 1, 1}}, 3);
  Hermite f = column_hermite(A.get());
  EXPECT_EQ(matrix_rows(f.H.get())[0], (testing_support::Row{3, 0, 0}));
}

TEST(ColumnHermite, EmptyShapes) {
  struct Case {
    unsigned n, m;
  } cases[] = {{0, 3}, {3, 0}, {0, 0}};
  for (const Case &c : cases) {
    // Matrix_Alloc with a zero dimension still gives a matrix object. Both outputs must exist, H
    // with the shape of A and U with one row per column of A.
    MatrixOwner A(Matrix_Alloc(c.n, c.m));
    Hermite f = column_hermite(A.get());
    ASSERT_TRUE(f.H && f.U);
    EXPECT_EQ(f.H->NbRows, c.n);
    EXPECT_EQ(f.H->NbColumns, c.m);
    EXPECT_EQ(f.U->NbRows, c.m);
  }
}

// The factors satisfy A = U * S * V; in the first case U * diag(1, 6) * V gives diag(2, 3) back,
// keeping the product 6 while 1 now divides 6.
TEST(SmithForm, HandWorkedFactors) {
  struct Case {
    const char *name;
    Rows A, U, S, V;
  } cases[] = {
      {"diag(2, 3): divisibility adds column 1 to column 0", {{2, 0}, {0, 3}}, {{2, -1}, {3, -1}},
       {{1, 0}, {0, 6}}, {{-2, 3}, {-1, 1}}},
      {"(2 4; 6 8)", {{2, 4}, {6, 8}}, {{1, 0}, {3, -1}}, {{2, 0}, {0, 4}}, {{1, 2}, {0, 1}}},
      {"1 x 1 negative", {{-5}}, {{-1}}, {{5}}, {{1}}},
      // pivot ties in both phases, a row exchange after the divisibility step
      {"3 x 3 with ties", {{3, -3, 3}, {0, 2, 2}, {1, 1, 4}}, {{3, -9, -5}, {0, 2, 1}, {1, 0, 0}},
       {{1, 0, 0}, {0, 1, 0}, {0, 0, 6}}, {{1, 1, 4}, {0, 4, 1}, {0, -1, 0}}},
  };
  for (const Case &c : cases) {
    MatrixOwner A = make_matrix(c.A, width(c.A));
    Smith f = smith_form(A.get());
    EXPECT_EQ(matrix_rows(f.U.get()), c.U) << c.name;
    EXPECT_EQ(matrix_rows(f.S.get()), c.S) << c.name;
    EXPECT_EQ(matrix_rows(f.V.get()), c.V) << c.name;
    EXPECT_TRUE(factors_to(A.get(), f.U.get(), f.S.get(), f.V.get())) << c.name;
  }
}

// 2 divides 6 and 6 divides 12, so this diagonal also meets the shape that smith_shape checks.
TEST(SmithForm, DiagonalOfWorkedExample) {
  MatrixOwner A = make_matrix({{2, 4, 4}, {-6, 6, 12}, {10, -4, -16}}, 3);
  Smith f = smith_form(A.get());
  EXPECT_EQ(matrix_rows(f.S.get()), (Rows{{2, 0, 0}, {0, 6, 0}, {0, 0, 12}}));
  EXPECT_TRUE(factors_to(A.get(), f.U.get(), f.S.get(), f.V.get()));
}

// ---- invariants on random matrices ------------------------------------------------

// The documented eliminations let entries grow well past the input's: on
// 7 x 7 and 8 x 8 matrices with entries up to 20 about one run in five
// leaves 64 bits and must raise. Every run that completes must be exact.
TEST(NormalForms, InvariantsOnRandomMatrices) {
  // The fixed seed makes the 4000 trials the same on every run, so the raise counts checked at the
  // end are repeatable.
  std::mt19937_64 rng(14);
  int trials = 0, hermite_raised = 0, smith_raised = 0;
  for (int trial = 0; trial < 4000; trial++, trials++) {
    const unsigned n = 1 + (unsigned)(rng() % 8);
    // Odd trials are square, which makes the n <= m rank comparison below frequent.
    const unsigned m = trial % 2 ? n : 1 + (unsigned)(rng() % 8);
    MatrixOwner A = random_test_matrix(rng, n, m, 20);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << n << " x " << m);

    // h is declared outside the call so that h.H stays null when ColumnHermite raised; the rank
    // check below relies on that.
    Hermite h;
    if (completes([&] { h = column_hermite(A.get()); })) {
      ASSERT_TRUE(h.H && h.U);
      EXPECT_TRUE(factors_to(A.get(), h.H.get(), h.U.get()));
      EXPECT_TRUE(unimodular(h.U.get()));
      EXPECT_TRUE(hermite_shape(h.H.get()));
    } else {
      hermite_raised++;
      // The test holds that no matrix with fewer than 4 rows raises with entries up to 20.
      EXPECT_GE(n, 4u);
    }

    Smith s;
    if (completes([&] { s = smith_form(A.get()); })) {
      ASSERT_TRUE(s.U && s.V && s.S);
      EXPECT_TRUE(factors_to(A.get(), s.U.get(), s.S.get(), s.V.get()));
      EXPECT_TRUE(unimodular(s.U.get()));
      EXPECT_TRUE(unimodular(s.V.get()));
      EXPECT_TRUE(smith_shape(s.S.get()));
      // Rank agrees: non-zero Smith entries against the full-rank test.
      if (n <= m && h.H) {
        // With n <= m the zeros on the Smith diagonal come last, so the matrix has full row rank
        // exactly when the n-th diagonal entry is non-zero.
        EXPECT_EQ(Matrix_IsFullRank(A.get()), s.S->p[n - 1][n - 1] != 0 ? 1 : 0);
      }
    } else {
      smith_raised++;
      EXPECT_GE(n, 4u);
    }
    // Every raise must unwind its frames; a leftover frame would carry into the next trial.
    EXPECT_EQ(exception_stack_depth(), 0);
    // Stopping at the first failing trial keeps a single fault from being reported up to 4000
    // times.
    if (HasFailure()) return;
  }
  // trials / 5 is 800 for the full run, so each form may raise in fewer than one trial in five.
  EXPECT_LT(hermite_raised, trials / 5);
  EXPECT_LT(smith_raised, trials / 5);
}

TEST(NormalForms, ArgumentIsLeftAsItWas) {
  const Rows rows = {{3, -3, 3}, {0, 2, 2}, {1, 1, 4}};
  MatrixOwner A = make_matrix(rows, 3);
  // The results are discarded: the temporaries' owners free them at the end of each statement, and
  // only A is inspected afterwards.
  column_hermite(A.get());
  smith_form(A.get());
  MatrixOwner L = make_matrix({{2, 0, 5}, {0, 3, 7}, {0, 0, 1}}, 3);
  // Lattice_SmithForm writes to stdout (the worked lattice test checks the text), so the output is
  // captured here to keep it out of the test log.
  capture_stdout([&] {
    Matrix *U, *V, *S;
    Lattice_SmithForm(L.get(), &U, &V, &S);
    Matrix_Free(U), Matrix_Free(V), Matrix_Free(S);
  });
  EXPECT_EQ(matrix_rows(A.get()), rows);
  EXPECT_EQ(matrix_rows(L.get()), (Rows{{2, 0, 5}, {0, 3, 7}, {0, 0, 1}}));
}

// ---- overflow ----------------------------------------------------------------------

TEST(NormalForms, EliminationLeavingSixtyFourBitsRaisesAndReleases) {
  // big is 2^62, so 3 * big or big * 3 cannot fit in 64 bits.
  const Value big = 1L << 62;
  struct Case {
    const char *name;
    Rows A;
    std::function<void(const Matrix *)> run;
    const char *raiser;
  } cases[] = {
      // q = 2^62 multiplies a row of U holding 3: 3 * 2^62 leaves the range.
      {"ColumnHermite", {{1, big}, {3, 1}}, [](const Matrix *A) { column_hermite(A); }, "ColumnHermite"},
      {"SmithForm", {{1, 3}, {big, 1}}, [](const Matrix *A) { smith_form(A); }, "SmithForm"},
      {"Matrix_IsFullRank", {{1, big}, {3, 1}}, [](const Matrix *A) { Matrix_IsFullRank(A); }, "ColumnHermite"},
  };
  for (const Case &c : cases) {
    MatrixOwner A = make_matrix(c.A, 2);
    // Matrix_IsFullRank is expected to name ColumnHermite as the raiser, since its overflow comes
    // from that elimination.
    EXPECT_EQ(raised_from([&] { c.run(A.get()); }), c.raiser) << c.name;
    // The stack depth is checked after each raise to show that the failing call released its
    // frames.
    EXPECT_EQ(exception_stack_depth(), 0) << c.name;
  }
}

TEST(NormalForms, ResultsThatJustFitDoNotRaise) {
  // The elimination forms (2^62 - 1) * -2 = -2^63 + 2, which fits, although
  // the conservative test of value_mul_checked (|a| >= floor((2^63-1)/2))
  // would refuse it.
  const Value q = (1L << 62) - 1;
  // Column 1 minus q times column 0 turns row 1 into -2, -2q + 1 + 2q = (-2, 1); the -2 then
  // reduces to 0 modulo the diagonal 1, which gives the identity.
  MatrixOwner A = make_matrix({{1, q}, {-2, -2 * q + 1}}, 2);
  Hermite f;
  // raised_from returns an empty string when the call completes.
  EXPECT_EQ(raised_from([&] { f = column_hermite(A.get()); }), "");
  ASSERT_TRUE(f.H);
  EXPECT_TRUE(factors_to(A.get(), f.H.get(), f.U.get()));
  EXPECT_EQ(matrix_rows(f.H.get()), (Rows{{1, 0}, {0, 1}}));
}

TEST(LatticeForms, OverflowRaisesFromTheElimination) {
  const Value big = 1L << 62;
  // The linear part holds big below the diagonal, so the elimination overflows in both homogeneous
  // forms.
  MatrixOwner L = make_matrix({{1, 3, 1}, {big, 1, 1}, {0, 0, 1}}, 3);
  EXPECT_EQ(raised_from([&] {
              Matrix *H, *U;
              Lattice_HermiteForm(L.get(), &H, &U);
              Matrix_Free(H), Matrix_Free(U);
            }),
            "ColumnHermite");
  std::string out = capture_stdout([&] {
    EXPECT_EQ(raised_from([&] {
                Matrix *U, *V, *S;
                Lattice_SmithForm(L.get(), &U, &V, &S);
                Matrix_Free(U), Matrix_Free(V), Matrix_Free(S);
              }),
              "SmithForm");
  });
  // Nothing may be printed before the raise, so the captured output must be empty.
  EXPECT_EQ(out, "");
}

// ---- homogeneous forms -------------------------------------------------------------

TEST(LatticeForms, HermiteFormReducesTheTranslation) {
  // Diagonal 2 and 3 with translation (5, 7): 5 = 2*2 + 1 and 7 = 3*2 + 1, so H keeps the
  // remainders 1, 1, and the quotients 2, 2 sit in U's last column; H * U gives L back.
  MatrixOwner L = make_matrix({{2, 0, 5}, {0, 3, 7}, {0, 0, 1}}, 3);
  Matrix *H, *U;
  Lattice_HermiteForm(L.get(), &H, &U);
  MatrixOwner Ho(H), Uo(U);
  EXPECT_EQ(matrix_rows(H), (Rows{{2, 0, 1}, {0, 3, 1}, {0, 0, 1}}));
  EXPECT_EQ(matrix_rows(U), (Rows{{1, 0, 2}, {0, 1, 2}, {0, 0, 1}}));
  EXPECT_TRUE(factors_to(L.get(), H, U));
  EXPECT_EQ(Lattice_InHermiteForm(H), 1);
  // L has the same shape, but its translation 5 is not below the diagonal 2.
  EXPECT_EQ(Lattice_InHermiteForm(L.get()), 0);
}

TEST(LatticeForms, HermiteFormWithoutTranslationIsColumnHermite) {
  std::mt19937_64 rng(8);
  for (int trial = 0; trial < 200; trial++) {
    const unsigned n = 2 + (unsigned)(rng() % 4);
    MatrixOwner L = random_test_matrix(rng, n, n, 9);
    // The last row becomes (0, ..., 0, 1).
    for (unsigned j = 0; j < n; j++) L->p[n - 1][j] = j + 1 == n;
    // The translation is zeroed, so the homogeneous form must match ColumnHermite entry for entry.
    for (unsigned i = 0; i + 1 < n; i++) L->p[i][n - 1] = 0;
    Matrix *H, *U;
    Lattice_HermiteForm(L.get(), &H, &U);
    MatrixOwner Ho(H), Uo(U);
    Hermite c = column_hermite(L.get());
    EXPECT_EQ(matrix_rows(H), matrix_rows(c.H.get()));
    EXPECT_EQ(matrix_rows(U), matrix_rows(c.U.get()));
  }
}

TEST(LatticeForms, HermiteFormIsCanonicalOnRandomLattices) {
  std::mt19937_64 rng(9);
  for (int trial = 0; trial < 500; trial++) {
    const unsigned n = 2 + (unsigned)(rng() % 4), d = n - 1;
    MatrixOwner L = random_test_matrix(rng, n, n, 9);
    // Only the last row is fixed to (0, ..., 0, 1); the translation column stays random.
    for (unsigned j = 0; j < n; j++) L->p[d][j] = j == d;
    Matrix *H, *U;
    Lattice_HermiteForm(L.get(), &H, &U);
    MatrixOwner Ho(H), Uo(U);
    SCOPED_TRACE(trial);
    EXPECT_TRUE(factors_to(L.get(), H, U));
    EXPECT_TRUE(unimodular(U));
    // The homogeneous row must come through unchanged.
    EXPECT_EQ(matrix_rows(H).back(), matrix_rows(L.get()).back());
    // Within the linear part, entries right of the diagonal must be zero, and each translation
    // entry must lie in 0..H[i][i]-1 when the diagonal is positive.
    for (unsigned i = 0; i < d; i++) {
      for (unsigned j = i + 1; j < d; j++) EXPECT_EQ(H->p[i][j], 0);
      if (H->p[i][i] > 0) {
        EXPECT_GE(H->p[i][d], 0);
        EXPECT_LT(H->p[i][d], H->p[i][i]);
      }
    }
    if (HasFailure()) return;
  }
}

// The linear part diag(2, 3) becomes diag(1, 6) with the same U and V blocks as the plain
// SmithForm case for diag(2, 3). The translation 5 lies in 0..5 for the diagonal 6, and row 0's
// translation is 0 because its diagonal is 1.
TEST(LatticeForms, SmithFormOfWorkedLatticeAndItsLines) {
  MatrixOwner L = make_matrix({{2, 0, 5}, {0, 3, 7}, {0, 0, 1}}, 3);
  Smith f;
  std::string out = capture_stdout([&] {
    Matrix *U, *V, *S;
    Lattice_SmithForm(L.get(), &U, &V, &S);
    f = {MatrixOwner(U), MatrixOwner(V), MatrixOwner(S)};
  });
  EXPECT_EQ(matrix_rows(f.U.get()), (Rows{{2, -1, 0}, {3, -1, 0}, {0, 0, 1}}));
  EXPECT_EQ(matrix_rows(f.S.get()), (Rows{{1, 0, 0}, {0, 6, 5}, {0, 0, 1}}));
  EXPECT_EQ(matrix_rows(f.V.get()), (Rows{{-2, 3, 2}, {-1, 1, -1}, {0, 0, 1}}));
  EXPECT_TRUE(factors_to(L.get(), f.U.get(), f.S.get(), f.V.get()));
  // The printed text is compared byte for byte, two lines for each row of the linear part.
  EXPECT_EQ(out,
            " pourcent 0 quotient 2 \n"
            "apres  pourcent 0 quotient 2 \n"
            " pourcent -1 quotient 0 \n"
            "apres  pourcent 5 quotient -1 \n");
}

TEST(LatticeForms, SmithFormOnRandomLattices) {
  std::mt19937_64 rng(10);
  for (int trial = 0; trial < 500; trial++) {
    const unsigned n = 1 + (unsigned)(rng() % 5), d = n - 1;
    MatrixOwner L = random_test_matrix(rng, n, n, 9);
    for (unsigned j = 0; j < n; j++) L->p[d][j] = j == d;
    Smith f;
    std::string out = capture_stdout([&] {
      Matrix *U, *V, *S;
      Lattice_SmithForm(L.get(), &U, &V, &S);
      f = {MatrixOwner(U), MatrixOwner(V), MatrixOwner(S)};
    });
    SCOPED_TRACE(trial);
    // Two printed lines per row of the linear part, d = n - 1 rows in all; a 1 x 1 lattice prints
    // nothing.
    EXPECT_EQ((unsigned)std::count(out.begin(), out.end(), '\n'), 2 * d);
    EXPECT_TRUE(factors_to(L.get(), f.U.get(), f.S.get(), f.V.get()));
    EXPECT_TRUE(unimodular(f.U.get()));
    EXPECT_TRUE(unimodular(f.V.get()));
    for (unsigned i = 0; i < d; i++) {
      // U has no translation part: its last column is zero above the corner.
      EXPECT_EQ(f.U->p[i][d], 0);
      Value delta = f.S->p[i][i], s = f.S->p[i][d];
      // Only positive diagonals bound the translation, to 0..delta-1.
      if (delta > 0) {
        EXPECT_TRUE(s >= 0 && s < delta);
      }
    }
    // With the homogeneous row and column dropped, what is left must have the plain Smith shape.
    MatrixOwner D(Matrix_DropLastRowColumn(f.S.get()));
    EXPECT_TRUE(smith_shape(D.get()));
    if (HasFailure()) return;
  }
}

TEST(LatticeForms, InHermiteFormTable) {
  // The translation is the last column. In the expected values, a non-zero entry above the
  // diagonal fails, a translation not below its diagonal fails, and an entry left of the diagonal
  // that reaches the diagonal fails, while negative entries pass. A matrix with more rows than
  // columns fails.
  struct Case {
    Rows L;
    int expected;
  } cases[] = {
      {{{2, 0, 1}, {0, 3, 1}, {0, 0, 1}}, 1},
      {{{2, 0, 5}, {0, 3, 1}, {0, 0, 1}}, 0},   // translation not reduced
      {{{2, 1, 0}, {0, 3, 0}, {0, 0, 1}}, 0},   // non-zero above the diagonal
      {{{2, 0, -4}, {5, 3, 1}, {0, 0, 1}}, 0},  // 5 not below 3
      {{{2, 0, -4}, {-5, 3, 1}, {0, 0, 1}}, 1}, // negative entries pass
      {{{1}}, 1},
      {{{1, 0}, {0, 1}, {0, 1}}, 0},  // more rows than columns
  };
  for (const Case &c : cases) {
    MatrixOwner L = make_matrix(c.L, width(c.L));
    EXPECT_EQ(Lattice_InHermiteForm(L.get()), c.expected) << testing::PrintToString(c.L);
  }
  // A 1 x 1 lattice has no linear rows, so Lattice_SmithForm must print nothing.
  MatrixOwner one = make_matrix({{1}}, 1);
  EXPECT_EQ(capture_stdout([&] {
              Matrix *U, *V, *S;
              Lattice_SmithForm(one.get(), &U, &V, &S);
              Matrix_Free(U), Matrix_Free(V), Matrix_Free(S);
            }),
            "");
}

TEST(FullRank, Table) {
  // Full rank means full row rank, rank equal to the number of rows: the 2 x 3 case with zeros on
  // its diagonal passes, and the 2 x 1 case cannot.
  struct Case {
    Rows A;
    int expected;
  } cases[] = {
      {{{1, 2}, {3, 4}}, 1},
      {{{1, 2}, {2, 4}}, 0},
      {{{0, 0, 1}, {0, 1, 0}}, 1},  // full row rank, zeros on the diagonal of A
      {{{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}, 0},
      {{{1}, {2}}, 0},  // more rows than columns: rank at most 1
  };
  for (const Case &c : cases) {
    MatrixOwner A = make_matrix(c.A, width(c.A));
    EXPECT_EQ(Matrix_IsFullRank(A.get()), c.expected) << testing::PrintToString(c.A);
  }
}
