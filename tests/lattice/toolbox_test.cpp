// The integer-matrix toolbox: lcm, copies, transposes, row and column moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <string>

#include "hedrona/lattice.h"
#include "testing.h"

using testing_support::capture_stderr;
using testing_support::make_matrix;
using testing_support::matrix_rows;
using testing_support::MatrixOwner;
using testing_support::Row;
using testing_support::Rows;

using testing_support::raised_from;

namespace {

// 3 x 4 with entries 10 * row + column, so that every entry tells where it
// came from.
const Rows kGrid = {{0, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}};

// Every row pointer still points at its place in the block.
::testing::AssertionResult rows_in_place(const Matrix *m) {
  // A matrix with no columns has no positions in the block to compare, so it passes whatever its
  // row pointers hold.
  if (m->NbColumns == 0) return ::testing::AssertionSuccess();
  // Row i must start i * NbColumns values into p_init; a rearrangement that moved row pointers
  // instead of values would fail here.
  for (unsigned i = 0; i < m->NbRows; i++)
    if (m->p[i] != m->p_init + (size_t)i * m->NbColumns) return ::testing::AssertionFailure() << "row " << i;
  return ::testing::AssertionSuccess();
}

MatrixOwner random_matrix(std::mt19937_64 &rng, unsigned n, unsigned m) {
  MatrixOwner a(Matrix_Alloc(n, m));
  for (unsigned i = 0; i < n; i++)
    for (unsigned j = 0; j < m; j++) a->p[i][j] = (Value)(rng() % 2001) - 1000;
  return a;
}

}  // namespace

// ---- Lcm3 and Lcm_Alloc -----------------------------------------------------------

TEST(Lcm3, Table) {
  // When either argument is 0 the other comes back with its sign, e.g. (0, -6) gives -6 and
  // (VALUE_MIN, 0) gives VALUE_MIN. Otherwise the result is non-negative, e.g. (-4, -6) gives 12.
  struct Case {
    Value a, b, lcm;
  } cases[] = {
      {0, 0, 0},   {0, -6, -6}, {4, 0, 4},   {-4, 6, 12}, {4, 6, 12},        {-4, -6, 12},
      {7, 7, 7},   {1, -1, 1},  {-5, 1, 5},  {6, 3, 6},   {VALUE_MIN, 0, VALUE_MIN},
      {0, VALUE_MAX, VALUE_MAX}, {3037000499L, 3037000499L, 3037000499L},
  };
  for (const Case &c : cases) {
    // out starts at -99 so that a call which never writes its result is caught.
    Value out = -99;
    Lcm3(c.a, c.b, &out);
    EXPECT_EQ(out, c.lcm) << "Lcm3(" << c.a << ", " << c.b << ")";
  }
}

TEST(Lcm3, CheckedProductOfMagnitudesRaises) {
  Value out;
  // Lcm3 raises when |a| is not below floor(VALUE_MAX / |b|), even if the product would fit. For
  // (2^62 - 1, 2) the bound is floor((2^63 - 1) / 2) = 2^62 - 1, which |a| equals, so it raises
  // although 2^63 - 2 fits. The test is not symmetric, as the last two cases show.
  struct Case {
    Value a, b;
    const char *raiser;
  } cases[] = {
      {(1L << 62) - 1, 2, "Lcm3"},  // the product fits, the conservative test does not
      {2, (1L << 62) - 1, "Lcm3"},
      {VALUE_MIN, 1, "Lcm3"},
      {1, VALUE_MIN, "Lcm3"},
      {-3037000499L, 3037000499L, ""},  // a * a fits for a = floor(sqrt(2^63 - 1))
      {VALUE_MAX - 1, 1, ""},           // |a| = MAX - 1 < floor(MAX / 1)
      {1, VALUE_MAX - 1, "Lcm3"},       // 1 >= floor(MAX / (MAX - 1))
  };
  for (const Case &c : cases)
    EXPECT_EQ(raised_from([&] { Lcm3(c.a, c.b, &out); }), c.raiser) << c.a << " " << c.b;
}

