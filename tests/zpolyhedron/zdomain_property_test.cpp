// Z-domain operations on seeded random Z-domains in dimensions 1 to 3: every
// result holds exactly the integer points that brute force finds, and the
// elements of differences and splits do not overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "zpoly_support.h"

namespace {

using namespace zpoly_testing;

constexpr int kTrials = 30;

PointSet set_union(const PointSet &a, const PointSet &b) {
  PointSet r = a;
  r.insert(b.begin(), b.end());
  return r;
}
PointSet set_intersection(const PointSet &a, const PointSet &b) {
  PointSet r;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(r, r.end()));
  return r;
}
PointSet set_difference(const PointSet &a, const PointSet &b) {
  PointSet r;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(r, r.end()));
  return r;
}

// Messages of the lattice code (no common part, ...) are expected here.
template <class Fn>
ZDomainOwner quietly(Fn fn) {
  ZPolyhedron *R = nullptr;
  capture_stderr([&] { R = fn(); });
  return ZDomainOwner(R);
}

template <class Body>
void for_random_pairs(const char *name, Body body) {
  for (unsigned d = 1; d <= 3; d++) {
    std::mt19937 rng(9100 + d);
    for (int trial = 0; trial < kTrials; trial++) {
      ZDomainOwner A = random_zdomain(rng, d), B = random_zdomain(rng, d);
      SCOPED_TRACE(std::string(name) + " d=" + std::to_string(d) + " trial " + std::to_string(trial));
      body(rng, d, A.get(), B.get());
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(ZDomainProperties, UnionIntersectionDifference) {
  for_random_pairs("set operations", [](std::mt19937 &, unsigned, ZPolyhedron *A, ZPolyhedron *B) {
    const PointSet a = points_of(A), b = points_of(B);
    ZDomainOwner U = quietly([&] { return ZDomain_Union(A, B); });
    EXPECT_EQ(points_of(U.get()), set_union(a, b));
    ZDomainOwner I = quietly([&] { return ZDomain_Intersection(A, B); });
    EXPECT_EQ(points_of(I.get()), set_intersection(a, b));
    ZDomainOwner D = quietly([&] { return ZDomainDifference(A, B); });
    EXPECT_EQ(points_of(D.get()), set_difference(a, b));
    int subset = 0;
    capture_stderr([&] { subset = ZDomain_IsSubset(A, B); });
    // Emptiness is rational: a left-over piece without integer points makes
    // the test answer 0, never a wrong 1.
    if (subset == 1) {
      EXPECT_TRUE(set_difference(a, b).empty());
    }
  });
}

// Where B's image covers A's, the difference is made of lattice cosets
// alone, which do not overlap. (Elsewhere the rational difference comes in
// overlapping pieces, one per cut constraint, and so may the elements.)
TEST(ZDomainProperties, LatticePiecesOfADifferenceAreDisjoint) {
  for_random_pairs("lattice pieces", [](std::mt19937 &rng, unsigned d, ZPolyhedron *A, ZPolyhedron *) {
    MatrixOwner L = random_lattice(rng, d);
    DomainOwner all(Universe_Polyhedron(d));
    ZDomainOwner B(ZPolAlloc(L.get(), all.get()));
    ZPolyhedron *next = A->next;
    A->next = nullptr;
    ZDomainOwner D = quietly([&] { return ZDomainDifference(A, B.get()); });
    PointSet expected;
    for (const Point &x : points_of(A))
      if (!in_lattice(L.get(), x)) expected.insert(x);
    EXPECT_EQ(points_of(D.get()), expected);
    const std::vector<PointSet> pieces = element_points(D.get());
    size_t total = 0;
    for (const PointSet &s : pieces) total += s.size();
    EXPECT_EQ(total, points_of(D.get()).size());
    A->next = next;
  });
}

TEST(ZDomainProperties, SimplifyAndCanonicalFormKeepTheSet) {
  for_random_pairs("canonical", [](std::mt19937 &, unsigned, ZPolyhedron *A, ZPolyhedron *) {
    const PointSet a = points_of(A);
    ZDomainOwner S = quietly([&] { return ZDomainSimplify(A); });
    EXPECT_EQ(points_of(S.get()), a);
    for (ZPolyhedron *e = A; e; e = e->next) {
      ZPolyhedron *C = nullptr;
      Matrix *Bm = nullptr;
      capture_stderr([&] { CNF(e, &C, &Bm); });
      ZDomainOwner Co(C);
      MatrixOwner Bo(Bm);
      ASSERT_TRUE(Co && Bo);
      PointSet mapped;
      for (const Point &y : points_of(Co.get())) mapped.insert(map_point(Bo.get(), y));
      ZPolyhedron *next = e->next;
      e->next = nullptr;
      const PointSet own = points_of(e);
      e->next = next;
      EXPECT_EQ(mapped, own);
    }
  });
}

TEST(ZDomainProperties, ImageAndPreimage) {
  for_random_pairs("maps", [](std::mt19937 &rng, unsigned d, ZPolyhedron *A, ZPolyhedron *) {
    // An integral invertible map with small entries.
    MatrixOwner F = random_lattice(rng, d);
    const PointSet a = points_of(A);
    PointSet image;
    for (const Point &x : a) image.insert(map_point(F.get(), x));
    ZDomainOwner Im = quietly([&] { return ZPolImage(A, F.get()); });
    EXPECT_EQ(points_of(Im.get()), image);

    // x in the preimage iff F(x) in A: x = adj(F)(y - t) / det for y in A.
    PointSet preimage;
    auto Fl = linear_part(F.get());
    const __int128 D = det(Fl);
    for (const Point &y : a) {
      Point x(d);
      bool integral = true;
      for (unsigned j = 0; j < d; j++) {
        auto Fj = Fl;
        for (unsigned i = 0; i < d; i++) Fj[i][j] = (__int128)y[i] - F->p[i][d];
        const __int128 n = det(Fj);
        if (n % D != 0) integral = false;
        x[j] = (Value)(n / D);
      }
      if (integral) preimage.insert(x);
    }
    ZDomainOwner Pre = quietly([&] { return ZDomainPreimage(A, F.get()); });
    EXPECT_EQ(points_of(Pre.get()), preimage);
  });
}

TEST(ZDomainProperties, SplitPartitionsTheElement) {
  for_random_pairs("split", [](std::mt19937 &rng, unsigned d, ZPolyhedron *A, ZPolyhedron *) {
    MatrixOwner B = random_lattice(rng, d);
    ZPolyhedron *next = A->next;
    A->next = nullptr;
    const PointSet a = points_of(A);
    ZPolyhedron *S = nullptr;
    capture_stderr([&] { S = SplitZpolyhedron(A, B.get()); });
    if (S != A) {
      ZDomainOwner So(S);
      EXPECT_EQ(points_of(So.get()), a);
      EXPECT_TRUE(elements_disjoint(So.get()));
    }
    A->next = next;
  });
}

}  // namespace
