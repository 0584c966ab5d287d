// Properties of the chambers on seeded random parametric polytopes: at every
// integer parameter value of a box that lies in a chamber, the chamber's
// vertices evaluated there are the vertices of the polytope at that value (as
// the kernel computes them); the chambers cover the projection of P and C and
// overlap only on lower-dimensional pieces.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <set>

#include "hedrona/lattice.h"
#include "param_print.h"
#include "points.h"

using namespace testing_support;

namespace {

using Rational = std::pair<Value, Value>;  // reduced, denominator positive
using RationalPoint = std::vector<Rational>;

Rational rational(__int128 num, __int128 den) {
  if (den < 0) num = -num, den = -den;
  __int128 a = num < 0 ? -num : num, b = den;
  while (b != 0) {
    __int128 t = a % b;
    a = b;
    b = t;
  }
  return {(Value)(num / a), (Value)(den / a)};
}

struct Instance {
  unsigned n, m;
  Rows P, C;
};

Instance random_instance(std::mt19937 &rng) {
  std::uniform_int_distribution<int> pick(0, 99);
  Instance I;
  I.n = 1 + pick(rng) % 3;
  I.m = 1 + pick(rng) % 2;
  const unsigned n = I.n, m = I.m, w = n + m + 2;
  auto coef = [&](int lo, int hi) { return (Value)std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (unsigned i = 0; i < n; i++) {
    Row r(w, 0);
    r[0] = 1;
    r[1 + i] = 1;
    // Sometimes a lower bound that moves with a parameter.
    if (pick(rng) < 25) r[1 + n + pick(rng) % m] = -1, r[w - 1] = coef(0, 3);
    I.P.push_back(r);
  }
  // A bound on a positive combination of the variables keeps P bounded.
  Row top(w, 0);
  top[0] = 1;
  for (unsigned i = 0; i < n; i++) top[1 + i] = -coef(1, 3);
  for (unsigned j = 0; j < m; j++) top[1 + n + j] = coef(0, 2);
  top[w - 1] = coef(0, 4);
  I.P.push_back(top);
  for (int k = coef(0, 2); k > 0; k--) {
    Row r(w, 0);
    r[0] = 1;
    for (unsigned c = 1; c < w - 1; c++) r[c] = coef(-2, 2);
    r[w - 1] = coef(-3, 5);
    I.P.push_back(r);
  }
  for (unsigned j = 0; j < m; j++) {
    Row r(m + 2, 0);
    r[0] = 1;
    r[1 + j] = 1;
    I.C.push_back(r);
  }
  if (pick(rng) < 25) {
    // A parameter equality: p1 = p0, p1 = 2 p0 or p0 + p1 = 4; p0 = 3 alone.
    static const Rows two = {{0, -1, 1, 0}, {0, -2, 1, 0}, {0, 1, 1, -4}};
    I.C.push_back(m == 2 ? two[pick(rng) % 3] : Row{0, 1, -3});
  }
  return I;
}

// The vertices of P at the parameter values q, by the kernel.
std::set<RationalPoint> vertices_at(const Instance &I, const Point &q) {
  Rows rows;
  for (const Row &r : I.P) {
    Row s(I.n + 2);
    s[0] = r[0];
    for (unsigned i = 0; i < I.n; i++) s[1 + i] = r[1 + i];
    Value c = r[I.n + I.m + 1];
    for (unsigned j = 0; j < I.m; j++) c += r[1 + I.n + j] * q[j];
    s[I.n + 1] = c;
    rows.push_back(s);
  }
  DomainOwner Pq = from_constraints(rows, I.n + 2);
  std::set<RationalPoint> V;
  for (unsigned k = 0; k < Pq->NbRays; k++) {
    const Value *r = Pq->Rays[k];
    EXPECT_NE(r[I.n + 1], 0) << "P is bounded: no ray or line";
    RationalPoint x;
    for (unsigned i = 0; i < I.n; i++) x.push_back(rational(r[1 + i], r[I.n + 1]));
    V.insert(x);
  }
  return V;
}

// The vertex coords (over the m parameters) evaluated at q.
RationalPoint evaluate(const Matrix *coords, const Point &q) {
  RationalPoint x;
  const unsigned m = coords->NbColumns - 2;
  for (unsigned i = 0; i < coords->NbRows; i++) {
    __int128 s = coords->p[i][m];
    for (unsigned j = 0; j < m; j++) s += (__int128)coords->p[i][j] * q[j];
    x.push_back(rational(s, coords->p[i][m + 1]));
  }
  return x;
}

bool bit(const unsigned *set, int i) { return set[i / 32] & (0x80000000u >> (i % 32)); }

Param_Vertex *vertex_at(const Param_Polyhedron *PP, int i) {
  Param_Vertex *v = PP->vertices;
  while (i-- > 0) v = v->next;
  return v;
}

std::string describe(const Instance &I) {
  std::string s = "P:";
  for (const Row &r : I.P) {
    s += " [";
    for (Value v : r) s += " " + std::to_string(v);
    s += " ]";
  }
  s += " C:";
  for (const Row &r : I.C) {
    s += " [";
    for (Value v : r) s += " " + std::to_string(v);
    s += " ]";
  }
  return s;
}

// Chambers meet only in lower dimension: every piece of a pairwise
// intersection has more equalities than the chambers themselves.
void expect_no_overlap(const Param_Polyhedron *PP) {
  for (Param_Chamber *a = PP->chambers; a; a = a->next)
    for (Param_Chamber *b = a->next; b; b = b->next) {
      DomainOwner X(DomainIntersection(a->domain, b->domain, 0));
      for (Polyhedron *x = X.get(); x; x = x->next)
        EXPECT_TRUE(emptyQ(x) || x->NbEquations > a->domain->NbEquations) << "chambers overlap";
    }
}

// The checks at parameter value q (in the chambers' own parameters r).
// vertex_coords gives a vertex's coords over the parameters of q.
template <class Coords>
void check_point(const Instance &I, const Param_Polyhedron *PP, const Point &q, const Point &r, bool in_projection,
                 Coords vertex_coords) {
  const std::set<RationalPoint> V = vertices_at(I, q);
  bool covered = false;
  for (Param_Chamber *c = PP->chambers; c; c = c->next) {
    if (!domain_holds(c->domain, r)) continue;
    covered = true;
    EXPECT_TRUE(in_projection) << "a chamber outside the projection";
    std::set<RationalPoint> W;
    for (int i = 0; i < PP->vertex_count; i++)
      if (bit(c->vertex_set, i)) W.insert(evaluate(vertex_coords(vertex_at(PP, i)), q));
    EXPECT_EQ(W, V) << "at the first parameter " << q[0];
  }
  if (in_projection) {
    EXPECT_TRUE(covered) << "a point of the projection outside every chamber, first parameter " << q[0];
  }
}

TEST(ChamberProperties, VerticesCoverAndOverlapOnRandomPolytopes) {
  std::mt19937 rng(20261213);
  int with_vertices = 0, points_checked = 0, split = 0;
  for (int trial = 0; trial < 300; trial++) {
    Instance I = random_instance(rng);
    SCOPED_TRACE(describe(I));
    DomainOwner P = from_constraints(I.P, I.n + I.m + 2), C = from_constraints(I.C, I.m + 2);
    ASSERT_TRUE(P && C);
    ParamPolyhedronOwner PP(Polyhedron2Param_Chambers(P.get(), C.get(), 0));
    const int box = I.m == 1 ? 8 : 5;
    if (!PP) {
      // Null only when P does not meet C.
      for_each_point(I.m, box, [&](const Point &q) {
        EXPECT_FALSE(domain_holds(C.get(), q) && !vertices_at(I, q).empty());
      });
      continue;
    }
    with_vertices++;
    split += PP->chambers && PP->chambers->next;
    expect_no_overlap(PP.get());
    for_each_point(I.m, box, [&](const Point &q) {
      if (q[0] < -1 || (I.m == 2 && q[1] < -1)) return;
      points_checked++;
      const bool in_projection = domain_holds(C.get(), q) && !vertices_at(I, q).empty();
      check_point(I, PP.get(), q, q, in_projection, [](Param_Vertex *v) { return v->coords; });
    });
    if (HasFailure()) break;
  }
  EXPECT_GT(with_vertices, 200);
  EXPECT_GT(points_checked, 3000);
  EXPECT_GT(split, 50) << "instances with more than one chamber";
}

// The same through the elimination of fixed parameters: the chambers are in
// the remaining parameters, the vertices expanded back; only values of the
// projection count, since the chambers no longer repeat the context.
TEST(ChamberProperties, SimplifiedDomainOnRandomPolytopes) {
  std::mt19937 rng(4051);
  int eliminated = 0;
  for (int trial = 0; trial < 300; trial++) {
    Instance I = random_instance(rng);
    SCOPED_TRACE(describe(I));
    DomainOwner P = from_constraints(I.P, I.n + I.m + 2), C = from_constraints(I.C, I.m + 2);
    Polyhedron *Q = P.get(), *CEq = nullptr;
    Matrix *CT = nullptr;
    ParamPolyhedronOwner PP(Polyhedron2Param_SimplifiedDomain(&Q, C.get(), 0, &CEq, &CT));
    PolyhedronOwner scanned(Q != P.get() ? Q : nullptr), context(CEq);
    MatrixOwner transformation(CT);
    if (!PP) {
      EXPECT_EQ(CEq, nullptr);
      EXPECT_EQ(CT, nullptr);
      continue;
    }
    ASSERT_TRUE(CEq);
    eliminated += CT != nullptr;
    expect_no_overlap(PP.get());
    std::vector<MatrixOwner> expanded;
    for (Param_Vertex *v = PP->vertices; v; v = v->next)
      expanded.emplace_back(CT ? Param_Vertex_Expand(v->coords, CT) : Matrix_Duplicate(v->coords));
    const int box = I.m == 1 ? 8 : 5;
    for_each_point(I.m, box, [&](const Point &q) {
      if (!holds(CEq, q)) return;
      Point r = q;
      if (CT) {
        r.assign(CT->NbRows - 1, 0);
        for (unsigned k = 0; k + 1 < CT->NbRows; k++)
          for (unsigned j = 0; j < I.m; j++)
            if (CT->p[k][j]) r[k] = q[j];
      }
      check_point(I, PP.get(), q, r, true, [&](Param_Vertex *v) {
        int i = 0;
        for (Param_Vertex *w = PP->vertices; w != v; w = w->next) i++;
        return expanded[i].get();
      });
    });
    if (HasFailure()) break;
  }
  EXPECT_GT(eliminated, 20);
}

}  // namespace
