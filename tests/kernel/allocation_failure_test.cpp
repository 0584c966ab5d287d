// Every allocation an operation makes may fail: the operation must then
// report, return null (or a smaller result where its callers tolerate a
// missing piece), and release everything it had taken. Each test fails the
// first, then the second, ... allocation of one operation until it runs to
// the end, and checks after each run that as many blocks are in use as
// before.
//
// The failures are injected by replacing malloc and its family in this test
// program, so the tests run only where no sanitizer owns the heap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "hedrona/domain.h"
#include "kernel/domain.h"
#include "polyhedron_check.h"

#include "allocation_failure.h"

#if HEDRONA_INJECT_ALLOCATION_FAILURES
using namespace allocation_failure;
#endif

using namespace testing_support;

namespace {

#if HEDRONA_INJECT_ALLOCATION_FAILURES

// Runs op with its k-th allocation failing, for k = 0, 1, ... until op runs
// without reaching a failure; check() sees every result (null or not).
void fail_each_allocation(const char *name, const std::function<Polyhedron *()> &op,
                          const std::function<void(Polyhedron *, bool)> &check) {
  // A first run allocates whatever stdio and the test keep for good.
  Domain_Free(op());
  fflush(stderr);
  int saved = dup(2);
  FILE *sink = fopen("/dev/null", "w");
  dup2(fileno(sink), 2);
  const long before = heap_in_use();
  for (long k = 0;; k++) {
    failure_happened = false;
    countdown = k;
    Polyhedron *result = op();
    countdown = -1;
    const bool failed = failure_happened;
    check(result, failed);
    Domain_Free(result);
    const long after = heap_in_use();
    if (after != before) {
      dup2(saved, 2);
      ADD_FAILURE() << name << ": " << after - before << " blocks not released after failing allocation " << k;
      break;
    }
    if (!failed) break;
    ASSERT_LT(k, 100000) << name;
  }
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(sink);
}

// A result is null or a well-formed domain (a direct image carries flags 0,
// its systems untracked, and is not checked here).
void well_formed(Polyhedron *R, bool) {
  for (Polyhedron *p = R; p; p = p->next)
    if (p->flags != 0) {
      EXPECT_TRUE(PolyhedronOK(p, kNoPrimitiveRows));
    }
}

const Rows kCube = {{1, 1, 0, 0, 0}, {1, -1, 0, 0, 4}, {1, 0, 1, 0, 0}, {1, 0, -1, 0, 4},
                    {1, 0, 0, 1, 0}, {1, 0, 0, -1, 4}, {1, 1, 1, 1, -2}};
const Rows kSlab = {{1, 1, 1, 0, -3}, {1, -1, -1, 0, 5}, {0, 0, 0, 1, -2}};
const Rows kPoints = {{1, 0, 0, 0, 1}, {1, 4, 0, 0, 1}, {1, 0, 4, 0, 1}, {1, 0, 0, 4, 1},
                      {1, 1, 1, 1, 2}, {1, 1, 0, 0, 0}, {0, 0, 1, -1, 0}};

TEST(AllocationFailure, BuildersReportAndReleaseEverything) {
  fail_each_allocation("Constraints2Polyhedron", [] {
    MatrixOwner m = make_matrix(kCube, 5);
    return m ? Constraints2Polyhedron(m.get(), 0) : nullptr;
  }, well_formed);
  fail_each_allocation("Rays2Polyhedron", [] {
    MatrixOwner m = make_matrix(kPoints, 5);
    return m ? Rays2Polyhedron(m.get(), 0) : nullptr;
  }, well_formed);
  // Wider than the elimination's stack array: its own allocation may fail.
  Rows wide(2, Row(72, 0));
  wide[0][0] = 1, wide[0][1] = 1;
  wide[1][1] = 1, wide[1][2] = -1;
  fail_each_allocation("Constraints2Polyhedron, dimension 70", [&] {
    MatrixOwner m = make_matrix(wide, 72);
    return m ? Constraints2Polyhedron(m.get(), 0) : nullptr;
  }, well_formed);
  fail_each_allocation("constraints only", [] {
    MatrixOwner m = make_matrix(kCube, 5);
    return m ? Constraints2Polyhedron(m.get(), OPT_CONSTRAINTS_ONLY | OPT_INTEGER) : nullptr;
  }, [](Polyhedron *R, bool) {
    if (R) {
      EXPECT_EQ(R->flags, 0x11u);
    }
  });
}

TEST(AllocationFailure, DomainOperationsReportAndReleaseEverything) {
  DomainOwner A = from_constraints(kCube, 5), B = from_constraints(kSlab, 5);
  DomainOwner G = from_generators(kPoints, 5);
  ASSERT_TRUE(A && B && G);
  Polyhedron *a = A.get(), *b = B.get(), *g = G.get();
  MatrixOwner projection = make_matrix({{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}, 4);
  MatrixOwner shear = make_matrix({{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 4);
  MatrixOwner lift = make_matrix({{2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}}, 3);
  struct Case {
    const char *name;
    std::function<Polyhedron *()> op;
  } cases[] = {
      {"AddConstraints", [&] { return AddConstraints(b->Constraints[0], b->NbConstraints, a, 0); }},
      {"SubConstraint", [&] { return SubConstraint(b->Constraints[0], a, 0, 0); }},
      {"AddRays", [&] { return AddRays(g->Rays[0], g->NbRays, a, 0); }},
      {"DomainIntersection", [&] { return DomainIntersection(a, b, 0); }},
      {"DomainUnion", [&] { return DomainUnion(a, b, 0); }},
      {"DomainDifference", [&] { return DomainDifference(a, b, 0); }},
      {"DomainConvex", [&] {
         DomainOwner both(Polyhedron_Copy(a));
         if (!both) return (Polyhedron *)nullptr;
         both->next = Polyhedron_Copy(g);
         return DomainConvex(both.get(), 0);
       }},
      {"DomainConvex of a run of members", [&] {  // the later members are added in one step
         DomainOwner all(Polyhedron_Copy(a));
         Polyhedron *last = all.get();
         for (int i = 0; i < 3 && last; i++) last = last->next = Polyhedron_Copy(i == 1 ? a : g);
         return last ? DomainConvex(all.get(), 0) : nullptr;
       }},
      {"DomainUnion of polytopes", [&] {  // containment settled by vertex boxes
         DomainOwner first(Polyhedron_Copy(g)), second(Polyhedron_Copy(a));
         if (!first || !second) return (Polyhedron *)nullptr;
         first->next = Polyhedron_Copy(a);
         second->next = Polyhedron_Copy(g);
         return DomainUnion(first.get(), second.get(), 0);
       }},
      {"hull_of_union", [&] {  // domain_test's hull of a union, without copies of the members
         DomainOwner first(Polyhedron_Copy(g)), second(Polyhedron_Copy(a));
         if (!first || !second) return (Polyhedron *)nullptr;
         first->next = Polyhedron_Copy(b);
         return hedrona_kernel::hull_of_union(first.get(), second.get(), 0);
       }},
      {"Polyhedron_Image (projection)", [&] { return Polyhedron_Image(a, projection.get(), 0); }},
      {"Polyhedron_Image (invertible)", [&] { return Polyhedron_Image(a, shear.get(), 0); }},
      {"Polyhedron_Preimage", [&] { return Polyhedron_Preimage(a, lift.get(), 0); }},
      {"DomSimplify", [&] { return DomSimplify(a, b, 0); }},
      {"Disjoint_Domain", [&] {
         DomainOwner both(Polyhedron_Copy(a));
         if (!both) return (Polyhedron *)nullptr;
         both->next = Polyhedron_Copy(b);
         return Disjoint_Domain(both.get(), 0, 0);
       }},
      {"DomainTightenConstraints", [&] {  // consumes its argument
         Polyhedron *copy = Domain_Copy(b);
         return copy ? DomainTightenConstraints(copy, 0) : nullptr;
       }},
  };
  for (const Case &c : cases) fail_each_allocation(c.name, c.op, well_formed);
}

#else

TEST(AllocationFailure, NeedsTheProcessHeap) {
  GTEST_SKIP() << "allocation failures are injected only in builds without a sanitizer";
}

#endif

}  // namespace
