// Saturation matrices, Combine, Chernikova's step and Remove_Redundants'
// Filter, on small cases worked out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "hedrona/polyhedron.h"
#include "polyhedron_check.h"
#include "testing.h"

using namespace testing_support;

namespace {

std::vector<std::vector<unsigned>> sat_rows(const SatMatrix *S) {
  std::vector<std::vector<unsigned>> rows;
  for (int i = 0; i < S->NbRows; i++) rows.emplace_back(S->p[i], S->p[i] + S->NbColumns);
  return rows;
}

SatMatrixOwner make_sat(const std::vector<std::vector<unsigned>> &rows, int columns) {
  SatMatrixOwner S(SMAlloc((int)rows.size(), columns));
  for (size_t i = 0; i < rows.size(); i++)
    for (int w = 0; w < columns; w++) S->p[i][w] = rows[i][w];
  return S;
}

TEST(SMAlloc, RowsAreOffsetsIntoOneBlock) {
  SatMatrixOwner S(SMAlloc(3, 2));
  ASSERT_TRUE(S);
  EXPECT_EQ(S->NbRows, 3);
  EXPECT_EQ(S->NbColumns, 2);
  for (int i = 0; i < 3; i++) EXPECT_EQ(S->p[i], S->p_init + 2 * i);
  for (auto [rows, columns] : {std::pair{0, 3}, std::pair{3, 0}}) {
    SatMatrixOwner E(SMAlloc(rows, columns));
    ASSERT_TRUE(E);
    EXPECT_EQ(E->p, nullptr);
    EXPECT_EQ(E->p_init, nullptr);
    EXPECT_EQ(E->NbRows, rows);
  }
}

TEST(SatMatrix_Extend, KeepsTheWordsAndRecomputesTheWidth) {
  SatMatrixOwner S = make_sat({{0x80000000u}, {0x40000000u}}, 1);
  MatrixOwner Mat(Matrix_Alloc(32, 3));
  SatMatrix_Extend(S.get(), Mat.get(), 5);
  EXPECT_EQ(S->NbRows, 5);
  EXPECT_EQ(S->NbColumns, 1);
  EXPECT_EQ(S->p[0][0], 0x80000000u);
  EXPECT_EQ(S->p[1][0], 0x40000000u);
  for (int i = 0; i < 5; i++) EXPECT_EQ(S->p[i], S->p_init + i);
}

TEST(SatMatrix_Transpose, SwapsRowsAndBits) {
  // Two constraints, three generators: constraint 0 is left by generators 0
  // and 2, constraint 1 by generator 1.
  MatrixOwner Mat(Matrix_Alloc(2, 3)), Ray(Matrix_Alloc(3, 3));
  SatMatrixOwner S = make_sat({{0xA0000000u}, {0x40000000u}}, 1);
  SatMatrixOwner T(SatMatrix_Transpose(Mat.get(), Ray.get(), S.get()));
  EXPECT_EQ(sat_rows(T.get()), (std::vector<std::vector<unsigned>>{{0x80000000u}, {0x40000000u}, {0x80000000u}}));

  // 33 constraints need two words; constraint 32 is the top bit of word 1.
  MatrixOwner Mat33(Matrix_Alloc(33, 3)), Ray1(Matrix_Alloc(1, 3));
  std::vector<std::vector<unsigned>> rows(33, {0u});
  rows[0][0] = rows[31][0] = rows[32][0] = 0x80000000u;
  SatMatrixOwner S33 = make_sat(rows, 1);
  SatMatrixOwner T33(SatMatrix_Transpose(Mat33.get(), Ray1.get(), S33.get()));
  EXPECT_EQ(sat_rows(T33.get()), (std::vector<std::vector<unsigned>>{{0x80000001u, 0x80000000u}}));

  MatrixOwner none(Matrix_Alloc(0, 3));
  SatMatrixOwner S0(SMAlloc(0, 1));
  SatMatrixOwner T0(SatMatrix_Transpose(none.get(), Ray1.get(), S0.get()));
  EXPECT_EQ(T0->NbColumns, 0);
  EXPECT_EQ(T0->NbRows, 1);
}

TEST(SatMatrix_Transpose, AgreesWithThePairwiseDefinitionOnRandomShapes) {
  // Shapes around the 32-bit word edges, random bits, and noise in the
  // unused tail bits of each row, which must not leak into the result.
  std::mt19937 rng(19);
  const unsigned sizes[] = {1, 2, 31, 32, 33, 63, 64, 65, 97, 130};
  for (unsigned m : sizes)
    for (unsigned g : sizes) {
      const int width = (int)((g + 31) / 32);
      SatMatrixOwner S(SMAlloc((int)m, width));
      for (unsigned k = 0; k < m; k++)
        for (int w = 0; w < width; w++) S->p[k][w] = (unsigned)rng() & (unsigned)rng();
      MatrixOwner Mat(Matrix_Alloc(m, 2)), Ray(Matrix_Alloc(g, 2));
      SatMatrixOwner T(SatMatrix_Transpose(Mat.get(), Ray.get(), S.get()));
      ASSERT_EQ(T->NbRows, (int)g);
      ASSERT_EQ(T->NbColumns, (int)((m + 31) / 32));
      for (unsigned i = 0; i < g; i++)
        for (unsigned w = 0; w < (m + 31) / 32; w++) {
          unsigned expected = 0;
          for (unsigned k = w * 32; k < m && k < w * 32 + 32; k++)
            if (S->p[k][i / 32] & (0x80000000u >> (i % 32))) expected |= 0x80000000u >> (k % 32);
          ASSERT_EQ(T->p[i][w], expected) << m << " x " << g << ", generator " << i << ", word " << w;
        }
    }
}

TEST(BuildSat, SetsTheBitsOfTheConstraintsLeft) {
  // The triangle x >= 0, y >= 0, x + y <= 2 and its vertices.
  MatrixOwner Mat = make_matrix({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 2}}, 4);
  MatrixOwner Ray = make_matrix({{1, 0, 0, 1}, {1, 0, 2, 1}, {1, 2, 0, 1}}, 4);
  SatMatrixOwner all(BuildSat(Mat.get(), Ray.get(), 3, 5));
  EXPECT_EQ(sat_rows(all.get()), (std::vector<std::vector<unsigned>>{{0x20000000u}, {0x40000000u}, {0x80000000u}}));
  EXPECT_EQ(matrix_rows(Ray.get()), (Rows{{2, 0, 0, 1}, {0, 0, 2, 1}, {0, 2, 0, 1}}));
  SatMatrixOwner two(BuildSat(Mat.get(), Ray.get(), 2, 3));
  EXPECT_EQ(sat_rows(two.get()), (std::vector<std::vector<unsigned>>{{0u}, {0x40000000u}, {0x80000000u}}));
}

