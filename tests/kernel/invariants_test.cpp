// The library's invariant checker: it accepts what the builders return and
// names what is wrong with a broken polyhedron; debug builds stop on one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/invariants.h"
#include "polyhedron_check.h"

using namespace testing_support;
using hedrona_internal::polyhedron_fault;

namespace {

// [0, 2] in one dimension, built by the kernel: x >= 0, -x + 2 >= 0, 1 >= 0
// and the vertices 0 and 2.
DomainOwner segment() { return from_constraints({{1, 1, 0}, {1, -1, 2}}, 3); }

TEST(Invariants, NamesWhatIsBroken) {
  struct Case {
    const char *name;
    std::function<void(Polyhedron *)> damage;
    const char *fault;
  } cases[] = {
      {"unchanged", [](Polyhedron *) {}, ""},
      {"flags", [](Polyhedron *P) { P->flags = 0x04; }, "flags 4"},
      {"kind", [](Polyhedron *P) { P->Constraints[0][0] = 0; }, "constraint 0 has kind 0"},
      {"violated", [](Polyhedron *P) { P->Constraints[1][2] = 1; }, "violates constraint"},
      {"generator kind", [](Polyhedron *P) { P->Rays[0][0] = 0; }, "malformed"},
      {"no vertex", [](Polyhedron *P) { P->Rays[0][2] = P->Rays[1][2] = 0; }, "no vertex"},
      {"not a facet", [](Polyhedron *P) { P->Constraints[1][2] = 3; }, "saturated by 0 of 2 generators"},
  };
  for (const Case &c : cases) {
    DomainOwner P = segment();
    ASSERT_TRUE(P);
    c.damage(P.get());
    const std::string fault = polyhedron_fault(P.get());
    if (*c.fault == 0)
      EXPECT_EQ(fault, "") << c.name;
    else
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
  }
}

TEST(Invariants, EmptyFormAndConstraintsOnly) {
  DomainOwner E(Empty_Polyhedron(2));
  EXPECT_EQ(polyhedron_fault(E.get()), "");
  E->Constraints[0][1] = 2;
  EXPECT_NE(polyhedron_fault(E.get()).find("canonical empty form"), std::string::npos);

  MatrixOwner M = make_matrix({{0, 1, 1, -1}, {1, 1, 0, 0}}, 4);
  DomainOwner C(Constraints2Polyhedron(M.get(), OPT_CONSTRAINTS_ONLY));
  ASSERT_TRUE(C);
  ASSERT_EQ(C->NbConstraints, 2u);
  EXPECT_EQ(polyhedron_fault(C.get()), "");
  C->NbEquations = 2;
  C->Constraints[1][0] = 0;
  Vector_Copy(C->Constraints[0], C->Constraints[1], 4);
  EXPECT_NE(polyhedron_fault(C.get()).find("dependent equalities"), std::string::npos);
}

#ifndef NDEBUG
TEST(InvariantsDeathTest, DebugBuildsStopOnAnIllFormedResult) {
  DomainOwner P = segment();
  P->Constraints[1][2] = 1;
  EXPECT_DEATH(HEDRONA_CHECK_RESULT(P.get()), "ill-formed polyhedron: generator .* violates constraint");
}
#endif

}  // namespace

namespace {

// 0 <= x <= n + 1, 0 <= y <= n + 3, -1 <= z <= 0 over (x, y, z, n): four
// rays, as many as the pointed dimension, but every ray has z = 0, so they
// span only a face inside z <= 0 and the positivity constraint is no facet.
// The builder leaves it out; put back by hand, the checker names it.
TEST(Invariants, PositivityIsKeptOnlyAsAFacet) {
  DomainOwner P = from_constraints({{1, 1, 0, 0, 0, 0},
                                    {1, -1, 0, 0, 1, 1},
                                    {1, 0, 1, 0, 0, 0},
                                    {1, 0, -1, 0, 1, 3},
                                    {1, 0, 0, 1, 0, 1},
                                    {1, 0, 0, -1, 0, 0}},
                                   6);
  ASSERT_TRUE(P);
  EXPECT_EQ(polyhedron_fault(P.get()), "");
  const std::vector<Value> positivity = {1, 0, 0, 0, 0, 1};
  for (unsigned i = 0; i < P->NbConstraints; i++)
    EXPECT_NE(std::vector<Value>(P->Constraints[i], P->Constraints[i] + 6), positivity) << "row " << i;

  PolyhedronOwner Q(Polyhedron_Alloc(4, P->NbConstraints + 1, P->NbRays));
  ASSERT_TRUE(Q);
  for (unsigned i = 0; i < P->NbConstraints; i++) Vector_Copy(P->Constraints[i], Q->Constraints[i], 6);
  Vector_Copy(positivity.data(), Q->Constraints[P->NbConstraints], 6);
  for (unsigned i = 0; i < P->NbRays; i++) Vector_Copy(P->Rays[i], Q->Rays[i], 6);
  Q->NbEquations = P->NbEquations;
  Q->NbLines = P->NbLines;
  Q->flags = P->flags;
  EXPECT_NE(polyhedron_fault(Q.get()).find("inequality [1 0 0 0 0 1] is redundant beside"), std::string::npos)
      << polyhedron_fault(Q.get());
}

}  // namespace
