// Chambers of parameter space, the simplified entry point with its parameter
// transformation, and integer scaling.
#include <gtest/gtest.h>

#include <numeric>

#include "param_print.h"
#include "points.h"

using namespace testing_support;

namespace {

// A chamber list built by hand: chamber i holds the domain given by rows[i]
// (over one or two parameters).
ParamChamberOwner chamber_list(const std::vector<Rows> &domains, unsigned width) {
  Param_Chamber *head = nullptr, **slot = &head;
  for (const Rows &rows : domains) {
    *slot = static_cast<Param_Chamber *>(calloc(1, sizeof(Param_Chamber)));
    (*slot)->domain = from_constraints(rows, width).release();
    slot = &(*slot)->next;
  }
  return ParamChamberOwner(head);
}

std::string list_text(Param_Chamber *list, int nb) {
  Param_Polyhedron PP{nb, nullptr, list, nullptr, nullptr};
  return chambers_text(&PP);
}

// Chamber 0 on n >= 0, chamber 1 on n >= 5: their intersection n >= 5 has
// both vertices; what is left of chamber 0 is 0 <= n <= 5, and chamber 1
// lies inside chamber 0, so it only gains chamber 0's vertex.
TEST(PDomainDecompose, OneDomainInsideAnother) {
  ParamChamberOwner L = chamber_list({{{1, 1, 0}}, {{1, 1, -5}}}, 3);
  Param_Chamber *list = L.get();
  PDomain_Decompose(&list, 2, 0);
  EXPECT_EQ(list_text(list, 2),
            "Chamber {0}:\n         n  >= 0\n         - n + 5 >= 0\n\n"
            "Chamber {0 1}:\n         n  -5 >= 0\n          1 >= 0\n\n");
}

// 0 <= n <= 10 and n >= 5 overlap on 5 <= n <= 10: that piece is inserted
// after the first chamber, and each keeps the rest of its own domain. The
// piece holds the first domain's rows that stay (n <= 10), then the second's.
TEST(PDomainDecompose, OverlapSplitsInThree) {
  ParamChamberOwner L = chamber_list({{{1, 1, 0}, {1, -1, 10}}, {{1, 1, -5}}}, 3);
  Param_Chamber *list = L.get();
  PDomain_Decompose(&list, 2, 0);
  std::string text = list_text(list, 2);
  EXPECT_EQ(text,
            "Chamber {0}:\n         n  >= 0\n         - n + 5 >= 0\n\n"
            "Chamber {0 1}:\n         - n + 10 >= 0\n         n  -5 >= 0\n\n"
            "Chamber {1}:\n         n  -10 >= 0\n          1 >= 0\n\n");
}

TEST(PDomainDecompose, IdenticalDomainsMerge) {
  ParamChamberOwner L = chamber_list({{{1, 1, 0}, {1, 0, 1, 0}}, {{1, 1, 0}, {1, 0, 1, 0}}, {{1, 1, 0}, {1, 0, 1, 0}}}, 4);
  Param_Chamber *list = L.get();
  PDomain_Decompose(&list, 3, 0);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(list->vertex_set[0], 0xE0000000u);
}

// Chambers that touch only along a line stay apart.
TEST(PDomainDecompose, TouchingDomainsStayApart) {
  ParamChamberOwner L = chamber_list({{{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 4}},
                                      {{1, -1, 0, 4}, {1, 0, -1, 4}, {1, 1, 1, -4}}},
                                     4);
  Param_Chamber *list = L.get();
  PDomain_Decompose(&list, 2, 0);
  ASSERT_TRUE(list && list->next);
  EXPECT_EQ(list->next->next, nullptr);
  EXPECT_EQ(list->vertex_set[0], 0x80000000u);
  EXPECT_EQ(list->next->vertex_set[0], 0x40000000u);
}

TEST(PDomainOperations, DifferentDimensionsAreRefused) {
  DomainOwner A = from_constraints({{1, 1, 0}}, 3), B = from_constraints({{1, 1, 0, 0}}, 4);
  DomainOwner Eq = from_constraints({{0, 1, -1, 0}}, 4), F = from_constraints({{1, 1, 1, 0}}, 4);
  Polyhedron *R = nullptr;
  EXPECT_EQ(capture_stderr([&] { R = PDomainIntersection(A.get(), B.get(), 0); }),
            "? PDomainIntersection: operation on different dimensions\n");
  EXPECT_EQ(R, nullptr);
  EXPECT_EQ(capture_stderr([&] { R = PDomainDifference(Eq.get(), F.get(), 0); }),
            "? PDomainDifference: operation on different dimensions\n");
  EXPECT_EQ(R, nullptr);
  EXPECT_EQ(PDomainIntersection(nullptr, A.get(), 0), nullptr);
}

// Pieces of the intersection and the difference that are lower-dimensional
// are dropped; the difference is closed.
TEST(PDomainOperations, KeepFullDimensionalPiecesOnly) {
  DomainOwner A = from_constraints({{1, 1, 0}, {1, -1, 5}}, 3);  // 0 <= n <= 5
  DomainOwner B = from_constraints({{1, 1, -5}}, 3);             // n >= 5
  EXPECT_EQ(PDomainIntersection(A.get(), B.get(), 0), nullptr);
  DomainOwner D(PDomainDifference(A.get(), B.get(), 0));
  ASSERT_TRUE(D);
  EXPECT_TRUE(SameSet(D.get(), A.get()));
  DomainOwner Big = from_constraints({{1, 1, 0}}, 3);
  EXPECT_EQ(PDomainDifference(A.get(), Big.get(), 0), nullptr);
  DomainOwner Rest(PDomainDifference(Big.get(), A.get(), 0));
  ASSERT_TRUE(Rest);
  EXPECT_EQ(Rest->next, nullptr);
  EXPECT_TRUE(SameSet(Rest.get(), B.get()));
}

// 0 <= x <= n, x <= 5: x = 5 (n >= 5), x = n (0 <= n <= 5), x = 0 (n >= 0),
// in that order. x = 0 merges into both others' chambers; the two chambers
// meet at n = 5.
TEST(Polyhedron2ParamChambers, TwoChambersMeetingAtFive) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, -1, 1, 0}, {1, -1, 0, 5}}, 4);
  DomainOwner C = from_constraints({{1, 1, 0}}, 3);
  ParamPolyhedronOwner PP(Polyhedron2Param_Chambers(P.get(), C.get(), 0));
  ASSERT_TRUE(PP);
  EXPECT_EQ(vertices_text(PP->vertices), "Vertex :\n[ 5 ]   If :\nVertex :\n[ n ]   If :\nVertex :\n[ 0 ]   If :\n");
  EXPECT_EQ(chambers_text(PP.get()),
            "Chamber {0 2}:\n         n  -5 >= 0\n          1 >= 0\n\n"
            "Chamber {1 2}:\n         n  >= 0\n         - n + 5 >= 0\n\n");
}

