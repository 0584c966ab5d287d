// The quick approximation: exact where the vertices are integral, a
// polynomial through the residue classes where they are not, and its two
// wrappers over constraint matrices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>

#include "hedrona/compress.h"
#include "hedrona/ehrhart.h"
#include "polyhedron_check.h"
#include "points.h"
#include "testing.h"

namespace {

using namespace testing_support;

const char *kN[] = {"n", "m"};

DomainOwner poly(const Rows &rows) { return from_constraints(rows, (unsigned)rows[0].size()); }

Value value_at(Enumeration *en, std::vector<Value> params) {
  MallocOwner<Value> v(compute_poly(en, params.data()));
  return *v;
}

TEST(QuickApx, HalfSegmentIsStretchedByTwo) {
  // 0 <= 2x <= n: vertex n/2, stretched to the segment 0 <= x' <= n with
  // n + 1 points, divided by 2.
  DomainOwner P = poly({{1, 2, 0, 0}, {1, -2, 1, 0}}), C = poly({{1, 1, 0}});
  Enumeration *raw = nullptr;
  const std::string out = capture_stdout([&] { raw = Ehrhart_Quick_Apx_Full_Dim(P.get(), C.get(), 0, kN); });
  EnumerationOwner en(raw);
  ASSERT_NE(en, nullptr);
  EXPECT_EQ(en->next, nullptr);
  EXPECT_EQ(out,
            "---------------------------------------\n"
            "Domain:\n"
            "         n  >= 0\n"
            "          1 >= 0\n"
            "\n"
            "\nEhrhart Polynomial:\n"
            "( 1/2 * n + 1/2 )\n"
            "\n");
  // The exact count is n/2 + 1 on even n: the approximation is 1/2 below it.
  EXPECT_EQ(value_at(en.get(), {4}), 2);   // 2.5 + 0.25 truncated
  EXPECT_EQ(value_at(en.get(), {5}), 3);
}

TEST(QuickApx, WithoutParametersCountsThePoints) {
  DomainOwner P = poly({{1, 1, 0}, {1, -1, 7}}), C = poly({{1, 1}});
  EnumerationOwner en(Ehrhart_Quick_Apx_Full_Dim(P.get(), C.get(), 0, nullptr));
  ASSERT_NE(en, nullptr);
  EXPECT_EQ(value_at(en.get(), {}), 8);
}

TEST(QuickApx, NoParametricVertexPrintsNull) {
  // 0 <= x <= n within the context n <= -1: no parameter value leaves a vertex.
  DomainOwner P = poly({{1, 1, 0, 0}, {1, -1, 1, 0}}), C = poly({{1, -1, -1}});
  Enumeration *raw = nullptr;
  const std::string out = capture_stdout([&] { raw = Ehrhart_Quick_Apx_Full_Dim(P.get(), C.get(), 0, kN); });
  EnumerationOwner en(raw);
  EXPECT_EQ(en, nullptr);
  EXPECT_EQ(out, "\nEhrhart Polynomial:\nNULL\n");
}

// Bounds and differences of variables (a totally unimodular system) with
// integral right-hand sides in the parameters: every vertex is integral.
Rows integral_vertex_rows(std::mt19937 &rng, unsigned n, unsigned m) {
  const unsigned w = n + m + 2;
  std::uniform_int_distribution<int> coin(0, 1), cst(0, 3), var(0, (int)n - 1), par(0, (int)m - 1);
  Rows rows;
  for (unsigned j = 0; j < n; j++) {
    Row lo(w, 0), hi(w, 0);
    lo[0] = hi[0] = 1;
    lo[1 + j] = 1;
    lo[w - 1] = cst(rng) - 1;
    hi[1 + j] = -1;
    hi[1 + n + par(rng)] = 1;
    if (m > 1 && coin(rng)) hi[1 + n + par(rng)] += 1;
    hi[w - 1] = cst(rng);
    rows.push_back(lo);
    rows.push_back(hi);
  }
  for (int k = coin(rng) + coin(rng); k > 0 && n > 1; k--) {
    const int a = var(rng), b = var(rng);
    if (a == b) continue;
    Row r(w, 0);
    r[0] = 1;
    r[1 + a] = 1;
    r[1 + b] = -1;
    r[1 + n + par(rng)] = coin(rng);
    r[w - 1] = cst(rng) - 1;
    rows.push_back(r);
  }
  return rows;
}

TEST(QuickApx, IntegralVerticesAgreeWithTheEnumeration) {
  std::mt19937 rng(1717);
  int compared = 0, degenerate = 0;
  for (int trial = 0; trial < 150; trial++) {
    const unsigned n = 1 + trial % 3, m = 1 + (trial / 3) % 2;
    const Rows rows = integral_vertex_rows(rng, n, m);
    Rows context;
    for (unsigned j = 0; j < m; j++) {
      Row r(m + 2, 0);
      r[0] = 1;
      r[1 + j] = 1;
      context.push_back(r);
    }
    DomainOwner P = poly(rows), C = poly(context), P2 = poly(rows), C2 = poly(context);
    EnumerationOwner exact(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
    EnumerationOwner quick(Ehrhart_Quick_Apx_Full_Dim(P2.get(), C2.get(), 0, nullptr));
    ASSERT_EQ(exact == nullptr, quick == nullptr) << polyhedron_text(P.get());
    if (!exact) continue;
    std::vector<Value> params(m, 0);
    const int box = 6;
    std::function<void(unsigned)> walk = [&](unsigned k) {
      if (k == m) {
        // A chamber too thin for a box of samples is reported degenerate
        // (there is no fallback here) and carries -1 instead of a count.
        for (Enumeration *e = quick.get(); e; e = e->next)
          if (in_domain(e->domain, params.data())) {
            if (e->EP.d == 1 && e->EP.num == -1) {
              degenerate++;
              return;
            }
            break;
          }
        ASSERT_EQ(value_at(quick.get(), params), value_at(exact.get(), params))
            << "trial " << trial << "\n" << polyhedron_text(P.get());
        compared++;
        return;
      }
      for (params[k] = 0; params[k] <= box; params[k]++) walk(k + 1);
    };
    walk(0);
  }
  RecordProperty("compared", compared);
  RecordProperty("degenerate", degenerate);
  // Most of the parameter values lie in chambers with a box.
  EXPECT_GT(compared, 4 * degenerate);
  EXPECT_GT(compared, 1000);
}

TEST(QuickApx, ConstraintsRemoveParameterEqualitiesFromCopies) {
  // 0 <= x <= p with p - 5 = 0 in the context: p is eliminated (its column
  // stays, unconstrained), 6 points.
  MatrixOwner M = make_matrix({{1, 1, 0, 0}, {1, -1, 1, 0}}, 4), C = make_matrix({{0, 1, -5}}, 3);
  const Rows m_before = matrix_rows(M.get()), c_before = matrix_rows(C.get());
  Matrix *lattice = nullptr, *eqs = nullptr;
  unsigned *elim = nullptr;
  Enumeration *raw = nullptr;
  const std::string out =
      capture_stdout([&] { raw = Ehrhart_Quick_Apx_Constraints(M.get(), C.get(), &lattice, &eqs, &elim, 0); });
  EnumerationOwner en(raw);
  MatrixOwner L(lattice), E(eqs);
  MallocOwner<unsigned[]> list(elim);
  EXPECT_EQ(matrix_rows(M.get()), m_before);
  EXPECT_EQ(matrix_rows(C.get()), c_before);
  ASSERT_NE(en, nullptr);
  EXPECT_EQ(value_at(en.get(), {5}), 6);
  EXPECT_EQ(value_at(en.get(), {0}), 6);
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(matrix_rows(E.get()), (Rows{{0, 1, -5}}));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], 1u);
  EXPECT_EQ(list[1], 0u);
  EXPECT_EQ(out, "M_full= \n");
}

