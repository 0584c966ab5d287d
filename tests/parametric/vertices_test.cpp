// Parametric vertices: the rank test, bit vectors, the print formats, and the
// vertices with their domains for small polytopes worked out by hand.
#include <gtest/gtest.h>

#include "param_print.h"
#include "points.h"

using namespace testing_support;

namespace {

TEST(TestRank, TellsIndependentColumns) {
  struct Case {
    const char *name;
    Rows m;
    unsigned columns;
    int rank_full;
  } cases[] = {
      {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3, 1},
      {"zero column", {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}, 3, 0},
      {"proportional", {{1, 2}, {2, 4}}, 2, 0},
      {"pivot below", {{0, 1}, {3, 0}}, 2, 1},
      {"tall", {{0, 2}, {0, 1}, {5, 3}}, 2, 1},
      {"tall, dependent", {{1, 2}, {0, 0}, {3, 6}}, 2, 0},
      {"a row combination", {{1, 1, 2}, {1, -1, 0}, {2, 3, 5}}, 3, 0},
      {"wider than tall", {{1, 0, 0}, {0, 1, 0}}, 3, 0},
  };
  for (const Case &c : cases) {
    MatrixOwner M = make_matrix(c.m, c.columns);
    EXPECT_EQ(TestRank(M.get()), c.rank_full) << c.name;
  }
}

TEST(TestRank, OverflowIsRaisedFromIt) {
  MatrixOwner M = make_matrix({{3, 1L << 40}, {1L << 40, 5}}, 2);
  EXPECT_EQ(raised_from([&] { TestRank(M.get()); }), "TestRank");
}

TEST(BitVector, SetsTheBitsOfNonZeroEntries) {
  int none[1] = {0};
  MallocOwner<unsigned[]> a(int_array2bit_vector(none, 0));
  ASSERT_TRUE(a);
  EXPECT_EQ(a[0], 0u);
  int three[] = {1, 0, -1};
  MallocOwner<unsigned[]> b(int_array2bit_vector(three, 3));
  EXPECT_EQ(b[0], 0xA0000000u);
  int many[34] = {};
  many[0] = many[31] = many[32] = 1;
  MallocOwner<unsigned[]> c(int_array2bit_vector(many, 34));
  EXPECT_EQ(c[0], 0x80000001u);
  EXPECT_EQ(c[1], 0x80000000u);
}

TEST(ParamVertexPrint, Rows) {
  struct Case {
    Rows coords;
    unsigned columns;
    const char *text;
  } cases[] = {
      {{{2, 0, 1, 3}}, 4, "[ 2n/3+1/3  ]"},
      {{{0, 1}, {0, 1}}, 2, "[ 0,  0 ]"},
      {{{1, 0, 1}, {0, 0, 1}}, 3, "[ n,  0 ]"},
      {{{-1, 2, 3, 1}}, 4, "[ -n+2m+3 ]"},
      {{{-2, 0, -1, 4}}, 4, "[ -n/2-1/4  ]"},
      {{{-3, 0, 0, 2}}, 4, "[ -3n/2 ]"},
      {{{1, 1, 0, 1}}, 4, "[ n+m ]"},
      {{{0, 0, 5, 1}}, 4, "[ 5 ]"},
      {{{0, 0, 6, 4}}, 4, "[ 3/2  ]"},
      {{{0, 2, -4, 2}}, 4, "[ m-2 ]"},
      {{{7, 2}}, 2, "[ 7/2  ]"},
  };
  for (const Case &c : cases) {
    MatrixOwner M = make_matrix(c.coords, c.columns);
    EXPECT_EQ(vertex_text(M.get()), c.text);
  }
}

TEST(DomainPrintNamed, TermsConstantsAndUnions) {
  DomainOwner A = from_constraints({{1, 2, 0, -3}, {0, 1, -1, 0}}, 4);
  DomainOwner B = from_constraints({{1, -1, 3, 4}, {1, -2, 1, 0}}, 4);
  ASSERT_TRUE(A && B);
  // The equality n - m = 0 comes first and reduces 2n - 3 >= 0 on its pivot
  // column to 2m - 3 >= 0; the positivity row stays (the set is unbounded).
  std::string a = named_text(A.get());
  EXPECT_EQ(a, "         n - m  = 0\n"
               "         2m  -3 >= 0\n"
               "          1 >= 0\n"
               "\n");
  A->next = B.release();
  std::string both = named_text(A.get());
  EXPECT_EQ(both.substr(0, a.size() + 6), a + "UNION\n");
}

// The vertices of 0 <= x <= n for n >= 0: the faces are chosen in the order
// of the constraints (x >= 0, then n - x >= 0), and the list is built by
// prepending, so x = n comes first.
TEST(FindMFaces, SegmentWithVertexDomains) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, -1, 1, 0}}, 4);
  DomainOwner C = from_constraints({{1, 1, 0}}, 3);
  ParamPolyhedronOwner PP(Polyhedron2Param_VertexDomains(P.get(), C.get(), 0));
  ASSERT_TRUE(PP);
  EXPECT_EQ(PP->vertex_count, 2);
  EXPECT_EQ(PP->chambers, nullptr);
  EXPECT_EQ(vertices_text(PP->vertices),
            "Vertex :\n[ n ]   If :\n         n  >= 0\n          1 >= 0\n\n"
            "Vertex :\n[ 0 ]   If :\n         n  >= 0\n          1 >= 0\n\n");
  // x = n saturates the second constraint, x = 0 the first.
  EXPECT_EQ(PP->vertices->facets[0], 0x40000000u);
  EXPECT_EQ(PP->vertices->next->facets[0], 0x80000000u);
  EXPECT_EQ(matrix_rows(PP->rays), Rows{});
  EXPECT_EQ(PP->rays->NbColumns, 3u);
}