// A context with an equality, through the elimination: n = m leaves one
// parameter, m; the vertices are expanded back to (n, m) with 0 for n.
TEST(Polyhedron2ParamSimplifiedDomain, ParameterEqualityIsEliminated) {
  DomainOwner P = from_constraints({{1, 1, 0, 0, 0}, {1, -1, 0, 1, 0}}, 5);  // 0 <= x <= m
  DomainOwner C = from_constraints({{0, 1, -1, 0}, {1, 1, 0, 0}}, 4);       // n = m, n >= 0
  Polyhedron *Q = P.get(), *CEq = nullptr;
  Matrix *CT = nullptr;
  ParamPolyhedronOwner PP(Polyhedron2Param_SimplifiedDomain(&Q, C.get(), 0, &CEq, &CT));
  ASSERT_TRUE(PP);
  PolyhedronOwner scanned(Q != P.get() ? Q : nullptr), context(CEq);
  MatrixOwner transformation(CT);
  ASSERT_TRUE(CT && CEq);
  EXPECT_NE(Q, P.get());
  EXPECT_EQ(Q->Dimension, 2u);
  EXPECT_EQ(matrix_rows(CT), (Rows{{0, 1, 0}, {0, 0, 1}}));
  EXPECT_TRUE(SameSet(CEq, C.get()));
  std::string expanded;
  for (Param_Vertex *v = PP->vertices; v; v = v->next) {
    MatrixOwner e(Param_Vertex_Expand(v->coords, CT));
    expanded += vertex_text(e.get()) + "\n";
  }
  EXPECT_EQ(expanded, "[ m ]\n[ 0 ]\n");
  EXPECT_EQ(chambers_text(PP.get()), "Chamber {0 1}:\n         n  >= 0\n          1 >= 0\n\n");
}

