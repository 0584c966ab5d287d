// Seeded random constraint and generator systems: every result passes the
// invariant checker, the two descriptions hold the same integer points, round
// trips give the same set and, converted again, the same rows, and the
// starting workspace changes nothing.
#include <gtest/gtest.h>

#include <random>

#include "hedrona/polyhedron.h"
#include "points.h"
#include "polyhedron_check.h"
#include "testing.h"

using namespace testing_support;

namespace {

const unsigned kBoth = kPrimitiveConstraints | kPrimitiveGenerators;

Value gcd_of(const Row &row) {
  Value g = 0;
  for (size_t j = 1; j < row.size(); j++) {
    Value a = row[j] < 0 ? -row[j] : row[j];
    while (a != 0) {
      Value t = g % a;
      g = a;
      a = t;
    }
  }
  return g;
}

void make_primitive(Row &row) {
  Value g = gcd_of(row);
  if (g > 1)
    for (size_t j = 1; j < row.size(); j++) row[j] /= g;
}

// Coefficient bound and row count by dimension: in dimensions 5 and 6 the
// vertices of larger systems have coordinates near 10^4, and hyperplanes
// through six of them no longer fit 64 bits in the dual computation.
int coefficient_bound(unsigned n) { return n <= 4 ? 3 : 2; }
int extra_rows(unsigned n) { return n <= 4 ? 5 : 3; }

// A random constraint system of dimension n: mostly inequalities, some
// equalities, duplicates, positive combinations of earlier rows (redundant)
// and rows without coefficients.
Rows random_constraints(std::mt19937 &rng, unsigned n) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const unsigned width = n + 2;
  const int count = pick(0, (int)n + extra_rows(n));
  const int bound = coefficient_bound(n);
  Rows rows;
  for (int r = 0; r < count; r++) {
    Row row(width);
    int kind = pick(0, 19);
    if (kind == 0 && !rows.empty()) {
      row = rows[pick(0, (int)rows.size() - 1)];
    } else if (kind == 1 && rows.size() >= 2) {
      const Row &a = rows[pick(0, (int)rows.size() - 1)], &b = rows[pick(0, (int)rows.size() - 1)];
      row[0] = 1;
      for (unsigned j = 1; j < width; j++) row[j] = a[j] + 2 * b[j];
      row[width - 1] += pick(0, 2);
    } else if (kind == 2) {
      row[0] = 1;
      row[width - 1] = pick(-2, 3);
    } else {
      row[0] = kind < 5 ? 0 : 1;
      for (unsigned j = 1; j + 1 < width; j++) row[j] = pick(-bound, bound);
      row[width - 1] = pick(-4, 6);
    }
    make_primitive(row);
    rows.push_back(row);
  }
  return rows;
}

// A random generator system: vertices with small denominators, rays, lines.
Rows random_generators(std::mt19937 &rng, unsigned n) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const unsigned width = n + 2;
  const int count = pick(1, (int)n + extra_rows(n));
  const int bound = coefficient_bound(n);
  Rows rows;
  for (int r = 0; r < count; r++) {
    Row row(width);
    int kind = pick(0, 9);
    row[0] = kind == 0 ? 0 : 1;
    for (unsigned j = 1; j + 1 < width; j++) row[j] = pick(-bound, bound);
    row[width - 1] = kind <= 2 ? 0 : pick(1, 3);
    if (kind == 9 && !rows.empty()) row = rows[pick(0, (int)rows.size() - 1)];
    if (gcd_of(row) == 0) continue;  // a zero generator means nothing
    make_primitive(row);
    rows.push_back(row);
  }
  return rows;
}

int box_for(unsigned n) { return n <= 3 ? 3 : 2; }

std::string rows_text(const Rows &rows) {
  std::string text;
  for (const Row &r : rows) {
    for (Value v : r) text += std::to_string(v) + " ";
    text += "\n";
  }
  return text;
}

// Runs a builder inside a handler, so that an unexpected overflow fails the
// test with its input instead of ending the process.
template <class Build>
DomainOwner guarded(const char *what, const Rows &input, Build build) {
  DomainOwner P;
  bool raised = false;
  int saved = exception_trace_mask;
  exception_trace_mask = 0;
  CATCH(all_exceptions_mask) {
    P.reset(build());
    UNCATCH(all_exceptions_mask);
  }
  HANDLER { raised = true; }
  END_CATCH
  exception_trace_mask = saved;
  if (raised) ADD_FAILURE() << what << " raised on\n" << rows_text(input);
  return P;
}