TEST(QuickApx, LatticeCompressesTheParameters) {
  // 2y = p, 0 <= x <= y: p = 2p' on the validity lattice, p' + 1 points.
  MatrixOwner M = make_matrix({{0, 0, 2, -1, 0}, {1, 1, 0, 0, 0}, {1, -1, 1, 0, 0}}, 5),
              C = make_matrix({{1, 1, 0}}, 3);
  Matrix *lattice = nullptr;
  Enumeration *raw = nullptr;
  std::string err;
  const std::string out = capture_stdout(
      [&] { err = capture_stderr([&] { raw = Ehrhart_Quick_Apx_Lattice(M.get(), C.get(), &lattice, 0); }); });
  EnumerationOwner en(raw);
  MatrixOwner L(lattice);
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(matrix_rows(L.get()), (Rows{{2, 0}, {0, 1}}));
  // The context is compressed in place: p >= 0 becomes 2p' >= 0.
  EXPECT_EQ(matrix_rows(C.get()), (Rows{{1, 2, 0}}));
  EXPECT_EQ(out, "M_full= \n");
  EXPECT_NE(err.find("   1    1    0    0 \n"), std::string::npos) << err;
  ASSERT_NE(en, nullptr);
  for (Value p = 0; p <= 10; p++) EXPECT_EQ(value_at(en.get(), {p}), p + 1) << p;
}

TEST(QuickApx, LatticeWithoutIntegerSolutionIsNull) {
  // 2y = 2p + 1 has no integer solution.
  MatrixOwner M = make_matrix({{0, 0, 2, -2, -1}, {1, 1, 0, 0, 0}, {1, -1, 1, 0, 0}}, 5),
              C = make_matrix({{1, 1, 0}}, 3);
  Matrix *lattice = nullptr;
  Enumeration *raw = nullptr;
  const std::string out = capture_stdout([&] { raw = Ehrhart_Quick_Apx_Lattice(M.get(), C.get(), &lattice, 0); });
  EnumerationOwner en(raw);
  EXPECT_EQ(en, nullptr);
  EXPECT_EQ(lattice, nullptr);
  EXPECT_EQ(out, "M_full= \n<NULL>\n");
}

TEST(QuickApx, ContradictoryParameterEqualitiesCountNothing) {
  MatrixOwner M = make_matrix({{1, 1, 0, 0}, {1, -1, 1, 0}}, 4), C = make_matrix({{0, 1, -1}, {0, 1, -2}}, 3);
  Matrix *lattice = nullptr, *eqs = nullptr;
  unsigned *elim = nullptr;
  Enumeration *raw = nullptr;
  capture_stderr([&] {
    capture_stdout([&] { raw = Ehrhart_Quick_Apx_Constraints(M.get(), C.get(), &lattice, &eqs, &elim, 0); });
  });
  EnumerationOwner en(raw);
  MatrixOwner E(eqs);
  MallocOwner<unsigned[]> list(elim);
  EXPECT_EQ(lattice, nullptr);
  ASSERT_NE(en, nullptr);
  for (Value p = 0; p <= 3; p++) EXPECT_EQ(value_at(en.get(), {p}), 0);
}

}  // namespace
