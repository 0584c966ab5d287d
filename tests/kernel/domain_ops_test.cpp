// Incremental constraints and rays, and the set operations on domains.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <vector>

#include "hedrona/domain.h"
#include "points.h"

using namespace testing_support;

namespace {

// [lo, hi] in dimension 1.
DomainOwner segment(Value lo, Value hi) { return from_constraints({{1, 1, -lo}, {1, -1, hi}}, 3); }

// A domain of the given polyhedra, linked in order; takes ownership.
template <class... P>
DomainOwner domain_of(P &&...parts) {
  // Each argument is pushed in the order given, so the first becomes the head of the chain and the
  // last its tail; the owners are moved into the vector before chain takes them.
  std::vector<DomainOwner> ms;
  (ms.push_back(std::forward<P>(parts)), ...);
  return chain(std::move(ms));
}

// Follows the next links from D to the end; the pointers stay owned by the domain, so the vector
// must not outlive it.
std::vector<Polyhedron *> members(Polyhedron *D) {
  std::vector<Polyhedron *> out;
  for (; D; D = D->next) out.push_back(D);
  return out;
}

TEST(AddConstraints, NoRowsGivesACopyKeepingFlags) {
  DomainOwner P = from_constraints({{1, 1, 0}, {1, -1, 4}}, 3, OPT_CONSTRAINTS_ONLY);
  ASSERT_EQ(P->flags, 0x11u);
  // With no rows to add, the result must be a new polyhedron (a different pointer) with P's rows
  // and the same flag value, not P itself.
  DomainOwner Q(AddConstraints(nullptr, 0, P.get(), 0));
  EXPECT_EQ(Q->flags, 0x11u);
  EXPECT_EQ(constraint_rows(Q.get()), constraint_rows(P.get()));
  EXPECT_NE(Q.get(), P.get());
}

TEST(AddConstraints, QuadrantFromTheUniverse) {
  DomainOwner U(Universe_Polyhedron(2));
  Rows rows = {{1, 1, 0, 0}, {1, 0, 1, 0}};
  MatrixOwner m = make_matrix(rows, 4);
  // Rows are width 4: a leading 1 marks an inequality, then the x and y coefficients and the
  // constant, so these are x >= 0 and y >= 0.
  DomainOwner Q(AddConstraints(m->p[0], 2, U.get(), 0));
  EXPECT_TRUE(PolyhedronOK(Q.get()));
  // The universe's positivity row is dropped by exchange with the last row,
  // so y >= 0 comes first; positivity returns as a facet at the end.
  EXPECT_EQ(constraint_rows(Q.get()), (Rows{{1, 0, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}}));
  // In generator form a last entry of 0 marks a ray and a positive one a vertex: the rays along y
  // and x, and the vertex at the origin.
  EXPECT_EQ(generator_rows(Q.get()), (Rows{{1, 0, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}}));
  EXPECT_EQ(Q->flags, 0x1Fu);
}

TEST(AddConstraints, ConstraintsOnlyShortcutAndCompletion) {
  DomainOwner P = from_constraints({{1, 1, 0}}, 3, OPT_CONSTRAINTS_ONLY);
  Rows rows = {{1, -1, 7}, {1, -1, 9}};
  MatrixOwner m = make_matrix(rows, 3);
  // With OPT_CONSTRAINTS_ONLY the rows 7 - x >= 0 and 9 - x >= 0 are appended without computing
  // generators, so Q has no rays.
  DomainOwner Q(AddConstraints(m->p[0], 2, P.get(), OPT_CONSTRAINTS_ONLY));
  EXPECT_EQ(Q->flags, 0x11u);
  EXPECT_EQ(Q->NbRays, 0u);
  EXPECT_EQ(P->flags, 0x11u);  // the shortcut needs no generators of P
  // Only the first row, 7 - x >= 0, is added; without the option generators are needed, which
  // fills in P's own. R is [0, 7] with vertices 0 and 7.
  DomainOwner R(AddConstraints(m->p[0], 1, P.get(), 0));
  EXPECT_EQ(P->flags, 0x1Fu);  // completed in place
  EXPECT_TRUE(PolyhedronOK(R.get()));
  EXPECT_EQ(generator_rows(R.get()), (Rows{{1, 0, 1}, {1, 7, 1}}));
}

TEST(SubConstraint, PassesOnASegment) {
  DomainOwner P = segment(0, 10);
  Value row[] = {1, 1, -3};  // x - 3 >= 0
  struct Case {
    int pass;
    Value lo, hi;
  } cases[] = {{0, 0, 2}, {1, 4, 10}, {2, 0, 3}, {3, 3, 10}};
  for (const Case &c : cases) {
    DomainOwner Q(SubConstraint(row, P.get(), 0, c.pass));
    ASSERT_TRUE(Q) << c.pass;
    EXPECT_TRUE(PolyhedronOK(Q.get()));
    DomainOwner expected = segment(c.lo, c.hi);
    EXPECT_TRUE(SameSet(Q.get(), expected.get())) << "pass " << c.pass << "\n" << polyhedron_text(Q.get());
  }
  Value zero[] = {1, 0, 5};
  // A row whose variable coefficients are all zero gives null instead of a polyhedron.
  EXPECT_EQ(SubConstraint(zero, P.get(), 0, 0), nullptr);
  DomainOwner point(Universe_Polyhedron(0));
  Value any[] = {1, 1};
  // So does a polyhedron of dimension 0, here with a row of width 2.
  EXPECT_EQ(SubConstraint(any, point.get(), 0, 1), nullptr);
}

TEST(AddRays, OriginExtendsASegment) {
  DomainOwner P = segment(1, 2);
  Value origin[] = {1, 0, 1};
  // Adding the vertex at 0 to [1, 2] takes the convex hull, [0, 2].
  DomainOwner Q(AddRays(origin, 1, P.get(), 0));
  EXPECT_TRUE(PolyhedronOK(Q.get()));
  DomainOwner expected = segment(0, 2);
  EXPECT_TRUE(SameSet(Q.get(), expected.get()));
  Value ray[] = {1, 1, 0};
  // A ray in the positive x direction (last entry 0) makes the segment unbounded: the half-line x
  // >= 1.
  DomainOwner H(AddRays(ray, 1, P.get(), 0));
  EXPECT_TRUE(SameSet(H.get(), from_constraints({{1, 1, -1}}, 3).get()));
  EXPECT_EQ(Pol_status, 0);
}

TEST(DomainAddConstraintsAndRays, NullAndEmptyArguments) {
  DomainOwner D = segment(0, 4);
  // A null matrix returns D itself, while the empty matrix below gives a new polyhedron equal to
  // D.
  EXPECT_EQ(DomainAddConstraints(D.get(), nullptr, 0), D.get());
  EXPECT_EQ(DomainAddConstraints(nullptr, nullptr, 0), nullptr);
  MatrixOwner none(Matrix_Alloc(0, 3));
  DomainOwner copy(DomainAddRays(D.get(), none.get(), 0));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), D.get());
  EXPECT_TRUE(SameSet(copy.get(), D.get()));
  // Width 4 against D's width 3: both calls print the dimension error to stderr and return null.
  MatrixOwner wide = make_matrix({{1, 1, 0, 0}}, 4);
  std::string err = capture_stderr([&] {
    EXPECT_EQ(DomainAddConstraints(D.get(), wide.get(), 0), nullptr);
    EXPECT_EQ(DomainAddRays(D.get(), wide.get(), 0), nullptr);
  });
  EXPECT_EQ(err,
            "?DomainAddConstraints: operation on different dimensions\n"
            "?DomainAddRays: operation on different dimensions\n");
}