TEST(RandomConstraintSystems, MinimalConsistentAndSameIntegerPoints) {
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 1500; trial++) {
    const unsigned n = trial % 7;
    const unsigned width = n + 2;
    Rows input = random_constraints(rng, n);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n);

    DomainOwner P = from_constraints(input, width);
    ASSERT_TRUE(PolyhedronOK(P.get(), kBoth));
    const int box = box_for(n);
    const long points = count_integer_points(input, width, box);
    EXPECT_EQ(count_integer_points(constraint_rows(P.get()), width, box), points);
    EXPECT_EQ(emptyQ(P.get()), P->NbRays == 0);

    // From the generators alone back to constraints: the same set.
    DomainOwner Q = guarded("generators to polyhedron", input,
                              [&] { return from_generators(generator_rows(P.get()), width).release(); });
    ASSERT_TRUE(PolyhedronOK(Q.get(), kBoth));
    EXPECT_TRUE(SameSet(P.get(), Q.get()));
    EXPECT_EQ(count_integer_points(constraint_rows(Q.get()), width, box), points);

    // A minimal system converted again keeps its rows.
    DomainOwner again = from_constraints(constraint_rows(P.get()), width);
    EXPECT_EQ(constraint_rows(again.get()), constraint_rows(P.get()));
    EXPECT_TRUE(SameSet(again.get(), P.get()));
    if (P->NbRays > 0) {
      DomainOwner regenerated = from_generators(generator_rows(P.get()), width);
      EXPECT_EQ(generator_rows(regenerated.get()), generator_rows(P.get()));
    }

    // The workspace is a starting size only.
    const std::string text = polyhedron_text(P.get());
    for (unsigned workspace : {1u, 200u, 1024u}) {
      DomainOwner W = from_constraints(input, width, workspace);
      EXPECT_EQ(polyhedron_text(W.get()), text) << "workspace " << workspace;
    }
  }
}

TEST(RandomConstraintSystems, ConstraintsOnlyPathAgrees) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 1500; trial++) {
    const unsigned n = trial % 7;
    const unsigned width = n + 2;
    Rows input = random_constraints(rng, n);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n);
    const int box = box_for(n);
    const long points = count_integer_points(input, width, box);

    DomainOwner full = from_constraints(input, width);
    DomainOwner C = from_constraints(input, width, OPT_CONSTRAINTS_ONLY);
    ASSERT_TRUE(C);
    ASSERT_TRUE(PolyhedronOK(C.get(), kNoPrimitiveRows));
    EXPECT_EQ(count_integer_points(constraint_rows(C.get()), width, box), points);
    // Completed, it is the same polyhedron as the double-description path.
    Polyhedron_Compute_Dual(C.get());
    ASSERT_TRUE(PolyhedronOK(C.get(), kNoPrimitiveRows));
    EXPECT_TRUE(SameSet(C.get(), full.get()));

    // Tightening for integer points keeps every integer point.
    DomainOwner I = from_constraints(input, width, OPT_CONSTRAINTS_ONLY | OPT_INTEGER);
    ASSERT_TRUE(PolyhedronOK(I.get(), kNoPrimitiveRows));
    EXPECT_EQ(count_integer_points(constraint_rows(I.get()), width, box), points);
    if (I->flags == POLY_CONSTRAINTS_ONLY) {
      for (unsigned i = I->NbEquations; i < I->NbConstraints; i++) {
        Row coefficients(I->Constraints[i], I->Constraints[i] + width - 1);
        Value g = gcd_of(coefficients);
        EXPECT_TRUE(g <= 1) << "inequality " << i << " not tightened";
      }
    }
  }
}

TEST(RandomGeneratorSystems, MinimalConsistentAndContainingTheInput) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 1500; trial++) {
    const unsigned n = trial % 7;
    const unsigned width = n + 2;
    Rows input = random_generators(rng, n);
    if (input.empty()) continue;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n);

    DomainOwner P = from_generators(input, width);
    ASSERT_TRUE(PolyhedronOK(P.get(), kBoth));
    bool has_vertex = false;
    for (const Row &g : input) has_vertex |= g[0] != 0 && g[width - 1] != 0;
    EXPECT_EQ(P->NbRays == 0, !has_vertex);
    // Every input generator lies in the result.
    for (const Row &g : input)
      for (unsigned i = 0; i < P->NbConstraints && P->NbRays > 0; i++) {
        __int128 s = scalar_product(P->Constraints[i], g.data(), width);
        bool both_ways = i < P->NbEquations || g[0] == 0;
        EXPECT_TRUE(both_ways ? s == 0 : s >= 0) << "input generator outside the result";
      }

    // Through the constraints and back: the same set, the same rows.
    DomainOwner Q = guarded("constraints to polyhedron", input,
                              [&] { return from_constraints(constraint_rows(P.get()), width).release(); });
    ASSERT_TRUE(PolyhedronOK(Q.get(), kBoth));
    EXPECT_TRUE(SameSet(P.get(), Q.get()));
    EXPECT_EQ(constraint_rows(Q.get()), constraint_rows(P.get()));
    if (P->NbRays > 0) {
      DomainOwner again = from_generators(generator_rows(P.get()), width);
      EXPECT_EQ(generator_rows(again.get()), generator_rows(P.get()));
      const int box = box_for(n);
      EXPECT_EQ(count_integer_points(constraint_rows(again.get()), width, box),
                count_integer_points(constraint_rows(P.get()), width, box));
    }

    const std::string text = polyhedron_text(P.get());
    for (unsigned workspace : {1u, 200u, 1024u}) {
      DomainOwner W = from_generators(input, width, workspace);
      EXPECT_EQ(polyhedron_text(W.get()), text) << "workspace " << workspace;
    }
  }
}

}  // namespace