// Without an equality nothing is eliminated: CT is null and the chambers come
// from P simplified in the projection, so the context's n >= 5 is not
// repeated.
TEST(Polyhedron2ParamSimplifiedDomain, NoEqualityKeepsTheParameters) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, -1, 1, 0}}, 4);
  DomainOwner C = from_constraints({{1, 1, -5}}, 3);
  Polyhedron *Q = P.get(), *CEq = nullptr;
  Matrix *CT = nullptr;
  ParamPolyhedronOwner PP(Polyhedron2Param_SimplifiedDomain(&Q, C.get(), 0, &CEq, &CT));
  ASSERT_TRUE(PP);
  PolyhedronOwner scanned(Q != P.get() ? Q : nullptr), context(CEq);
  EXPECT_EQ(CT, nullptr);
  ASSERT_TRUE(CEq);
  EXPECT_TRUE(SameSet(CEq, C.get()));
  EXPECT_EQ(chambers_text(PP.get()), "Chamber {0 1}:\n         n  >= 0\n          1 >= 0\n\n");
  EXPECT_EQ(Param_Vertex_Expand(PP->vertices->coords, CT), nullptr);
}

// Both parameters fixed: the scanned polyhedron has no parameter left and its
// vertices are constants.
TEST(Polyhedron2ParamSimplifiedDomain, AllParametersFixed) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, -1, 1, 0}}, 4);  // 0 <= x <= n
  DomainOwner C = from_constraints({{0, 1, -3}}, 3);                   // n = 3
  Polyhedron *Q = P.get(), *CEq = nullptr;
  Matrix *CT = nullptr;
  ParamPolyhedronOwner PP(Polyhedron2Param_SimplifiedDomain(&Q, C.get(), 0, &CEq, &CT));
  ASSERT_TRUE(PP);
  PolyhedronOwner scanned(Q != P.get() ? Q : nullptr), context(CEq);
  MatrixOwner transformation(CT);
  EXPECT_EQ(Q->Dimension, 1u);
  EXPECT_EQ(matrix_rows(CT), (Rows{{0, 1}}));
  std::string text;
  for (Param_Vertex *v = PP->vertices; v; v = v->next) text += vertex_text(v->coords);
  EXPECT_TRUE(text == "[ 3 ][ 0 ]" || text == "[ 0 ][ 3 ]") << text;
  EXPECT_EQ(PP->chambers->vertex_set[0], 0xFFFFFFFFu);
}

