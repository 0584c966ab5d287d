// Z-polyhedra and Z-domain operations on cases worked out by hand: the
// record's checks and messages, the canonical form, the union rules, and
// the documented edge cases of the operations.
#include <gtest/gtest.h>

#include "zpoly_support.h"

namespace {

using namespace zpoly_testing;

// lo <= x <= hi.
DomainOwner interval(Value lo, Value hi) { return from_constraints({{1, 1, -lo}, {1, -1, hi}}, 3); }

// Wraps ZPolAlloc on the lattice built from L and the polyhedron P. The result is null when
// ZPolAlloc rejects the pair, and the RejectsWhatIsNotAZPolyhedron test relies on that. M frees
// the temporary lattice matrix when this function returns.
ZDomainOwner element(const Rows &L, Polyhedron *P) {
  MatrixOwner M = lattice(L);
  return ZDomainOwner(ZPolAlloc(M.get(), P));
}

// Homogeneous 2x2 lattice for the one-dimensional map z -> m*z + t. The fixed last row (0, 1) is
// the form ZPolAlloc requires. For example, Z1(2, 1) gives the odd integers.
Rows Z1(Value m, Value t) { return {{m, t}, {0, 1}}; }

// Builds a set of one-coordinate points so that hand-listed values can be compared with points_of.
PointSet points1(std::initializer_list<Value> xs) {
  PointSet s;
  for (Value x : xs) s.insert(Point{x});
  return s;
}

// Follows the next chain from Z. The rows of every element's lattice are kept in chain order, so
// comparisons also check the order of the pieces.
std::vector<Rows> element_lattices(ZPolyhedron *Z) {
  std::vector<Rows> out;
  for (; Z; Z = Z->next) out.push_back(matrix_rows(Z->lattice));
  return out;
}

// The four cases hit separate checks: a dimension mismatch, a zero middle row, a last row that is
// not 0 ... 0 d, and a zero last row. The fourth message shows that a zero last row is reported as
// not full dimensional rather than by the last-row check.
TEST(ZPolAlloc, RejectsWhatIsNotAZPolyhedron) {
  DomainOwner P3(Universe_Polyhedron(3)), P2(Universe_Polyhedron(2)), P1(Universe_Polyhedron(1));
  struct Case {
    Rows L;
    Polyhedron *P;
    const char *message;
  } cases[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, P3.get(),
       "\nInZPolyAlloc - The Lattice  and the Polyhedron are not compatible to form a ZPolyhedra\n"},
      {{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}, P2.get(), "\nZPolAlloc: Lattice not Full Dimensional\n"},
      {{{1, 0}, {1, 1}}, P1.get(), "\nZPolAlloc: the last row of the Lattice is not 0 ... 0 d with d != 0\n"},
      {{{2, 0}, {0, 0}}, P1.get(), "\nZPolAlloc: Lattice not Full Dimensional\n"},
  };
  for (const Case &c : cases) {
    // Starting from a non-null sentinel proves that ZPolAlloc really returned null. A plain
    // nullptr start would pass even if no assignment happened.
    ZPolyhedron *Z = reinterpret_cast<ZPolyhedron *>(1);
    // release() hands out the raw result, so Z holds exactly what ZPolAlloc returned.
    EXPECT_EQ(capture_stderr([&] { Z = element(c.L, c.P).release(); }), c.message);
    EXPECT_EQ(Z, nullptr);
  }
  // An empty lattice is accepted.
  MatrixOwner E(Lattice_NewEmpty(3));
  ZDomainOwner Z(ZPolAlloc(E.get(), P2.get()));
  ASSERT_NE(Z, nullptr);
  EXPECT_EQ(ZPolyhedron_IsEmpty(Z.get()), 1);
}

TEST(ZPolAlloc, ReplacesADenominatorByTheIntegerPoints) {
  // (z, 1) -> (3z/2): the integer points are 3Z, the polyhedron 0 <= 3z/2 <= 9
  // becomes 0 <= 3w <= 9.
  DomainOwner P = interval(0, 6);
  ZDomainOwner Z = element({{3, 0}, {0, 2}}, P.get());
  ASSERT_NE(Z, nullptr);
  // The stored lattice must satisfy Lattice_IsProper after the rewrite, although the input's last
  // row was (0, 2).
  EXPECT_EQ(Lattice_IsProper(Z->lattice), 1);
  // Only even z in [0, 6] give an integer 3z/2: z = 0, 2, 4, 6 map to 0, 3, 6, 9.
  EXPECT_EQ(points_of(Z.get()), points1({0, 3, 6, 9}));
}

