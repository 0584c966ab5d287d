// Removing the equalities that fix parameters, on matrices and polyhedra, and
// dropping the columns of the eliminated parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "compress_testing.h"

using namespace compress_testing;

namespace {

struct Removal {
  MatrixOwner eqs, M, C;
  std::vector<unsigned> list;
  std::string out, err;
};

// Constraints_Remove_parm_eqs on copies of the rows, with both streams
// captured.
Removal remove_parm_eqs(const Rows &m, unsigned mWidth, const Rows &c, unsigned cWidth, int renderSpace) {
  Matrix *M = make_matrix(m, mWidth).release(), *C = make_matrix(c, cWidth).release();
  unsigned *list = nullptr;
  Matrix *eqs = nullptr;
  Removal r;
  ::testing::internal::CaptureStdout();
  r.err = capture_stderr([&] { eqs = Constraints_Remove_parm_eqs(&M, &C, renderSpace, &list); });
  r.out = ::testing::internal::GetCapturedStdout();
  r.eqs.reset(eqs);
  r.M.reset(M);
  r.C.reset(C);
  if (list) r.list = list_of(list);
  free(list);
  return r;
}

// ---- exact cases ----------------------------------------------------------------

// One variable x, parameters p1, p2: the equality p1 - p2 = 0 of M eliminates
// p1 (the first non-zero parameter); x - p1 - p2 >= 0 plus the equality with
// factor 1 gives x - 2p2 >= 0.
TEST(RemoveParmEqs, EqualityOfTheSystem) {
  const Rows m = {{1, 1, -1, -1, 0}, {0, 0, 1, -1, 0}};
  Removal r = remove_parm_eqs(m, 5, {}, 4, 0);
  EXPECT_EQ(matrix_rows(r.eqs.get()), (Rows{{0, 1, -1, 0}}));
  EXPECT_EQ(matrix_rows(r.M.get()), (Rows{{1, 1, 0, -2, 0}}));
  EXPECT_EQ(r.C->NbRows, 0u);
  EXPECT_EQ(r.C->NbColumns, 4u);
  EXPECT_EQ(r.list, (std::vector<unsigned>{1, 0}));
  Removal wide = remove_parm_eqs(m, 5, {}, 4, 1);
  EXPECT_EQ(matrix_rows(wide.eqs.get()), (Rows{{0, 0, 1, -1, 0}}));
  EXPECT_EQ(matrix_rows(wide.M.get()), (Rows{{1, 1, 0, -2, 0}}));
  EXPECT_EQ(r.out + r.err + wide.out + wide.err, "");
}

// Context rows q - 1 = 0 and p - q = 0 eliminate q first, then p: the list is
// (2, 1, 0), in elimination order. x + p + q >= 0 becomes x + p + 1 >= 0,
// then x + 2 >= 0; the context inequality p + 3 >= 0 becomes 4 >= 0.
TEST(RemoveParmEqs, ContextEqualitiesOutOfOrder) {
  Removal r = remove_parm_eqs({{1, 1, 1, 1, 0}}, 5, {{0, 0, 1, -1}, {0, 1, -1, 0}, {1, 1, 0, 3}}, 4, 0);
  EXPECT_EQ(r.list, (std::vector<unsigned>{2, 1, 0}));
  EXPECT_EQ(matrix_rows(r.eqs.get()), (Rows{{0, 0, 1, -1}, {0, 1, 0, -1}}));
  EXPECT_EQ(matrix_rows(r.M.get()), (Rows{{1, 1, 0, 0, 2}}));
  EXPECT_EQ(matrix_rows(r.C.get()), (Rows{{1, 0, 0, 4}}));

  // Dropping the columns walks the list sorted: both parameters go.
  unsigned list[] = {2, 1, 0};
  Matrix *newM = nullptr, *newC = nullptr;
  Constraints_removeElimCols(r.M.get(), 1, list, &newM);
  Constraints_removeElimCols(r.C.get(), 0, list, &newC);
  EXPECT_EQ(matrix_rows(MatrixOwner(newM).get()), (Rows{{1, 1, 2}}));
  EXPECT_EQ(matrix_rows(MatrixOwner(newC).get()), (Rows{{1, 4}}));
}

TEST(RemoveParmEqs, RemoveEliminatedColumns) {
  const Rows m = {{1, 1, 5, 7, 9, 2}, {0, -1, 0, 3, 0, 1}};  // one variable, three parameters
  struct Case {
    std::vector<unsigned> list;
    Rows expected;
  } cases[] = {
      {{0}, m},                                            // an exact copy
      {{1, 1}, {{1, 1, 5, 9, 2}, {0, -1, 0, 0, 1}}},
      {{2, 2, 0}, {{1, 1, 7, 2}, {0, -1, 3, 1}}},          // out of order
      {{3, 1, 2, 0}, {{1, 1, 2}, {0, -1, 1}}},
  };
  for (const Case &c : cases) {
    MatrixOwner M = make_matrix(m, 6);
    std::vector<unsigned> list = c.list;
    Matrix *out = nullptr;
    Constraints_removeElimCols(M.get(), 1, list.data(), &out);
    MatrixOwner Out(out);
    ASSERT_TRUE(Out);
    EXPECT_NE(out, M.get());
    EXPECT_EQ(matrix_rows(Out.get()), c.expected);
    EXPECT_EQ(list, c.list) << "the list is the caller's";
  }
  // A list naming a parameter that is not there.
  MatrixOwner M = make_matrix(m, 6);
  unsigned bad[] = {1, 3};
  Matrix *out = nullptr;
  EXPECT_EQ(capture_stderr([&] { Constraints_removeElimCols(M.get(), 1, bad, &out); }),
            "?Constraints_removeElimCols: eliminated parameter out of range or listed twice\n");
  EXPECT_EQ(out, nullptr);
}

TEST(RemoveParmEqs, NothingToRemove) {
  Matrix *M = make_matrix({{1, 1, -1, 0}}, 4).release(), *C = make_matrix({{1, 1, 0}}, 3).release();
  MatrixOwner keepM(M), keepC(C);
  unsigned *list = nullptr;
  MatrixOwner E(Constraints_Remove_parm_eqs(&M, &C, 1, &list));
  MallocOwner<unsigned[]> List(list);
  EXPECT_EQ(M, keepM.get());
  EXPECT_EQ(C, keepC.get());
  EXPECT_EQ(matrix_rows(M), (Rows{{1, 1, -1, 0}}));
  EXPECT_EQ(matrix_rows(C), (Rows{{1, 1, 0}}));
  EXPECT_EQ(E->NbRows, 0u);
  EXPECT_EQ(E->NbColumns, 4u);
  EXPECT_EQ(list_of(list), (std::vector<unsigned>{0}));

  // A zero row goes, and nothing else changes.
  Removal r = remove_parm_eqs({{1, 1, -1, 0}, {0, 0, 0, 0}}, 4, {{0, 0, 0}, {1, 1, 0}}, 3, 0);
  EXPECT_EQ(matrix_rows(r.M.get()), (Rows{{1, 1, -1, 0}}));
  EXPECT_EQ(matrix_rows(r.C.get()), (Rows{{1, 1, 0}}));
  EXPECT_EQ(r.eqs->NbRows, 0u);
  EXPECT_EQ(r.eqs->NbColumns, 3u);
  EXPECT_EQ(r.list, (std::vector<unsigned>{0}));
}

// 0.p + 5 = 0 in the context, and 2p - 2q = 1 made 0.p + 0.q + 1 = 0 by an
// earlier row: the message names the row, and everything comes back with 0
// rows (no solution).
TEST(RemoveParmEqs, Contradiction) {
  struct Case {
    Rows m, c;
    unsigned mWidth, cWidth;
    int renderSpace;
    int row;
  } cases[] = {
      {{{1, 1, 0, 0}}, {{0, 0, 5}}, 4, 3, 0, 0},
      {{{1, 1, 0, 0}}, {{0, 0, 5}}, 4, 3, 1, 0},
      {{{1, 1, 1, 0, 0}, {0, 0, 2, 2, 1}}, {{0, 1, 1, 0}}, 5, 4, 1, 1},
  };
  for (const Case &c : cases) {
    MatrixOwner Before = make_matrix(c.c, c.cWidth);
    Removal r = remove_parm_eqs(c.m, c.mWidth, c.c, c.cWidth, c.renderSpace);
    EXPECT_EQ(r.out, "Contradiction in " + std::to_string(c.row) + "th row of Eqs: Eqs= \n");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), std::to_string(c.m.size() == 2 ? 2 : 1) + " " +
                                                      std::to_string(c.cWidth));
    EXPECT_EQ(r.M->NbRows, 0u);
    EXPECT_EQ(r.M->NbColumns, c.mWidth);
    EXPECT_EQ(r.C->NbRows, 0u);
    EXPECT_EQ(r.C->NbColumns, c.cWidth);
    EXPECT_EQ(r.eqs->NbRows, 0u);
    EXPECT_EQ(r.eqs->NbColumns, c.renderSpace ? c.mWidth : c.cWidth);
    EXPECT_EQ(r.list, (std::vector<unsigned>{0}));
  }
  // The Eqs printed on standard error, each Value as "%4ld ".
  Removal r = remove_parm_eqs({{1, 1, 0, 0}}, 4, {{0, 0, 5}}, 3, 0);
  EXPECT_EQ(r.err, "1 3\n   0    0    5 \n");
}

