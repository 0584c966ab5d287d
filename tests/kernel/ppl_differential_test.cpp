// Conversions checked against an independent double-description library
// (PPL, exact arithmetic) on seeded random systems: the same set, the same
// numbers of equalities, lines, extreme generators and facets.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "hedrona/domain.h"
#include "polyhedron_check.h"

#if HEDRONA_HAVE_PPL
#include <ppl.hh>

namespace PPL = Parma_Polyhedra_Library;
#endif

using namespace testing_support;

namespace {

#if HEDRONA_HAVE_PPL

__int128 to_int128(const PPL::Coefficient &c) { return (__int128)c.get_si(); }

// What both libraries must agree on.
struct Shape {
  bool empty = false;
  unsigned equalities = 0, inequalities = 0, lines = 0, others = 0;
};

// Our counts; the positivity constraint 1 >= 0 is not a constraint of the
// set (PPL keeps it implicit), so it is left out.
Shape our_shape(Polyhedron *P) {
  Shape s;
  s.empty = emptyQ(P);
  if (s.empty) return s;
  s.equalities = P->NbEquations;
  for (unsigned i = P->NbEquations; i < P->NbConstraints; i++)
    if (!Vector_IsZero(P->Constraints[i] + 1, P->Dimension)) s.inequalities++;
  s.lines = P->NbLines;
  s.others = P->NbRays - P->NbLines;
  return s;
}

Shape ppl_shape(const PPL::C_Polyhedron &ph) {
  Shape s;
  s.empty = ph.is_empty();
  if (s.empty) return s;
  for (const PPL::Constraint &c : ph.minimized_constraints()) {
    if (c.is_equality())
      s.equalities++;
    else if (!c.is_tautological())
      s.inequalities++;
  }
  for (const PPL::Generator &g : ph.minimized_generators()) {
    if (g.is_line())
      s.lines++;
    else
      s.others++;
  }
  return s;
}

// Every generator of P lies in ph, and every generator of ph satisfies every
// constraint of P.
::testing::AssertionResult same_set(Polyhedron *P, const PPL::C_Polyhedron &ph) {
  const unsigned n = P->Dimension;
  for (unsigned r = 0; r < P->NbRays; r++) {
    const Value *g = P->Rays[r];
    for (const PPL::Constraint &c : ph.minimized_constraints()) {
      __int128 s = 0;
      for (unsigned k = 0; k < n; k++) s += to_int128(c.coefficient(PPL::Variable(k))) * g[k + 1];
      s += to_int128(c.inhomogeneous_term()) * g[n + 1];
      bool line = g[0] == 0;
      if (s < 0 || (s != 0 && (c.is_equality() || line)))
        return ::testing::AssertionFailure() << "our generator " << r << " leaves the peer's polyhedron";
    }
  }
  for (const PPL::Generator &g : ph.minimized_generators()) {
    for (unsigned i = 0; i < P->NbConstraints; i++) {
      const Value *c = P->Constraints[i];
      __int128 s = 0;
      for (unsigned k = 0; k < n; k++) s += (__int128)c[k + 1] * to_int128(g.coefficient(PPL::Variable(k)));
      if (g.is_point()) s += (__int128)c[n + 1] * to_int128(g.divisor());
      if (s < 0 || (s != 0 && (c[0] == 0 || g.is_line())))
        return ::testing::AssertionFailure() << "a peer generator violates our constraint " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_shape(const Shape &a, const Shape &b) {
  if (a.empty != b.empty) return ::testing::AssertionFailure() << "empty " << a.empty << " vs " << b.empty;
  if (a.empty) return ::testing::AssertionSuccess();
  if (a.equalities != b.equalities || a.inequalities != b.inequalities || a.lines != b.lines ||
      a.others != b.others)
    return ::testing::AssertionFailure() << "ours (eq " << a.equalities << ", ineq " << a.inequalities << ", lines "
                                         << a.lines << ", rays and vertices " << a.others << ") vs peer (eq "
                                         << b.equalities << ", ineq " << b.inequalities << ", lines " << b.lines
                                         << ", rays and vertices " << b.others << ")";
  return ::testing::AssertionSuccess();
}

PPL::Linear_Expression expression(const Row &row, unsigned n, bool with_constant) {
  PPL::Linear_Expression e;
  for (unsigned k = 0; k < n; k++) e += PPL::Coefficient(row[k + 1]) * PPL::Variable(k);
  if (with_constant) e += PPL::Coefficient(row[n + 1]);
  return e;
}

TEST(PeerDifferential, ConstraintsToGenerators) {
  std::mt19937_64 rng(31337);
  for (int t = 0; t < 600; t++) {
    unsigned n = 1 + (unsigned)(t % 5), m = 1 + (unsigned)(rng() % (2 * n + 4));
    Rows rows;
    PPL::C_Polyhedron ph(n, PPL::UNIVERSE);
    for (unsigned i = 0; i < m; i++) {
      Row r(n + 2);
      r[0] = rng() % 8 == 0 ? 0 : 1;
      for (unsigned k = 1; k <= n + 1; k++) r[k] = (Value)(rng() % 9) - 4;
      rows.push_back(r);
      PPL::Linear_Expression e = expression(r, n, true);
      if (r[0] == 0)
        ph.add_constraint(e == 0);
      else
        ph.add_constraint(e >= 0);
    }
    DomainOwner P = from_constraints(rows, n + 2);
    ASSERT_TRUE(P);
    ASSERT_TRUE(same_shape(our_shape(P.get()), ppl_shape(ph))) << "trial " << t;
    if (!emptyQ(P.get())) {
      EXPECT_TRUE(same_set(P.get(), ph)) << "trial " << t;
    }
  }
}

TEST(PeerDifferential, GeneratorsToConstraints) {
  std::mt19937_64 rng(2718);
  for (int t = 0; t < 600; t++) {
    unsigned n = 1 + (unsigned)(t % 5), g = 1 + (unsigned)(rng() % (2 * n + 5));
    Rows rows;
    PPL::Generator_System gs;
    bool has_point = false;
    for (unsigned i = 0; i < g; i++) {
      Row r(n + 2);
      unsigned kind = (unsigned)(rng() % 10);  // mostly vertices, some rays and lines
      for (unsigned k = 1; k <= n; k++) r[k] = (Value)(rng() % 9) - 4;
      if (kind < 7 || (i + 1 == g && !has_point)) {
        r[0] = 1;
        r[n + 1] = 1 + (Value)(rng() % 3);
        has_point = true;
        gs.insert(PPL::point(expression(r, n, false), PPL::Coefficient(r[n + 1])));
      } else {
        if (Vector_IsZero(r.data() + 1, n)) r[1] = 1;
        r[0] = kind < 9 ? 1 : 0;
        r[n + 1] = 0;
        if (r[0] == 1)
          gs.insert(PPL::ray(expression(r, n, false)));
        else
          gs.insert(PPL::line(expression(r, n, false)));
      }
      rows.push_back(r);
    }
    PPL::C_Polyhedron ph(gs);
    DomainOwner P = from_generators(rows, n + 2);
    ASSERT_TRUE(P);
    ASSERT_TRUE(same_shape(our_shape(P.get()), ppl_shape(ph))) << "trial " << t;
    EXPECT_TRUE(same_set(P.get(), ph)) << "trial " << t;
  }
}

// A random generator row in r (a vertex, or a ray or a line), and the same
// generator for the peer. With flat, rays and lines lie in x_n = 0: their
// cone has a smaller dimension than the space, with as many rays as come.
PPL::Generator random_generator(std::mt19937_64 &rng, unsigned n, bool vertex, Row &r, bool flat = false) {
  r.assign(n + 2, 0);
  for (unsigned k = 1; k <= n; k++) r[k] = (Value)(rng() % 9) - 4;
  if (flat && !vertex) r[n] = 0;
  if (vertex) {
    r[0] = 1;
    r[n + 1] = 1 + (Value)(rng() % 3);
    return PPL::point(expression(r, n, false), PPL::Coefficient(r[n + 1]));
  }
  if (Vector_IsZero(r.data() + 1, n)) r[1] = 1;
  r[0] = rng() % 4 == 0 ? 0 : 1;
  return r[0] ? PPL::ray(expression(r, n, false)) : PPL::line(expression(r, n, false));
}

// Constraints and generators added one at a time (AddConstraints, AddRays),
// each step from the result of the one before, against the peer's
// add_constraint and add_generator. Generators with rays make recession
// cones of every dimension, where the positivity constraint may or may not
// be a facet; our invariant checker also holds every step to minimality.
TEST(PeerDifferential, IncrementalStepsAgree) {
  std::mt19937_64 rng(4242);
  for (int t = 0; t < 300; t++) {
    const unsigned n = 2 + (unsigned)(t % 4);
    const bool flat = t % 3 == 0;
    Rows rows;
    PPL::Generator_System gs;
    for (unsigned i = 0; i < n + 1; i++) {
      Row r;
      gs.insert(random_generator(rng, n, i == 0 || rng() % 3 != 0, r, flat));
      rows.push_back(r);
    }
    PPL::C_Polyhedron ph(gs);
    DomainOwner start = from_generators(rows, n + 2);
    ASSERT_TRUE(start);
    PolyhedronOwner P(Polyhedron_Copy(start.get()));
    for (int s = 0; s < 12 && P; s++) {
      Row r;
      if (rng() % 2) {
        ph.add_generator(random_generator(rng, n, rng() % 3 != 0, r, flat));
        P.reset(AddRays(r.data(), 1, P.get(), 0));
      } else {
        r.assign(n + 2, 0);
        r[0] = rng() % 10 == 0 ? 0 : 1;
        for (unsigned k = 1; k <= n + 1; k++) r[k] = (Value)(rng() % 9) - 4;
        PPL::Linear_Expression e = expression(r, n, true);
        if (r[0] == 0)
          ph.add_constraint(e == 0);
        else
          ph.add_constraint(e >= 0);
        P.reset(AddConstraints(r.data(), 1, P.get(), 0));
      }
      ASSERT_TRUE(P);
      ASSERT_TRUE(same_shape(our_shape(P.get()), ppl_shape(ph))) << "trial " << t << ", step " << s;
      if (emptyQ(P.get())) break;
      ASSERT_TRUE(same_set(P.get(), ph)) << "trial " << t << ", step " << s;
      ASSERT_TRUE(PolyhedronOK(P.get(), kNoPrimitiveRows)) << "trial " << t << ", step " << s;
    }
  }
}

// Hulls of unions of members with vertices, rays and lines (DomainConvex,
// which adds one member per step and runs of points at once) against the
// peer's hull of all their generators.
TEST(PeerDifferential, HullsOfUnionsAgree) {
  std::mt19937_64 rng(1618);
  for (int t = 0; t < 300; t++) {
    const unsigned n = 2 + (unsigned)(t % 4), members = 2 + (unsigned)(rng() % 8);
    const bool flat = t % 3 == 0;
    DomainOwner D;
    Polyhedron *last = nullptr;
    PPL::Generator_System all;
    for (unsigned m = 0; m < members; m++) {
      Rows rows;
      const unsigned count = 1 + (unsigned)(rng() % 3);
      for (unsigned i = 0; i < count; i++) {
        Row r;
        all.insert(random_generator(rng, n, i == 0 || rng() % 2 == 0, r, flat));
        rows.push_back(r);
      }
      DomainOwner member = from_generators(rows, n + 2);
      ASSERT_TRUE(member);
      append_member(D, last, std::move(member));
    }
    PPL::C_Polyhedron ph(all);
    DomainOwner H(DomainConvex(D.get(), 0));
    ASSERT_TRUE(H);
    ASSERT_TRUE(same_shape(our_shape(H.get()), ppl_shape(ph))) << "trial " << t;
    EXPECT_TRUE(same_set(H.get(), ph)) << "trial " << t;
    EXPECT_TRUE(PolyhedronOK(H.get(), kNoPrimitiveRows)) << "trial " << t;
  }
}

#else

TEST(PeerDifferential, NeedsPPL) {
  GTEST_SKIP() << "PPL (libppl-dev) is not installed: the differential tests against it did not run";
}

#endif

}  // namespace