TEST(Lcm3, AgreesWithStandardLcmOnRandomValues) {
  std::mt19937_64 rng(8101);
  for (int iter = 0; iter < 20000; iter++) {
    int bits = 1 + (int)(rng() % 30);
    // Each value is a difference of two numbers of at most 30 bits, so |a| and |b| stay below 2^30
    // and their product below 2^60, away from the overflow check.
    Value a = (Value)(rng() >> (64 - bits)) - (Value)(rng() >> (64 - bits));
    Value b = (Value)(rng() >> (64 - bits)) - (Value)(rng() >> (64 - bits));
    Value out;
    Lcm3(a, b, &out);
    // std::lcm gives 0 when either argument is 0, whereas Lcm3 returns the other argument, so that
    // case is compared separately.
    if (a == 0 || b == 0)
      EXPECT_EQ(out, a == 0 ? b : a);
    else
      EXPECT_EQ(out, std::lcm(a, b)) << a << " " << b;
  }
}

TEST(Lcm_Alloc, ReturnsAHeapValue) {
  // The result is heap-allocated and released with free.
  Value *l = Lcm_Alloc(-4, 6);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(*l, 12);
  free(l);
  l = Lcm_Alloc(0, -6);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(*l, -6);
  free(l);
  // An overflow inside leaks nothing (the sanitizer build checks).
  l = nullptr;
  // When Lcm3 raises, Lcm_Alloc never returns, so the assignment does not happen and l stays null.
  EXPECT_EQ(raised_from([&] { l = Lcm_Alloc((1L << 62) - 1, 2); }), "Lcm3");
  EXPECT_EQ(l, nullptr);
}

// ---- construction and copying -------------------------------------------------------

TEST(Toolbox, ConstructionsOfTheGrid) {
  // make builds a new matrix from its argument; columns is the expected width. For
  // Matrix_DeleteColumns(m, c, k), k columns are removed starting at c, and k = 0 gives a copy.
  // Rotating forward moves the last row to the top and the last column to the front. Any direction
  // other than 1 rotates back, moving the first row and column to the end.
  struct Case {
    const char *what;
    std::function<Matrix *(const Matrix *)> make;
    Rows expected;
    unsigned columns;
  } cases[] = {
      {"duplicate", Matrix_Duplicate, kGrid, 4},
      {"transposed", Matrix_Transposed, {{0, 10, 20}, {1, 11, 21}, {2, 12, 22}, {3, 13, 23}}, 3},
      {"append zero row", Matrix_AppendZeroRow, {{0, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}, {0, 0, 0, 0}}, 4},
      {"append zero column", Matrix_AppendZeroColumn, {{0, 1, 2, 3, 0}, {10, 11, 12, 13, 0}, {20, 21, 22, 23, 0}}, 5},
      {"delete row 0", [](const Matrix *m) { return Matrix_DeleteRow(m, 0); }, {{10, 11, 12, 13}, {20, 21, 22, 23}}, 4},
      {"delete row 1", [](const Matrix *m) { return Matrix_DeleteRow(m, 1); }, {{0, 1, 2, 3}, {20, 21, 22, 23}}, 4},
      {"delete row 2", [](const Matrix *m) { return Matrix_DeleteRow(m, 2); }, {{0, 1, 2, 3}, {10, 11, 12, 13}}, 4},
      {"delete column 0", [](const Matrix *m) { return Matrix_DeleteColumn(m, 0); },
       {{1, 2, 3}, {11, 12, 13}, {21, 22, 23}}, 3},
      {"delete column 3", [](const Matrix *m) { return Matrix_DeleteColumn(m, 3); },
       {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}}, 3},
      {"delete columns 1..2", [](const Matrix *m) { return Matrix_DeleteColumns(m, 1, 2); },
       {{0, 3}, {10, 13}, {20, 23}}, 2},
      {"delete columns 2..3", [](const Matrix *m) { return Matrix_DeleteColumns(m, 2, 2); },
       {{0, 1}, {10, 11}, {20, 21}}, 2},
      {"delete no column", [](const Matrix *m) { return Matrix_DeleteColumns(m, 1, 0); }, kGrid, 4},
      {"drop last row and column", Matrix_DropLastRowColumn, {{0, 1, 2}, {10, 11, 12}}, 3},
      {"resize to 2", [](const Matrix *m) { return Matrix_ResizeSquare(m, 2); }, {{0, 1}, {10, 11}}, 2},
      {"rotate forward", [](const Matrix *m) { return Matrix_RotateHomogeneous(m, 1); },
       {{23, 20, 21, 22}, {3, 0, 1, 2}, {13, 10, 11, 12}}, 4},
      {"rotate back", [](const Matrix *m) { return Matrix_RotateHomogeneous(m, 0); },
       {{11, 12, 13, 10}, {21, 22, 23, 20}, {1, 2, 3, 0}}, 4},
      {"rotate back, any direction but 1", [](const Matrix *m) { return Matrix_RotateHomogeneous(m, -7); },
       {{11, 12, 13, 10}, {21, 22, 23, 20}, {1, 2, 3, 0}}, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto M = make_matrix(kGrid, 4);
    // R owns the new matrix; the argument M is a separate matrix that must come through untouched.
    MatrixOwner R(c.make(M.get()));
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->NbColumns, c.columns);
    EXPECT_EQ(matrix_rows(R.get()), c.expected);
    EXPECT_TRUE(rows_in_place(R.get()));
    EXPECT_EQ(matrix_rows(M.get()), kGrid);  // the argument is left alone
  }
}