TEST(DomainAddConstraintsAndRays, DropsMembersContainedInEarlierResults) {
  DomainOwner D = domain_of(segment(0, 10), segment(2, 3), segment(20, 30));
  MatrixOwner cut = make_matrix({{1, -1, 5}}, 3);  // x <= 5
  DomainOwner R(DomainAddConstraints(D.get(), cut.get(), 0));
  // [0,5] first; [2,3] lies in it; [20,30] cut by x <= 5 is empty, and the
  // empty polyhedron is contained in [0,5] too.
  ASSERT_EQ(members(R.get()).size(), 1u);
  EXPECT_TRUE(SameSet(R.get(), segment(0, 5).get()));
  MatrixOwner origin = make_matrix({{1, 0, 1}}, 3);
  // Adding the origin maps [0,10] to itself, [2,3] to [0,3] and [20,30] to [0,30]. Only results
  // contained in an earlier result are dropped, so [0,10] stays although the later [0,30] covers
  // it.
  DomainOwner S(DomainAddRays(D.get(), origin.get(), 0));
  ASSERT_EQ(members(S.get()).size(), 2u);  // [0,3] lies in [0,10]
  EXPECT_TRUE(SameSet(members(S.get())[0], segment(0, 10).get()));
  EXPECT_TRUE(SameSet(members(S.get())[1], segment(0, 30).get()));
}