TEST(BuildSat, WithoutConstraintRowsOneWordPerRow) {
  // The hull of an empty polyhedron with no generators: no rows to saturate
  // (found by fuzzing, when such a row asked for 2^27 words).
  MatrixOwner Mat(Matrix_Alloc(0, 3));
  MatrixOwner Ray = make_matrix({{1, 1, 0}, {1, -1, 1}}, 3);
  SatMatrixOwner S(BuildSat(Mat.get(), Ray.get(), 0, 2));
  ASSERT_TRUE(S);
  EXPECT_EQ(S->NbColumns, 1);
  EXPECT_EQ(sat_rows(S.get()), (std::vector<std::vector<unsigned>>{{0u}, {0u}}));
  DomainOwner E(Empty_Polyhedron(1));
  DomainOwner H(AddRays(nullptr, 0, E.get(), 0));
  ASSERT_TRUE(H);
  EXPECT_TRUE(emptyQ(H.get()));
}

TEST(Combine, EliminatesTheColumnAndMakesThePrimitiveRow) {
  struct Case {
    Row p1, p2;
    int pos;
    Row p3;  // column 0 is not written: it keeps the 99 put there
  } cases[] = {
      // g = 2: (-4/2).p1 - (6/2).p2 over columns 1..3.
      {{6, 4, 2, 0}, {-4, 1, 0, 3}, 0, {99, -11, -4, -9}},
      // pos 1: 3.p1 - 2.p2 = (0, 10, 16), divided by 2.
      {{9, 2, 4, 6}, {9, 3, 1, 1}, 1, {99, 0, 5, 8}},
      // Both entries 0: multipliers 0.
      {{0, 5, 7, 1}, {0, 1, 2, 3}, 0, {99, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    Row p1 = c.p1, p2 = c.p2, p3 = {99, 0, 0, 0};
    Combine(p1.data(), p2.data(), p3.data(), c.pos, 3);
    EXPECT_EQ(p3, c.p3);
    // In place (p3 = p1).
    Combine(p1.data(), p2.data(), p1.data(), c.pos, 3);
    EXPECT_EQ(Row(p1.begin() + 1, p1.end()), Row(c.p3.begin() + 1, c.p3.end()));
  }
}

// Runs Chernikova from the given generators (first NL lines, Sat cleared).
struct ChernikovaRun {
  MatrixOwner ray;
  SatMatrixOwner sat;
};
ChernikovaRun chernikova(const Rows &constraints, const Rows &generators, unsigned NL, unsigned capacity, unsigned dual,
               MatrixOwner &mat) {
  unsigned width = (unsigned)(constraints.empty() ? generators[0].size() : constraints[0].size());
  mat = make_matrix(constraints, width);
  ChernikovaRun run{make_matrix(generators, width), nullptr};
  Matrix_Extend(run.ray.get(), capacity);
  run.ray->NbRows = (unsigned)generators.size();
  run.sat.reset(SMAlloc((int)capacity, (int)((mat->NbRows - 1) / 32 + 1)));
  for (unsigned i = 0; i < capacity; i++)
    for (int w = 0; w < run.sat->NbColumns; w++) run.sat->p[i][w] = 0;
  run.sat->NbRows = (int)generators.size();
  EXPECT_TRUE(Chernikova(mat.get(), run.ray.get(), run.sat.get(), NL, capacity, 0, dual));
  return run;
}

Rows kinds_cleared(Rows rows) {
  for (Row &r : rows) r[0] = 0;
  return rows;
}

TEST(Chernikova, TriangleVerticesInCreationOrder) {
  MatrixOwner mat;
  ChernikovaRun run = chernikova({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 2}}, {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}, 2,
                       3, 0, mat);
  EXPECT_EQ(kinds_cleared(matrix_rows(run.ray.get())), (Rows{{0, 0, 0, 1}, {0, 0, 2, 1}, {0, 2, 0, 1}}));
  EXPECT_EQ(sat_rows(run.sat.get()), (std::vector<std::vector<unsigned>>{{0x20000000u}, {0x40000000u}, {0x80000000u}}));
}

TEST(Chernikova, ConstraintSaturatedByAllChangesNothing) {
  MatrixOwner mat;
  Rows universe = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}};
  ChernikovaRun run = chernikova({{1, 0, 0, 0}}, universe, 2, 3, 0, mat);
  EXPECT_EQ(matrix_rows(run.ray.get()), (Rows{{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}));
  EXPECT_EQ(sat_rows(run.sat.get()), (std::vector<std::vector<unsigned>>{{0u}, {0u}, {0u}}));
}