TEST(Toolbox, IdentityAndResizeSquare) {
  // Matrix_NewIdentity(0) is expected to give a 0 x 0 matrix rather than null.
  MatrixOwner I3(Matrix_NewIdentity(3)), I5(Matrix_NewIdentity(5)), I0(Matrix_NewIdentity(0));
  EXPECT_EQ(matrix_rows(I3.get()), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(I0->NbRows, 0u);
  EXPECT_EQ(I0->NbColumns, 0u);
  // Growing a square keeps the leading block and pads with identity, so growing I3 to 5 must equal
  // I5.
  MatrixOwner grown(Matrix_ResizeSquare(I3.get(), 5));
  EXPECT_EQ(matrix_rows(grown.get()), matrix_rows(I5.get()));

  auto M = make_matrix({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}, {16, 17, 18, 19, 20}, {21, 22, 23, 24, 25}}, 5);
  MatrixOwner shrunk(Matrix_ResizeSquare(M.get(), 3));
  EXPECT_EQ(matrix_rows(shrunk.get()), (Rows{{1, 2, 3}, {6, 7, 8}, {11, 12, 13}}));
  MatrixOwner same(Matrix_ResizeSquare(M.get(), 5));
  EXPECT_EQ(matrix_rows(same.get()), matrix_rows(M.get()));

  // Padding keeps the leading block and adds identity rows and columns.
  auto S = make_matrix({{2, 3}, {4, 5}}, 2);
  MatrixOwner padded(Matrix_ResizeSquare(S.get(), 4));
  EXPECT_EQ(matrix_rows(padded.get()), (Rows{{2, 3, 0, 0}, {4, 5, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}));
  // Growing a 0 x 0 matrix to 2 has no leading block to keep and gives I2.
  MatrixOwner none(Matrix_Alloc(0, 0)), from_empty(Matrix_ResizeSquare(none.get(), 2));
  EXPECT_EQ(matrix_rows(from_empty.get()), (Rows{{1, 0}, {0, 1}}));
}

TEST(Toolbox, EmptyShapes) {
  MatrixOwner wide(Matrix_Alloc(0, 3)), tall(Matrix_Alloc(2, 0));
  // A 0 x 3 transposes to 3 x 0: the dimensions swap even with no entries.
  MatrixOwner t(Matrix_Transposed(wide.get()));
  EXPECT_EQ(t->NbRows, 3u);
  EXPECT_EQ(t->NbColumns, 0u);
  MatrixOwner r(Matrix_AppendZeroRow(wide.get()));
  EXPECT_EQ(matrix_rows(r.get()), (Rows{{0, 0, 0}}));
  MatrixOwner c(Matrix_AppendZeroColumn(tall.get()));
  EXPECT_EQ(matrix_rows(c.get()), (Rows{{0}, {0}}));
  MatrixOwner d(Matrix_Duplicate(tall.get()));
  EXPECT_EQ(d->NbRows, 2u);
  EXPECT_EQ(d->NbColumns, 0u);
  // Rotating a matrix with no rows keeps its 3 columns.
  MatrixOwner rot(Matrix_RotateHomogeneous(wide.get(), 1));
  EXPECT_EQ(rot->NbColumns, 3u);
  Matrix_SwapRows(tall.get(), 0, 1);  // nothing to exchange
}

TEST(Toolbox, RandomShapesRoundTrip) {
  std::mt19937_64 rng(8102);
  for (int iter = 0; iter < 300; iter++) {
    unsigned n = 1 + rng() % 6, m = 1 + rng() % 6;
    MatrixOwner M = random_matrix(rng, n, m);
    const Rows rows = matrix_rows(M.get());
    SCOPED_TRACE(::testing::Message() << "iteration " << iter);

    MatrixOwner fwd(Matrix_RotateHomogeneous(M.get(), 1)), back(Matrix_RotateHomogeneous(fwd.get(), 0));
    EXPECT_EQ(matrix_rows(back.get()), rows);
    MatrixOwner t(Matrix_Transposed(M.get())), tt(Matrix_Transposed(t.get()));
    EXPECT_EQ(matrix_rows(tt.get()), rows);

    // Deleting what was appended gives the matrix back.
    MatrixOwner zr(Matrix_AppendZeroRow(M.get())), dr(Matrix_DeleteRow(zr.get(), (int)n));
    EXPECT_EQ(matrix_rows(dr.get()), rows);
    MatrixOwner zc(Matrix_AppendZeroColumn(M.get())), dc(Matrix_DeleteColumn(zc.get(), (int)m));
    EXPECT_EQ(matrix_rows(dc.get()), rows);

    // Deleting a row or a block of columns keeps the others in order.
    int r = (int)(rng() % n);
    MatrixOwner del(Matrix_DeleteRow(M.get(), r));
    Rows expected = rows;
    expected.erase(expected.begin() + r);
    EXPECT_EQ(matrix_rows(del.get()), expected);
    // c lies in 0..m-1 and k in 0..m-c, so c + k never passes m and k = 0 occurs.
    int c = (int)(rng() % m), k = (int)(rng() % (m - c + 1));
    MatrixOwner delc(Matrix_DeleteColumns(M.get(), c, k));
    expected = rows;
    for (Row &row : expected) row.erase(row.begin() + c, row.begin() + c + k);
    EXPECT_EQ(matrix_rows(delc.get()), expected);

    // Moving a row to the bottom and the last row back to where it was.
    MatrixOwner moved(Matrix_Duplicate(M.get()));
    r = (int)(rng() % n);
    // Row r moves to the bottom and the rows after it move up by one, which is what std::rotate
    // over r..n does to the expected table.
    Matrix_RowToBottom(moved.get(), r);
    expected = rows;
    std::rotate(expected.begin() + r, expected.begin() + r + 1, expected.end());
    EXPECT_EQ(matrix_rows(moved.get()), expected);
    // Adjacent swaps from the bottom carry the moved row back up to r.
    for (int i = (int)n - 1; i > r; i--) Matrix_SwapRows(moved.get(), i, i - 1);
    EXPECT_EQ(matrix_rows(moved.get()), rows);
    c = (int)(rng() % m);
    // Column c goes to the end, then back to the front, then to the end again, so ColumnToFront
    // and ColumnToEnd must undo each other; the swaps then bring it from m-1 down to c.
    Matrix_ColumnToEnd(moved.get(), c);
    Matrix_ColumnToFront(moved.get(), (int)m - 1);
    Matrix_ColumnToEnd(moved.get(), 0);
    for (int j = (int)m - 1; j > c; j--) Matrix_SwapColumns(moved.get(), j, j - 1);
    EXPECT_EQ(matrix_rows(moved.get()), rows);
    EXPECT_TRUE(rows_in_place(moved.get()));
  }
}

// ---- in-place rearrangements -----------------------------------------------------------

TEST(Toolbox, RearrangementsOfTheGrid) {
  // Each move places one row or column where the call names and keeps the others in their order;
  // moving an item to where it already is changes nothing.
  struct Case {
    const char *what;
    std::function<void(Matrix *)> apply;
    Rows expected;
  } cases[] = {
      {"swap rows 0, 2", [](Matrix *m) { Matrix_SwapRows(m, 0, 2); }, {{20, 21, 22, 23}, {10, 11, 12, 13}, {0, 1, 2, 3}}},
      {"swap row with itself", [](Matrix *m) { Matrix_SwapRows(m, 1, 1); }, kGrid},
      {"swap columns 1, 3", [](Matrix *m) { Matrix_SwapColumns(m, 1, 3); },
       {{0, 3, 2, 1}, {10, 13, 12, 11}, {20, 23, 22, 21}}},
      {"row 0 to bottom", [](Matrix *m) { Matrix_RowToBottom(m, 0); }, {{10, 11, 12, 13}, {20, 21, 22, 23}, {0, 1, 2, 3}}},
      {"last row to bottom", [](Matrix *m) { Matrix_RowToBottom(m, 2); }, kGrid},
      {"row 2 to top", [](Matrix *m) { Matrix_RowToTop(m, 2); }, {{20, 21, 22, 23}, {0, 1, 2, 3}, {10, 11, 12, 13}}},
      {"row 1 to top", [](Matrix *m) { Matrix_RowToTop(m, 1); }, {{10, 11, 12, 13}, {0, 1, 2, 3}, {20, 21, 22, 23}}},
      {"row 0 to top", [](Matrix *m) { Matrix_RowToTop(m, 0); }, kGrid},
      {"column 2 to front", [](Matrix *m) { Matrix_ColumnToFront(m, 2); },
       {{2, 0, 1, 3}, {12, 10, 11, 13}, {22, 20, 21, 23}}},
      {"column 0 to front", [](Matrix *m) { Matrix_ColumnToFront(m, 0); }, kGrid},
      {"column 1 to end", [](Matrix *m) { Matrix_ColumnToEnd(m, 1); },
       {{0, 2, 3, 1}, {10, 12, 13, 11}, {20, 22, 23, 21}}},
      {"last column to end", [](Matrix *m) { Matrix_ColumnToEnd(m, 3); }, kGrid},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto M = make_matrix(kGrid, 4);
    c.apply(M.get());
    EXPECT_EQ(matrix_rows(M.get()), c.expected);
    EXPECT_TRUE(rows_in_place(M.get()));
  }
}

// ---- Matrix_IsIntegral -----------------------------------------------------------------

TEST(Toolbox, IsIntegral) {
  // Every entry must be a multiple of the bottom-right corner; a zero corner accepts only all
  // zeros, and a matrix with no rows has nothing to check and gives 1.
  struct Case {
    const char *what;
    Rows m;
    unsigned columns;
    int integral;
  } cases[] = {
      {"even entries, corner 2", {{2, 4, -6}, {0, 8, 2}}, 3, 1},
      {"one odd entry", {{2, 4, -6}, {0, 7, 2}}, 3, 0},
      {"corner 1", {{3, 5}, {7, 1}}, 2, 1},
      {"negative corner", {{3, -6}, {9, -3}}, 2, 1},
      {"negative corner, non-multiple", {{3, -6}, {10, -3}}, 2, 0},
      {"corner 0, all zero", {{0, 0}, {0, 0}}, 2, 1},
      {"corner 0, a non-zero entry", {{0, 1}, {0, 0}}, 2, 0},
      {"the corner alone", {{5}}, 1, 1},
      {"minimum over -1", {{VALUE_MIN, 1}, {2, -1}}, 2, 1},
      {"no rows", {}, 3, 1},
  };
  for (const Case &c : cases) {
    auto M = make_matrix(c.m, c.columns);
    EXPECT_EQ(Matrix_IsIntegral(M.get()), c.integral) << c.what;
  }
}