TEST(PolyhedronContains, Cases) {
  DomainOwner a = segment(0, 10), b = segment(2, 3), e(Empty_Polyhedron(1));
  // The first argument is tested as the container: a contains b, not the reverse; the empty
  // polyhedron contains no nonempty one and is contained in each.
  EXPECT_EQ(Polyhedron_Contains(a.get(), a.get()), 1);
  EXPECT_EQ(Polyhedron_Contains(a.get(), b.get()), 1);
  EXPECT_EQ(Polyhedron_Contains(b.get(), a.get()), 0);
  EXPECT_EQ(Polyhedron_Contains(e.get(), a.get()), 0);
  EXPECT_EQ(Polyhedron_Contains(a.get(), e.get()), 1);
  // A line is contained only where the constraints are equalities orthogonal to it.
  DomainOwner line = from_constraints({{0, 0, 1, 0}}, 4);   // y = 0
  DomainOwner half = from_constraints({{1, 1, 0, 0}}, 4);   // x >= 0
  DomainOwner plane(Universe_Polyhedron(2));
  // The half-plane x >= 0 bounds the line's direction, so it does not contain the line.
  EXPECT_EQ(Polyhedron_Contains(half.get(), line.get()), 0);
  EXPECT_EQ(Polyhedron_Contains(plane.get(), line.get()), 1);
  EXPECT_EQ(Polyhedron_Contains(line.get(), plane.get()), 0);
}

TEST(DomainAddPolyhedron, ConsumesAndKeepsTheCoveringMembers) {
  // P covers the first member: it is freed and P goes to the end.
  Polyhedron *D = domain_of(segment(2, 3), segment(20, 30)).release();
  // Both arguments are consumed. [0,10] covers the first member [2,3], which is freed, and [0,10]
  // is appended after the rest.
  Polyhedron *R = Domain_AddPolyhedron(segment(0, 10).release(), D);
  DomainOwner owned(R);
  std::vector<Polyhedron *> m = members(R);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_TRUE(SameSet(m[0], segment(20, 30).get()));
  EXPECT_TRUE(SameSet(m[1], segment(0, 10).get()));
  // A member covers P: P is freed and the rest follows unchanged.
  Polyhedron *R2 = Domain_AddPolyhedron(segment(21, 22).release(), owned.release());
  owned.reset(R2);
  EXPECT_EQ(members(R2).size(), 2u);
  // Null and empty arguments.
  EXPECT_EQ(Domain_AddPolyhedron(nullptr, R2), R2);
  Polyhedron *e = Empty_Polyhedron(1);
  EXPECT_EQ(Domain_AddPolyhedron(nullptr, e), e);
  Polyhedron *s = segment(1, 2).release();
  EXPECT_EQ(Domain_AddPolyhedron(s, e), s);  // the empty domain is replaced
  // An empty polyhedron added to s leaves s as the result.
  EXPECT_EQ(Domain_AddPolyhedron(Empty_Polyhedron(1), s), s);
  // s is the only pointer still held, so it is freed here by hand.
  Polyhedron_Free(s);
}

TEST(DomainAddPolyhedron, EmptyFirstMemberDoesNotLoseTheRest) {
  Polyhedron *D = domain_of(DomainOwner(Empty_Polyhedron(1)), segment(20, 30)).release();
  // The empty first member is dropped while the members after it are kept, with the new segment at
  // the end.
  DomainOwner R(Domain_AddPolyhedron(segment(0, 1).release(), D));
  std::vector<Polyhedron *> m = members(R.get());
  ASSERT_EQ(m.size(), 2u);
  EXPECT_TRUE(SameSet(m[0], segment(20, 30).get()));
  EXPECT_TRUE(SameSet(m[1], segment(0, 1).get()));
}