TEST(ParamVertexExpand, EliminatedParametersGetZero) {
  // Parameters 1 and 3 of three remain (parameter 2 was eliminated).
  MatrixOwner CT = make_matrix({{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 4);
  MatrixOwner V = make_matrix({{2, -1, 7, 3}, {0, 1, 0, 1}}, 4);
  MatrixOwner E(Param_Vertex_Expand(V.get(), CT.get()));
  ASSERT_TRUE(E);
  EXPECT_EQ(matrix_rows(E.get()), (Rows{{2, 0, -1, 7, 3}, {0, 0, 1, 0, 1}}));
  EXPECT_EQ(Param_Vertex_Expand(V.get(), nullptr), nullptr);
}

// The denominators of each variable over all vertices, their lcm the factor.
TEST(ParamPolyhedronScaleInteger, VerticesBecomeIntegralAndPDilates) {
  struct Case {
    const char *name;
    Rows P;
    unsigned n;
    Rows C;
    Value det;
  } cases[] = {
      {"n/3 <= x <= n/2", {{1, 3, -1, 0}, {1, -2, 1, 0}}, 1, {{1, 1, 0}}, 6},
      {"integral already", {{1, 1, 0, 0}, {1, -1, 1, 0}}, 1, {{1, 1, 0}}, 1},
      {"0 <= 2y <= x, 3x <= n", {{1, 0, 1, 0, 0}, {1, 1, -2, 0, 0}, {1, -3, 0, 1, 0}}, 2, {{1, 1, 0}}, 18},
      {"x + 2y <= n + m, x, y >= 0",
       {{1, 1, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, -1, -2, 1, 1, 0}},
       2,
       {{1, 1, 0, 0}, {1, 0, 1, 0}},
       2},
      {"(n+1)/2 <= x <= (2n+1)/3", {{1, 2, -1, -1}, {1, -3, 2, 1}}, 1, {{1, 1, -1}}, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned m = (unsigned)c.C[0].size() - 2;
    DomainOwner P = from_constraints(c.P, c.n + m + 2), C = from_constraints(c.C, m + 2);
    ParamPolyhedronOwner PP(Polyhedron2Param_Chambers(P.get(), C.get(), 0));
    ASSERT_TRUE(PP);
    // Variable i is to be stretched by the lcm of its denominators.
    std::vector<Value> factor(c.n, 1);
    for (Param_Vertex *v = PP->vertices; v; v = v->next)
      for (unsigned i = 0; i < c.n; i++) factor[i] = std::lcm(factor[i], v->coords->p[i][m + 1]);
    Value all = 1;
    for (Value f : factor) all = std::lcm(all, f);
    Polyhedron *S = P.get();
    Value det = 0;
    Param_Polyhedron_Scale_Integer(PP.get(), &S, &det, 0);
    DomainOwner scaled(S);
    EXPECT_EQ(det, c.det);
    for (Param_Vertex *v = PP->vertices; v; v = v->next)
      for (unsigned i = 0; i < v->coords->NbRows; i++) EXPECT_EQ(v->coords->p[i][m + 1], 1);
    // y is in the scaled polytope exactly when (y_i / factor_i, params) is in
    // P: the point written over the common denominator all.
    for_each_point(c.n + m, 12, [&](const Point &y) {
      Point x = y;
      for (unsigned i = 0; i < c.n; i++) x[i] = y[i] * (all / factor[i]);
      for (unsigned j = c.n; j < c.n + m; j++) x[j] = y[j] * all;
      EXPECT_EQ(holds(scaled.get(), y), holds(P.get(), x, all));
    });
  }
  ParamPolyhedronOwner none(static_cast<Param_Polyhedron *>(calloc(1, sizeof(Param_Polyhedron))));
  Value det = 0;
  Param_Polyhedron_Scale_Integer(none.get(), nullptr, &det, 0);
  EXPECT_EQ(det, 1);
}

}  // namespace

namespace {

TEST(Polyhedron2ParamSimplifiedDomainDeathTest, OutPointersAreRequired) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, -1, 1, 0}}, 4);
  DomainOwner C = from_constraints({{1, 1, 0}}, 3);
  Polyhedron *Q = P.get(), *CEq = nullptr;
  Matrix *CT = nullptr;
  EXPECT_DEATH(Polyhedron2Param_SimplifiedDomain(&Q, C.get(), 0, nullptr, &CT), "CEq != NULL");
  EXPECT_DEATH(Polyhedron2Param_SimplifiedDomain(&Q, C.get(), 0, &CEq, nullptr), "CT != NULL");
}

}  // namespace