TEST(Chernikova, EqualityCuttingALineRemovesIt) {
  MatrixOwner mat;
  ChernikovaRun run = chernikova({{0, 1, 0, -2}}, {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}, 2, 3, 0, mat);
  // The line of x is gone, the origin moved onto x = 2; one generator fewer.
  EXPECT_EQ(run.ray->NbRows, 2u);
  EXPECT_EQ(kinds_cleared(matrix_rows(run.ray.get())), (Rows{{0, 0, 1, 0}, {0, 2, 0, 1}}));
}

TEST(Chernikova, DimensionZeroCombinesNoPair) {
  // 1 >= 0 against a positive and a negative generator: with D = 2 the pair
  // is never combined and only the positive one stays.
  MatrixOwner mat;
  ChernikovaRun run = chernikova({{1, 1}}, {{1, 1}, {1, -1}}, 0, 2, 0, mat);
  EXPECT_EQ(matrix_rows(run.ray.get()), (Rows{{1, 1}}));
}

TEST(Chernikova, GrowsAFullWorkspace) {
  // The unit square from the plane with a workspace of exactly the three
  // starting rows: the fourth vertex doubles it.
  MatrixOwner mat;
  ChernikovaRun run = chernikova({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, 0, 1}, {1, 0, -1, 1}},
                       {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}, 2, 3, 0, mat);
  EXPECT_EQ(run.ray->NbRows, 4u);
  EXPECT_EQ(run.sat->NbRows, 4);
  EXPECT_GE(run.ray->p_init_size, 6 * 4);
  EXPECT_EQ(kinds_cleared(matrix_rows(run.ray.get())), (Rows{{0, 1, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}}));
}