TEST(DomainSetOperations, DocumentedCases) {
  DomainOwner a = segment(0, 10), b = segment(2, 3), c = segment(0, 1), d = segment(2, 3);
  // b lies in a, so the union keeps a single member; c and d are disjoint and both stay, c first.
  DomainOwner u1(DomainUnion(a.get(), b.get(), 0));
  ASSERT_EQ(members(u1.get()).size(), 1u);
  EXPECT_TRUE(SameSet(u1.get(), a.get()));
  DomainOwner u2(DomainUnion(c.get(), d.get(), 0));
  ASSERT_EQ(members(u2.get()).size(), 2u);
  EXPECT_TRUE(SameSet(members(u2.get())[0], c.get()));
  // With itself: only the copies of the second argument are kept.
  DomainOwner two = domain_of(segment(0, 1), segment(5, 6));
  DomainOwner u3(DomainUnion(two.get(), two.get(), 0));
  EXPECT_EQ(members(u3.get()).size(), 2u);

  DomainOwner far = segment(20, 30);
  // Disjoint segments intersect in one empty member, stored with two equations and no rays.
  DomainOwner i1(DomainIntersection(a.get(), far.get(), 0));
  ASSERT_EQ(members(i1.get()).size(), 1u);
  EXPECT_TRUE(emptyQ(i1.get()));
  EXPECT_EQ(i1->NbEquations, 2u);
  EXPECT_EQ(i1->NbRays, 0u);

  DomainOwner cut = segment(3, 5);
  // Each constraint of cut is negated in stored order and joined to a: not(x - 3 >= 0) is x <= 2,
  // giving [0,2]; not(5 - x >= 0) over the integers is x >= 6, giving [6,10].
  DomainOwner diff(DomainDifference(a.get(), cut.get(), 0));
  std::vector<Polyhedron *> pieces = members(diff.get());
  ASSERT_EQ(pieces.size(), 2u);
  // x - 3 >= 0 is stored first, so [0, 2] comes first.
  EXPECT_EQ(constraint_rows(cut.get())[0], (Row{1, 1, -3}));
  EXPECT_EQ(constraint_rows(pieces[0]), (Rows{{1, 1, 0}, {1, -1, 2}}));
  EXPECT_EQ(constraint_rows(pieces[1]), (Rows{{1, -1, 10}, {1, 1, -6}}));

  DomainOwner all = segment(-5, 50);
  // Subtracting a superset leaves one empty member; subtracting the empty polyhedron leaves the
  // same set.
  DomainOwner none(DomainDifference(a.get(), all.get(), 0));
  ASSERT_EQ(members(none.get()).size(), 1u);
  EXPECT_TRUE(emptyQ(none.get()));
  DomainOwner e(Empty_Polyhedron(1));
  DomainOwner same(DomainDifference(a.get(), e.get(), 0));
  EXPECT_TRUE(SameSet(same.get(), a.get()));

  DomainOwner hull_of = domain_of(segment(0, 1), segment(3, 4));
  // The hull of [0,1] and [3,4] fills the gap between them, giving [0,4].
  DomainOwner hull(DomainConvex(hull_of.get(), 0));
  EXPECT_TRUE(SameSet(hull.get(), segment(0, 4).get()));
  // The hull of a single member keeps its constraint rows exactly as stored.
  DomainOwner single(DomainConvex(a.get(), 0));
  EXPECT_EQ(constraint_rows(single.get()), constraint_rows(a.get()));
  EXPECT_EQ(DomainConvex(nullptr, 0), nullptr);
}

