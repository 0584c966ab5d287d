// The normal forms against two independent libraries: PARI/GP (run as a
// subprocess) and FLINT (linked when found). Smith diagonals must agree
// exactly; Hermite forms agree exactly where ours is canonical (full row
// rank), and span the same lattice everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hedrona/lattice.h"
#include "lattice_support.h"
#include "testing.h"

#ifdef HEDRONA_HAVE_FLINT
#include <flint/fmpz.h>
#include <flint/fmpz_mat.h>
#endif

using lattice_testing::completes;
using lattice_testing::random_test_matrix;
using testing_support::matrix_rows;
using testing_support::MatrixOwner;
using testing_support::Row;
using testing_support::Rows;

namespace {

// One random matrix with its two normal forms (null when they left 64 bits).
struct Sample {
  MatrixOwner A, H, S;
  unsigned rank = 0;  // from the Smith diagonal
};

std::vector<Sample> samples(unsigned count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Sample> out;
  while (out.size() < count) {
    const unsigned n = 1 + (unsigned)(rng() % 8);
    const unsigned m = out.size() % 2 ? n : 1 + (unsigned)(rng() % 8);
    Sample s;
    s.A = random_test_matrix(rng, n, m, 20);
    Matrix *H = nullptr, *U = nullptr, *SU = nullptr, *SV = nullptr, *S = nullptr;
    if (!completes([&] { ColumnHermite(s.A.get(), &H, &U); })) continue;
    Matrix_Free(U);
    s.H.reset(H);
    if (!completes([&] { SmithForm(s.A.get(), &SU, &SV, &S); })) continue;
    Matrix_Free(SU);
    Matrix_Free(SV);
    s.S.reset(S);
    const unsigned steps = n < m ? n : m;
    while (s.rank < steps && S->p[s.rank][s.rank] != 0) s.rank++;
    out.push_back(std::move(s));
  }
  return out;
}

// The non-zero Smith entries in increasing order.
Row smith_diagonal(const Matrix *S) {
  Row d;
  for (unsigned i = 0; i < S->NbRows && i < S->NbColumns; i++)
    if (S->p[i][i] != 0) d.push_back(S->p[i][i]);
  return d;
}

// Our H restricted to its first n columns, for full row rank n <= m.
Rows leading_square(const Matrix *H) {
  Rows rows = matrix_rows(H);
  for (Row &r : rows) r.resize(H->NbRows);
  return rows;
}

// ---- PARI/GP ------------------------------------------------------------------------

std::string gp_matrix(const Rows &rows) {
  std::ostringstream s;
  s << "Mat([";
  for (size_t i = 0; i < rows.size(); i++) {
    if (i) s << ";";
    for (size_t j = 0; j < rows[i].size(); j++) s << (j ? "," : "") << rows[i][j];
  }
  s << "])";
  return s.str();
}

std::vector<Value> integers_of(const std::string &line) {
  std::vector<Value> v;
  std::string token;
  for (char c : line + " ") {
    if ((c >= '0' && c <= '9') || (c == '-' && token.empty())) {
      token.push_back(c);
    } else if (!token.empty()) {
      if (token != "-") v.push_back(std::stol(token));
      token.clear();
    }
  }
  return v;
}

// The output lines of a gp script.
std::vector<std::string> gp_lines(const std::string &script) {
  std::vector<std::string> lines;
  std::istringstream out(testing_support::run_gp(script));
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

Rows reversed(Rows rows) {
  std::reverse(rows.begin(), rows.end());
  for (Row &r : rows) std::reverse(r.begin(), r.end());
  return rows;
}

}  // namespace

// PARI's mathnf is the upper triangular column form; reversing the order of
// rows and columns turns it into ours: H = J.mathnf(J.A).J for full row rank.
TEST(PeerOracle, AgreesWithPari) {
  if (!testing_support::have_gp()) GTEST_SKIP() << "PARI/GP (gp) not found: install pari-gp to compare with it";
  std::vector<Sample> cases = samples(1500, 2026);
  std::string script;
  for (const Sample &s : cases) {
    const Rows A = matrix_rows(s.A.get());
    Rows flipped = A;
    std::reverse(flipped.begin(), flipped.end());
    script += "print(matsnf(" + gp_matrix(A) + "));\n";
    script += "H=mathnf(" + gp_matrix(flipped) + ");print(matsize(H),H);\n";
    script += "print(mathnf(" + gp_matrix(A) + ")==mathnf(" + gp_matrix(matrix_rows(s.H.get())) + "));\n";
  }
  std::vector<std::string> out = gp_lines(script);
  ASSERT_EQ(out.size(), 3 * cases.size()) << (out.empty() ? "" : out[0]);
  int exact_hermite = 0;
  for (size_t k = 0; k < cases.size(); k++) {
    const Sample &s = cases[k];
    SCOPED_TRACE(::testing::Message() << "case " << k << ": " << testing::PrintToString(matrix_rows(s.A.get())));
    Row pari = integers_of(out[3 * k]);
    Row nonzero;
    for (Value v : pari)
      if (v != 0) nonzero.push_back(v);
    std::sort(nonzero.begin(), nonzero.end());
    EXPECT_EQ(smith_diagonal(s.S.get()), nonzero);

    EXPECT_EQ(out[3 * k + 2], "1") << "the column lattices differ";
    if (s.rank == s.A->NbRows && s.A->NbRows <= s.A->NbColumns) {
      std::vector<Value> h = integers_of(out[3 * k + 1]);
      const unsigned n = s.A->NbRows;
      ASSERT_EQ(h.size(), 2 + (size_t)n * n);
      Rows upper(n, Row(n));
      for (unsigned i = 0; i < n; i++)
        for (unsigned j = 0; j < n; j++) upper[i][j] = h[2 + i * n + j];
      EXPECT_EQ(leading_square(s.H.get()), reversed(upper));
      exact_hermite++;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(exact_hermite, 300);
}

#ifdef HEDRONA_HAVE_FLINT

namespace {

struct FlintMatrix {
  fmpz_mat_t m;
  FlintMatrix(slong r, slong c) { fmpz_mat_init(m, r, c); }
  ~FlintMatrix() { fmpz_mat_clear(m); }
  FlintMatrix(const FlintMatrix &) = delete;
  FlintMatrix &operator=(const FlintMatrix &) = delete;
};

// Fills F with M, or with its transpose.
void load(FlintMatrix &F, const Matrix *M, bool transpose) {
  for (unsigned i = 0; i < M->NbRows; i++)
    for (unsigned j = 0; j < M->NbColumns; j++)
      fmpz_set_si(transpose ? fmpz_mat_entry(F.m, j, i) : fmpz_mat_entry(F.m, i, j), M->p[i][j]);
}

Rows rows_of(const FlintMatrix &F) {
  Rows rows(fmpz_mat_nrows(F.m), Row(fmpz_mat_ncols(F.m)));
  for (slong i = 0; i < fmpz_mat_nrows(F.m); i++)
    for (slong j = 0; j < fmpz_mat_ncols(F.m); j++) rows[i][j] = fmpz_get_si(fmpz_mat_entry(F.m, i, j));
  return rows;
}

}  // namespace

// FLINT's Smith form has our shape (diagonal, each entry dividing the next,
// zeros last). Its Hermite form is the row form, so it is compared with the
// transpose: fmpz_mat_hnf(A^T) = H^T for full row rank, and the row lattices
// of A^T and H^T agree always.
TEST(PeerOracle, AgreesWithFlint) {
  std::vector<Sample> cases = samples(2000, 1958);
  int exact_hermite = 0;
  for (size_t k = 0; k < cases.size(); k++) {
    const Sample &s = cases[k];
    const unsigned n = s.A->NbRows, m = s.A->NbColumns;
    SCOPED_TRACE(::testing::Message() << "case " << k << ": " << testing::PrintToString(matrix_rows(s.A.get())));
    FlintMatrix A(n, m), S(n, m);
    load(A, s.A.get(), false);
    fmpz_mat_snf(S.m, A.m);
    EXPECT_EQ(rows_of(S), matrix_rows(s.S.get()));

    FlintMatrix At(m, n), Ht(m, n), ours(m, n), oursH(m, n);
    load(At, s.A.get(), true);
    fmpz_mat_hnf(Ht.m, At.m);
    load(ours, s.H.get(), true);
    fmpz_mat_hnf(oursH.m, ours.m);
    EXPECT_EQ(rows_of(Ht), rows_of(oursH)) << "the column lattices differ";
    if (s.rank == n && n <= m) {
      MatrixOwner HT(Matrix_Transposed(s.H.get()));
      EXPECT_EQ(rows_of(Ht), matrix_rows(HT.get()));
      exact_hermite++;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(exact_hermite, 300);
}

#else

TEST(PeerOracle, AgreesWithFlint) {
  GTEST_SKIP() << "FLINT not found at configure time: install libflint-dev and re-run cmake to compare with it";
}

#endif
