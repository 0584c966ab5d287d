// The kernel's fast paths change how fast a result is found, never the
// result: the same rows, in the same order, either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "hedrona/domain.h"
#include "kernel/domain.h"
#include "kernel/holders.h"
#include "kernel/saturation.h"
#include "points.h"
#include "testing.h"
#include "polyhedron_check.h"

using namespace testing_support;

namespace {

struct Threshold {
  size_t saved = hedrona_kernel::chernikova_indexed_pairs;
  explicit Threshold(size_t value) { hedrona_kernel::chernikova_indexed_pairs = value; }
  ~Threshold() { hedrona_kernel::chernikova_indexed_pairs = saved; }
};

std::string convert(const Rows &rows, unsigned width, bool generators, size_t threshold) {
  Threshold t(threshold);
  DomainOwner P = generators ? from_generators(rows, width) : from_constraints(rows, width);
  return P ? polyhedron_text(P.get()) : "null";
}

TEST(FastPaths, IndexedAdjacencyTestGivesIdenticalRows) {
  std::mt19937_64 rng(777);
  for (int t = 0; t < 400; t++) {
    unsigned n = 3 + (unsigned)(t % 5), count = 2 * n + (unsigned)(rng() % (3 * n));
    bool generators = t % 2;
    Rows rows;
    for (unsigned i = 0; i < count; i++) {
      Row r(n + 2, 0);
      if (i > 0 && rng() % 8 == 0) {
        rows.push_back(rows[rng() % i]);  // duplicates exercise the tie rules
        continue;
      }
      for (unsigned k = 1; k <= n; k++) r[k] = (Value)(rng() % 5) - 2;
      r[0] = generators ? (rng() % 9 == 0 ? 0 : 1) : (rng() % 10 == 0 ? 0 : 1);
      r[n + 1] = generators ? (rng() % 4 == 0 ? 0 : 1) : 1 + (Value)(rng() % 3);
      rows.push_back(r);
    }
    std::string plain = convert(rows, n + 2, generators, SIZE_MAX);
    std::string indexed = convert(rows, n + 2, generators, 0);
    ASSERT_EQ(indexed, plain) << "trial " << t;
  }
}

// DomainConvex hands the saturation of each hull to the next step instead of
// recomputing it; the public AddRays, given a copy of each hull, recomputes
// it every time. Both must give the same rows, on hulls of one-point members
// (with repeats, points on a flat, rational points) and of members with
// rays, lines and no points.
TEST(FastPaths, CarriedSaturationGivesTheRowsOfSingleSteps) {
  std::mt19937_64 rng(1919);
  for (int t = 0; t < 300; t++) {
    const unsigned n = 1 + (unsigned)(t % 5), members = 2 + (unsigned)(rng() % 30);
    const bool flat = rng() % 4 == 0;  // every point on x1 = x2
    DomainOwner D;
    Polyhedron *last = nullptr;
    for (unsigned m = 0; m < members; m++) {
      Rows rows;
      const unsigned kind = (unsigned)(rng() % 12);
      if (kind < 9) {  // a point, as generators
        Row r(n + 2, 0);
        r[0] = 1;
        r[n + 1] = kind == 0 ? 2 : 1;
        for (unsigned k = 1; k <= n; k++) r[k] = (Value)(rng() % 7) - 3;
        if (flat && n > 1) r[2] = r[1];
        rows.push_back(r);
      } else if (kind < 11) {  // a point and a ray or a line
        Row p(n + 2, 0), d(n + 2, 0);
        p[0] = 1;
        p[n + 1] = 1;
        d[0] = kind == 9 ? 1 : 0;
        for (unsigned k = 1; k <= n; k++) d[k] = (Value)(rng() % 3) - 1;
        rows = {p, d};
      }  // else: no generator at all, an empty member
      DomainOwner P = rows.empty() ? DomainOwner(Empty_Polyhedron(n)) : from_generators(rows, n + 2);
      ASSERT_TRUE(P);
      append_member(D, last, std::move(P));
    }
    DomainOwner carried(DomainConvex(D.get(), 0));
    PolyhedronOwner stepwise(Polyhedron_Copy(D.get()));
    for (Polyhedron *q = D->next; q && stepwise; q = q->next) {
      PolyhedronOwner copy(Polyhedron_Copy(stepwise.get()));
      stepwise.reset(AddRays(q->NbRays ? q->Rays[0] : nullptr, q->NbRays, copy.get(), 0));
    }
    ASSERT_TRUE(carried && stepwise);
    ASSERT_EQ(polyhedron_text(carried.get()), polyhedron_text(stepwise.get())) << "trial " << t;
  }
}

// Steps by kind % 4: a constraint (AddConstraints, SubConstraint with every
// pass) or a generator (AddRays, or the hull of P and a member holding it,
// as a union of P's copy and that member gives to DomainConvex).
bool generator_step(unsigned kind) { return kind % 4 >= 2; }

Polyhedron *step(unsigned kind, const Row &row, Polyhedron *P) {
  Row r = row;
  switch (kind % 4) {
    case 0: return AddConstraints(r.data(), 1, P, 0);
    case 1: return SubConstraint(r.data(), P, 0, (int)(kind / 4 % 4));
    case 2: return AddRays(r.data(), 1, P, 0);
    default: {
      PolyhedronOwner first(Polyhedron_Copy(P));
      DomainOwner member = from_generators({row}, (unsigned)row.size());
      if (!first || !member) return nullptr;
      first->next = member.get();
      Polyhedron *H = DomainConvex(first.get(), 0);
      first->next = nullptr;
      return H;
    }
  }
}

// AddConstraints, SubConstraint, AddRays and DomainConvex remember the
// relation of their result for the step that continues from it. Mixed
// sequences of steps, each applied to the previous result itself and to a
// copy of it (with no relation remembered), must give the same rows at every
// step; so must a result whose generator rows were reordered in place after
// the step, which makes its remembered relation wrong.
TEST(FastPaths, RememberedRelationGivesTheRowsOfRebuiltSteps) {
  std::mt19937 rng(2024);
  int recalled = 0;
  for (int t = 0; t < 200; t++) {
    const unsigned n = 1 + (unsigned)(t % 4);
    DomainOwner start = random_polytope(rng, n, 1 + (int)(rng() % 3), 4);
    ASSERT_TRUE(start);
    PolyhedronOwner P(Polyhedron_Copy(start.get()));
    for (int s = 0; s < 12 && P && !emptyQ(P.get()); s++) {
      const unsigned kind = (unsigned)(rng() % 16);
      Row row(n + 2, 0);
      row[0] = generator_step(kind) ? (rng() % 5 != 0) : (rng() % 8 != 0);
      for (unsigned k = 1; k <= n; k++) row[k] = (Value)(rng() % 7) - 3;
      // A generator: a line, a ray (last entry 0) or a vertex (positive).
      row[n + 1] = generator_step(kind) ? (row[0] == 0 ? 0 : (Value)(rng() % 3)) : (Value)(rng() % 9);
      if (kind % 4 == 1 && Vector_IsZero(row.data() + 1, n)) row[1] = 1;
      // The step on the copy remembers its own result, so P's relation is
      // set aside meanwhile and put back before P's step.
      SatMatrixOwner remembered = hedrona_kernel::take_remembered_relation(P.get());
      if (remembered) recalled++;
      const bool reorder = rng() % 6 == 0 && P->NbRays - P->NbLines >= 2;
      auto swap_generators = [&](Polyhedron *Q) {
        Value *a = Q->Rays[Q->NbLines], *b = Q->Rays[Q->NbRays - 1];
        for (unsigned k = 0; k < n + 2; k++) std::swap(a[k], b[k]);
      };
      PolyhedronOwner copy(Polyhedron_Copy(P.get()));
      if (reorder) swap_generators(copy.get());
      PolyhedronOwner rebuilt(step(kind, row, copy.get()));
      if (remembered) hedrona_kernel::remember_relation(P.get(), std::move(remembered));
      if (reorder) swap_generators(P.get());
      P.reset(step(kind, row, P.get()));
      ASSERT_EQ(P ? polyhedron_text(P.get()) : "null", rebuilt ? polyhedron_text(rebuilt.get()) : "null")
          << "trial " << t << ", step " << s << ", kind " << kind;
    }
  }
  // The sequences must have gone through the remembered relations.
  EXPECT_GT(recalled, 500);
}

TEST(FastPaths, RememberedRelationIsOnlyGivenForTheSameRows) {
  DomainOwner P = from_constraints(box_rows(2, 3), 4);
  ASSERT_TRUE(P);
  Row cut = {1, 1, 1, 2};
  PolyhedronOwner Q(AddConstraints(cut.data(), 1, P.get(), 0));
  ASSERT_TRUE(Q);
  // A copy has the same rows, and so the same relation (DomainUnion copies
  // its members); taking it forgets it.
  PolyhedronOwner copy(Polyhedron_Copy(Q.get()));
  SatMatrixOwner relation = hedrona_kernel::take_remembered_relation(copy.get());
  ASSERT_TRUE(relation);
  EXPECT_EQ(relation->NbRows, (int)Q->NbConstraints);
  EXPECT_FALSE(hedrona_kernel::take_remembered_relation(Q.get()));
  // Other rows get nothing, and leave it for Q.
  hedrona_kernel::remember_relation(Q.get(), std::move(relation));
  EXPECT_FALSE(hedrona_kernel::take_remembered_relation(P.get()));
  relation = hedrona_kernel::take_remembered_relation(Q.get());
  ASSERT_TRUE(relation);
  // A row changed in place since makes it unusable.
  hedrona_kernel::remember_relation(Q.get(), std::move(relation));
  Q->Constraints[0][3] = value_add(Q->Constraints[0][3], 1);
  EXPECT_FALSE(hedrona_kernel::take_remembered_relation(Q.get()));
  Q->Constraints[0][3] = value_sub(Q->Constraints[0][3], 1);
  EXPECT_FALSE(hedrona_kernel::take_remembered_relation(Q.get()));
}

// Random members for the union tests: a point, a segment or a simplex with
// small coordinates (boxes that nest without containment, equal members,
// rational vertices), and with rays allowed, now and then a ray (no box).
struct RandomMembers {
  std::mt19937_64 rng;
  explicit RandomMembers(uint64_t seed) : rng(seed) {}