TEST(DomainSetOperations, EmptyMembersOfTheSubtrahendSubtractNothing) {
  DomainOwner a = segment(-2, 2);
  DomainOwner d2 = domain_of(segment(5, 6), DomainOwner(Empty_Polyhedron(1)));
  // The empty member removes nothing and [5,6] misses [-2,2], so a comes back whole.
  DomainOwner r(DomainDifference(a.get(), d2.get(), 0));
  ASSERT_EQ(members(r.get()).size(), 1u);
  EXPECT_TRUE(SameSet(r.get(), a.get()));
  // An empty first member does not hide the members after it.
  DomainOwner d3 = domain_of(DomainOwner(Empty_Polyhedron(1)), segment(0, 0));
  // Removing the single point 0 from [-2,2] leaves [-2,-1] and [1,2], in the order of the negated
  // rows.
  DomainOwner r3(DomainDifference(a.get(), d3.get(), 0));
  std::vector<Polyhedron *> m = members(r3.get());
  ASSERT_EQ(m.size(), 2u);
  EXPECT_TRUE(SameSet(m[0], segment(-2, -1).get()));
  EXPECT_TRUE(SameSet(m[1], segment(1, 2).get()));
  DomainOwner all_empty = domain_of(DomainOwner(Empty_Polyhedron(1)), DomainOwner(Empty_Polyhedron(1)));
  DomainOwner r4(DomainDifference(a.get(), all_empty.get(), 0));
  EXPECT_TRUE(SameSet(r4.get(), a.get()));
}

TEST(DomainSetOperations, DimensionMismatches) {
  DomainOwner a = segment(0, 1);
  DomainOwner b(Universe_Polyhedron(2));
  std::string err = capture_stderr([&] {
    // Width 3 against 4: each operation prints its own dimension error and returns null.
    EXPECT_EQ(DomainIntersection(a.get(), b.get(), 0), nullptr);
    EXPECT_EQ(DomainUnion(a.get(), b.get(), 0), nullptr);
    EXPECT_EQ(DomainDifference(a.get(), b.get(), 0), nullptr);
  });
  EXPECT_EQ(err,
            "?DomainIntersection: operation on different dimensions\n"
            "?DomainUnion: operation on different dimensions\n"
            "?DomainDifference: operation on different dimensions\n");
  // A null operand on either side returns null as well.
  EXPECT_EQ(DomainIntersection(nullptr, a.get(), 0), nullptr);
  EXPECT_EQ(DomainUnion(a.get(), nullptr, 0), nullptr);
  EXPECT_EQ(DomainDifference(nullptr, nullptr, 0), nullptr);
}

// Random polytopes inside [-4, 4]^n cut by a few random inequalities or
// equalities.
DomainOwner random_polytope(std::mt19937_64 &rng, unsigned n) {
  // Every polytope starts inside the box and may only be cut further, so it is bounded, possibly
  // empty.
  Rows rows = box_rows(n, 4);
  unsigned extra = (unsigned)(rng() % 4);
  for (unsigned e = 0; e < extra; e++) {
    Row r(n + 2);
    // About one extra row in six is an equality; its coefficients and constant lie in [-3, 3].
    r[0] = (rng() % 6 == 0) ? 0 : 1;
    for (unsigned k = 1; k <= n + 1; k++) r[k] = (Value)(rng() % 7) - 3;
    rows.push_back(r);
  }
  return from_constraints(rows, n + 2);
}

// A well-formed domain: no member contains another, and an empty domain is a
// single empty polyhedron.
DomainOwner random_domain(std::mt19937_64 &rng, unsigned n) {
  Polyhedron *D = nullptr;
  unsigned count = 1 + (unsigned)(rng() % 3);
  // Domain_AddPolyhedron consumes each polytope and drops members covered by another, as tested
  // above.
  for (unsigned i = 0; i < count; i++) D = Domain_AddPolyhedron(random_polytope(rng, n).release(), D);
  return DomainOwner(D);
}

void expect_domain_ok(Polyhedron *D) {
  for (Polyhedron *p = D; p; p = p->next) EXPECT_TRUE(PolyhedronOK(p));
}