TEST(ZPolyhedron, EmptinessAndNewEmpty) {
  ZDomainOwner E(ZPolyhedron_NewEmpty(3));
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(ZPolyhedron_IsEmpty(E.get()), 1);
  // A null domain also counts as empty.
  EXPECT_EQ(ZPolyhedron_IsEmpty(nullptr), 1);
  // The empty element of dimension 3 has a 4x4 lattice that is all zero except the homogeneous
  // corner.
  EXPECT_EQ(matrix_rows(E->lattice), (Rows{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}));
  DomainOwner P = interval(0, 3);
  // 2z on z in [0, 3] gives {0, 2, 4, 6}, which is not empty.
  ZDomainOwner Z = element(Z1(2, 0), P.get());
  EXPECT_EQ(ZPolyhedron_IsEmpty(Z.get()), 0);
}

TEST(ZPolyhedron, PrintFormat) {
  DomainOwner P = interval(0, 2), Q = interval(1, 1);
  ZDomainOwner Z = element(Z1(2, 1), P.get());
  // The second element is chained by hand, and release() moves its ownership into the chain.
  Z->next = element(Z1(1, 0), Q.get()).release();
  // A lattice prints as its row and column counts, then each row in the given format.
  const std::string lattice2 = "2 2\n   2    1 \n   0    1 \n", lattice1 = "2 2\n   1    0 \n   0    1 \n";
  const std::string expected = "\nZPOLYHEDRON: Dimension 1 \n\nLATTICE: \n" + lattice2 +
                               print_to_string([&](FILE *f) { Polyhedron_Print(f, "%4ld ", Z->polyhedron); }) +
                               "\nUNIONED with\n\nZPOLYHEDRON: Dimension 1 \n\nLATTICE: \n" + lattice1 +
                               print_to_string([&](FILE *f) { Polyhedron_Print(f, "%4ld ", Z->next->polyhedron); });
  // Elements print in chain order, separated by "UNIONED with". Each polyhedron is printed with
  // Polyhedron_Print in the same format.
  EXPECT_EQ(print_to_string([&](FILE *f) { ZDomain_Print(f, "%4ld ", Z.get()); }), expected);
  // A null domain prints nothing at all.
  EXPECT_EQ(print_to_string([&](FILE *f) { ZDomain_Print(f, "%4ld ", nullptr); }), "");
}