TEST(RemoveParmEqs, Polyhedra) {
  // {x - p1 - p2 >= 0, p1 = p2} in the context p1 >= 0.
  DomainOwner P = from_constraints({{1, 1, -1, -1, 0}, {0, 0, 1, -1, 0}}, 5);
  DomainOwner C = from_constraints({{1, 1, 0, 0}}, 4);
  ASSERT_EQ(P->flags, POLY_BOTH_VALID);
  Polyhedron *p = P.release(), *c = C.release();
  unsigned *list = nullptr;
  PolyhedronOwner E(Polyhedron_Remove_parm_eqs(&p, &c, 0, &list, 0));
  P.reset(p);
  C.reset(c);
  MallocOwner<unsigned[]> List(list);
  ASSERT_TRUE(E);
  EXPECT_EQ(list_of(list), (std::vector<unsigned>{1, 0}));
  EXPECT_EQ(E->Dimension, 2u);
  // Results are constraints-only, and hold the documented sets.
  for (const Polyhedron *Q : {E.get(), P.get(), C.get()}) EXPECT_EQ(Q->flags, POLY_CONSTRAINTS_ONLY);
  EXPECT_EQ(P->Dimension, 3u);
  EXPECT_EQ(C->Dimension, 2u);
  for_each_point(3, 3, [&](const Point &x) {
    EXPECT_EQ(holds(P.get(), x), x[0] - 2 * x[2] >= 0);
    Point q = {x[0], x[1]};
    EXPECT_EQ(holds(E.get(), q), x[0] == x[1]);
    EXPECT_EQ(holds(C.get(), q), x[1] >= 0);  // p1 >= 0 with p1 = p2 gives p2 >= 0
  });

  // Constraints-only operands give constraints-only results too.
  DomainOwner P3 = from_constraints({{1, 1, -1, -1, 0}, {0, 0, 1, -1, 0}}, 5, OPT_CONSTRAINTS_ONLY);
  DomainOwner C3 = from_constraints({{1, 1, 0, 0}}, 4, OPT_CONSTRAINTS_ONLY);
  ASSERT_EQ(P3->flags, POLY_CONSTRAINTS_ONLY);
  Polyhedron *p3 = P3.release(), *c3 = C3.release();
  PolyhedronOwner E3(Polyhedron_Remove_parm_eqs(&p3, &c3, 1, &list, 0));
  P3.reset(p3);
  C3.reset(c3);
  MallocOwner<unsigned[]> List3(list);
  EXPECT_EQ(E3->Dimension, 3u);  // in the system's space
  for (const Polyhedron *Q : {E3.get(), P3.get(), C3.get()}) EXPECT_EQ(Q->flags, POLY_CONSTRAINTS_ONLY);

  // Nothing removed: the operands stay, and the result is the universe.
  DomainOwner P2 = from_constraints({{1, 1, -1, 0}}, 4), C2 = from_constraints({{1, 1, 2}}, 3);
  Polyhedron *p2 = P2.get(), *c2 = C2.get();
  PolyhedronOwner E2(Polyhedron_Remove_parm_eqs(&p2, &c2, 1, &list, 0));
  MallocOwner<unsigned[]> List2(list);
  EXPECT_EQ(p2, P2.get());
  EXPECT_EQ(c2, C2.get());
  EXPECT_EQ(E2->Dimension, 2u);
  EXPECT_FALSE(emptyQ(E2.get()));
  EXPECT_EQ(E2->NbEquations, 0u);
}

