// Images, preimages and costs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "hedrona/domain.h"
#include "points.h"

using namespace testing_support;

namespace {

// Builds lo <= x <= hi in one dimension from the rows x - lo >= 0 and -x + hi >= 0; width 3 holds
// the kind, x and the constant.
DomainOwner segment(Value lo, Value hi) { return from_constraints({{1, 1, -lo}, {1, -1, hi}}, 3); }

TEST(RowProducts, MultiplyAndMakePrimitive) {
  MatrixOwner F = make_matrix({{2, 0, 4}, {0, 2, 6}, {0, 0, 1}}, 3);
  Rows a = {{1, 1, 1, 2}, {0, 3, 0, 0}};
  // c starts full of 99, so every entry checked must have been written; column 0 keeps each input
  // row's kind (1 and 0).
  Rows c(2, Row(4, 99));
  Value *ap[] = {a[0].data(), a[1].data()}, *cp[] = {c[0].data(), c[1].data()};
  Rays_Mult(ap, F.get(), cp, 2);
  // (1, 1, 2).F = (2, 2, 12) -> gcd 2; (3, 0, 0).F = (6, 0, 12) -> gcd 6.
  EXPECT_EQ(c, (Rows{{1, 1, 1, 6}, {0, 1, 0, 2}}));
  Rays_Mult_Transpose(ap, F.get(), cp, 2);
  // F.(1, 1, 2) = (10, 14, 2) -> (5, 7, 1); F.(3, 0, 0) = (6, 0, 0) -> (1, 0, 0).
  EXPECT_EQ(c, (Rows{{1, 5, 7, 1}, {0, 1, 0, 0}}));
}

TEST(Preimage, DoublingMap) {
  DomainOwner P = segment(0, 10);
  // The homogeneous form of x -> 2x: the last row and column carry the constant 1.
  MatrixOwner F = make_matrix({{2, 0}, {0, 1}}, 2);
  DomainOwner Q(Polyhedron_Preimage(P.get(), F.get(), 0));
  EXPECT_TRUE(PolyhedronOK(Q.get()));
  // The points with 0 <= 2x <= 10 are 0 <= x <= 5; the row -2x + 10 >= 0 comes back divided by 2.
  EXPECT_EQ(constraint_rows(Q.get()), (Rows{{1, 1, 0}, {1, -1, 5}}));
  DomainOwner D(DomainPreimage(P.get(), F.get(), 0));
  EXPECT_TRUE(SameSet(D.get(), Q.get()));
  // A null map gives a null result rather than an empty polyhedron.
  EXPECT_EQ(DomainPreimage(P.get(), nullptr, 0), nullptr);
}

TEST(Image, InvertibleMapMapsBothSystems) {
  DomainOwner P = segment(0, 10);
  MatrixOwner F = make_matrix({{2, 0}, {0, 1}}, 2);
  // The invertible map gives flags 0, while the projection and the singular map below give 0x1F.
  DomainOwner Q(Polyhedron_Image(P.get(), F.get(), 0));
  EXPECT_EQ(Q->flags, 0u);
  EXPECT_EQ(constraint_rows(Q.get()), (Rows{{1, 1, 0}, {1, -1, 20}}));
  // The vertices 0 and 20, each with denominator 1 in the last column.
  EXPECT_EQ(generator_rows(Q.get()), (Rows{{1, 0, 1}, {1, 20, 1}}));
  // A shear with equalities and lines: x = y over the plane, mapped by
  // (x, y) -> (x + y, y).
  DomainOwner L = from_constraints({{0, 1, -1, 0}}, 4);
  // On x = y the image point (x + y, y) is (2y, y), which satisfies x - 2y = 0, the equality
  // expected below.
  MatrixOwner S = make_matrix({{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}, 3);
  DomainOwner LS(Polyhedron_Image(L.get(), S.get(), 0));
  EXPECT_TRUE(SameSet(LS.get(), from_constraints({{0, 1, -2, 0}}, 4).get()));
}

TEST(Image, ProjectionGoesThroughTheGenerators) {
  // The rectangle 0 <= x <= 3, 0 <= y <= 5.
  DomainOwner square = from_constraints({{1, 1, 0, 0}, {1, -1, 0, 3}, {1, 0, 1, 0}, {1, 0, -1, 5}}, 4);
  // A 2 by 3 map that keeps x and the homogeneous coordinate and drops y, so the image is x in [0,
  // 3].
  MatrixOwner F = make_matrix({{1, 0, 0}, {0, 0, 1}}, 3);
  DomainOwner Q(Polyhedron_Image(square.get(), F.get(), 0));
  EXPECT_EQ(Q->flags, 0x1Fu);
  EXPECT_TRUE(PolyhedronOK(Q.get()));
  EXPECT_TRUE(SameSet(Q.get(), segment(0, 3).get()));
  // A singular square map also takes the generator path.
  MatrixOwner G = make_matrix({{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}, 3);
  DomainOwner R(Polyhedron_Image(square.get(), G.get(), 0));
  EXPECT_EQ(R->flags, 0x1Fu);
  EXPECT_TRUE(SameSet(R.get(), from_constraints({{0, 1, -1, 0}, {1, 1, 0, 0}, {1, -1, 0, 8}}, 4).get()));
}

TEST(ImageAndPreimage, WrongSizes) {
  DomainOwner P = segment(0, 10);
  // A 3 by 3 map needs a polyhedron of dimension 2, but the segment has dimension 1.
  MatrixOwner F = make_matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3);
  DomainOwner image, pre;
  std::string err = capture_stderr([&] {
    image.reset(Polyhedron_Image(P.get(), F.get(), 0));
    pre.reset(Polyhedron_Preimage(P.get(), F.get(), 0));
  });
  // Both messages are matched character for character, in the order of the calls.
  EXPECT_EQ(err, "?Polyhedron_Image: incompatible dimensions\n?Polyhedron_Preimage: incompatable dimensions\n");
  ASSERT_TRUE(image && pre);
  // Each empty result takes its dimension from the map: 3 rows or 3 columns give dimension 2.
  EXPECT_EQ(image->Dimension, 2u);
  EXPECT_TRUE(emptyQ(image.get()));
  EXPECT_EQ(pre->Dimension, 2u);
  EXPECT_TRUE(emptyQ(pre.get()));
  // Maps without rows or columns have no space to give an empty polyhedron of.
  MatrixOwner no_rows(Matrix_Alloc(0, 2)), no_columns(Matrix_Alloc(3, 0));
  err = capture_stderr([&] {
    EXPECT_EQ(Polyhedron_Image(P.get(), no_rows.get(), 0), nullptr);
    EXPECT_EQ(Polyhedron_Preimage(P.get(), no_columns.get(), 0), nullptr);
  });
  EXPECT_EQ(err, "?Polyhedron_Image: incompatible dimensions\n?Polyhedron_Preimage: incompatable dimensions\n");
}

TEST(ImageAndPreimage, RandomMapsKeepPointsAndRoundTrip) {
  std::mt19937_64 rng(4242);
  for (int t = 0; t < 200; t++) {
    // n cycles through 1 to 3 and the target dimension m is drawn from 1 to 3.
    unsigned n = 1 + (unsigned)(t % 3), m = 1 + (unsigned)(rng() % 3);
    Rows rows = box_rows(n, 3);
    Row extra(n + 2);
    extra[0] = 1;
    // One more inequality with coefficients in [-3, 3] and kind 1.
    for (unsigned k = 1; k <= n + 1; k++) extra[k] = (Value)(rng() % 7) - 3;
    rows.push_back(extra);
    DomainOwner P = from_constraints(rows, n + 2);
    // An (m + 1) by (n + 1) affine map with entries in [-2, 2]; the corner of the last row is 1,
    // the homogeneous part.
    MatrixOwner F(Matrix_Alloc(m + 1, n + 1));
    for (unsigned i = 0; i < m; i++)
      for (unsigned j = 0; j <= n; j++) F->p[i][j] = (Value)(rng() % 5) - 2;
    F->p[m][n] = 1;
    DomainOwner image(Polyhedron_Image(P.get(), F.get(), 0));
    ASSERT_TRUE(image);
    // PolyhedronOK is asked only of results with flags 0x1F.
    if (image->flags == 0x1F) {
      EXPECT_TRUE(PolyhedronOK(image.get()));
    }
    // Every generator of P maps into the image.
    DomainOwner mapped_points(Polyhedron_Copy(image.get()));
    for (const Row &g : generator_rows(P.get())) {
      Row y(m + 2, 0);
      // y keeps the generator's kind and gets F applied to the rest, homogeneous coordinate
      // included.
      y[0] = g[0];
      for (unsigned i = 0; i <= m; i++)
        for (unsigned j = 0; j <= n; j++) y[i + 1] += F->p[i][j] * g[j + 1];
      for (const Row &c : constraint_rows(image.get())) {
        __int128 s = scalar_product(c.data(), y.data(), m + 2);
        // Equalities (c[0] = 0) and lines (y[0] = 0) must give exactly 0; an inequality may be
        // positive on a ray or vertex.
        EXPECT_TRUE(s >= 0 && (s == 0 || (c[0] == 1 && y[0] == 1))) << "trial " << t;
      }
    }
    // The preimage of the image contains P.
    DomainOwner back(Polyhedron_Preimage(image.get(), F.get(), 0));
    ASSERT_TRUE(back);
    // Mapping forward and pulling back may enlarge P but must not lose any of it.
    EXPECT_EQ(Polyhedron_Contains(back.get(), P.get()), 1) << "trial " << t;
  }
}

TEST(DomainCost, SegmentHalfLineAndLines) {
  // The cost 1.x + 0, one coefficient per column after the kind.
  Value x_cost[] = {1, 0};
  DomainOwner P = segment(2, 5);
  MallocOwner<CostRange> r(DomainCost(P.get(), x_cost));
  EXPECT_EQ(r->max_num, 5);
  EXPECT_EQ(r->max_den, 1);
  EXPECT_EQ(r->min_num, 2);
  EXPECT_EQ(r->min_den, 1);
  // Each index names the generator row where its bound is reached.
  EXPECT_EQ(P->Rays[r->max_index][1], 5);
  EXPECT_EQ(P->Rays[r->min_index][1], 2);

  // The half-line x >= 2, generators in either order.
  for (const Rows &gens : {Rows{{1, 1, 0}, {1, 2, 1}}, Rows{{1, 2, 1}, {1, 1, 0}}}) {
    MatrixOwner m = make_matrix(gens, 3);
    // Dimension 1 with no constraints and two generators copied by hand: the ray (1, 0) and the
    // vertex x = 2.
    DomainOwner H(Polyhedron_Alloc(1, 0, 2));
    for (unsigned i = 0; i < 2; i++) Vector_Copy(m->p[i], H->Rays[i], 3);
    MallocOwner<CostRange> h(DomainCost(H.get(), x_cost));
    // An unbounded maximum has denominator 0, a positive numerator and the index of the ray.
    EXPECT_EQ(h->max_den, 0);
    EXPECT_GT(h->max_num, 0);
    EXPECT_EQ(H->Rays[h->max_index][2], 0);
    EXPECT_EQ(h->min_num, 2);
    EXPECT_EQ(h->min_den, 1);
  }

  // Over the half-plane y >= 0 the line along x makes x unbounded both ways.
  DomainOwner half = from_constraints({{1, 0, 1, 0}}, 4);
  ASSERT_EQ(half->NbLines, 1u);
  Value cx[] = {1, 0, 0};
  MallocOwner<CostRange> c(DomainCost(half.get(), cx));
  EXPECT_EQ(c->max_den, 0);
  EXPECT_GT(c->max_num, 0);
  EXPECT_EQ(c->min_den, 0);
  EXPECT_LT(c->min_num, 0);
  // Both bounds are unbounded here, and both indices name row 0.
  EXPECT_EQ(c->max_index, 0);
  EXPECT_EQ(c->min_index, 0);
  // A cost constant along the line ignores it: y is at least 0, unbounded above.
  Value cy[] = {0, 1, 0};
  MallocOwner<CostRange> d(DomainCost(half.get(), cy));
  EXPECT_EQ(d->max_den, 0);
  EXPECT_GT(d->max_num, 0);
  EXPECT_EQ(d->min_num, 0);
  EXPECT_EQ(d->min_den, 1);
  // -y + 3 over the strip 0 <= y <= 2 with the line along x.
  DomainOwner strip = from_constraints({{1, 0, 1, 0}, {1, 0, -1, 2}}, 4);
  // -y + 3 is 3 at y = 0 and 1 at y = 2, the two sides of the strip.
  Value cs[] = {0, -1, 3};
  MallocOwner<CostRange> s(DomainCost(strip.get(), cs));
  EXPECT_EQ(s->max_num, 3);
  EXPECT_EQ(s->max_den, 1);
  EXPECT_EQ(s->min_num, 1);
  EXPECT_EQ(s->min_den, 1);
  // No generators: the initial record.
  DomainOwner e(Empty_Polyhedron(1));
  MallocOwner<CostRange> none(DomainCost(e.get(), x_cost));
  // max -1/0 and min 1/0, with indices -1, since no generator was seen.
  EXPECT_EQ(none->max_num, -1);
  EXPECT_EQ(none->max_den, 0);
  EXPECT_EQ(none->min_num, 1);
  EXPECT_EQ(none->min_den, 0);
  EXPECT_EQ(none->max_index, -1);
  EXPECT_EQ(none->min_index, -1);
}

TEST(DomainCost, RationalVerticesAgreeWithBruteForce) {
  std::mt19937_64 rng(99);
  for (int t = 0; t < 200; t++) {
    // A random triangle-ish polytope inside [-5, 5]^2 with rational vertices.
    Rows rows = {{1, 1, 0, 5}, {1, -1, 0, 5}, {1, 0, 1, 5}, {1, 0, -1, 5}};
    for (int e = 0; e < 2; e++)
      rows.push_back({1, (Value)(rng() % 9) - 4, (Value)(rng() % 9) - 4, (Value)(rng() % 7)});
    DomainOwner P = from_constraints(rows, 4);
    if (emptyQ(P.get())) continue;
    Value cost[] = {(Value)(rng() % 7) - 3, (Value)(rng() % 7) - 3, (Value)(rng() % 5) - 2};
    MallocOwner<CostRange> r(DomainCost(P.get(), cost));
    // Compare max and min as rationals with every vertex.
    for (const Row &g : generator_rows(P.get())) {
      // The vertex's value is v / d, with d = g[3] as its denominator.
      __int128 v = (__int128)g[1] * cost[0] + (__int128)g[2] * cost[1] + (__int128)g[3] * cost[2];
      __int128 d = g[3];
      ASSERT_GT(d, 0);
      // Compares v / d with max_num / max_den by cross-multiplying, which needs d > 0 and max_den
      // > 0; both are checked.
      EXPECT_LE(v * r->max_den, (__int128)r->max_num * d) << "trial " << t;
      EXPECT_GE(v * r->min_den, (__int128)r->min_num * d) << "trial " << t;
    }
    // The box bounds every polytope, so no bound may be infinite.
    EXPECT_GT(r->max_den, 0);
    EXPECT_GT(r->min_den, 0);
  }
}

}  // namespace