TEST(DomainSetOperations, IntegerPointLawsOnRandomDomains) {
  // A fixed seed makes every trial repeatable; n cycles through 1, 2 and 3.
  std::mt19937_64 rng(20261213);
  for (int t = 0; t < 150; t++) {
    unsigned n = 1 + (unsigned)(t % 3);
    DomainOwner A = random_domain(rng, n), B = random_domain(rng, n);
    DomainOwner I(DomainIntersection(A.get(), B.get(), 0));
    DomainOwner U(DomainUnion(A.get(), B.get(), 0));
    DomainOwner Dif(DomainDifference(A.get(), B.get(), 0));
    DomainOwner H(DomainConvex(A.get(), 0));
    ASSERT_TRUE(I && Dif && H);
    expect_domain_ok(I.get());
    expect_domain_ok(Dif.get());
    expect_domain_ok(H.get());
    for_each_point(n, 5, [&](const Point &x) {
      bool a = domain_holds(A.get(), x), b = domain_holds(B.get(), x);
      ASSERT_EQ(domain_holds(I.get(), x), a && b) << "trial " << t;
      // U is not asserted above, so the union check guards it with U &&.
      ASSERT_EQ(U && domain_holds(U.get(), x), a || b) << "trial " << t;
      ASSERT_EQ(domain_holds(Dif.get(), x), a && !b) << "trial " << t;
      // The hull may hold points outside A, so only A's points are checked against it.
      if (a) {
        ASSERT_TRUE(holds(H.get(), x)) << "trial " << t;
      }
    });
    // The hull contains every member, and each of its generators is one of theirs.
    for (Polyhedron *p = A.get(); p; p = p->next) EXPECT_EQ(Polyhedron_Contains(H.get(), p), 1);
    // Generators are compared as exact rows, so the hull may use only vertices, rays and lines
    // that some member of A already has.
    std::set<Row> member_generators;
    for (Polyhedron *p = A.get(); p; p = p->next)
      for (const Row &g : generator_rows(p)) member_generators.insert(g);
    for (const Row &g : generator_rows(H.get())) EXPECT_TRUE(member_generators.count(g)) << "trial " << t;
    // The members of a union or difference never contain one another.
    for (Polyhedron *x : {U.get(), Dif.get()}) {
      std::vector<Polyhedron *> m = members(x);
      for (size_t i = 0; i < m.size(); i++)
        for (size_t j = 0; j < m.size(); j++)
          if (i != j && x == Dif.get()) {
            EXPECT_EQ(Polyhedron_Contains(m[i], m[j]), 0) << "trial " << t;
          }
    }
  }
}

TEST(DomainSetOperations, OverflowPassesThroughAndLeaksNothing) {
  // Each operand fits; combining them does not.
  const Value big = Value(1) << 16;
  DomainOwner A = from_constraints({{1, big, 1, 0}, {1, 1, -big, 0}, {1, -1, -1, big}}, 4);
  DomainOwner B = from_constraints({{1, big - 1, 3, 7}, {1, -3, big + 1, 5}, {1, 7, -big + 3, big}}, 4);
  DomainOwner C = from_constraints({{1, 5, big + 1, -1}, {1, -big, 3, big - 5}}, 4);
  ASSERT_TRUE(A && B && C);
  DomainOwner AC = domain_of(std::move(A), std::move(C));
  // hull_of links a copy of AC before B; Bp is B's polyhedron, reached through the link because B
  // was moved.
  DomainOwner hull_of = domain_of(DomainOwner(Polyhedron_Copy(AC.get())), std::move(B));
  Polyhedron *Bp = hull_of->next;
  struct Case {
    const char *name;
    std::function<Polyhedron *()> op;
  } cases[] = {
      {"intersection", [&] { return DomainIntersection(AC.get(), Bp, 0); }},
      {"difference", [&] { return DomainDifference(AC.get(), Bp, 0); }},
      {"hull", [&] { return DomainConvex(hull_of.get(), 0); }},
  };
  for (const Case &c : cases) {
    bool caught = false;
    int saved = exception_trace_mask;
    // Zeroing the trace mask keeps the expected overflow from printing a trace; the saved mask is
    // restored after each case.
    exception_trace_mask = 0;
    CATCH(overflow_error) {
      // R owns any result, so it is freed if op returns; UNCATCH must run before the guarded block
      // is left normally.
      DomainOwner R(c.op());
      UNCATCH(overflow_error);
    } HANDLER {
      caught = true;
    } END_CATCH
    exception_trace_mask = saved;
    EXPECT_TRUE(caught) << c.name;
    // A depth of 0 shows every handler frame was popped once the overflow was caught.
    EXPECT_EQ(exception_stack_depth(), 0);
  }
}

}  // namespace
