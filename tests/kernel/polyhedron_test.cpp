// The Polyhedron record: allocation, copies, the canonical polyhedra, the
// emptiness test and the print formats.
#include <gtest/gtest.h>

#include "hedrona/polyhedron.h"
#include "polyhedron_check.h"
#include "testing.h"

using namespace testing_support;

namespace {

// Rows are Dimension + 2 = 5 values wide, and 2 constraints plus 4 rays make 6 rows carved from
// one p_init block, so row i starts at p_init + 5i, the ray rows follow the constraint rows, and
// the block holds at least 6 × 5 = 30 values.
TEST(Polyhedron_Alloc, GivesZeroRowsInOneBlock) {
  DomainOwner P(Polyhedron_Alloc(3, 2, 4));
  ASSERT_TRUE(P);
  EXPECT_EQ(P->Dimension, 3u);
  EXPECT_EQ(P->NbConstraints, 2u);
  EXPECT_EQ(P->NbRays, 4u);
  EXPECT_EQ(P->NbEquations, 0u);
  EXPECT_EQ(P->NbLines, 0u);
  EXPECT_EQ(P->flags, 0u);
  EXPECT_EQ(P->next, nullptr);
  EXPECT_EQ(P->Rays, P->Constraints + 2);
  for (unsigned i = 0; i < 6; i++) {
    EXPECT_EQ(P->Constraints[i], P->p_init + i * 5);
    for (unsigned j = 0; j < 5; j++) EXPECT_EQ(P->Constraints[i][j], 0);
  }
  EXPECT_GE(P->p_init_size, 30);
}

TEST(Polyhedron_Alloc, ReportsSizesThatCannotBeHeld) {
  // Cleared first so that the check below shows this failed allocation is what set Pol_status to
  // 1.
  Pol_status = 0;
  std::string err = capture_stderr([] { EXPECT_EQ(Polyhedron_Alloc(0xFFFFFFF0u, 1, 1), nullptr); });
  EXPECT_EQ(err, "?Polyhedron_Alloc: out of memory space\n");
  EXPECT_EQ(Pol_status, 1);
  // The largest dimensions cannot be held either, even where a row count of
  // Dimension + 1 would wrap to 0.
  err = capture_stderr([] {
    EXPECT_EQ(Empty_Polyhedron(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(Universe_Polyhedron(0xFFFFFFFFu), nullptr);
  });
  // The message order is part of the check: Empty_Polyhedron prints only its own line, while
  // Universe_Polyhedron's line follows one from Polyhedron_Alloc.
  EXPECT_EQ(err,
            "?Empty_Polyhedron: out of memory space\n"
            "?Polyhedron_Alloc: out of memory space\n?Universe_Polyhedron: out of memory space\n");
}

// For n = 2 the empty rows are the equalities [0,1,0,0], [0,0,1,0] and [0,0,0,1], the last reading
// 1 = 0. The universe keeps only the positivity row [1,0,0,1], with the lines [0,1,0,0] and
// [0,0,1,0] followed by the vertex [1,0,0,1] at the origin.
TEST(CanonicalPolyhedra, EmptyAndUniverseRows) {
  for (unsigned n = 0; n <= 4; n++) {
    DomainOwner E(Empty_Polyhedron(n));
    DomainOwner U(Universe_Polyhedron(n));
    Rows empty_rows, universe_rays;
    for (unsigned i = 0; i <= n; i++) {
      Row row(n + 2, 0), ray(n + 2, 0);
      row[i + 1] = 1;
      empty_rows.push_back(row);
      if (i < n) {
        ray[i + 1] = 1;
      } else {
        ray[0] = 1;
        ray[n + 1] = 1;
      }
      universe_rays.push_back(ray);
    }
    Row positivity(n + 2, 0);
    positivity[0] = positivity[n + 1] = 1;
    EXPECT_EQ(constraint_rows(E.get()), empty_rows);
    EXPECT_EQ(E->NbRays, 0u);
    EXPECT_EQ(E->NbEquations, n + 1);
    EXPECT_EQ(E->flags, POLY_BOTH_VALID);
    EXPECT_EQ(constraint_rows(U.get()), Rows{positivity});
    EXPECT_EQ(generator_rows(U.get()), universe_rays);
    EXPECT_EQ(U->NbLines, n);
    EXPECT_EQ(U->NbEquations, 0u);
    EXPECT_EQ(U->flags, POLY_BOTH_VALID);
    EXPECT_TRUE(PolyhedronOK(E.get()));
    EXPECT_TRUE(PolyhedronOK(U.get(), kPrimitiveConstraints | kPrimitiveGenerators));
    EXPECT_TRUE(emptyQ(E.get()));
    EXPECT_FALSE(emptyQ(U.get()));
  }
}

// The printed rows leave out column 0 and name it instead: Equality, Inequality, Line, Ray or
// Vertex. A vertex adds /d, taken from its last column, so in dimension 0 it prints as "[ ]/1".
const char kEmpty0[] =
    "POLYHEDRON Dimension:0\n"
    "           Constraints:1  Equations:1  Rays:0  Lines:0\n"
    "Constraints 1 2\n"
    "Equality:   [   1  ]\n"
    "Rays 0 2\n";

const char kUniverse0[] =
    "POLYHEDRON Dimension:0\n"
    "           Constraints:1  Equations:0  Rays:1  Lines:0\n"
    "Constraints 1 2\n"
    "Inequality: [   1  ]\n"
    "Rays 1 2\n"
    "Vertex: [ ]/1\n";

TEST(Polyhedron_Print, CanonicalPolyhedraOfDimensionZero) {
  DomainOwner E(Empty_Polyhedron(0)), U(Universe_Polyhedron(0));
  EXPECT_EQ(polyhedron_text(E.get()), kEmpty0);
  EXPECT_EQ(polyhedron_text(U.get()), kUniverse0);
  // A null pointer prints a single marker line rather than failing.
  EXPECT_EQ(polyhedron_text(nullptr), "<null polyhedron>\n");
}

TEST(Polyhedron_Print, LinesRaysVerticesAndUnion) {
  // x >= 0 in the plane (ray, line, vertex), then the empty line.
  DomainOwner P = from_constraints({{1, 1, 0, 0}}, 4);
  // [1,3,-1,2] is the point (3/2, -1/2), which becomes the equalities 2x - 3 = 0 and 2y + 1 = 0.
  DomainOwner vertex = from_generators({{1, 3, -1, 2}}, 4);
  // Ownership moves into P's chain; each member after the first prints with the "UNION " prefix.
  P->next = vertex.release();
  P->next->next = Empty_Polyhedron(2);
  EXPECT_EQ(polyhedron_text(P.get()),
            "POLYHEDRON Dimension:2\n"
            "           Constraints:2  Equations:0  Rays:3  Lines:1\n"
            "Constraints 2 4\n"
            "Inequality: [   1    0    0  ]\n"
            "Inequality: [   0    0    1  ]\n"
            "Rays 3 4\n"
            "Line:   [   0    1  ]\n"
            "Ray:    [   1    0  ]\n"
            "Vertex: [   0    0  ]/1\n"
            "UNION POLYHEDRON Dimension:2\n"
            "           Constraints:3  Equations:2  Rays:1  Lines:0\n"
            "Constraints 3 4\n"
            "Equality:   [   2    0   -3  ]\n"
            "Equality:   [   0    2    1  ]\n"
            "Inequality: [   0    0    1  ]\n"
            "Rays 1 4\n"
            "Vertex: [   3   -1  ]/2\n"
            "UNION POLYHEDRON Dimension:2\n"
            "           Constraints:3  Equations:3  Rays:0  Lines:0\n"
            "Constraints 3 4\n"
            "Equality:   [   1    0    0  ]\n"
            "Equality:   [   0    1    0  ]\n"
            "Equality:   [   0    0    1  ]\n"
            "Rays 0 4\n");
}

// Each row ends in a single space here, not two, so this format differs from polyhedron_text's.
TEST(Polyhedron_Show, WritesIntsToStandardError) {
  DomainOwner U(Universe_Polyhedron(0));
  std::string err = capture_stderr([&] { Polyhedron_Show(U.get()); });
  EXPECT_EQ(err,
            "POLYHEDRON Dimension:0\n"
            "           Constraints:1  Equations:0  Rays:1  Lines:0\n"
            "Constraints 1 2\n"
            "Inequality: [   1 ]\n"
            "Rays 1 2\n"
            "Vertex: [ ]/1\n");
}

TEST(Polyhedron_PrintConstraints, MatrixTextOfOneOrEveryMember) {
  DomainOwner U(Universe_Polyhedron(1));
  U->next = Empty_Polyhedron(1);
  // Only the first member is printed, column 0 included, under a "rows width" header;
  // Domain_PrintConstraints below prints one such matrix for each member.
  EXPECT_EQ(print_to_string([&](FILE *f) { Polyhedron_PrintConstraints(f, "%4ld ", U.get()); }),
            "1 3\n   1    0    1 \n");
  EXPECT_EQ(print_to_string([&](FILE *f) { Domain_PrintConstraints(f, "%ld ", U.get()); }),
            "1 3\n1 0 1 \n2 3\n0 1 0 \n0 0 1 \n");
}

TEST(Polyhedron_Copy, CopiesBothSystemsAndFlags) {
  // Remove_Redundants leaves unused constraint rows between the systems.
  DomainOwner P = from_constraints({{1, 1, 0}, {1, 1, 0}}, 3);
  // Confirms the two systems are not adjacent, so the copy cannot get the right text by treating
  // them as one contiguous run of rows.
  ASSERT_NE(P->Rays, P->Constraints + P->NbConstraints);
  DomainOwner Q(Polyhedron_Copy(P.get()));
  EXPECT_EQ(polyhedron_text(Q.get()), polyhedron_text(P.get()));
  EXPECT_EQ(Q->flags, P->flags);
  EXPECT_EQ(Q->next, nullptr);
  EXPECT_EQ(Polyhedron_Copy(nullptr), nullptr);

  // A constraints-only polyhedron has no ray system, and its copy must keep Rays null and the flag
  // as it was.
  DomainOwner C = from_constraints({{1, 1, 0}, {1, -1, 3}}, 3, OPT_CONSTRAINTS_ONLY);
  DomainOwner D(Polyhedron_Copy(C.get()));
  EXPECT_EQ(D->flags, POLY_CONSTRAINTS_ONLY);
  EXPECT_EQ(D->Rays, nullptr);
  EXPECT_EQ(constraint_rows(D.get()), constraint_rows(C.get()));
}

TEST(Domain_Copy, KeepsTheOrderOfMembers) {
  DomainOwner D(Universe_Polyhedron(2));
  D->next = Empty_Polyhedron(2);
  D->next->next = Universe_Polyhedron(2);
  DomainOwner C(Domain_Copy(D.get()));
  EXPECT_EQ(polyhedron_text(C.get()), polyhedron_text(D.get()));
  EXPECT_EQ(Domain_Copy(nullptr), nullptr);
  // Both free functions must accept null without effect.
  Polyhedron_Free(nullptr);
  Domain_Free(nullptr);
}

}  // namespace