// 0 <= j <= i <= N: choosing two of (j >= 0, i - j >= 0, N - i >= 0) in
// index order meets (0, 0), then (N, 0), then (N, N); the pairs with the
// positivity row leave a face whose rays do not span parameter space.
TEST(FindMFaces, Triangle) {
  DomainOwner P = from_constraints({{1, 0, 1, 0, 0}, {1, 1, -1, 0, 0}, {1, -1, 0, 1, 0}}, 5);
  DomainOwner C = from_constraints({{1, 1, 0}}, 3);
  ParamPolyhedronOwner PP(Polyhedron2Param_VertexDomains(P.get(), C.get(), 0));
  ASSERT_TRUE(PP);
  const char *domain = "         n  >= 0\n          1 >= 0\n\n";
  EXPECT_EQ(vertices_text(PP->vertices), std::string("Vertex :\n[ n,  n ]   If :\n") + domain +
                                             "Vertex :\n[ n,  0 ]   If :\n" + domain +
                                             "Vertex :\n[ 0,  0 ]   If :\n" + domain);
}

// 0 <= 2x <= n: the face 2x = n holds the origin and the ray (1, 2), whose
// parameter parts invert to x = n/2.
TEST(FindMFaces, VertexWithDenominator) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, -2, 1, 0}}, 4);
  DomainOwner C = from_constraints({{1, 1, 0}}, 3);
  ParamPolyhedronOwner PP(Polyhedron2Param_VertexDomains(P.get(), C.get(), 0));
  ASSERT_TRUE(PP);
  EXPECT_EQ(matrix_rows(PP->vertices->coords), (Rows{{1, 0, 2}}));
  EXPECT_EQ(vertices_text(PP->vertices),
            "Vertex :\n[ n/2 ]   If :\n         n  >= 0\n          1 >= 0\n\n"
            "Vertex :\n[ 0 ]   If :\n         n  >= 0\n          1 >= 0\n\n");
}

// The domain of a vertex is the face's projection: with x <= 5 as well,
// x = n holds on 0 <= n <= 5 and x = 5 on n >= 5.
TEST(FindMFaces, DomainsAreProjectionsOfFaces) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, -1, 1, 0}, {1, -1, 0, 5}}, 4);
  DomainOwner C = from_constraints({{1, 1, 0}}, 3);
  ParamPolyhedronOwner PP(Polyhedron2Param_VertexDomains(P.get(), C.get(), 0));
  ASSERT_TRUE(PP);
  EXPECT_EQ(vertices_text(PP->vertices),
            "Vertex :\n[ 5 ]   If :\n         n  -5 >= 0\n          1 >= 0\n\n"
            "Vertex :\n[ n ]   If :\n         n  >= 0\n         - n + 5 >= 0\n\n"
            "Vertex :\n[ 0 ]   If :\n         n  >= 0\n          1 >= 0\n\n");
}

// Without parameters every vertex of P is a constant vertex valid on 1 >= 0,
// in reverse order of P's generators, and one chamber holds them all.
TEST(FindMFaces, NoParameters) {
  DomainOwner P = from_generators({{1, 0, 0, 1}, {1, 2, 0, 1}, {1, 0, 3, 2}}, 4);
  PolyhedronOwner C0(Universe_Polyhedron(0));
  ParamPolyhedronOwner PP(Polyhedron2Param_Chambers(P.get(), C0.get(), 0));
  ASSERT_TRUE(PP);
  EXPECT_EQ(PP->vertex_count, 3);
  std::string expected;
  for (int j = (int)P->NbRays - 1; j >= 0; j--) {
    const Value *r = P->Rays[j];
    Value den = r[3];
    MatrixOwner M = make_matrix({{r[1], den}, {r[2], den}}, 2);
    expected += "Vertex :\n" + vertex_text(M.get()) + "   If :\n          1 >= 0\n\n";
  }
  EXPECT_EQ(vertices_text(PP->vertices), expected);
  for (Param_Vertex *v = PP->vertices; v; v = v->next) EXPECT_EQ(v->facets, nullptr);
  ASSERT_TRUE(PP->chambers);
  EXPECT_EQ(PP->chambers->next, nullptr);
  EXPECT_EQ(PP->chambers->vertex_set[0], 0xFFFFFFFFu);
  EXPECT_EQ(PP->chambers->domain->Dimension, 0u);
  EXPECT_EQ(matrix_rows(PP->rays), Rows{});
}

