// Hermite forms, inverses and products.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "arith/hermite_check.h"
#include "testing.h"

using testing_support::capture_stderr;
using testing_support::make_matrix;
using testing_support::matrix_rows;
using testing_support::MatrixOwner;
using hedrona_internal::column_hermite_fault;
using hedrona_internal::row_hermite_fault;
using testing_support::Row;
using testing_support::Rows;

using testing_support::raised_from;

namespace {

using Wide = __int128;

using WideRows = std::vector<std::vector<Wide>>;

WideRows widen(const Matrix *m) {
  WideRows w(m->NbRows, std::vector<Wide>(m->NbColumns));
  for (unsigned i = 0; i < m->NbRows; i++)
    for (unsigned j = 0; j < m->NbColumns; j++) w[i][j] = m->p[i][j];
  return w;
}

// Exact product in 128 bits, so that a wrapped result cannot pass unnoticed.
WideRows product(const Matrix *a, const Matrix *b) {
  WideRows c(a->NbRows, std::vector<Wide>(b->NbColumns, 0));
  for (unsigned i = 0; i < a->NbRows; i++)
    for (unsigned j = 0; j < b->NbColumns; j++)
      for (unsigned k = 0; k < a->NbColumns; k++) c[i][j] += (Wide)a->p[i][k] * b->p[k][j];
  return c;
}

WideRows identity_rows(unsigned n) {
  WideRows w(n, std::vector<Wide>(n, 0));
  for (unsigned i = 0; i < n; i++) w[i][i] = 1;
  return w;
}

// Determinant by fraction-free (Bareiss) elimination.
Wide determinant(const Matrix *m) {
  WideRows a = widen(m);
  const size_t n = a.size();
  Wide prev = 1, sign = 1;
  for (size_t k = 0; k < n; k++) {
    size_t r = k;
    while (r < n && a[r][k] == 0) r++;
    if (r == n) return 0;
    if (r != k) {
      std::swap(a[r], a[k]);
      sign = -sign;
    }
    for (size_t i = k + 1; i < n; i++)
      for (size_t j = k + 1; j < n; j++) a[i][j] = (a[i][j] * a[k][k] - a[i][k] * a[k][j]) / prev;
    prev = a[k][k];
  }
  return sign * a[n - 1][n - 1];
}

MatrixOwner transposed(const Matrix *m) {
  MatrixOwner t(Matrix_Alloc(m->NbColumns, m->NbRows));
  for (unsigned i = 0; i < m->NbRows; i++)
    for (unsigned j = 0; j < m->NbColumns; j++) t->p[j][i] = m->p[i][j];
  return t;
}

// Random n x m matrix with small entries; rank deficiency, zero columns and
// zero rows are frequent enough to matter.
MatrixOwner random_matrix(std::mt19937_64 &rng, unsigned n, unsigned m, int bound) {
  MatrixOwner a(Matrix_Alloc(n, m));
  for (unsigned i = 0; i < n; i++)
    for (unsigned j = 0; j < m; j++) a->p[i][j] = (Value)(rng() % (2 * bound + 1)) - bound;
  switch (rng() % 4) {
    case 0:  // a zero column
      for (unsigned i = 0; i < n; i++) a->p[i][rng() % m] = 0;
      break;
    case 1:  // a row repeated as a combination of two others
      if (n >= 3)
        for (unsigned j = 0; j < m; j++) a->p[2][j] = a->p[0][j] * 2 - a->p[1][j];
      break;
    case 2:  // a zero row
      for (unsigned j = 0; j < m; j++) a->p[rng() % n][j] = 0;
      break;
    default:
      break;
  }
  return a;
}

// Inputs for the Hermite identities. The transform of a rank-deficient matrix
// is not reduced and its entries grow quickly (to about 10^11 at 6 x 6 with
// entries up to 6), so the larger entries go with the smaller shapes to keep
// clear of overflow.
MatrixOwner hermite_input(std::mt19937_64 &rng, int iter) {
  const unsigned side = iter % 3 == 0 ? 4 : 6;
  unsigned n = 1 + rng() % side, m = 1 + rng() % side;
  return random_matrix(rng, n, m, iter % 3 == 0 ? 30 : 6);
}

struct Hermite {
  MatrixOwner H, U, Q;
};

Hermite right_hermite(const Matrix *a) {
  Matrix *h, *u, *q;
  DomRightHermite(a, &h, &u, &q);
  return {MatrixOwner(h), MatrixOwner(u), MatrixOwner(q)};
}

Hermite left_hermite(const Matrix *a) {
  Matrix *h, *u, *q;
  DomLeftHermite(a, &h, &q, &u);
  return {MatrixOwner(h), MatrixOwner(u), MatrixOwner(q)};
}

}  // namespace