// A contradiction removes nothing from polyhedra: they keep their
// (contradictory) equalities, so their intersection stays empty, and the
// result is the universe.
TEST(RemoveParmEqs, PolyhedraWithContradiction) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}}, 4);
  MatrixOwner Mc = make_matrix({{0, 0, 5}}, 3);  // 0.p + 5 = 0
  PolyhedronOwner Empty(Constraints2Polyhedron(Mc.get(), 0));
  ASSERT_TRUE(emptyQ(Empty.get()));
  Polyhedron *p = P.get(), *c = Empty.get();
  unsigned *list = nullptr;
  PolyhedronOwner E;
  ::testing::internal::CaptureStdout();
  std::string err = capture_stderr([&] { E.reset(Polyhedron_Remove_parm_eqs(&p, &c, 0, &list, 0)); });
  std::string out = ::testing::internal::GetCapturedStdout();
  MallocOwner<unsigned[]> List(list);
  EXPECT_NE(out.find("Contradiction in "), std::string::npos);
  EXPECT_EQ(p, P.get());
  EXPECT_EQ(c, Empty.get());
  EXPECT_EQ(list_of(list), (std::vector<unsigned>{0}));
  ASSERT_TRUE(E);
  EXPECT_FALSE(emptyQ(E.get()));
}