TEST(FindMFaces, RefusalsAndEmptyResults) {
  DomainOwner P = from_constraints({{1, 1, 0}}, 3);
  DomainOwner C2 = from_constraints({{1, 1, 0, 0}}, 4);
  Param_Polyhedron *PP = nullptr;
  std::string err = capture_stderr([&] { PP = Polyhedron2Param_VertexDomains(P.get(), C2.get(), 0); });
  EXPECT_EQ(PP, nullptr);
  EXPECT_EQ(err, "Find_m_faces: ?2 parameters of a -1-polyhedron !\n");

  // 0 <= x <= n does not meet n <= -1: null, and nothing said.
  DomainOwner Q = from_constraints({{1, 1, 0, 0}, {1, -1, 1, 0}}, 4);
  DomainOwner Cneg = from_constraints({{1, -1, -1}}, 3);
  err = capture_stderr([&] {
    PP = Polyhedron2Param_VertexDomains(Q.get(), Cneg.get(), 0);
    EXPECT_EQ(PP, nullptr);
    PP = Polyhedron2Param_Chambers(Q.get(), Cneg.get(), 0);
    EXPECT_EQ(PP, nullptr);
  });
  EXPECT_EQ(err, "");
  Polyhedron *q = Q.get();
  EXPECT_EQ(Find_m_faces(&q, nullptr, 0, 0, nullptr, nullptr), nullptr);
}

TEST(ParamVerticesPrint, VertexWithoutDomainPrintsItsHeadOnly) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, -1, 1, 0}}, 4);
  DomainOwner C = from_constraints({{1, 1, 0}}, 3);
  ParamPolyhedronOwner PP(Polyhedron2Param_Chambers(P.get(), C.get(), 0));
  ASSERT_TRUE(PP);
  EXPECT_EQ(vertices_text(PP->vertices), "Vertex :\n[ n ]   If :\nVertex :\n[ 0 ]   If :\n");
}

// A projection with an equality on parameter n + 1 = (columns: kind, x, n,
// m, constant).
Polyhedron *projection_with(const Row &equality) {
  Polyhedron *E = Polyhedron_Alloc(3, 1, 0);
  Vector_Copy(equality.data(), E->Constraints[0], 5);
  E->NbEquations = 1;
  E->flags = POLY_CONSTRAINTS_ONLY;
  return E;
}

TEST(ElimColumnsPrepare, PivotsKeptColumnsAndTransformation) {
  PolyhedronOwner E(projection_with({0, 0, 1, -1, 0}));
  int pivot[1], keep[4];
  MatrixOwner CT(Elim_Columns_Prepare(E.get(), pivot, keep, 2));
  ASSERT_TRUE(CT);
  EXPECT_EQ(pivot[0], 2);
  EXPECT_EQ(std::vector<int>(keep, keep + 4), (std::vector<int>{0, 1, 3, 4}));
  // Reduced parameter 0 is m (parameter 1 of the context), then the constant.
  EXPECT_EQ(matrix_rows(CT.get()), (Rows{{0, 1, 0}, {0, 0, 1}}));

  // 0 <= x <= n with n = m: x <= m once n is gone.
  DomainOwner A = from_constraints({{1, 1, 0, 0, 0}, {1, -1, 1, 0, 0}}, 5);
  DomainOwner expected = from_constraints({{1, 1, 0, 0}, {1, -1, 1, 0}}, 4);
  DomainOwner R(Elim_Columns(A.get(), E.get(), pivot, keep));
  ASSERT_TRUE(R);
  EXPECT_TRUE(SameSet(R.get(), expected.get()));
}

TEST(ElimColumnsPrepare, MalformedProjections) {
  int pivot[1], keep[4];
  PolyhedronOwner notFirst(projection_with({1, 0, 1, -1, 0}));
  std::string err = capture_stderr([&] { EXPECT_EQ(Elim_Columns_Prepare(notFirst.get(), pivot, keep, 2), nullptr); });
  EXPECT_EQ(err, "Internal error: Elim_Columns (polyparam), expecting equalities first in E.\n");
  PolyhedronOwner empty(projection_with({0, 0, 0, 0, 1}));
  err = capture_stderr([&] { EXPECT_EQ(Elim_Columns_Prepare(empty.get(), pivot, keep, 2), nullptr); });
  EXPECT_EQ(err, "Internal error: Elim_Columns (polyparam), expecting non-empty constraint in E.\n");
}

TEST(ElimColumns, OverflowIsRaisedFromIt) {
  PolyhedronOwner E(projection_with({0, 0, 1L << 40, -1, 0}));
  int pivot[1], keep[4];
  MatrixOwner CT(Elim_Columns_Prepare(E.get(), pivot, keep, 2));
  DomainOwner A = from_constraints({{1, 1, 0, 0, 0}, {1, -1, 1L << 40, 0, 1L << 40}}, 5);
  EXPECT_EQ(raised_from([&] { DomainOwner R(Elim_Columns(A.get(), E.get(), pivot, keep)); }), "Elim_Columns");
}

}  // namespace
