// The enumeration of random parametric polytopes, evaluated at every
// parameter vector of a box inside the context, against the brute-force
// count of the test support.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "hedrona/domain.h"
#include "hedrona/ehrhart.h"
#include "points.h"
#include "testing.h"

namespace {

using namespace testing_support;

struct Family {
  unsigned n;  // variables
  unsigned m;  // parameters
  int cuts;    // random inequalities over variables and parameters
  int equality;  // context with a parameter equality (m = 2 only)
};

// Every variable lies in [-2, 5 + 3] at the parameter values checked (0 .. 5):
// lower bound x + c >= 0, upper bound -x + u.p + c >= 0. With bounded, the
// parameters are at most 6 in P itself: the chambers then end short of 6, so
// boxes often do not fit in them.
Rows random_parametric_rows(std::mt19937 &rng, const Family &f, bool bounded) {
  const unsigned w = f.n + f.m + 2;
  std::uniform_int_distribution<int> coef(-2, 2), low(0, 2), up(0, 3), unit(0, 1), cst(-3, 6);
  std::uniform_int_distribution<int> which(0, (int)f.m - 1);
  Rows rows;
  for (unsigned j = 0; j < f.n; j++) {
    Row lo(w, 0), hi(w, 0);
    lo[0] = hi[0] = 1;
    lo[1 + j] = 1;
    lo[w - 1] = low(rng);
    hi[1 + j] = -1;
    hi[1 + f.n + which(rng)] = unit(rng);
    hi[w - 1] = up(rng);
    rows.push_back(lo);
    rows.push_back(hi);
  }
  for (unsigned j = 0; bounded && j < f.m; j++) {
    Row r(w, 0);
    r[0] = 1;
    r[1 + f.n + j] = -1;
    r[w - 1] = 6;
    rows.push_back(r);
  }
  for (int k = 0; k < f.cuts; k++) {
    Row r(w, 0);
    r[0] = 1;
    // With three variables, coefficients of 2 give periods of 12 and more
    // in thin chambers, whose interpolation leaves 64 bits (reported, not
    // miscounted; see the overflow case of the exact tests).
    for (unsigned j = 1; j + 1 < w; j++) r[j] = f.n == 3 && j <= f.n ? coef(rng) / 2 : coef(rng);
    r[w - 1] = cst(rng);
    rows.push_back(r);
  }
  return rows;
}

Rows context_rows(std::mt19937 &rng, const Family &f) {
  const unsigned w = f.m + 2;
  Rows rows;
  for (unsigned j = 0; j < f.m; j++) {
    Row r(w, 0);
    r[0] = 1;
    r[1 + j] = 1;
    rows.push_back(r);
  }
  if (f.equality) {
    // q = p + c or 2q = p + c: a context of lower dimension, eliminated
    // before the chambers are built.
    std::uniform_int_distribution<int> c(-1, 2), two(1, 2);
    Row r(w, 0);
    r[1] = 1;
    r[2] = -two(rng);
    r[w - 1] = c(rng);
    rows.push_back(r);
  }
  return rows;
}

// The parameter values at which P meets C, as the verifier computes them: the
// enumeration answers for these (elsewhere a piece may extend past them).
DomainOwner parameter_projection(Polyhedron *P, Polyhedron *C) {
  const unsigned d = P->Dimension, m = C->Dimension;
  DomainOwner lifted(align_context(C, (int)d));
  DomainOwner meet(DomainIntersection(P, lifted.get(), 0));
  MatrixOwner keep(Matrix_Alloc(m + 1, d + 1));
  for (unsigned i = 0; i <= m; i++) keep->p[i][i + d - m] = 1;
  return DomainOwner(Polyhedron_Image(meet.get(), keep.get(), 0));
}

std::string describe(const Rows &rows) {
  std::ostringstream s;
  for (const Row &r : rows) {
    for (Value v : r) s << v << ' ';
    s << "\n";
  }
  return s.str();
}

TEST(EnumerateProperty, MatchesBruteForceCountsOnRandomParametricPolytopes) {
  const Family families[] = {
      {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 1, 1, 0}, {2, 1, 2, 0}, {3, 1, 1, 0}, {3, 1, 2, 0},
      {1, 2, 1, 0}, {1, 2, 2, 0}, {2, 2, 1, 0}, {2, 2, 2, 0}, {3, 2, 1, 0}, {1, 2, 1, 1},
      {2, 2, 1, 1}, {2, 2, 2, 1}, {3, 2, 1, 1},
  };
  const int kPerFamily = 40;
  const int kParamMax = 5;
  int checked = 0, degenerate = 0;
  for (const Family &f : families) {
    for (int seed = 0; seed < kPerFamily; seed++) {
      std::mt19937 rng(1000u * f.n + 100u * f.m + 10u * f.cuts + f.equality + 7919u * seed);
      const Rows rows = random_parametric_rows(rng, f, seed % 2 == 1);
      const Rows crows = context_rows(rng, f);
      DomainOwner P = from_constraints(rows, f.n + f.m + 2);
      DomainOwner C = from_constraints(crows, f.m + 2);
      ASSERT_TRUE(P && C);
      EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
      ASSERT_EQ(overflow_warning_flag, 1) << "overflow for n=" << f.n << " m=" << f.m << " seed=" << seed;
      DomainOwner Q = parameter_projection(P.get(), C.get());
      for (Enumeration *e = en.get(); e; e = e->next)
        if (e->EP.d != 0 && e->EP.num == -1) degenerate++;
      int mismatches = 0;
      std::string first;
      for_each_point(f.m, kParamMax, [&](const Point &params) {
        for (Value p : params)
          if (p < -1) return;
        if (!rows_hold(crows, params)) return;
        Point at = params;
        if (!Q || !in_domain(Q.get(), at.data())) return;
        const long expected = count_parametric_points(rows, f.n, params, 9);
        Point copy = params;
        MallocOwner<Value> got(compute_poly(en.get(), copy.data()));
        checked++;
        if (*got != expected) {
          if (mismatches++ == 0) {
            std::ostringstream s;
            s << "params (";
            for (Value p : params) s << ' ' << p;
            s << " ): expected " << expected << ", got " << *got;
            first = s.str();
          }
        }
      });
      EXPECT_EQ(mismatches, 0) << "n=" << f.n << " m=" << f.m << " seed=" << seed << ": " << first << "\nP:\n"
                               << describe(rows) << "C:\n"
                               << describe(crows);
    }
  }
  EXPECT_EQ(degenerate, 0);
  RecordProperty("parameter_vectors_checked", checked);
  // The filters must leave most of the box to check.
  EXPECT_GT(checked, 4000);
}

}  // namespace
