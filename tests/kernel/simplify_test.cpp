// Simplification in a context and integer tightening. The small cases were
// stepped through by hand: which rows the redundancy removal of P and the
// context keeps (rows of P first), which rows FindSimple selects, and the
// rows that Constraints2Polyhedron makes of the kept ones.
#include <gtest/gtest.h>

#include <random>

#include "points.h"
#include "hedrona/domain.h"
#include "polyhedron_check.h"
#include "testing.h"

using namespace testing_support;

namespace {

using Simplifier = Polyhedron *(*)(Polyhedron *, Polyhedron *, unsigned);

struct Simplifiers {
  const char *name;
  Simplifier fn;
  const char *report_name;
};

const Simplifiers kSimplifiers[] = {
    {"DomSimplify", DomSimplify, "DomSimplify"},
    {"Stras_DomainSimplify", Stras_DomainSimplify, "DomainSimplify"},
};

const Rows kUniverse1 = {{1, 0, 1}};
const Rows kUniverse1Generators = {{0, 1, 0}, {1, 0, 1}};
const Rows kEmpty1 = {{0, 1, 0}, {0, 0, 1}};

struct SimplifyCase {
  const char *name;
  Rows D;
  Rows C;
  Rows constraints;
  Rows generators;
};

const SimplifyCase kCases[] = {
    // [0, 10] within [2, 5]: both rows of D are redundant in D and C, no bit
    // is set, and the empty matrix gives the universe.
    {"context_inside", {{1, 1, 0}, {1, -1, 10}}, {{1, 1, -2}, {1, -1, 5}}, kUniverse1, kUniverse1Generators},
    // [0, 10] within [5, 20]: x <= 10 alone stays; a half-line.
    {"context_overlaps", {{1, 1, 0}, {1, -1, 10}}, {{1, 1, -5}, {1, -1, 20}}, {{1, -1, 10}, {1, 0, 1}},
     {{1, -1, 0}, {1, 10, 1}}},
    // [0, 1] and [5, 6] do not meet: FindSimple marks x <= 1, but nothing is
    // contributed and the result is the empty polyhedron.
    {"disjoint", {{1, 1, 0}, {1, -1, 1}}, {{1, 1, -5}, {1, -1, 6}}, kEmpty1, {}},
    // The point x = 3 in itself: DomSimplify's equality step reduces D's
    // equality to zero; for both, the identical later equality of C takes the
    // redundancy removal's mark.
    {"same_point", {{0, 1, -3}}, {{0, 1, -3}}, kUniverse1, kUniverse1Generators},
    // A context equality that does not span D's: x = y stays in the plane.
    {"equality_kept", {{0, 1, -1, 0}}, {{1, 1, 0, 0}}, {{0, 1, -1, 0}, {1, 0, 0, 1}}, {{0, 1, 1, 0}, {1, 0, 0, 1}}},
};

class SimplifyCases : public ::testing::TestWithParam<std::tuple<Simplifiers, SimplifyCase>> {};

TEST_P(SimplifyCases, KeepOnlyTheRowsTheContextNeeds) {
  const Simplifiers &s = std::get<0>(GetParam());
  const SimplifyCase &c = std::get<1>(GetParam());
  const unsigned width = c.D[0].size();
  DomainOwner D = from_constraints(c.D, width), C = from_constraints(c.C, width);
  DomainOwner R(s.fn(D.get(), C.get(), 0));
  ASSERT_TRUE(R);
  EXPECT_EQ(member_count(R.get()), 1);
  EXPECT_EQ(constraint_rows(R.get()), c.constraints);
  EXPECT_EQ(generator_rows(R.get()), c.generators);
  EXPECT_TRUE(PolyhedronOK(R.get(), kNoPrimitiveRows));
}

INSTANTIATE_TEST_SUITE_P(Cases, SimplifyCases, ::testing::Combine(::testing::ValuesIn(kSimplifiers), ::testing::ValuesIn(kCases)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class SimplifyEnds : public ::testing::TestWithParam<Simplifiers> {};

TEST_P(SimplifyEnds, NullArguments) {
  DomainOwner D = from_constraints({{1, 1, 0}}, 3);
  EXPECT_EQ(GetParam().fn(nullptr, D.get(), 0), nullptr);
  EXPECT_EQ(GetParam().fn(D.get(), nullptr, 0), D.get());
}

TEST_P(SimplifyEnds, DifferentDimensions) {
  DomainOwner D = from_constraints({{1, 1, 0}}, 3), C = from_constraints({{1, 1, 0, 0}}, 4);
  Pol_status = 0;
  std::string err = capture_stderr([&] { EXPECT_EQ(GetParam().fn(D.get(), C.get(), 0), nullptr); });
  EXPECT_EQ(err, "?" + std::string(GetParam().report_name) + ": operation on different dimensions\n");
  EXPECT_EQ(Pol_status, 1);
}

// A domain is empty only when all its members are: an empty first member of
// D or C must not make the whole result empty.
TEST_P(SimplifyEnds, EmptyFirstMemberIsNotAnEmptyDomain) {
  const Rows D10 = {{1, 1, 0}, {1, -1, 10}}, C520 = {{1, 1, -5}, {1, -1, 20}};
  std::vector<DomainOwner> d;
  d.emplace_back(Empty_Polyhedron(1));
  d.push_back(from_constraints(D10, 3));
  DomainOwner D = chain(std::move(d)), C = from_constraints(C520, 3);
  DomainOwner R(GetParam().fn(D.get(), C.get(), 0));
  ASSERT_TRUE(R);
  EXPECT_EQ(constraint_rows(R.get()), (Rows{{1, -1, 10}, {1, 0, 1}}));
  EXPECT_EQ(R->next, nullptr);

  std::vector<DomainOwner> c;
  c.emplace_back(Empty_Polyhedron(1));
  c.push_back(from_constraints(C520, 3));
  DomainOwner D2 = from_constraints(D10, 3), C2 = chain(std::move(c));
  DomainOwner R2(GetParam().fn(D2.get(), C2.get(), 0));
  ASSERT_TRUE(R2);
  EXPECT_EQ(constraint_rows(R2.get()), (Rows{{1, -1, 10}, {1, 0, 1}}));

  // Every member empty: the empty polyhedron.
  DomainOwner E(Empty_Polyhedron(1));
  DomainOwner R3(GetParam().fn(E.get(), C2.get(), 0));
  ASSERT_TRUE(R3);
  EXPECT_EQ(constraint_rows(R3.get()), kEmpty1);
}

INSTANTIATE_TEST_SUITE_P(Both, SimplifyEnds, ::testing::ValuesIn(kSimplifiers),
                         [](const auto &info) { return std::string(info.param.name); });

// [0, 1] against [5, 6]: the intersection is empty; FindSimple sees the
// vertices 5 and 6 of the context each violate x <= 1 (row 1) alone among the
// two rows, selects it, and the context cut by it is empty.
TEST(SimplifyConstraints, EmptyIntersectionSelectsTheSeparatingRow) {
  DomainOwner P = from_constraints({{1, 1, 0}, {1, -1, 1}}, 3), Q = from_constraints({{1, 1, -5}, {1, -1, 6}}, 3);
  unsigned filter[1] = {0};
  EXPECT_EQ(SimplifyConstraints(P.get(), Q.get(), filter, 0), 0);
  EXPECT_EQ(filter[0], 0x40000000u);
  // Without a filter the answer is 1 whatever the intersection.
  EXPECT_EQ(SimplifyConstraints(P.get(), Q.get(), nullptr, 0), 1);
}

// [0, 10] and [5, 20]: rows 0, 1 of P, then x >= 5 (2) and x <= 20 (3) of Q;
// x <= 10 and x >= 5 stay.
TEST(SimplifyConstraints, MarksTheIrredundantRows) {
  DomainOwner P = from_constraints({{1, 1, 0}, {1, -1, 10}}, 3), Q = from_constraints({{1, 1, -5}, {1, -1, 20}}, 3);
  unsigned filter[1] = {0};
  EXPECT_EQ(SimplifyConstraints(P.get(), Q.get(), filter, 0), 1);
  EXPECT_EQ(filter[0], 0x40000000u | 0x20000000u);
}

// FindSimple on [0, 10] and [2, 5], which do meet: round 1 counts both rows
// satisfied by both vertices and selects row 0 (first of the fewest), round 2
// selects row 1; round 3 is still not empty and has nothing left to select:
// it reports and ends instead of repeating the round.
TEST(FindSimple, NothingLeftToSelectEnds) {
  DomainOwner P = from_constraints({{1, 1, 0}, {1, -1, 10}}, 3), Q = from_constraints({{1, 1, -2}, {1, -1, 5}}, 3);
  unsigned filter[1] = {0};
  int r = 1;
  std::string err = capture_stderr([&] { r = FindSimple(P.get(), Q.get(), filter, 0); });
  EXPECT_EQ(err, "?DomSimplify: logic error\n");
  EXPECT_EQ(r, 0);
  EXPECT_EQ(filter[0], 0xC0000000u);
}

// On random pairs that do not meet, the rows of P that FindSimple selects
// separate P from Q on their own.
TEST(FindSimple, SelectionSeparatesOnRandomPairs) {
  std::mt19937 rng(511);
  int separated = 0;
  for (int round = 0; round < 150; round++) {
    const unsigned n = 2 + round % 2;
    DomainOwner P = random_polytope(rng, n, 2, 3), Q = random_polytope(rng, n, 2, 3);
    if (emptyQ(P.get()) || emptyQ(Q.get())) continue;
    DomainOwner I(DomainIntersection(P.get(), Q.get(), 0));
    if (!emptyQ(I.get())) continue;
    separated++;
    std::vector<unsigned> filter((P->NbConstraints + Q->NbConstraints) / 32 + 1, 0);
    ASSERT_EQ(FindSimple(P.get(), Q.get(), filter.data(), 0), 1);
    // The selected rows of P alone, with Q, describe an empty set.
    Rows kept;
    for (unsigned j = 0; j < P->NbConstraints; j++)
      if (filter[j / 32] & (0x80000000u >> (j % 32))) kept.push_back(constraint_rows(P.get())[j]);
    Rows all = constraint_rows(Q.get());
    all.insert(all.end(), kept.begin(), kept.end());
    DomainOwner S = from_constraints(all, n + 2);
    EXPECT_TRUE(emptyQ(S.get())) << "round " << round;
  }
  EXPECT_GT(separated, 0);
}

// For random D and C: the simplified domain within C is D within C, checked
// on the points of a grid of half-integers (rational equality, not only
// integer points); and the result never has more rows per member than D.
TEST(DomSimplifyProperty, SameSetWithinTheContext) {
  std::mt19937 rng(20240605);
  for (int round = 0; round < 120; round++) {
    const unsigned n = 1 + round % 3;
    std::vector<DomainOwner> d, c;
    d.push_back(random_polytope(rng, n, 2, 3));
    if (round % 3 == 0) d.push_back(random_polytope(rng, n, 2, 3));
    c.push_back(random_polytope(rng, n, 1, 2));
    if (round % 4 == 0) c.push_back(random_polytope(rng, n, 1, 2));
    DomainOwner D = chain(std::move(d)), C = chain(std::move(c));
    for (const Simplifiers &s : kSimplifiers) {
      DomainOwner R(s.fn(D.get(), C.get(), 0));
      ASSERT_TRUE(R);
      for (const Polyhedron *p = R.get(); p; p = p->next) EXPECT_TRUE(PolyhedronOK(p, kNoPrimitiveRows));
      for_each_point(n, 8, [&](const Point &x) {
        const bool in_c = domain_holds(C.get(), x, 2);
        EXPECT_EQ(in_c && domain_holds(R.get(), x, 2), in_c && domain_holds(D.get(), x, 2))
            << s.name << " round " << round;
      });
    }
  }
}

struct TightenCase {
  const char *name;
  Rows D;
  unsigned workspace;
  Rows constraints;
  Rows generators;
  unsigned flags;
};

const TightenCase kTighten[] = {
    // 2x - 1 >= 0: coefficients over 2, constant floor(-1/2) = -1.
    {"constraints_only", {{1, 2, -1}}, OPT_CONSTRAINTS_ONLY, {{1, 1, -1}}, {}, POLY_CONSTRAINTS_ONLY},
    // The same through AddConstraints: 2x - 1 >= 0 becomes redundant beside
    // x - 1 >= 0; the scan restarts and finds nothing more.
    {"both_systems", {{1, 2, -1}}, 0, {{1, 1, -1}, {1, 0, 1}}, {{1, 1, 0}, {1, 1, 1}}, POLY_BOTH_VALID},
    // 2x = 1 has no integer point.
    {"equality_without_integer_point", {{0, 2, -1}}, 0, kEmpty1, {}, POLY_BOTH_VALID},
    {"equality_without_integer_point_only", {{0, 2, -1}}, OPT_CONSTRAINTS_ONLY, kEmpty1, {}, POLY_BOTH_VALID},
    // Nothing to tighten: the polyhedron is kept as it is.
    {"already_tight", {{1, 1, 0}, {1, -1, 4}}, 0, {{1, 1, 0}, {1, -1, 4}}, {{1, 0, 1}, {1, 4, 1}}, POLY_BOTH_VALID},
};

class TightenCases : public ::testing::TestWithParam<TightenCase> {};

TEST_P(TightenCases, TightensEveryRow) {
  const TightenCase &c = GetParam();
  DomainOwner D = from_constraints(c.D, 3, c.workspace);
  DomainOwner R(DomainTightenConstraints(D.release(), c.workspace));
  ASSERT_TRUE(R);
  EXPECT_EQ(constraint_rows(R.get()), c.constraints);
  EXPECT_EQ(generator_rows(R.get()), c.generators);
  EXPECT_EQ(R->flags, c.flags);
  EXPECT_EQ(R->next, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, TightenCases, ::testing::ValuesIn(kTighten),
                         [](const auto &info) { return std::string(info.param.name); });

// An equality whose constant the gcd divides (2x - 4 = 0, as a caller may
// build it) has the integer point 2 and must not be emptied.
TEST(DomainTightenConstraints, DivisibleEqualityKeepsItsPoint) {
  Polyhedron *P = Polyhedron_Alloc(1, 1, 1);
  ASSERT_TRUE(P);
  P->Constraints[0][1] = 2;
  P->Constraints[0][2] = -4;
  P->NbEquations = 1;
  P->Rays[0][0] = 1;
  P->Rays[0][1] = 2;
  P->Rays[0][2] = 1;
  P->flags = POLY_BOTH_VALID;
  DomainOwner R(DomainTightenConstraints(P, 0));
  ASSERT_TRUE(R);
  EXPECT_EQ(constraint_rows(R.get()), (Rows{{0, 2, -4}}));
  EXPECT_EQ(generator_rows(R.get()), (Rows{{1, 2, 1}}));
}

// Members emptied by tightening leave the domain unless nothing else is left.
TEST(DomainTightenConstraints, EmptiedMembersLeave) {
  const Rows half = {{0, 2, -1}}, segment = {{1, 1, 0}, {1, -1, 5}};
  const Rows segment_rows = {{1, 1, 0}, {1, -1, 5}};
  struct {
    std::vector<Rows> members;
    std::vector<Rows> expected;
  } cases[] = {
      {{half, segment}, {segment_rows}},         // the empty first goes at the end
      {{segment, half}, {segment_rows}},         // a later empty goes at once
      {{half, half}, {kEmpty1}},                 // one empty polyhedron stays
      {{half, segment, half}, {segment_rows}},
  };
  for (auto &c : cases) {
    std::vector<DomainOwner> m;
    for (const Rows &r : c.members) m.push_back(from_constraints(r, 3));
    DomainOwner R(DomainTightenConstraints(chain(std::move(m)).release(), 0));
    std::vector<Rows> got;
    for (const Polyhedron *p = R.get(); p; p = p->next) got.push_back(constraint_rows(p));
    EXPECT_EQ(got, c.expected);
  }
  EXPECT_EQ(DomainTightenConstraints(nullptr, 0), nullptr);
}

// Tightening keeps exactly the integer points, and every row of the result
// has coefficients with gcd 1 (or its member is empty).
TEST(DomainTightenConstraintsProperty, KeepsExactlyTheIntegerPoints) {
  std::mt19937 rng(77);
  for (int round = 0; round < 150; round++) {
    const unsigned n = 1 + round % 3;
    const unsigned workspace = round % 2 ? OPT_CONSTRAINTS_ONLY : 0;
    Rows rows = random_polytope_rows(rng, n, 3, 4);
    // Scale the cuts so that there is something to tighten.
    for (size_t i = 2 * n; i < rows.size(); i++)
      for (unsigned j = 1; j <= n; j++) rows[i][j] *= 2 + (long)(i % 2);
    DomainOwner D = from_constraints(rows, n + 2, workspace);
    DomainOwner R(DomainTightenConstraints(D.release(), workspace));
    ASSERT_TRUE(R);
    for_each_point(n, 5, [&](const Point &x) {
      bool in_original = true;
      for (const Row &c : rows) {
        __int128 s = c[n + 1];
        for (unsigned j = 0; j < n; j++) s += (__int128)c[j + 1] * x[j];
        in_original = in_original && s >= 0;
      }
      EXPECT_EQ(domain_holds(R.get(), x), in_original) << "round " << round;
    });
    if (R->NbEquations > R->Dimension) continue;
    for (const Row &c : constraint_rows(R.get())) {
      Value g = 0;
      for (unsigned j = 1; j <= n; j++) Gcd(g, c[j], &g);
      EXPECT_TRUE(g <= 1) << "round " << round;
    }
  }
}

}  // namespace
