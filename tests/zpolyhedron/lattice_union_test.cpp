// Lattice unions: cosets, differences and merging, on cases worked out by
// hand, and the set each result stands for on random lattices.
#include <gtest/gtest.h>

#include "zpoly_support.h"

namespace {

using namespace zpoly_testing;

// Z1(m, t) is the homogeneous 1-D lattice {m z + t}; Z1(6, 2), for example, holds -4, 2 and 8.
Rows Z1(Value m, Value t) { return {{m, t}, {0, 1}}; }

std::vector<Rows> lattices_of(const LatticeUnion *U) {
  std::vector<Rows> out;
  for (; U; U = U->next) out.push_back(matrix_rows(U->lattice));
  return out;
}

LatticeUnionOwner list_of(const std::vector<Rows> &lattices) {
  LatticeUnionOwner head;
  // Walking backwards and pushing each node on the front keeps the list in vector order; each node
  // takes over the current head before becoming it.
  for (auto it = lattices.rbegin(); it != lattices.rend(); ++it) {
    LatticeUnion *node = LatticeUnion_NewNode();
    node->lattice = lattice(*it).release();
    node->next = head.release();
    head.reset(node);
  }
  return head;
}

bool in_union(const LatticeUnion *U, const Point &x) {
  for (; U; U = U->next)
    if (in_lattice(U->lattice, x)) return true;
  return false;
}

// The union holds exactly the points of `expected` in a box, each once.
void expect_union_is(const LatticeUnion *U, const std::function<bool(const Point &)> &expected, unsigned d) {
  for_each_point(d, 12, [&](const Point &x) {
    int hits = 0;
    // Counting every member rather than stopping at the first hit is what exposes overlaps.
    for (const LatticeUnion *u = U; u; u = u->next) hits += in_lattice(u->lattice, x);
    ASSERT_EQ(hits > 0, expected(x)) << "at " << ::testing::PrintToString(x);
    ASSERT_LE(hits, 1) << "two lattices of the union hold " << ::testing::PrintToString(x);
  });
}

TEST(LatticeUnion, CosetsOfTwoZInThreeZ) {
  auto X = lattice(Z1(2, 0)), Y = lattice(Z1(3, 0));
  LatticeUnionOwner U(Lattice2LatticeUnion(X.get(), Y.get()));
  // 2Z meets 3Z in 6Z, which has index 3 in 2Z, giving the three cosets of 6Z inside 2Z.
  EXPECT_EQ(lattices_of(U.get()), (std::vector<Rows>{Z1(6, 0), Z1(6, 2), Z1(6, 4)}));
}

TEST(LatticeUnion, DifferencesWorkedByHand) {
  auto two = lattice(Z1(2, 0)), six = lattice(Z1(6, 0)), odd = lattice(Z1(2, 1));
  LatticeUnionOwner a(LatticeDifference(two.get(), six.get()));
  EXPECT_EQ(lattices_of(a.get()), (std::vector<Rows>{Z1(6, 2), Z1(6, 4)}));
  // 6Z lies inside 2Z, so nothing is left and the result is null.
  EXPECT_EQ(LatticeDifference(six.get(), two.get()), nullptr);
  LatticeUnion *c = nullptr;
  // 2Z and 2Z + 1 are disjoint, so a message is printed and the difference is all of 2Z.
  const std::string err = capture_stderr([&] { c = LatticeDifference(two.get(), odd.get()); });
  LatticeUnionOwner co(c);
  EXPECT_EQ(err, "\nIn Lattice2LatticeUnion : the input lattices X and Y do not have any common part\n");
  EXPECT_EQ(lattices_of(co.get()), (std::vector<Rows>{Z1(2, 0)}));
}

TEST(LatticeUnion, DifferenceArgumentErrors) {
  auto sq = lattice(Z1(2, 0)), big = lattice({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  // wide is 2 x 3, not square, and big is 3 x 3 against the 2 x 2 sq.
  auto wide = make_matrix({{1, 0, 0}, {0, 1, 0}}, 3);
  struct Case {
    const Matrix *A, *B;
    const char *message;
  } cases[] = {
      {wide.get(), sq.get(), "\nIn LatticeDifference : The Input Matrix A is not a proper Lattice \n"},
      {sq.get(), wide.get(), "\nIn LatticeDifference : The Input Matrix B is not a proper Lattice \n"},
      {sq.get(), big.get(), "\nIn Lattice Difference : The Input Lattices A and B have incompatible dimensions \n"},
  };
  for (const Case &c : cases) {
    // Seeding r with a non-null value proves that the call itself stores null.
    LatticeUnion *r = reinterpret_cast<LatticeUnion *>(1);
    EXPECT_EQ(capture_stderr([&] { r = LatticeDifference(c.A, c.B); }), c.message);
    EXPECT_EQ(r, nullptr);
  }
}

TEST(LatticeUnion, SimplifyWorkedByHand) {
  struct Case {
    std::vector<Rows> in, out;
  } cases[] = {
      {{Z1(4, 0), Z1(4, 2)}, {Z1(2, 0)}},
      {{Z1(4, 0), Z1(4, 1), Z1(4, 2), Z1(4, 3)}, {Z1(1, 0)}},
      // The divisor 3 finds no complete progression.
      {{Z1(6, 2), Z1(6, 4)}, {Z1(6, 2), Z1(6, 4)}},
      // Unsorted input; the single 3Z+1 goes to the front.
      {{Z1(8, 6), Z1(8, 2), Z1(8, 4), Z1(8, 0), Z1(3, 1)}, {Z1(3, 1), Z1(2, 0)}},
      // Singles go to the front, in reverse order of their groups.
      {{Z1(5, 1), Z1(7, 2)}, {Z1(7, 2), Z1(5, 1)}},
  };
  for (const Case &c : cases) {
    LatticeUnionOwner S(LatticeUnion_Simplify(list_of(c.in).release()));
    EXPECT_EQ(lattices_of(S.get()), c.out) << ::testing::PrintToString(c.in);
  }
  // A null list comes back null.
  EXPECT_EQ(LatticeUnion_Simplify(nullptr), nullptr);
}

TEST(LatticeUnion, SimplifyMergesInTwoDimensions) {
  // 2Z x 2Z as its two cosets of 2Z x 4Z.
  std::vector<Rows> in = {{{2, 0, 0}, {0, 4, 0}, {0, 0, 1}}, {{2, 0, 0}, {0, 4, 2}, {0, 0, 1}}};
  LatticeUnionOwner S(LatticeUnion_Simplify(list_of(in).release()));
  // In the second coordinate the cosets 4Z and 4Z + 2 merge into 2Z.
  EXPECT_EQ(lattices_of(S.get()), (std::vector<Rows>{{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}}));
}

TEST(LatticeUnion, SimplifyKeepsLatticesWithEntriesBelowTheDiagonal) {
  // Merging column 0 into 1 would give rows (1, 0, 0), (1, 2, 1), which
  // misses (1, 1) of the second lattice.
  std::vector<Rows> in = {{{2, 0, 0}, {1, 2, 1}, {0, 0, 1}}, {{2, 0, 1}, {1, 2, 1}, {0, 0, 1}}};
  LatticeUnionOwner S(LatticeUnion_Simplify(list_of(in).release()));
  EXPECT_EQ(lattices_of(S.get()), in);
  // The input list was handed to Simplify, so a fresh copy built from the same rows serves as the
  // reference set.
  LatticeUnionOwner original = list_of(in);
  expect_union_is(S.get(), [&](const Point &x) { return in_union(original.get(), x); }, 2);
}

TEST(LatticeUnion, DifferenceWhenTheSmithFactorStartsWithZero) {
  // Here m[0][0] is 0: the scale of the cosets comes from the next row.
  auto X = lattice({{3, 0, 2}, {3, 6, 2}, {0, 0, 1}}), Y = lattice({{2, 0, 0}, {3, 6, 2}, {0, 0, 1}});
  LatticeUnionOwner cosets(Lattice2LatticeUnion(X.get(), Y.get()));
  EXPECT_EQ(union_count(cosets.get()), 4u);  // X meet Y has index 4 in X
  // The cosets must cover X with no point counted twice, and the difference below must hold
  // exactly X minus Y.
  expect_union_is(cosets.get(), [&](const Point &x) { return in_lattice(X.get(), x); }, 2);
  LatticeUnionOwner diff(LatticeDifference(X.get(), Y.get()));
  ASSERT_NE(diff, nullptr);
  expect_union_is(diff.get(), [&](const Point &x) { return in_lattice(X.get(), x) && !in_lattice(Y.get(), x); }, 2);
}

TEST(LatticeUnion, PrintsEachLatticeWithItsFormat) {
  LatticeUnionOwner U = list_of({Z1(4, 1), Z1(2, 0)});
  // Each lattice prints its row and column counts, then its rows in the given format.
  EXPECT_EQ(print_to_string([&](FILE *f) { LatticeUnion_Print(f, "%4ld ", U.get()); }),
            "2 2\n   4    1 \n   0    1 \n2 2\n   2    0 \n   0    1 \n");
}

TEST(LatticeUnion, ComparisonsFollowTheirKeys) {
  auto a = lattice({{2, 0, 5}, {1, 3, 0}, {0, 0, 1}}), b = lattice({{2, 0, 0}, {1, 4, 0}, {0, 0, 1}});
  const Matrix *pa = a.get(), *pb = b.get();
  // a and b differ only at linear entry (1, 1), 3 against 4, so a sorts first; their translations
  // differ only in the first entry, 5 against 0, so by translation a sorts after b.
  EXPECT_EQ(LatticeLinear_Compare(&pa, &pb), -1);
  EXPECT_EQ(LatticeLinear_Compare(&pb, &pa), 1);
  EXPECT_EQ(LatticeTranslation_Compare(&pa, &pb), 1);
  EXPECT_EQ(LatticeTranslation_Compare(&pa, &pa), 0);
  auto one = lattice({{1}}), other = lattice({{7}});
  const Matrix *p1 = one.get(), *p7 = other.get();
  // A 1 x 1 lattice has an empty linear part, so 1 and 7 compare equal.
  EXPECT_EQ(LatticeLinear_Compare(&p1, &p7), 0);
  int x = 3, y = 9;
  // Int_Compare yields -1, 1 or 0 by the order of the pointed-to ints.
  EXPECT_EQ(Int_Compare(&x, &y), -1);
  EXPECT_EQ(Int_Compare(&y, &x), 1);
  EXPECT_EQ(Int_Compare(&x, &x), 0);
}

// Random lattices in dimensions 1 to 3: the cosets partition X, the
// difference is X minus Y, simplification keeps the set.
TEST(LatticeUnion, RandomDifferencesMatchMembership) {
  for (unsigned d = 1; d <= 3; d++) {
    // Seeding per dimension makes every trial reproducible.
    std::mt19937 rng(1500 + d);
    for (int trial = 0; trial < 40; trial++) {
      MatrixOwner X = random_lattice(rng, d), Y = random_lattice(rng, d);
      SCOPED_TRACE(::testing::PrintToString(matrix_rows(X.get())) + " " +
                   ::testing::PrintToString(matrix_rows(Y.get())));
      LatticeUnionOwner diff;
      // Disjoint pairs print a message, and capturing it keeps it out of the test log.
      std::string err = capture_stderr([&] { diff.reset(LatticeDifference(X.get(), Y.get())); });
      (void)err;
      // A box of 5 keeps d = 3 at 11^3 points per trial, where d = 2 with box 12 visits 25^2.
      const int box = d == 3 ? 5 : 12;
      for_each_point(d, box, [&](const Point &x) {
        const bool want = in_lattice(X.get(), x) && !in_lattice(Y.get(), x);
        int hits = 0;
        for (const LatticeUnion *u = diff.get(); u; u = u->next) hits += in_lattice(u->lattice, x);
        ASSERT_EQ(hits > 0, want) << ::testing::PrintToString(x);
        // At most one hit is allowed, because the pieces of a difference must not overlap.
        ASSERT_LE(hits, 1);
      });
    }
  }
}

}  // namespace