// ---- hermite and DomRightHermite ----------------------------------------------

TEST(DomRightHermite, ColumnTwoThree) {
  auto A = make_matrix({{2}, {3}}, 1);
  Hermite r = right_hermite(A.get());
  EXPECT_EQ(matrix_rows(r.H.get()), (Rows{{1}, {0}}));
  EXPECT_EQ(matrix_rows(r.U.get()), (Rows{{-1, 1}, {3, -2}}));
  EXPECT_EQ(matrix_rows(r.Q.get()), (Rows{{2, 1}, {3, 1}}));
  EXPECT_EQ(matrix_rows(A.get()), (Rows{{2}, {3}}));
}

// Small cases worked by hand from the row operations: H, U and U^-1.
TEST(DomRightHermite, HandWorkedCases) {
  struct Case {
    const char *what;
    Rows a;
    unsigned columns;
    Rows h, u, q;
  } cases[] = {
      // Pivot search picks -4, negates it, then Euclid ends on the pivot 2.
      {"candidates -4, 6", {{-4}, {6}}, 1, {{2}, {0}}, {{1, 1}, {-3, -2}}, {{-2, -1}, {3, 1}}},
      // The first column is 0: the pivot row stays 0 for the second.
      {"zero first column", {{0, 2}, {0, 3}}, 2, {{0, 1}, {0, 0}}, {{-1, 1}, {3, -2}}, {{2, 1}, {3, 1}}},
      // The last row's pivot is made positive and reduces the entry above.
      {"negative last pivot", {{2, 7}, {0, -5}}, 2, {{2, 2}, {0, 5}}, {{1, 1}, {0, -1}}, {{1, 1}, {0, -1}}},
      // Floor quotients bring a negative entry above a pivot into [0, p).
      {"negative entry above", {{1, -7}, {0, 3}}, 2, {{1, 2}, {0, 3}}, {{1, 3}, {0, 1}}, {{1, -3}, {0, 1}}},
      // Already in form: nothing changes.
      {"already reduced", {{2, 3}, {0, 5}}, 2, {{2, 3}, {0, 5}}, {{1, 0}, {0, 1}}, {{1, 0}, {0, 1}}},
      // A single row only has its sign fixed.
      {"one row", {{0, -3, 6}}, 3, {{0, 3, -6}}, {{-1}}, {{-1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto A = make_matrix(c.a, c.columns);
    Hermite r = right_hermite(A.get());
    EXPECT_EQ(matrix_rows(r.H.get()), c.h);
    EXPECT_EQ(matrix_rows(r.U.get()), c.u);
    EXPECT_EQ(matrix_rows(r.Q.get()), c.q);
  }
}

TEST(DomRightHermite, OutputsAreOptional) {
  auto A = make_matrix({{4, 6, 1}, {6, 9, 2}, {2, 3, 5}}, 3);
  Hermite full = right_hermite(A.get());
  Matrix *h, *u;
  DomRightHermite(A.get(), &h, &u, nullptr);
  MatrixOwner H(h), U(u);
  EXPECT_EQ(matrix_rows(H.get()), matrix_rows(full.H.get()));
  EXPECT_EQ(matrix_rows(U.get()), matrix_rows(full.U.get()));
  DomRightHermite(A.get(), &h, nullptr, nullptr);
  H.reset(h);
  EXPECT_EQ(matrix_rows(H.get()), matrix_rows(full.H.get()));
}

TEST(Hermite, WithoutTransformsAndOnEmptyMatrices) {
  auto A = make_matrix({{0, 0, 4}, {0, 2, 2}, {0, 3, 1}}, 3);
  hermite(A.get(), nullptr, nullptr);
  EXPECT_EQ(matrix_rows(A.get()), (Rows{{0, 1, 3}, {0, 0, 4}, {0, 0, 0}}));
  MatrixOwner none(Matrix_Alloc(0, 3)), thin(Matrix_Alloc(2, 0));
  hermite(none.get(), nullptr, nullptr);
  hermite(thin.get(), nullptr, nullptr);
}

TEST(Hermite, NullMatrixIsReported) {
  Pol_status = 0;
  std::string err = capture_stderr([] { hermite(nullptr, nullptr, nullptr); });
  EXPECT_EQ(err, "?Domlib: hermite: ? Null H\n");
  EXPECT_EQ(Pol_status, 1);
  Pol_status = 0;
}

TEST(DomRightHermite, RandomMatricesSatisfyTheDefiningIdentities) {
  std::mt19937_64 rng(2302);
  for (int iter = 0; iter < 600; iter++) {
    MatrixOwner A = hermite_input(rng, iter);
    const unsigned n = A->NbRows, m = A->NbColumns;
    SCOPED_TRACE(::testing::Message() << "iteration " << iter);
    Hermite r = right_hermite(A.get());
    // Echelon shape, reduced entries, H = U.A and U unimodular.
    ASSERT_EQ(row_hermite_fault(A.get(), r.H.get(), r.U.get()), "");
    EXPECT_EQ(product(r.U.get(), r.Q.get()), identity_rows(n));       // Q = U^-1
    EXPECT_EQ(product(r.Q.get(), r.H.get()), widen(A.get()));         // A = Q.H
    // The transform does not steer the form: H alone comes out the same.
    MatrixOwner H(Matrix_Alloc(n, m));
    for (unsigned i = 0; i < n; i++) Vector_Copy(A->p[i], H->p[i], m);
    hermite(H.get(), nullptr, nullptr);
    EXPECT_EQ(matrix_rows(H.get()), matrix_rows(r.H.get()));
  }
}

// The row Hermite form of a lattice basis is unique: a unimodular mix of the
// rows of A must give back the same H.
TEST(DomRightHermite, FormIsInvariantUnderUnimodularRowMixing) {
  std::mt19937_64 rng(2303);
  for (int iter = 0; iter < 200; iter++) {
    unsigned n = 1 + rng() % 5, m = 1 + rng() % 5;
    MatrixOwner A = random_matrix(rng, n, m, 6);
    MatrixOwner B(Matrix_Alloc(n, m));
    for (unsigned i = 0; i < n; i++) Vector_Copy(A->p[i], B->p[i], m);
    for (int step = 0; step < 6 && n > 1; step++) {
      unsigned r = rng() % n, s = (r + 1 + rng() % (n - 1)) % n;
      Value x = (Value)(rng() % 5) - 2;
      for (unsigned j = 0; j < m; j++) B->p[r][j] += x * B->p[s][j];
      if (rng() % 2) Vector_Exchange(B->p[r], B->p[s], m);
    }
    Hermite ra = right_hermite(A.get()), rb = right_hermite(B.get());
    EXPECT_EQ(matrix_rows(ra.H.get()), matrix_rows(rb.H.get())) << "iteration " << iter;
  }
}

// PARI/GP as an independent oracle. Its mathnf gives the Hermite form of a
// column lattice with the pivot of each column at its lowest non-zero entry
// and the entries right of a pivot reduced into [0, pivot). The rows of A
// with their coordinates reversed, taken as columns, turn our first-non-zero
// pivots into those lowest entries, so our non-zero rows are PARI's columns
// in reverse order, each read backwards.
TEST(DomRightHermite, AgreesWithPariGp) {
  if (!testing_support::have_gp()) GTEST_SKIP() << "PARI/GP (gp) is not installed: oracle comparison skipped";
  std::mt19937_64 rng(2308);
  std::vector<MatrixOwner> inputs;
  std::ostringstream script;
  script << "f(M)=my(H=mathnf(M));print(#H);for(j=1,#H,print(H[,j]~));\n";
  for (int iter = 0; iter < 300; iter++) {
    inputs.push_back(hermite_input(rng, iter));
    const Matrix *A = inputs.back().get();
    script << "f(matrix(" << A->NbColumns << "," << A->NbRows << ",i,j,[";
    for (unsigned j = A->NbColumns; j-- > 0;)
      for (unsigned i = 0; i < A->NbRows; i++) script << (j + 1 < A->NbColumns || i ? "," : "") << A->p[i][j];
    script << "][(i-1)*" << A->NbRows << "+j]));\n";
  }
  std::string out = testing_support::run_gp(script.str());
  for (char &c : out)
    if (c == '[' || c == ']' || c == ',') c = ' ';
  std::istringstream in(out);
  for (size_t t = 0; t < inputs.size(); t++) {
    SCOPED_TRACE(::testing::Message() << "matrix " << t);
    const Matrix *A = inputs[t].get();
    const unsigned n = A->NbRows, m = A->NbColumns;
    unsigned rank = 0;
    ASSERT_TRUE(in >> rank);
    ASSERT_LE(rank, n);
    Rows expected(n, Row(m, 0));
    for (unsigned c = 0; c < rank; c++)
      for (unsigned k = 0; k < m; k++) ASSERT_TRUE(in >> expected[rank - 1 - c][m - 1 - k]);
    Hermite r = right_hermite(A);
    EXPECT_EQ(matrix_rows(r.H.get()), expected);
  }
}

// ---- DomLeftHermite -------------------------------------------------------------

TEST(DomLeftHermite, RowTwoThree) {
  auto A = make_matrix({{2, 3}}, 2);
  Hermite r = left_hermite(A.get());
  EXPECT_EQ(matrix_rows(r.H.get()), (Rows{{1, 0}}));
  EXPECT_EQ(matrix_rows(r.U.get()), (Rows{{-1, 3}, {1, -2}}));
  EXPECT_EQ(matrix_rows(r.Q.get()), (Rows{{2, 3}, {1, 1}}));
}

TEST(DomLeftHermite, RandomMatricesSatisfyTheDefiningIdentities) {
  std::mt19937_64 rng(2304);
  for (int iter = 0; iter < 600; iter++) {
    MatrixOwner A = hermite_input(rng, iter);
    const unsigned n = A->NbRows, m = A->NbColumns;
    SCOPED_TRACE(::testing::Message() << "iteration " << iter);
    Hermite r = left_hermite(A.get());
    ASSERT_EQ(r.H->NbRows, n);
    ASSERT_EQ(r.H->NbColumns, m);
    // Column form (the transpose is in row form), H = A.U, U unimodular.
    ASSERT_EQ(column_hermite_fault(A.get(), r.H.get(), r.U.get()), "");
    EXPECT_EQ(product(r.U.get(), r.Q.get()), identity_rows(m));      // Q = U^-1
    EXPECT_EQ(product(r.H.get(), r.Q.get()), widen(A.get()));        // A = H.Q
    // It is the row form of the transpose, transposed.
    Hermite t = right_hermite(transposed(A.get()).get());
    EXPECT_EQ(matrix_rows(r.H.get()), matrix_rows(transposed(t.H.get()).get()));
  }
}

// ---- overflow -------------------------------------------------------------------

TEST(Hermite, OverflowRaisesFromHermite) {
  // floor(MAX / 3) * 3 trips the conservative product test.
  auto A = make_matrix({{3}, {VALUE_MAX}}, 1);
  EXPECT_EQ(raised_from([&] { hermite(A.get(), nullptr, nullptr); }), "hermite");
  // So does the magnitude of -2^63 in the pivot search.
  auto B = make_matrix({{1, 0}, {VALUE_MIN, 1}}, 2);
  EXPECT_EQ(raised_from([&] { hermite(B.get(), nullptr, nullptr); }), "hermite");
}

TEST(DomRightHermite, OutputsStayWithTheCallerWhenHermiteRaises) {
  auto A = make_matrix({{3, 1}, {VALUE_MAX, 0}}, 2);
  Matrix *h = nullptr, *u = nullptr, *q = nullptr;
  EXPECT_EQ(raised_from([&] { DomRightHermite(A.get(), &h, &u, &q); }), "hermite");
  ASSERT_NE(h, nullptr);
  ASSERT_NE(u, nullptr);
  ASSERT_NE(q, nullptr);
  Matrix_Free(h);
  Matrix_Free(u);
  Matrix_Free(q);
  // The transposed temporary of the column form is released by the unwinding.
  auto B = make_matrix({{3, VALUE_MAX}}, 2);
  EXPECT_EQ(raised_from([&] { DomLeftHermite(B.get(), &h, &q, &u); }), "hermite");
  EXPECT_EQ(h, nullptr);
  Matrix_Free(u);
  Matrix_Free(q);
}

// ---- MatInverse and Matrix_Inverse ----------------------------------------------

TEST(MatInverse, HandWorkedCases) {
  struct Case {
    const char *what;
    Rows m, inverse, diagonal;
  } cases[] = {
      {"diag(2, 3)", {{2, 0}, {0, 3}}, {{1, 0, 2}, {0, 1, 3}}, {{2, 0}, {0, 3}}},
      {"exchange", {{0, 1}, {1, 0}}, {{0, 1, 1}, {1, 0, 1}}, {{1, 0}, {0, 1}}},
      {"unimodular", {{2, 1}, {1, 1}}, {{1, -1, 1}, {-1, 2, 1}}, {{1, 0}, {0, 1}}},
      {"determinant 2", {{1, 1}, {-1, 1}}, {{1, -1, 2}, {1, 1, 2}}, {{2, 0}, {0, 2}}},
      {"negative", {{-2}}, {{-1, 2}}, {{-2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    unsigned k = (unsigned)c.m.size();
    auto M = make_matrix(c.m, k);
    MatrixOwner MInv(Matrix_Alloc(k, k + 1));
    EXPECT_EQ(MatInverse(M.get(), MInv.get()), 1);
    EXPECT_EQ(matrix_rows(MInv.get()), c.inverse);
    EXPECT_EQ(matrix_rows(M.get()), c.diagonal);
  }
}

TEST(Matrix_Inverse, HandWorkedCases) {
  struct Case {
    const char *what;
    Rows m, scaled_inverse;
  } cases[] = {
      {"diag(2, 3)", {{2, 0}, {0, 3}}, {{3, 0}, {0, 2}}},
      {"exchange", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
      {"unimodular", {{2, 1}, {1, 1}}, {{1, -1}, {-1, 2}}},
      {"determinant 2", {{1, 1}, {-1, 1}}, {{1, -1}, {1, 1}}},
      {"negative", {{-2}}, {{-1}}},
      {"lcm of denominators", {{2, 0, 0}, {0, 4, 0}, {0, 0, 6}}, {{6, 0, 0}, {0, 3, 0}, {0, 0, 2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    unsigned k = (unsigned)c.m.size();
    auto M = make_matrix(c.m, k);
    MatrixOwner MInv(Matrix_Alloc(k, k));
    EXPECT_EQ(Matrix_Inverse(M.get(), MInv.get()), 1);
    EXPECT_EQ(matrix_rows(MInv.get()), c.scaled_inverse);
  }
}

TEST(Inverses, NonSquareAndSingular) {
  auto wide = make_matrix({{1, 2, 3}, {4, 5, 6}}, 3);
  MatrixOwner out(Matrix_Alloc(2, 3));
  int result = -1;
  EXPECT_EQ(capture_stderr([&] { result = MatInverse(wide.get(), out.get()); }),
            "Trying to invert a non-square matrix !\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(capture_stderr([&] { result = Matrix_Inverse(wide.get(), out.get()); }),
            "Trying to invert a non-square matrix !\n");
  EXPECT_EQ(result, 0);

  for (const Rows &singular : {Rows{{1, 2}, {2, 4}}, Rows{{0, 0}, {0, 1}}, Rows{{1, 2}, {0, 0}}}) {
    auto M = make_matrix(singular, 2);
    MatrixOwner MInv(Matrix_Alloc(2, 3));
    EXPECT_EQ(capture_stderr([&] { result = MatInverse(M.get(), MInv.get()); }), "");
    EXPECT_EQ(result, 0);
    M = make_matrix(singular, 2);
    MatrixOwner Sq(Matrix_Alloc(2, 2));
    EXPECT_EQ(capture_stderr([&] { result = Matrix_Inverse(M.get(), Sq.get()); }), "");
    EXPECT_EQ(result, 0);
  }
}

TEST(Inverses, RandomMatricesSatisfyTheDefiningIdentities) {
  std::mt19937_64 rng(2305);
  for (int iter = 0; iter < 800; iter++) {
    unsigned k = 1 + rng() % 6;
    MatrixOwner A = random_matrix(rng, k, k, iter % 4 == 0 ? 2 : 9);
    SCOPED_TRACE(::testing::Message() << "iteration " << iter);
    const Wide det = determinant(A.get());

    // MatInverse: row j of MInv . A = denominator_j . e_j, rows reduced.
    MatrixOwner M(Matrix_Alloc(k, k)), MInv(Matrix_Alloc(k, k + 1));
    for (unsigned i = 0; i < k; i++) Vector_Copy(A->p[i], M->p[i], k);
    int ok = MatInverse(M.get(), MInv.get());
    ASSERT_EQ(ok, det != 0 ? 1 : 0);
    if (ok) {
      for (unsigned j = 0; j < k; j++) {
        Value den = MInv->p[j][k];
        ASSERT_GT(den, 0);
        Value g;
        Vector_Gcd(MInv->p[j], k + 1, &g);
        EXPECT_EQ(g, 1);
        for (unsigned c = 0; c < k; c++) {
          Wide s = 0;
          for (unsigned l = 0; l < k; l++) s += (Wide)MInv->p[j][l] * A->p[l][c];
          EXPECT_TRUE(s == (j == c ? (Wide)den : 0)) << j << "," << c;
        }
      }
      // The rational rows times A are the identity rows.
      MatrixOwner S(Matrix_Alloc(k, k + 1)), Ar(Matrix_Alloc(k, k));
      for (unsigned i = 0; i < k; i++) Vector_Copy(A->p[i], Ar->p[i], k);
      rat_prodmat(S.get(), Ar.get(), MInv.get());
      Rows expected(k, Row(k + 1, 0));
      for (unsigned i = 0; i < k; i++) expected[i][i] = expected[i][k] = 1;
      EXPECT_EQ(matrix_rows(S.get()), expected);
    }

    // Matrix_Inverse: MInv . A = A . MInv = d I with the least d > 0.
    MatrixOwner M2(Matrix_Alloc(k, k)), Inv(Matrix_Alloc(k, k));
    for (unsigned i = 0; i < k; i++) Vector_Copy(A->p[i], M2->p[i], k);
    ASSERT_EQ(Matrix_Inverse(M2.get(), Inv.get()), det != 0 ? 1 : 0);
    if (det != 0) {
      WideRows left = product(Inv.get(), A.get()), right = product(A.get(), Inv.get());
      Wide d = left[0][0];
      ASSERT_GT(d, 0);
      WideRows dI = identity_rows(k);
      for (auto &row : dI)
        for (auto &v : row) v *= d;
      EXPECT_EQ(left, dI);
      EXPECT_EQ(right, dI);
      Value g = (Value)d;
      for (unsigned i = 0; i < k; i++)
        for (unsigned j = 0; j < k; j++) g = std::gcd(g, Inv->p[i][j]);
      EXPECT_EQ(g, 1) << "d is not the least common denominator";
      EXPECT_EQ(det % d, 0) << "d divides the determinant";
    }
  }
}

TEST(Inverses, OverflowRaisesFromTheirOwnNames) {
  // 2 * floor(MAX / 2) trips the conservative test in the elimination.
  auto M = make_matrix({{2, 1}, {1, VALUE_MAX / 2}}, 2);
  MatrixOwner MInv(Matrix_Alloc(2, 3));
  EXPECT_EQ(raised_from([&] { MatInverse(M.get(), MInv.get()); }), "MatInverse");
  M = make_matrix({{2, 1}, {1, VALUE_MAX / 2}}, 2);
  MatrixOwner Sq(Matrix_Alloc(2, 2));
  EXPECT_EQ(raised_from([&] { Matrix_Inverse(M.get(), Sq.get()); }), "Matrix_Inverse");
  // The lcm of the denominators 2^40 - 1 and 2^40 + 1 (coprime) leaves the range.
  const Value a = (1L << 40) - 1, b = (1L << 40) + 1;
  M = make_matrix({{a, 0}, {0, b}}, 2);
  EXPECT_EQ(raised_from([&] { Matrix_Inverse(M.get(), Sq.get()); }), "Matrix_Inverse");
}

// ---- products -------------------------------------------------------------------

TEST(RatProdmat, HandWorkedCases) {
  struct Case {
    const char *what;
    Rows x, p, s;
    unsigned x_columns, width;
  } cases[] = {
      {"two denominators", {{1, 1}}, {{1, 0, 2}, {0, 1, 3}}, {{3, 2, 6}}, 2, 3},
      {"reduced by the gcd", {{2, 4}}, {{1, 0, 2}, {0, 1, 4}}, {{1, 1, 1}}, 2, 3},
      {"common factor kept apart", {{2, 1}}, {{1, 0, 4}, {0, 1, 4}}, {{2, 1, 4}}, 2, 3},
      {"integral rows", {{1, 2}, {3, -1}}, {{1, 2, 1}, {0, 1, 1}}, {{1, 4, 1}, {3, 5, 1}}, 2, 3},
      {"negative denominator", {{1}}, {{3, -6}}, {{-1, 2}}, 1, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto X = make_matrix(c.x, c.x_columns);
    auto P = make_matrix(c.p, c.width);
    MatrixOwner S(Matrix_Alloc(X->NbRows, c.width));
    rat_prodmat(S.get(), X.get(), P.get());
    EXPECT_EQ(matrix_rows(S.get()), c.s);
  }
}

TEST(RatProdmat, RandomRationalRowsAgreeWithExactSums) {
  std::mt19937_64 rng(2306);
  for (int iter = 0; iter < 400; iter++) {
    unsigned r = 1 + rng() % 5, w = 2 + rng() % 5, n = 1 + rng() % 4;
    MatrixOwner X = random_matrix(rng, n, r, 9), P = random_matrix(rng, r, w, 9);
    for (unsigned i = 0; i < r; i++) P->p[i][w - 1] = 1 + (Value)(rng() % 12);
    MatrixOwner S(Matrix_Alloc(n, w));
    rat_prodmat(S.get(), X.get(), P.get());
    Wide L = 1;
    for (unsigned i = 0; i < r; i++) L = std::lcm((Value)L, P->p[i][w - 1]);
    for (unsigned i = 0; i < n; i++) {
      Value den = S->p[i][w - 1], g;
      ASSERT_GT(den, 0);
      Vector_Gcd(S->p[i], w, &g);
      EXPECT_EQ(g, 1);
      for (unsigned j = 0; j + 1 < w; j++) {
        Wide num = 0;  // sum of X[i][t] P[t][j] / P[t][w-1], over the denominator L
        for (unsigned t = 0; t < r; t++) num += (Wide)X->p[i][t] * P->p[t][j] * (L / P->p[t][w - 1]);
        EXPECT_TRUE(num * den == (Wide)S->p[i][j] * L) << iter << " " << i << " " << j;
      }
    }
  }
}

TEST(RatProdmat, CheckedProductsAndLcm) {
  // With L = 1 the products are plain and wrap: 3 * 2^62 = -2^62 mod 2^64.
  auto X = make_matrix({{3}}, 1);
  auto P = make_matrix({{1L << 62, 1}}, 2);
  MatrixOwner S(Matrix_Alloc(1, 2));
  EXPECT_EQ(raised_from([&] { rat_prodmat(S.get(), X.get(), P.get()); }), "");
  EXPECT_EQ(matrix_rows(S.get()), (Rows{{-(1L << 62), 1}}));
  // Otherwise X[i][r] * P[r][j] is checked, X first: 1 * (MAX - 1) raises
  // although (MAX - 1) * 1 would not.
  X = make_matrix({{1}}, 1);
  P = make_matrix({{VALUE_MAX - 1, 2}}, 2);
  EXPECT_EQ(raised_from([&] { rat_prodmat(S.get(), X.get(), P.get()); }), "rat_prodmat");
  X = make_matrix({{VALUE_MAX - 1}}, 1);
  P = make_matrix({{1, 2}}, 2);
  EXPECT_EQ(raised_from([&] { rat_prodmat(S.get(), X.get(), P.get()); }), "");
  // The lcm of the denominators is checked too.
  X = make_matrix({{1, 1}}, 2);
  P = make_matrix({{1, (1L << 40) - 1}, {1, (1L << 40) + 1}}, 2);
  EXPECT_EQ(raised_from([&] { rat_prodmat(S.get(), X.get(), P.get()); }), "rat_prodmat");
}

TEST(Matrix_Product, HandCaseAndDimensions) {
  auto A = make_matrix({{1, 2, 3}, {4, 5, 6}}, 3);
  auto B = make_matrix({{1, 0}, {0, 1}, {1, -1}}, 2);
  MatrixOwner C(Matrix_Alloc(2, 2));
  Matrix_Product(A.get(), B.get(), C.get());
  EXPECT_EQ(matrix_rows(C.get()), (Rows{{4, -1}, {10, -1}}));

  struct Case {
    unsigned b_rows, b_columns, c_rows, c_columns;
  } bad[] = {{2, 2, 2, 2}, {3, 2, 3, 2}, {3, 2, 2, 3}};
  for (const Case &c : bad) {
    MatrixOwner Bb(Matrix_Alloc(c.b_rows, c.b_columns));
    auto Cc = make_matrix(Rows(c.c_rows, Row(c.c_columns, 7)), c.c_columns);
    EXPECT_EQ(capture_stderr([&] { Matrix_Product(A.get(), Bb.get(), Cc.get()); }),
              "? Matrix_Product : incompatable matrix dimension\n");
    EXPECT_EQ(matrix_rows(Cc.get()), Rows(c.c_rows, Row(c.c_columns, 7)));
  }
  // Plain arithmetic: a product past the range wraps without a report.
  auto big = make_matrix({{VALUE_MAX}}, 1), two = make_matrix({{2}}, 1);
  MatrixOwner one(Matrix_Alloc(1, 1));
  EXPECT_EQ(raised_from([&] { Matrix_Product(big.get(), two.get(), one.get()); }), "");
  EXPECT_EQ(one->p[0][0], -2);
}

TEST(Matrix_Product, RandomProductsAgreeWithExactSums) {
  std::mt19937_64 rng(2307);
  for (int iter = 0; iter < 200; iter++) {
    unsigned n = 1 + rng() % 5, k = 1 + rng() % 5, m = 1 + rng() % 5;
    MatrixOwner A = random_matrix(rng, n, k, 1000), B = random_matrix(rng, k, m, 1000);
    MatrixOwner C(Matrix_Alloc(n, m));
    Matrix_Product(A.get(), B.get(), C.get());
    EXPECT_EQ(widen(C.get()), product(A.get(), B.get()));
    std::vector<Value> v(k), out(n), vt(n), outt(k);
    for (auto &x : v) x = (Value)(rng() % 201) - 100;
    for (auto &x : vt) x = (Value)(rng() % 201) - 100;
    Matrix_Vector_Product(A.get(), v.data(), out.data());
    Vector_Matrix_Product(vt.data(), A.get(), outt.data());
    for (unsigned i = 0; i < n; i++) {
      Value s = 0;
      for (unsigned j = 0; j < k; j++) s += A->p[i][j] * v[j];
      EXPECT_EQ(out[i], s);
    }
    for (unsigned j = 0; j < k; j++) {
      Value s = 0;
      for (unsigned i = 0; i < n; i++) s += vt[i] * A->p[i][j];
      EXPECT_EQ(outt[j], s);
    }
  }
}

TEST(VectorProducts, HandCasesAndCheckedFirstProduct) {
  auto M = make_matrix({{1, 2}, {3, 4}, {5, 6}}, 2);
  Value v2[] = {1, -1}, v3[] = {1, 0, -1}, out[3];
  Matrix_Vector_Product(M.get(), v2, out);
  EXPECT_EQ(Row(out, out + 3), (Row{-1, -1, -1}));
  Vector_Matrix_Product(v3, M.get(), out);
  EXPECT_EQ(Row(out, out + 2), (Row{-4, -4}));

  // The first product is checked with the matrix entry first; the rest wrap.
  struct Case {
    Value m0, p0;
    const char *matrix_vector, *vector_matrix;
  } cases[] = {
      {1, VALUE_MAX - 1, "Matrix_Vector_Product", "Vector_Matrix_Product"},
      {VALUE_MAX - 1, 1, "", ""},
      {VALUE_MIN, 0, "", ""},
      {VALUE_MIN, 1, "Matrix_Vector_Product", "Vector_Matrix_Product"},
  };
  for (const Case &c : cases) {
    auto A = make_matrix({{c.m0}}, 1);
    Value p[] = {c.p0}, r[1];
    EXPECT_EQ(raised_from([&] { Matrix_Vector_Product(A.get(), p, r); }), c.matrix_vector) << c.m0 << " " << c.p0;
    EXPECT_EQ(raised_from([&] { Vector_Matrix_Product(p, A.get(), r); }), c.vector_matrix) << c.m0 << " " << c.p0;
  }
  auto W = make_matrix({{2, 1L << 62}}, 2);
  Value p[] = {1, 2}, r[1];
  EXPECT_EQ(raised_from([&] { Matrix_Vector_Product(W.get(), p, r); }), "");
  EXPECT_EQ(r[0], VALUE_MIN + 2);
}

namespace {

// The library's checker of Hermite forms names what is wrong.
TEST(HermiteCheck, NamesWhatIsWrong) {
  MatrixOwner A = make_matrix({{2, 4}, {6, 8}}, 2);
  struct Case {
    const char *name;
    testing_support::Rows H, U;
    const char *fault;
  } cases[] = {
      // The form is (2 0; 0 4) with U = (-2 1; 3 -1), det -1.
      {"product", {{2, 0}, {0, 4}}, {{-2, 1}, {1, 0}}, "U.A differs from H"},
      {"negative pivot", {{2, 4}, {0, -4}}, {{1, 0}, {-3, 1}}, "pivot of row 1 not positive"},
      {"unreduced", {{2, 4}, {0, 4}}, {{1, 0}, {3, -1}}, "entry (0, 1) above a pivot not reduced"},
      // (1 0; 6 -2).A = (2 4; 0 8) is in form, but det U = -2.
      {"not unimodular", {{2, 4}, {0, 8}}, {{1, 0}, {6, -2}}, "U is not unimodular"},
      {"echelon", {{0, 4}, {2, 0}}, {{1, 0}, {0, 1}}, "pivot of row 1 not right of the previous one"},
      {"right", {{2, 0}, {0, 4}}, {{-2, 1}, {3, -1}}, ""},
  };
  for (const Case &c : cases) {
    MatrixOwner H = make_matrix(c.H, 2), U = make_matrix(c.U, 2);
    EXPECT_EQ(row_hermite_fault(A.get(), H.get(), U.get()), c.fault) << c.name;
  }
  // Only the shape without a transform; a zero row must come last.
  MatrixOwner Z = make_matrix({{0, 0}, {1, 0}}, 2);
  EXPECT_EQ(row_hermite_fault(Z.get(), Z.get(), nullptr), "non-zero row 1 after a zero row");
}

}  // namespace