// ---- properties -------------------------------------------------------------------

// Random parametric systems with parameter equalities (in the system and in
// the context), zero rows and inequalities: the removal keeps the set
// (P(M1) and P(C1) and P(Eqs) = P(M) and P(C) on every integer point of a
// box), eliminated parameters are gone from every remaining row, the list is
// as long as the equalities returned, and a reported contradiction leaves the
// box without points.
TEST(RemoveParmEqs, RandomSystemsKeepTheSet) {
  std::mt19937 rng(1604);
  std::uniform_int_distribution<int> coef(-2, 2), dim(1, 3), few(0, 2), coin(0, 3);
  int removed = 0, contradictions = 0;
  for (int trial = 0; trial < 300; trial++) {
    const unsigned n = dim(rng), np = dim(rng), wM = n + np + 2, wC = np + 2;
    Rows m, c;
    for (int k = few(rng) + 1; k > 0; k--) {  // inequalities over everything
      Row r(wM);
      r[0] = 1;
      for (unsigned j = 1; j < wM; j++) r[j] = coef(rng);
      m.push_back(r);
    }
    for (int k = few(rng); k > 0; k--) {  // parameter equalities of M
      Row r(wM, 0);
      for (unsigned j = n + 1; j < wM; j++) r[j] = coef(rng);
      m.push_back(r);
    }
    for (int k = few(rng); k > 0; k--) {  // context equalities and inequalities
      Row r(wC, 0);
      r[0] = coin(rng) == 0;
      for (unsigned j = 1; j < wC; j++) r[j] = coef(rng);
      c.push_back(r);
    }
    if (coin(rng) == 0) m.push_back(Row(wM, 0));
    std::shuffle(m.begin(), m.end(), rng);
    auto lift = [&](const Rows &rows) {
      Rows out;
      for (const Row &r : rows) {
        Row l(wM, 0);
        l[0] = r[0];
        std::copy(r.begin() + 1, r.end(), l.begin() + n + 1);
        out.push_back(l);
      }
      return out;
    };
    Rows before = m, liftedC = lift(c);
    before.insert(before.end(), liftedC.begin(), liftedC.end());

    Removal r = remove_parm_eqs(m, wM, c, wC, 1);
    ASSERT_TRUE(r.eqs && r.M && r.C);
    ASSERT_FALSE(r.list.empty());
    if (!r.out.empty()) {
      contradictions++;
      for_each_point(n + np, 2, [&](const Point &x) { EXPECT_FALSE(rows_hold(before, x)); });
      continue;
    }
    ASSERT_EQ(r.eqs->NbColumns, wM);
    ASSERT_EQ(r.list[0], r.eqs->NbRows);
    removed += r.eqs->NbRows;
    Rows after = matrix_rows(r.M.get()), eqs = matrix_rows(r.eqs.get()), newC = lift(matrix_rows(r.C.get()));
    std::set<unsigned> eliminated(r.list.begin() + 1, r.list.end());
    ASSERT_EQ(eliminated.size(), r.list[0]);
    for (unsigned q : eliminated) {
      for (const Row &row : after) EXPECT_EQ(row[n + 1 + q], 0);
      for (const Row &row : newC) EXPECT_EQ(row[n + 1 + q], 0);
    }
    for (const Row &row : newC) EXPECT_NE(row[0], 0) << "a context equality stayed";
    after.insert(after.end(), newC.begin(), newC.end());
    after.insert(after.end(), eqs.begin(), eqs.end());
    for_each_point(n + np, 2, [&](const Point &x) { EXPECT_EQ(rows_hold(after, x), rows_hold(before, x)); });
  }
  EXPECT_GT(removed, 100);
  EXPECT_GT(contradictions, 5);
}

// ---- assertions ---------------------------------------------------------------

TEST(RemoveParmEqsDeath, ColumnCountOfTheCallersMatrix) {
  MatrixOwner M = make_matrix({{1, 1, 2, 3, 4}}, 5), Wrong = make_matrix({{0, 0, 0, 0, 0}}, 5);
  unsigned list[] = {1, 0};
  Matrix *wrong = Wrong.get();
  EXPECT_DEATH(Constraints_removeElimCols(M.get(), 1, list, &wrong),
               assertion_report("void Constraints_removeElimCols(Matrix *, unsigned int, unsigned int *, Matrix **)",
                                "(*newM)->NbColumns==M->NbColumns - elimParms[0]"));
}

}  // namespace
