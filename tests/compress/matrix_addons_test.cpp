// Identities, copies, splitting and eliminating, column permutations and the
// further transformation operations.
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "compress_testing.h"
#include "hedrona/lattice.h"

using namespace compress_testing;

namespace {

// Wraps a matrix that a call returned through an out-parameter, so a temporary owner frees it at
// the end of the full expression, after matrix_rows has already copied the entries.
MatrixOwner owned(Matrix *m) { return MatrixOwner(m); }

// ---- identities and copies ----------------------------------------------------

TEST(MatrixAddons, IdentityNewAndOverwritten) {
  MatrixOwner I(Identity_Matrix(3));
  EXPECT_EQ(matrix_rows(I.get()), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  Matrix *J = nullptr;
  // With a null out-pointer Matrix_identity allocates a fresh dim×dim identity.
  Matrix_identity(2, &J);
  EXPECT_EQ(matrix_rows(owned(J).get()), (Rows{{1, 0}, {0, 1}}));
  // Only the top-left block is written.
  MatrixOwner K = make_matrix({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, 3);
  Matrix *k = K.get();
  // With a non-null pointer the call writes into the caller's matrix in place and keeps the
  // pointer, as the next check confirms.
  Matrix_identity(2, &k);
  EXPECT_EQ(k, K.get());
  EXPECT_EQ(matrix_rows(K.get()), (Rows{{1, 0, 5}, {0, 1, 5}, {5, 5, 5}}));
}

TEST(MatrixAddons, SubMatrixCloneAndBlockCopy) {
  MatrixOwner M = make_matrix({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, 4);
  Matrix *sub = nullptr;
  // The ranges are half-open, as (start row, start column, end row, end column): rows 1..3 and
  // columns 1..3 select entries 6, 7, 10 and 11.
  Matrix_subMatrix(M.get(), 1, 1, 3, 3, &sub);
  EXPECT_EQ(matrix_rows(owned(sub).get()), (Rows{{6, 7}, {10, 11}}));
  // An empty row range still gives a matrix, with 0 rows.
  Matrix *none = nullptr;
  Matrix_subMatrix(M.get(), 2, 0, 2, 4, &none);
  MatrixOwner None(none);
  ASSERT_TRUE(None);
  EXPECT_EQ(None->NbRows, 0u);
  EXPECT_EQ(None->NbColumns, 4u);
  // Into a larger caller matrix: the top-left block only.
  MatrixOwner Big = make_matrix({{0, 0, 9}, {0, 0, 9}}, 3);
  Matrix *big = Big.get();
  // Rows 0..2 and columns 2..4 give (3, 4) and (7, 8), which land in the first two columns; the
  // third column of the caller's matrix keeps its 9s.
  Matrix_subMatrix(M.get(), 0, 2, 2, 4, &big);
  EXPECT_EQ(matrix_rows(Big.get()), (Rows{{3, 4, 9}, {7, 8, 9}}));

  Matrix *cl = nullptr;
  Matrix_clone(M.get(), &cl);
  MatrixOwner Cl(cl);
  // The clone is a separate allocation with equal entries.
  EXPECT_NE(cl, M.get());
  EXPECT_EQ(matrix_rows(Cl.get()), matrix_rows(M.get()));

  MatrixOwner T = make_matrix({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 3);
  // The arguments are source start row and column, row and column counts, then the target with its
  // start row and column: the 2×2 block at (1, 2), that is 7, 8, 11, 12, goes to (0, 1) of T.
  Matrix_copySubMatrix(M.get(), 1, 2, 2, 2, T.get(), 0, 1);
  EXPECT_EQ(matrix_rows(T.get()), (Rows{{0, 7, 8}, {0, 11, 12}, {0, 0, 0}}));

  // Every entry changes sign in place; the zeros stay zero.
  Matrix_negate(T.get());
  EXPECT_EQ(matrix_rows(T.get()), (Rows{{0, -7, -8}, {0, -11, -12}, {0, 0, 0}}));
}

TEST(MatrixAddons, SplitKeepsOrder) {
  MatrixOwner M = make_matrix({{1, 1, 0}, {0, 1, -1}, {1, -1, 3}, {0, 2, 0}}, 3);
  Matrix *eqs = nullptr, *ineqs = nullptr;
  // Rows are split on column 0: a 0 there marks an equality and any other value an inequality.
  // Each output keeps the rows in their input order.
  split_constraints(M.get(), &eqs, &ineqs);
  MatrixOwner E(eqs), I(ineqs);
  EXPECT_EQ(matrix_rows(E.get()), (Rows{{0, 1, -1}, {0, 2, 0}}));
  EXPECT_EQ(matrix_rows(I.get()), (Rows{{1, 1, 0}, {1, -1, 3}}));
}

// ---- eliminating ----------------------------------------------------------------

TEST(MatrixAddons, EliminateVariableWithEquality) {
  struct Case {
    Row e, v, expected;
  } cases[] = {
      // L = 6, mv = 2, me = 3, f = -3.
      {{0, 2, 1, -3}, {1, 3, 0, 4}, {1, 0, -3, 17}},
      // mv = -2: the equality is taken with the other sign, f = 3.
      {{0, 2, 1, -3}, {1, -3, 0, 4}, {1, 0, 3, -1}},
      // Nothing to remove: the row stays.
      {{0, 2, 1, -3}, {1, 0, 5, 4}, {1, 0, 5, 4}},
      // An equality victim keeps its kind column.
      {{0, 1, 1, 0}, {0, 2, 0, 1}, {0, 0, -2, 1}},
  };
  for (const Case &c : cases) {
    MatrixOwner E = make_matrix({c.e}, 4), V = make_matrix({c.v}, 4);
    // The two 0s after each matrix are row indices; the last 0 is variable 0, which is column 1,
    // just after the kind column. The victim's multiplier stays positive, so an inequality keeps
    // its direction.
    eliminate_var_with_constr(E.get(), 0, V.get(), 0, 0);
    EXPECT_EQ(matrix_rows(V.get()), (Rows{c.expected}));
    // The equality row itself is never modified.
    EXPECT_EQ(matrix_rows(E.get()), (Rows{c.e}));
  }
  // |V| times 2 leaves the range.
  MatrixOwner E = make_matrix({{0, 2, 0}}, 3), V = make_matrix({{1, 3, Value(1) << 62}}, 3);
  // With coefficients 2 and 3 the victim is scaled by 2, and 2 × 2^62 overflows a 64-bit Value.
  // The helper returns the name the error is raised under, here eliminate_var_with_constr.
  EXPECT_EQ(raised_from([&] { eliminate_var_with_constr(E.get(), 0, V.get(), 0, 0); }), "eliminate_var_with_constr");
}

TEST(MatrixAddons, EliminateFirstVariables) {
  // x + y - p = 0, x - y - 1 = 0 with x >= 0 and y + p >= 0: x = (p + 1) / 2
  // and y = (p - 1) / 2 leave p + 1 >= 0 and 3p - 1 >= 0 (twice the originals).
  MatrixOwner Eqs = make_matrix({{0, 1, 1, -1, 0}, {0, 1, -1, 0, -1}}, 5);
  MatrixOwner Ineqs = make_matrix({{1, 1, 0, 0, 0}, {1, 0, 1, 1, 0}}, 5);
  // A return of 1 reports that the leading variables were eliminated. The equalities are left in
  // echelon form: the second row becomes (x - y - 1) - (x + y - p) = -2y + p - 1, with no x.
  EXPECT_EQ(Constraints_eliminateFirstVars(Eqs.get(), Ineqs.get()), 1);
  EXPECT_EQ(matrix_rows(Eqs.get()), (Rows{{0, 1, 1, -1, 0}, {0, 0, -2, 1, -1}}));
  EXPECT_EQ(matrix_rows(Ineqs.get()), (Rows{{1, 0, 0, 1, 1}, {1, 0, 0, 3, -1}}));

  // The first variable occurs in no equality.
  MatrixOwner E2 = make_matrix({{0, 0, 1, 2}}, 4), I2 = make_matrix({{1, 1, 1, 0}}, 4);
  // A return of 0 leaves both matrices untouched.
  EXPECT_EQ(Constraints_eliminateFirstVars(E2.get(), I2.get()), 0);
  EXPECT_EQ(matrix_rows(E2.get()), (Rows{{0, 0, 1, 2}}));
  EXPECT_EQ(matrix_rows(I2.get()), (Rows{{1, 1, 1, 0}}));
}

TEST(MatrixAddons, CompressLastColumns) {
  // The last two entries (3, 4) times ((1, 1), (0, 1)) give (3, 7).
  MatrixOwner M = make_matrix({{1, 2, 3, 4}, {0, 1, 0, 1}}, 4);
  MatrixOwner T = make_matrix({{1, 1}, {0, 1}}, 2);
  // Only the last T-width entries of each row are replaced, by that row slice times T. The second
  // row (0, 1) maps to (0·1 + 1·0, 0·1 + 1·1) = (0, 1), so it is unchanged.
  mpolyhedron_compress_last_vars(M.get(), T.get());
  EXPECT_EQ(matrix_rows(M.get()), (Rows{{1, 2, 3, 7}, {0, 1, 0, 1}}));
  MatrixOwner Wide = make_matrix({{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}},
                                 5);
  // A compression wider than the rows is rejected with a message on standard error and no change
  // to M, as the check after it shows.
  std::string err = capture_stderr([&] { mpolyhedron_compress_last_vars(M.get(), Wide.get()); });
  EXPECT_EQ(err, "?mpolyhedron_compress_last_vars: compression wider than the constraint rows\n");
  EXPECT_EQ(matrix_rows(M.get()), (Rows{{1, 2, 3, 7}, {0, 1, 0, 1}}));
}

// ---- choosing what to eliminate -----------------------------------------------

TEST(MatrixAddons, EliminableVariables) {
  struct Case {
    Rows eqs;
    unsigned width, start, end;
    // Bit j-1 of the mask stands for column j. The range start..end is inclusive. The result is 0
    // when the candidates cannot give each equality its own independent column.
    unsigned long long mask;
  } cases[] = {
      {{{0, 0, 2, 1, 5}}, 5, 1, 2, 2},                      // column 1 is 0: column 2
      {{{0, 1, 1, 0}}, 4, 1, 1, 1},
      {{{0, 1, 2, 0, 0}, {0, 2, 4, 1, 0}}, 5, 1, 3, 5},     // columns 1, 2 dependent: 1 and 3
      {{{0, 1, 2, 0, 0}, {0, 2, 4, 1, 0}}, 5, 1, 2, 0},     // only the dependent pair
      {{{0, 1, 2, 0, 0}, {0, 2, 4, 1, 0}}, 5, 1, 1, 0},     // more rows than candidates
      {{{0, 0, 0, 1, 0}}, 5, 1, 2, 0},                      // the candidates are all 0
  };
  for (const Case &c : cases) {
    MatrixOwner E = make_matrix(c.eqs, c.width);
    // On failure the candidate range is streamed, to tell the cases apart.
    EXPECT_EQ(eliminable_vars(E.get(), c.start, c.end), c.mask) << c.start << ".." << c.end;
  }
}

TEST(MatrixAddons, EliminationPermutations) {
  // Two variables, one parameter, equality y + 3 = 0: y first, p, then x.
  MatrixOwner E = make_matrix({{0, 0, 1, 0, 3}}, 5);
  // perm[i] is the new position of old column i+1. Here y goes to 0, p to 1 and x to 2, and the
  // constant keeps its last index 3. The length is NbColumns - 1, since the kind column is not
  // permuted.
  MallocOwner<unsigned[]> perm(elimination_permutation(E.get(), 1));
  ASSERT_TRUE(perm);
  EXPECT_EQ(as_vector(perm.get(), 4), (std::vector<unsigned>{2, 0, 1, 3}));
  // The inverse maps new positions back: position 0 holds old index 1 (y), position 1 holds old
  // index 2 (p), and position 2 holds old index 0 (x).
  MallocOwner<unsigned[]> inverse(permutation_inverse(perm.get(), 4));
  EXPECT_EQ(as_vector(inverse.get(), 4), (std::vector<unsigned>{1, 2, 0, 3}));
  MatrixOwner P(Constraints_permuteCopy(E.get(), perm.get()));
  EXPECT_EQ(matrix_rows(P.get()), (Rows{{0, 1, 0, 0, 3}}));

  // The equality involves the parameter only: nothing to eliminate.
  MatrixOwner F = make_matrix({{0, 0, 0, 1, 3}}, 5);
  // A null result means no variable column can be eliminated.
  EXPECT_EQ(elimination_permutation(F.get(), 1), nullptr);

  // Two equalities over three variables and two parameters: x1 and x2 are
  // dependent columns, so x1 and x3 are eliminated.
  MatrixOwner G = make_matrix({{0, 1, 2, 0, 1, 0, 0}, {0, 2, 4, 1, 0, 1, 0}}, 7);
  MallocOwner<unsigned[]> perm2(elimination_permutation(G.get(), 2));
  // The eliminated x1 and x3 take positions 0 and 1, then come p1 and p2, then the remaining x2 at
  // 4, with the constant last.
  EXPECT_EQ(as_vector(perm2.get(), 6), (std::vector<unsigned>{0, 4, 1, 2, 3, 5}));

  // Variables 0 and 2 of four listed out of order, one parameter.
  unsigned elim[] = {2, 0};
  // The 5 counts variables and parameters together, so the permutation has 6 entries. Kept
  // variables 1 and 3 come first, then the parameter, then the eliminated variables in index order
  // (0 then 2) regardless of list order, and the constant stays last.
  MallocOwner<unsigned[]> last(elimination_permutation_last(elim, 2, 5, 1));
  EXPECT_EQ(as_vector(last.get(), 6), (std::vector<unsigned>{3, 0, 4, 1, 2, 5}));

  // Into a caller's matrix of the same shape.
  MatrixOwner Into = make_matrix({{9, 9, 9, 9, 9}}, 5);
  Matrix *into = Into.get();
  // The caller's matrix must match C's shape exactly; the death test below checks equality, not
  // "at least".
  Constraints_permute(E.get(), perm.get(), &into);
  EXPECT_EQ(matrix_rows(Into.get()), (Rows{{0, 1, 0, 0, 3}}));

  // bit_count counts set bits, for example 0xF0F0 has 8 and ~0ULL all 64.
  for (auto [x, n] : {std::pair{0ULL, 0u}, {1ULL, 1u}, {0xF0F0ULL, 8u}, {~0ULL, 64u}}) EXPECT_EQ(bit_count(x), n);
}

// ---- further operations -------------------------------------------------------

TEST(MatrixAddons, TransformationInverseExpandPermute) {
  MatrixOwner T = make_matrix({{2, 0}, {0, 3}}, 2);
  Matrix *inv = nullptr;
  Value g = 0;
  // The result satisfies T·inv = g·Id: diag(2, 3) gives diag(3, 2) with g = 6. T itself is left
  // unchanged.
  mtransformation_inverse(T.get(), &inv, &g);
  EXPECT_EQ(matrix_rows(owned(inv).get()), (Rows{{3, 0}, {0, 2}}));
  EXPECT_EQ(g, 6);
  EXPECT_EQ(matrix_rows(T.get()), (Rows{{2, 0}, {0, 3}}));

  // ((1, 1), (0, 2))^-1 = ((1, -1/2), (0, 1/2)).
  MatrixOwner U = make_matrix({{1, 1}, {0, 2}}, 2);
  mtransformation_inverse(U.get(), &inv, &g);
  EXPECT_EQ(matrix_rows(owned(inv).get()), (Rows{{2, -1}, {0, 1}}));
  EXPECT_EQ(g, 2);

  MatrixOwner S = make_matrix({{1, 2}, {2, 4}}, 2);
  mtransformation_inverse(S.get(), &inv, &g);
  // A singular matrix, here with row 2 twice row 1, yields a null inverse.
  EXPECT_EQ(inv, nullptr);

  // T.inv = g.Id with g the least such multiplier, on seeded random matrices.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coef(-5, 5), size(1, 4);
  for (int trial = 0; trial < 200; trial++) {
    const unsigned n = size(rng);
    Rows rows(n, Row(n));
    for (auto &r : rows)
      for (auto &v : r) v = coef(rng);
    MatrixOwner R = make_matrix(rows, n);
    Matrix *ri = nullptr;
    Value rg = 0;
    mtransformation_inverse(R.get(), &ri, &rg);
    MatrixOwner RI(ri);
    // A random matrix may be singular; those trials check nothing.
    if (!RI) continue;  // singular
    ASSERT_GT(rg, 0);
    Value common = 0;
    for (unsigned i = 0; i < n; i++)
      for (unsigned j = 0; j < n; j++) {
        Value s = 0;
        for (unsigned l = 0; l < n; l++) s += rows[i][l] * RI->p[l][j];
        EXPECT_EQ(s, i == j ? rg : 0);
        // The gcd of every entry of the inverse is accumulated here. Together with g it must be 1,
        // otherwise a smaller multiplier would also work.
        Gcd(common, RI->p[i][j], &common);
      }
    // common stays 0 only if every entry is 0. That case is counted as passing.
    EXPECT_EQ(common == 0 ? 1 : Value(0) + std::gcd(common, rg), 1) << "g is not the least multiplier";
  }

  MatrixOwner M = make_matrix({{2, 1}, {0, 3}}, 2);
  // Widening to 3 puts an identity block at the top-left and the original 2×2 at the bottom-right.
  MatrixOwner X(mtransformation_expand_left_to_dim(M.get(), 3));
  EXPECT_EQ(matrix_rows(X.get()), (Rows{{1, 0, 0}, {0, 2, 1}, {0, 0, 3}}));

  MatrixOwner N = make_matrix({{1, 2}, {3, 4}}, 2);
  unsigned swap[] = {1, 0};
  // Rows and columns are both permuted, result[i][j] = N[perm[i]][perm[j]]: entry (0, 0) is
  // N[1][1] = 4 and entry (0, 1) is N[1][0] = 3.
  MatrixOwner Pm(mtransformation_permute(N.get(), swap));
  EXPECT_EQ(matrix_rows(Pm.get()), (Rows{{4, 3}, {2, 1}}));
}

TEST(MatrixAddons, RowGcdsInflateDeflate) {
  MatrixOwner M = make_matrix({{1, 2, 4, 6}, {0, 0, 0, 0}, {1, -3, 9, 3}}, 4);
  ::testing::internal::CaptureStdout();
  // Each row is divided by the gcd of its entries from column 1 on, so the kind column keeps its
  // value. Every gcd is printed to standard output. An all-zero row reports 1 and stays as it was.
  Constraints_divideRowGcds(M.get());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " gcd[0] = 2\n gcd[1] = 1\n gcd[2] = 3\n");
  EXPECT_EQ(matrix_rows(M.get()), (Rows{{1, 1, 2, 3}, {0, 0, 0, 0}, {1, -1, 3, 1}}));

  // Variables in columns 1 and 2, one parameter, constant last.
  MatrixOwner I = make_matrix({{1, 2, -3, 5, 1}, {1, -1, -1, 0, 0}}, 5);
  // With columns 1 and 2 as variables, the constant gains the magnitudes of the negative variable
  // coefficients: row 1 adds 3, so 1 becomes 4, and row 2 adds 1 + 1, so 0 becomes 2. The
  // parameter coefficient 5 is ignored.
  Constraints_inflate(I.get(), 1);
  EXPECT_EQ(matrix_rows(I.get()), (Rows{{1, 2, -3, 5, 4}, {1, -1, -1, 0, 2}}));
  MatrixOwner D = make_matrix({{1, 2, -3, 5, 1}, {1, -1, -1, 0, 0}}, 5);
  // Deflating subtracts the positive variable coefficients instead: row 1 loses 2, so 1 becomes
  // -1, and row 2 has none, so it stays 0.
  Constraints_deflate(D.get(), 1);
  EXPECT_EQ(matrix_rows(D.get()), (Rows{{1, 2, -3, 5, -1}, {1, -1, -1, 0, 0}}));
}

// The kernel basis: M.K = 0, K of full column rank m - rank(M), and
// saturated (its transpose's column Hermite form has unit pivots), on seeded
// random matrices.
TEST(MatrixAddons, IntegerKernelProperties) {
  MatrixOwner Full = make_matrix({{1, 0}, {0, 1}}, 2);
  // A full-rank matrix gives an m×0 kernel, which is still allocated.
  MatrixOwner K0(Matrix_integerKernel(Full.get()));
  EXPECT_EQ(K0->NbRows, 2u);
  EXPECT_EQ(K0->NbColumns, 0u);

  std::mt19937 rng(16);
  std::uniform_int_distribution<int> coef(-4, 4), size(1, 4);
  for (int trial = 0; trial < 300; trial++) {
    // m is at least 2, so every trial has a constant-free column left to vary.
    const unsigned n = size(rng), m = size(rng) + 1;
    Rows rows(n, Row(m));
    for (auto &r : rows)
      for (auto &v : r) v = coef(rng);
    // Every fifth trial repeats row 0, forcing a rank drop.
    if (trial % 5 == 0 && n > 1) rows[n - 1] = rows[0];  // a dependent row
    MatrixOwner M = make_matrix(rows, m);
    MatrixOwner K(Matrix_integerKernel(M.get()));
    ASSERT_TRUE(K);
    ASSERT_EQ(K->NbRows, m);
    Matrix *h = nullptr;
    DomRightHermite(M.get(), &h, nullptr, nullptr);
    MatrixOwner H(h);
    unsigned rank = 0;
    // The rank is taken as the count of nonzero rows of the Hermite form.
    for (unsigned i = 0; i < n; i++) rank += !Vector_IsZero(H->p[i], m);
    ASSERT_EQ(K->NbColumns, m - rank);
    if (K->NbColumns == 0) continue;
    for (unsigned i = 0; i < n; i++)
      for (unsigned j = 0; j < K->NbColumns; j++) {
        Value s = 0;
        for (unsigned l = 0; l < m; l++) s += rows[i][l] * K->p[l][j];
        EXPECT_EQ(s, 0);
      }
    MatrixOwner KT(Matrix_Transposed(K.get()));
    Matrix *hk = nullptr;
    DomLeftHermite(KT.get(), &hk, nullptr, nullptr);
    MatrixOwner HK(hk);
    unsigned pivots = 0;
    // A unit diagonal throughout the Hermite form of K's transpose is the saturation test the
    // comment above describes.
    for (unsigned i = 0; i < HK->NbRows; i++) pivots += HK->p[i][i] == 1;
    EXPECT_EQ(pivots, K->NbColumns) << "kernel basis not saturated";
  }
}

// ---- assertions ---------------------------------------------------------------

TEST(MatrixAddonsDeath, SizeAssertions) {
  MatrixOwner Small = make_matrix({{0, 0}, {0, 0}}, 2);
  MatrixOwner M = make_matrix({{0, 1, 2, 3}, {0, 4, 5, 6}}, 4);
  Matrix *small = Small.get();
  // A caller-supplied matrix smaller than dim is rejected by assertion, not reallocated.
  EXPECT_DEATH(Matrix_identity(3, &small),
               assertion_report("void Matrix_identity(unsigned int, Matrix **)",
                                "(*I)->NbRows>=dim && (*I)->NbColumns>=dim"));
  EXPECT_DEATH(
      {
        Matrix *s = nullptr;
        Matrix_subMatrix(M.get(), 0, 0, 3, 2, &s);
      },
      assertion_report("void Matrix_subMatrix(Matrix *, unsigned int, unsigned int, unsigned int, unsigned int, "
                       "Matrix **)",
                       "er<=M->NbRows && ec<=M->NbColumns"));
  // A caller's matrix too small for the copy.
  EXPECT_DEATH(Matrix_subMatrix(M.get(), 0, 0, 2, 3, &small),
               assertion_report("void Matrix_subMatrix(Matrix *, unsigned int, unsigned int, unsigned int, "
                                "unsigned int, Matrix **)",
                                "(*sub)->NbRows>=er-sr && (*sub)->NbColumns>=ec-sc"));
  EXPECT_DEATH(Matrix_clone(M.get(), &small),
               assertion_report("void Matrix_clone(Matrix *, Matrix **)",
                                "(*Cl)->NbRows>=M->NbRows && (*Cl)->NbColumns>=M->NbColumns"));
  MatrixOwner NotSquare = make_matrix({{1, 0, 0}, {0, 1, 0}}, 3);
  EXPECT_DEATH(mpolyhedron_compress_last_vars(M.get(), NotSquare.get()),
               assertion_report("void mpolyhedron_compress_last_vars(Matrix *, Matrix *)",
                                "compression->NbRows==compression->NbColumns"));
  const std::string eliminable = "unsigned long long eliminable_vars(Matrix *, unsigned int, unsigned int)";
  // The range must start after the kind column and end before the last column: start 0 fails, and
  // end 3 of 4 columns fails because it is the constant column.
  EXPECT_DEATH(eliminable_vars(M.get(), 0, 1), assertion_report(eliminable, "start>0 && end < Eqs->NbColumns-1"));
  EXPECT_DEATH(eliminable_vars(M.get(), 1, 3), assertion_report(eliminable, "start>0 && end < Eqs->NbColumns-1"));
  MatrixOwner Zero = make_matrix({{0, 0, 0, 0}}, 4);
  // An all-zero equality row is rejected outright.
  EXPECT_DEATH(eliminable_vars(Zero.get(), 1, 2),
               assertion_report(eliminable, "!Vector_IsZero(Eqs->p[i], Eqs->NbColumns)"));
  unsigned perm[] = {0, 1, 2};
  EXPECT_DEATH(Constraints_permute(M.get(), perm, &small),
               assertion_report("void Constraints_permute(Matrix *, unsigned int *, Matrix **)",
                                "(*Cp)->NbRows == C->NbRows && (*Cp)->NbColumns==C->NbColumns"));
  const std::string expand = "Matrix *mtransformation_expand_left_to_dim(Matrix *, int)";
  // The new dimension may not be smaller than the matrix's width.
  EXPECT_DEATH(mtransformation_expand_left_to_dim(Small.get(), 1), assertion_report(expand, "new_dim>=M->NbColumns"));
  EXPECT_DEATH(mtransformation_expand_left_to_dim(NotSquare.get(), 4),
               assertion_report(expand, "M->NbRows==M->NbColumns"));
  // Only square transformations can be permuted.
  EXPECT_DEATH(mtransformation_permute(NotSquare.get(), perm),
               assertion_report("Matrix *mtransformation_permute(Matrix *, unsigned int *)",
                                "transf->NbRows==transf->NbColumns"));
}

}  // namespace