TEST(AddZPolytoZDomain, InclusionAndMergingRules) {
  DomainOwner wide = interval(0, 10), narrow = interval(2, 4), far = interval(20, 30);
  // Included in the element: nothing changes.
  ZDomainOwner D(AddZPolytoZDomain(element(Z1(2, 0), wide.get()).get(), nullptr));
  // 4z on [2, 4] gives {8, 12, 16}, all inside {0, 2, ..., 20}, so the domain stays one element.
  D.reset(AddZPolytoZDomain(element(Z1(4, 0), narrow.get()).get(), D.release()));
  ASSERT_EQ(element_count(D.get()), 1u);
  EXPECT_EQ(points_of(D.get()), points1({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
  // Including the second element replaces it alone.
  D->next = element(Z1(3, 0), far.get()).release();
  // 3z on [15, 35] covers the second element, so only that element is replaced and the first keeps
  // lattice 2Z.
  D.reset(AddZPolytoZDomain(element(Z1(3, 0), interval(15, 35).get()).get(), D.release()));
  ASSERT_EQ(element_count(D.get()), 2u);
  EXPECT_EQ(matrix_rows(D->lattice), Z1(2, 0));
  EXPECT_EQ(element_points(D.get())[1].size(), 21u);  // 45 .. 105 by 3
  // Equal lattices, polyhedra not nested: one element, the union of both.
  ZDomainOwner M(AddZPolytoZDomain(element(Z1(5, 1), interval(0, 1).get()).get(), nullptr));
  M.reset(AddZPolytoZDomain(element(Z1(5, 1), interval(3, 4).get()).get(), M.release()));
  ASSERT_EQ(element_count(M.get()), 1u);
  EXPECT_EQ(points_of(M.get()), points1({1, 6, 16, 21}));
  // The two intervals stay as two polyhedron members. A single hull [0, 4] would add the point 11.
  EXPECT_EQ(member_count(M->polyhedron), 2);
}

TEST(CNF, LatticeWithoutAnIntegerPointOnTheHull) {
  // 2Z on {z = -1/2}: no point at all.
  DomainOwner P = from_constraints({{0, 2, 1}}, 3);
  ZDomainOwner Z = element(Z1(2, 0), P.get());
  ASSERT_NE(Z, nullptr);
  ZPolyhedron *C = nullptr;
  Matrix *B = nullptr;
  // C and B come back through the out-parameters and are owned by Co and Bo below.
  CNF(Z.get(), &C, &B);
  ZDomainOwner Co(C);
  MatrixOwner Bo(B);
  ASSERT_NE(Co, nullptr);
  EXPECT_EQ(ZPolyhedron_IsEmpty(Co.get()), 1);
  // For this empty result B is the 2x2 identity.
  EXPECT_EQ(matrix_rows(Bo.get()), (Rows{{1, 0}, {0, 1}}));
  // Union with a null domain must also yield no points.
  ZDomainOwner U(ZDomain_Union(Z.get(), nullptr));
  EXPECT_TRUE(points_of(U.get()).empty());
}

TEST(CNF, MovesTheElementIntoItsHull) {
  // The line y = 2x + 1 in the plane, on the lattice Z x 3Z: the points
  // (x, 2x+1) with 2x+1 a multiple of 3, x in [-4, 4].
  DomainOwner P = from_constraints({{0, 2, -1, 1}, {1, 1, 0, 4}, {1, -1, 0, 4}}, 4);
  ZDomainOwner Z = element({{1, 0, 0}, {0, 3, 0}, {0, 0, 1}}, P.get());
  ZPolyhedron *C = nullptr;
  Matrix *B = nullptr;
  CNF(Z.get(), &C, &B);
  ZDomainOwner Co(C);
  MatrixOwner Bo(B);
  ASSERT_NE(Co, nullptr);
  // C lives in the hull's coordinates: its second coordinate is fixed.
  PointSet mapped;
  // Mapping every point of C through B must give back exactly the points of Z, so CNF changes the
  // coordinates and not the set.
  for (const Point &y : points_of(Co.get())) mapped.insert(map_point(Bo.get(), y));
  EXPECT_EQ(mapped, points_of(Z.get()));
  EXPECT_EQ(Lattice_InHermiteForm(Co->lattice), 1);
}

TEST(ZDomainDifference, DimensionMismatch) {
  DomainOwner P2(Universe_Polyhedron(2)), P3(Universe_Polyhedron(3));
  ZDomainOwner A = element({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, P2.get());
  ZDomainOwner B = element({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, P3.get());
  // Non-null sentinel, so that the null check below proves the call assigned it.
  ZPolyhedron *R = reinterpret_cast<ZPolyhedron *>(1);
  EXPECT_EQ(capture_stderr([&] { R = ZDomainDifference(A.get(), B.get()); }),
            "In ZDomainDifference : the input ZDomains do not have compatible dimensions\n"
            "ZDomainDifference not performed\n");
  EXPECT_EQ(R, nullptr);
}

TEST(ZDomainDifference, OfItselfIsEmpty) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 6}}, 4);
  ZDomainOwner A = element({{2, 1, 0}, {0, 3, 1}, {0, 0, 1}}, P.get());
  ZDomainOwner R(ZDomainDifference(A.get(), A.get()));
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(ZPolyhedron_IsEmpty(R.get()), 1);
  // The empty result keeps a three-row lattice, the size of A's.
  EXPECT_EQ(R->lattice->NbRows, 3u);
  EXPECT_EQ(ZDomain_IsSubset(A.get(), A.get()), 1);
}

TEST(ZDomainDifference, PieceWithoutIntegerPointsIsDropped) {
  // {-1, ..., 4} minus {-7, -5, -3, -1}: the lattice part of the common
  // piece is 2Z on {z = -1/2}, which holds no point.
  DomainOwner P = interval(-1, 4), Q = interval(-4, -1);
  ZDomainOwner A = element(Z1(1, 0), P.get()), B = element(Z1(2, 1), Q.get());
  ZDomainOwner R(ZDomainDifference(A.get(), B.get()));
  // -1 is the only point shared by A and B. The empty piece must neither fail the call nor add
  // points.
  EXPECT_EQ(points_of(R.get()), points1({0, 1, 2, 3, 4}));
}

TEST(ZDomainDifference, LatticeAndPolyhedronPartsTogether) {
  // {0, 2, ..., 20} minus {0, 3, ..., 60}: outside the second image nothing
  // remains, inside it the cosets 6Z+2 and 6Z+4.
  DomainOwner P = interval(0, 10), Q = interval(0, 20);
  ZDomainOwner A = element(Z1(2, 0), P.get()), B = element(Z1(3, 0), Q.get());
  ZDomainOwner R(ZDomainDifference(A.get(), B.get()));
  // Both the residues and their order (6Z+2 before 6Z+4) are checked. Even numbers up to 20 that
  // are not multiples of 3 give the listed points.
  EXPECT_EQ(element_lattices(R.get()), (std::vector<Rows>{Z1(6, 2), Z1(6, 4)}));
  EXPECT_EQ(points_of(R.get()), points1({2, 4, 8, 10, 14, 16, 20}));
}

TEST(ZDomainSimplify, NullOneAndMergedElements) {
  ZPolyhedron *R = reinterpret_cast<ZPolyhedron *>(1);
  EXPECT_EQ(capture_stderr([&] { R = ZDomainSimplify(nullptr); }), "\nError in ZDomainSimplify - ZDomHead = NULL\n");
  EXPECT_EQ(R, nullptr);
  DomainOwner P = interval(0, 5);
  ZDomainOwner one = element(Z1(3, 1), P.get());
  // A single element comes back with the same lattice and points as the input.
  ZDomainOwner copy(ZDomainSimplify(one.get()));
  EXPECT_EQ(element_lattices(copy.get()), element_lattices(one.get()));
  EXPECT_EQ(points_of(copy.get()), points_of(one.get()));
  // 4Z and 4Z+2 over the same rational image [0, 20]: one element on 2Z.
  DomainOwner I = interval(0, 5), J = from_constraints({{1, 2, 1}, {1, -2, 9}}, 3);  // -1/2 <= z <= 9/2
  // 4z on z in [0, 5] gives {0, 4, ..., 20}.
  ZDomainOwner Z = element(Z1(4, 0), I.get());
  // 4z+2 on integer z in [0, 4] (J allows -1/2 <= z <= 9/2) gives {2, 6, ..., 18}.
  Z->next = element(Z1(4, 2), J.get()).release();
  PointSet before = points_of(Z.get());
  ZDomainOwner S(ZDomainSimplify(Z.get()));
  EXPECT_EQ(points_of(S.get()), before);
  // Together these are all even numbers in [0, 20], so one element on 2Z suffices.
  EXPECT_EQ(element_lattices(S.get()), (std::vector<Rows>{Z1(2, 0)}));
}

TEST(SplitZpolyhedron, TwoZAlongThreeZ) {
  DomainOwner P = interval(0, 10);
  ZDomainOwner Z = element(Z1(2, 0), P.get());
  auto B = lattice(Z1(3, 0));
  ZDomainOwner S(SplitZpolyhedron(Z.get(), B.get()));
  // The residue order 4, 2, 0 is part of the expected output.
  EXPECT_EQ(element_lattices(S.get()), (std::vector<Rows>{Z1(6, 4), Z1(6, 2), Z1(6, 0)}));
  // Each piece keeps its points of Z.
  EXPECT_EQ(element_points(S.get()), (std::vector<PointSet>{points1({4, 10, 16}), points1({2, 8, 14, 20}),
                                                            points1({0, 6, 12, 18})}));
}

TEST(SplitZpolyhedron, ArgumentErrorsAndNoCommonPart) {
  DomainOwner P = interval(0, 10);
  ZDomainOwner Z = element(Z1(2, 0), P.get());
  // wide is a 2x3 matrix, which is not a proper lattice. big is a lattice of the wrong size for
  // this one-dimensional element.
  auto wide = make_matrix({{1, 0, 0}, {0, 1, 0}}, 3), big = lattice({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  ZPolyhedron *R = reinterpret_cast<ZPolyhedron *>(1);
  EXPECT_EQ(capture_stderr([&] { R = SplitZpolyhedron(Z.get(), wide.get()); }),
            "\n SplitZpolyhedron : The Input Matrix B is not a proper Lattice \n");
  EXPECT_EQ(R, nullptr);
  EXPECT_EQ(capture_stderr([&] { R = SplitZpolyhedron(Z.get(), big.get()); }),
            "\nSplitZpolyhedron : The Lattice in Zpolyhedron and B have incompatible dimensions \n");
  EXPECT_EQ(R, nullptr);
  auto odd = lattice(Z1(2, 1));
  // 2Z+1 has nothing in common with 2Z. Stderr is captured only to keep it quiet, and the result
  // is Z itself.
  capture_stderr([&] { R = SplitZpolyhedron(Z.get(), odd.get()); });
  // R is the object Z already owns, so it is deliberately not wrapped in a second owner.
  EXPECT_EQ(R, Z.get());
}

TEST(ZPolImage, SkipsElementsOfAnotherShape) {
  DomainOwner P = interval(0, 3), Q(Universe_Polyhedron(2));
  ZDomainOwner Z = element(Z1(2, 1), P.get());
  Z->next = element({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, Q.get()).release();
  auto F = lattice({{-3, 1}, {0, 1}});
  ZPolyhedron *R = nullptr;
  // The two-dimensional second element does not fit F, so it is reported and left out of the
  // image.
  EXPECT_EQ(capture_stderr([&] { R = ZPolImage(Z.get(), F.get()); }),
            "In ZPolImage - The Function, is not compatible with the ZPolyhedron\n");
  ZDomainOwner Ro(R);
  // x -> 1 - 3x on {1, 3, 5, 7}.
  EXPECT_EQ(points_of(Ro.get()), points1({-2, -8, -14, -20}));
}

TEST(ZDomainPreimage, DimensionErrors) {
  DomainOwner P = interval(0, 3);
  ZDomainOwner Z = element(Z1(2, 0), P.get());
  auto G = make_matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3);
  ZPolyhedron *R = nullptr;
  EXPECT_EQ(capture_stderr([&] { R = ZDomainPreimage(Z.get(), G.get()); }),
            "\nError : In ZDomainPreimage, Incompatible dimensions of ZPolyhedron and the Function \n");
  ZDomainOwner Ro(R);
  ASSERT_NE(Ro, nullptr);
  EXPECT_EQ(ZPolyhedron_IsEmpty(Ro.get()), 1);
  // The error result is an empty domain whose lattice has three rows.
  EXPECT_EQ(Ro->lattice->NbRows, 3u);
  // A later element of another size contributes nothing, after its message.
  DomainOwner Q(Universe_Polyhedron(2));
  Z->next = element({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, Q.get()).release();
  // Z is {0, 2, 4, 6}, so the first element's preimage is every (x, y) whose sum is one of those
  // values.
  auto H = make_matrix({{1, 1, 0}, {0, 0, 1}}, 3);  // (x, y) -> x + y
  // This message has no trailing newline, unlike the others.
  EXPECT_EQ(capture_stderr([&] { R = ZDomainPreimage(Z.get(), H.get()); }),
            "\nIn ZPolyhedronPreimage: Error, The dimensions of the function are not compatible with that of the "
            "Zpolyhedron");
  ZDomainOwner Ho(R);
  PointSet expected;
  for_each_point(2, 8, [&](const Point &x) {
    const Value s = x[0] + x[1];
    if (s >= 0 && s <= 6 && s % 2 == 0) expected.insert(x);
  });
  // The preimage is unbounded along (1, -1): compare inside the box.
  for_each_point(2, 8, [&](const Point &x) {
    bool in = false;
    for (ZPolyhedron *e = Ho.get(); e; e = e->next) {
      Point w = x;
      // Elements here are proper lattices: invert by the tests' own Cramer rule.
      auto A = linear_part(e->lattice);
      // The element maps an integer z to w = A z + c, where c is column 2. Cramer's rule needs D
      // != 0, which a full-dimensional lattice gives. __int128 keeps the products of determinants
      // from overflowing Value.
      const __int128 D = det(A);
      Point z(2);
      bool integral = true;
      for (unsigned j = 0; j < 2; j++) {
        auto Aj = A;
        // Column j of A is replaced by w - c, so z[j] = det(Aj) / D.
        for (unsigned i = 0; i < 2; i++) Aj[i][j] = (__int128)w[i] - e->lattice->p[i][2];
        const __int128 n = det(Aj);
        // If any division is not exact, w has no integer parameter in this element.
        if (n % D != 0) integral = false;
        z[j] = (Value)(n / D);
      }
      // x is covered when some element has an integral z inside that element's polyhedron.
      if (integral && domain_holds(e->polyhedron, z)) in = true;
    }
    // Printing the coordinates names the point that disagrees.
    EXPECT_EQ(in, expected.count(x) == 1) << x[0] << " " << x[1];
  });
}

}  // namespace