  DomainOwner member(unsigned n, bool rays) {
    Rows rows;
    const unsigned kind = (unsigned)(rng() % 4);
    Row p(n + 2, 0);
    p[0] = 1;
    p[n + 1] = 1 + (Value)(rng() % 2);
    for (unsigned k = 1; k <= n; k++) p[k] = (Value)(rng() % 5) - 2;
    rows.push_back(p);
    for (unsigned extra = 0; extra < kind; extra++) {
      Row q = p;
      for (unsigned k = 1; k <= n; k++) q[k] = (Value)(rng() % 5) - 2;
      rows.push_back(q);
    }
    if (rays && kind == 3 && rng() % 2) {
      Row r(n + 2, 0);
      r[0] = 1;
      r[1 + rng() % n] = 1;
      rows.push_back(r);
    }
    return from_generators(rows, n + 2);
  }

  DomainOwner domain(unsigned n, unsigned count, bool rays) {
    DomainOwner D;
    Polyhedron *last = nullptr;
    for (unsigned i = 0; i < count; i++) append_member(D, last, member(n, rays));
    return D;
  }
};

// The text of one member, without those that follow it.
std::string member_text(Polyhedron *p) {
  Polyhedron *saved = p->next;
  p->next = nullptr;
  std::string text = polyhedron_text(p);
  p->next = saved;
  return text;
}

// DomainUnion settles most containment tests between polytopes by their
// vertex boxes, looked up in a tree once a domain has more members than a
// leaf holds; the members it keeps must be those that the containment test
// alone keeps.
TEST(FastPaths, UnionByBoxesKeepsTheMembersOfPlainContainment) {
  RandomMembers random(4242);
  for (int t = 0; t < 600; t++) {
    // Small domains, then domains of up to 80 members, with and without rays.
    const unsigned n = 1 + (unsigned)(t % 3), most = t < 300 ? 8 : 80;
    const bool rays = t < 300 || t % 2 == 0;
    DomainOwner D1 = random.domain(n, 1 + (unsigned)(random.rng() % most), rays);
    DomainOwner D2 = random.domain(n, 1 + (unsigned)(random.rng() % most), rays);
    std::string expected;
    std::vector<Polyhedron *> A;
    for (Polyhedron *p1 = D1.get(); p1; p1 = p1->next) {
      bool covered = false;
      for (Polyhedron *p2 = D2.get(); p2 && !covered; p2 = p2->next) covered = Polyhedron_Contains(p2, p1);
      if (!covered) A.push_back(p1);
    }
    std::vector<Polyhedron *> kept = A;
    for (Polyhedron *p2 = D2.get(); p2; p2 = p2->next) {
      bool covered = false;
      for (Polyhedron *a : A) covered = covered || Polyhedron_Contains(a, p2);
      if (!covered) kept.push_back(p2);
    }
    for (Polyhedron *p : kept) expected += member_text(p);
    DomainOwner U(DomainUnion(D1.get(), D2.get(), 0));
    std::string got;
    for (Polyhedron *p = U.get(); p; p = p->next) got += member_text(p);
    ASSERT_EQ(got, expected) << "trial " << t;
  }
}

// The programs take the hull of a union from the members that the union
// keeps, without copying them: the same rows as the hull of the copies, for
// single points (whose steps run together), polytopes and unbounded members,
// over the walk and the tree of boxes.
TEST(FastPaths, HullOfUnionIsTheHullOfTheUnionsCopies) {
  RandomMembers random(1213);
  for (int t = 0; t < 500; t++) {
    const unsigned n = 1 + (unsigned)(t % 4), most = t < 250 ? 8 : 60;
    const bool rays = t % 3 == 0;
    DomainOwner D1 = random.domain(n, 1 + (unsigned)(random.rng() % most), rays);
    DomainOwner D2 = random.domain(n, 1 + (unsigned)(random.rng() % most), rays);
    DomainOwner U(DomainUnion(D1.get(), D2.get(), 0));
    ASSERT_TRUE(U);
    DomainOwner expected(DomainConvex(U.get(), 0));
    DomainOwner got(hedrona_kernel::hull_of_union(D1.get(), D2.get(), 0));
    ASSERT_TRUE(expected && got);
    ASSERT_EQ(polyhedron_text(got.get()), polyhedron_text(expected.get())) << "trial " << t;
    EXPECT_TRUE(PolyhedronOK(got.get(), kNoPrimitiveRows));  // input vertices keep their form
  }
  // The vertices of a 5-cube, one point per member, in two halves: the
  // steps that take many points at once.
  auto cube_points = [](unsigned from, unsigned to) {
    DomainOwner D;
    Polyhedron *last = nullptr;
    for (unsigned v = from; v < to; v++) {
      Row p(7, 0);
      p[0] = p[6] = 1;
      for (unsigned k = 0; k < 5; k++) p[k + 1] = (v >> k) & 1;
      append_member(D, last, from_generators({p}, 7));
    }
    return D;
  };
  DomainOwner low = cube_points(0, 16), high = cube_points(16, 32);
  DomainOwner U(DomainUnion(low.get(), high.get(), 0));
  DomainOwner expected(DomainConvex(U.get(), 0)), got(hedrona_kernel::hull_of_union(low.get(), high.get(), 0));
  ASSERT_TRUE(expected && got);
  EXPECT_EQ(got->NbConstraints, 10u);
  EXPECT_EQ(got->NbRays, 32u);
  EXPECT_EQ(polyhedron_text(got.get()), polyhedron_text(expected.get()));
}

// The hull's handler belongs to DomainConvex whichever entry runs its steps:
// an overflow's trace lines name it, as they did before the steps became a
// shared helper.
TEST(FastPaths, HullTracesNameDomainConvex) {
  const Value big = (Value)1 << 40;  // the facets' constants need ~2^80
  for (bool as_union : {false, true}) {
    DomainOwner D1 = from_generators({{1, big, 1, 1}}, 4), D2 = from_generators({{1, 1, big, 1}}, 4);
    Polyhedron *last = D2.get();
    append_member(D2, last, from_generators({{1, 3, 7, 1}}, 4));
    last = D1.get();
    if (!as_union) append_member(D1, last, DomainOwner(Domain_Copy(D2.get())));
    const int saved_mask = exception_trace_mask;
    exception_trace_mask = overflow_error;
    bool caught = false;
    const std::string trace = testing_support::capture_stderr([&] {
      CATCH(overflow_error) {
        DomainOwner H(as_union ? hedrona_kernel::hull_of_union(D1.get(), D2.get(), 0) : DomainConvex(D1.get(), 0));
        UNCATCH(overflow_error);
      }
      HANDLER { caught = true; }
      END_CATCH
    });
    exception_trace_mask = saved_mask;
    EXPECT_TRUE(caught);
    EXPECT_NE(trace.find("AddRays(source/kernel/incremental.cpp:"), std::string::npos) << trace;
    EXPECT_NE(trace.find(") -> DomainConvex(source/kernel/domain.cpp:"), std::string::npos) << trace;
    EXPECT_NE(trace.find("exception 1/1: DomainConvex(source/kernel/domain.cpp:"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("hull_of"), std::string::npos) << trace;
  }
}

TEST(FastPaths, HullOfUnionFailsAsTheUnionDoes) {
  DomainOwner line = from_generators({{1, 0, 1}}, 3), plane = from_generators({{1, 0, 0, 1}}, 4);
  EXPECT_EQ(hedrona_kernel::hull_of_union(line.get(), nullptr, 0), nullptr);
  EXPECT_EQ(hedrona_kernel::hull_of_union(nullptr, line.get(), 0), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(hedrona_kernel::hull_of_union(line.get(), plane.get(), 0), nullptr);
  EXPECT_EQ(DomainUnion(line.get(), plane.get(), 0), nullptr);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(report, "?DomainUnion: operation on different dimensions\n"
                    "?DomainUnion: operation on different dimensions\n");
}

}  // namespace
