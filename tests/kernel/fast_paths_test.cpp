// The kernel's fast paths change how fast a result is found, never the
// result: the same rows, in the same order, either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "hedrona/domain.h"
#include "kernel/holders.h"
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
// recomputing it; the public AddRays recomputes it every time. Both must give
// the same rows, on hulls of one-point members (with repeats, points on a
// flat, rational points) and of members with rays, lines and no points.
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
      Polyhedron *p = P.release();
      if (last)
        last->next = p;
      else
        D.reset(p);
      last = p;
    }
    DomainOwner carried(DomainConvex(D.get(), 0));
    PolyhedronOwner stepwise(Polyhedron_Copy(D.get()));
    for (Polyhedron *q = D->next; q && stepwise; q = q->next)
      stepwise.reset(AddRays(q->NbRays ? q->Rays[0] : nullptr, q->NbRays, stepwise.get(), 0));
    ASSERT_TRUE(carried && stepwise);
    ASSERT_EQ(polyhedron_text(carried.get()), polyhedron_text(stepwise.get())) << "trial " << t;
  }
}

// DomainUnion settles most containment tests between polytopes by their
// vertex boxes, looked up in a tree once a domain has more members than a
// leaf holds; the members it keeps must be those that the containment test
// alone keeps: boxes that nest without containment, equal members, rational
// vertices and unbounded members (which turn the tree off).
TEST(FastPaths, UnionByBoxesKeepsTheMembersOfPlainContainment) {
  std::mt19937_64 rng(4242);
  auto member = [&](unsigned n, bool rays) {
    Rows rows;
    const unsigned kind = (unsigned)(rng() % 4);
    Row p(n + 2, 0);
    p[0] = 1;
    p[n + 1] = 1 + (Value)(rng() % 2);
    for (unsigned k = 1; k <= n; k++) p[k] = (Value)(rng() % 5) - 2;
    rows.push_back(p);
    if (kind >= 1) {  // a segment or a simplex: boxes that nest need not contain
      for (unsigned extra = 0; extra < kind; extra++) {
        Row q = p;
        for (unsigned k = 1; k <= n; k++) q[k] = (Value)(rng() % 5) - 2;
        rows.push_back(q);
      }
    }
    if (rays && kind == 3 && rng() % 2) {  // a ray: no box
      Row r(n + 2, 0);
      r[0] = 1;
      r[1 + rng() % n] = 1;
      rows.push_back(r);
    }
    return from_generators(rows, n + 2);
  };
  auto domain = [&](unsigned n, unsigned count, bool rays) {
    DomainOwner D;
    Polyhedron *last = nullptr;
    for (unsigned i = 0; i < count; i++) {
      Polyhedron *p = member(n, rays).release();
      if (last)
        last->next = p;
      else
        D.reset(p);
      last = p;
    }
    return D;
  };
  for (int t = 0; t < 600; t++) {
    // Small domains, then domains of up to 80 members, with and without rays.
    const unsigned n = 1 + (unsigned)(t % 3), most = t < 300 ? 8 : 80;
    const bool rays = t < 300 || t % 2 == 0;
    DomainOwner D1 = domain(n, 1 + (unsigned)(rng() % most), rays);
    DomainOwner D2 = domain(n, 1 + (unsigned)(rng() % most), rays);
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
    for (Polyhedron *p : kept) {
      Polyhedron *saved = p->next;
      p->next = nullptr;
      expected += polyhedron_text(p);
      p->next = saved;
    }
    DomainOwner U(DomainUnion(D1.get(), D2.get(), 0));
    std::string got;
    for (Polyhedron *p = U.get(); p; p = p->next) {
      Polyhedron *saved = p->next;
      p->next = nullptr;
      got += polyhedron_text(p);
      p->next = saved;
    }
    ASSERT_EQ(got, expected) << "trial " << t;
  }
}

}  // namespace