// Remove_Redundants' Filter marks the rows of Mat that the result keeps.
TEST(Remove_Redundants, FilterMarksTheRowsKept) {
  struct Case {
    const char *name;
    Rows constraints;
    unsigned filter;
    Rows result;
  } cases[] = {
      // Of the duplicates the later is kept.
      {"duplicate_inequalities", {{1, 1, 0}, {1, 1, 0}, {1, -1, 1}}, 0x60000000u, {{1, 1, 0}, {1, -1, 1}}},
      // Of equal input equalities only the last is marked.
      {"duplicate_equalities", {{0, 1, -1}, {0, 1, -1}}, 0x40000000u, {{0, 1, -1}, {1, 0, 1}}},
      // An equality made of two inequalities marks both.
      {"opposite_inequalities", {{1, 1, -1}, {1, -1, 1}}, 0xC0000000u, {{0, 1, -1}, {1, 0, 1}}},
  };
  for (const Case &c : cases) {
    MatrixOwner mat;
    ChernikovaRun run = chernikova(c.constraints, {{0, 1, 0}, {1, 0, 1}}, 1, 2, 0, mat);
    unsigned filter = 0;
    DomainOwner P(Remove_Redundants(mat.get(), run.ray.get(), run.sat.get(), &filter));
    EXPECT_EQ(filter, c.filter) << c.name;
    EXPECT_EQ(constraint_rows(P.get()), c.result) << c.name;
    EXPECT_TRUE(PolyhedronOK(P.get(), kNoPrimitiveRows)) << c.name;
  }
}

// The order of every row is independent of the starting workspace.
TEST(RayWorkspace, DoesNotChangeTheResult) {
  const Rows cube = {{1, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 0, 1, 0},
                     {1, -1, 0, 0, 1}, {1, 0, -1, 0, 1}, {1, 0, 0, -1, 1}};
  const Rows cross = {{1, 1, 0, 0, 1}, {1, -1, 0, 0, 1}, {1, 0, 1, 0, 1},
                      {1, 0, -1, 0, 1}, {1, 0, 0, 1, 1}, {1, 0, 0, -1, 1}};
  for (const Rows *system : {&cube, &cross}) {
    DomainOwner reference = from_constraints(*system, 5, 1024);
    std::string text = polyhedron_text(reference.get());
    DomainOwner hull = from_generators(generator_rows(reference.get()), 5, 1024);
    std::string hull_text = polyhedron_text(hull.get());
    for (unsigned workspace : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 200u}) {
      DomainOwner P = from_constraints(*system, 5, workspace);
      EXPECT_EQ(polyhedron_text(P.get()), text) << workspace;
      DomainOwner Q = from_generators(generator_rows(reference.get()), 5, workspace);
      EXPECT_EQ(polyhedron_text(Q.get()), hull_text) << workspace;
    }
    EXPECT_TRUE(PolyhedronOK(reference.get(), kPrimitiveConstraints | kPrimitiveGenerators));
    EXPECT_TRUE(SameSet(reference.get(), hull.get()));
  }
}

}  // namespace
