// Every allocation of the parametric operations may fail: the operation must
// then report, return null and release everything it had taken, or give the
// same result as without the failure. Each test fails the first, then the
// second, ... allocation of one operation until it runs to the end, and
// checks after each run that as many blocks are in use as before. An
// overflow raised in the middle of the chamber decomposition must leave
// nothing behind either.
//
// The failures are injected by replacing malloc and its family in this test
// program, so those tests run only where no sanitizer owns the heap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "param_print.h"
#include "points.h"

#include "allocation_failure.h"

#if HEDRONA_INJECT_ALLOCATION_FAILURES
using namespace allocation_failure;
#endif

using namespace testing_support;

namespace {

#if HEDRONA_INJECT_ALLOCATION_FAILURES

// The text of a whole result, "" for null; written with no failure armed
// (printing to a stream allocates too).
std::string result_text(Param_Polyhedron *PP) {
  if (!PP) return "";
  const long armed = countdown;
  countdown = -1;
  std::string text = vertices_text(PP->vertices) + chambers_text(PP) + std::to_string(PP->vertex_count);
  countdown = armed;
  return text;
}

// Runs op (which returns the text of its result and releases it) with its
// k-th allocation failing, for k = 0, 1, ... until it runs without reaching
// a failure. A run that failed gives "" or the result of a clean run.
void fail_each_allocation(const char *name, const std::function<std::string()> &op) {
  const std::string clean = op();
  EXPECT_NE(clean, "") << name;
  fflush(stderr);
  int saved = dup(2);
  FILE *sink = fopen("/dev/null", "w");
  dup2(fileno(sink), 2);
  const long before = heap_in_use();
  for (long k = 0;; k++) {
    failure_happened = false;
    countdown = k;
    bool same;
    {
      // The text's own block must be gone before the count.
      const std::string text = op();
      countdown = -1;
      same = text == clean;
      if (text != "" && !same) ADD_FAILURE() << name << ": a different result after failing allocation " << k;
    }
    const bool failed = failure_happened;
    const long after = heap_in_use();
    if (after != before) {
      ADD_FAILURE() << name << ": " << after - before << " blocks not released after failing allocation " << k;
      break;
    }
    if (!failed) {
      EXPECT_TRUE(same) << name;
      break;
    }
    ASSERT_LT(k, 100000) << name;
  }
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(sink);
}

struct Problem {
  const char *name;
  Rows P;
  unsigned width;
  Rows C;
  unsigned context_width;
};

const Problem kProblems[] = {
    {"triangle", {{1, 0, 1, 0, 0}, {1, 1, -1, 0, 0}, {1, -1, 0, 1, 0}}, 5, {{1, 1, 0}}, 3},
    {"two chambers", {{1, 1, 0, 0}, {1, -1, 1, 0}, {1, -1, 0, 5}}, 4, {{1, 1, 0}}, 3},
    {"parameter equality",
     {{1, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, -1, -1, 1, 0, 0}, {1, -1, 0, 0, 1, 0}},
     6,
     {{0, 1, -1, 0}, {1, 1, 0, 0}},
     4},
    {"two parameters",
     {{1, 1, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, -1, 0, 1, 0, 0}, {1, 0, -1, 0, 1, 0}, {1, -1, -1, 0, 0, 6}},
     6,
     {{1, 1, 0, 0}, {1, 0, 1, 0}},
     4},
};

TEST(AllocationFailure, ParametricOperationsReportAndReleaseEverything) {
  for (const Problem &p : kProblems) {
    DomainOwner P = from_constraints(p.P, p.width), C = from_constraints(p.C, p.context_width);
    ASSERT_TRUE(P && C) << p.name;
    fail_each_allocation(p.name, [&] {
      ParamPolyhedronOwner PP(Polyhedron2Param_Chambers(P.get(), C.get(), 0));
      return result_text(PP.get());
    });
    fail_each_allocation(p.name, [&] {
      ParamPolyhedronOwner PP(Polyhedron2Param_VertexDomains(P.get(), C.get(), 0));
      return result_text(PP.get());
    });
    fail_each_allocation(p.name, [&] {
      Polyhedron *Q = P.get(), *CEq = nullptr;
      Matrix *CT = nullptr;
      ParamPolyhedronOwner PP(Polyhedron2Param_SimplifiedDomain(&Q, C.get(), 0, &CEq, &CT));
      PolyhedronOwner scanned(Q != P.get() ? Q : nullptr), context(CEq);
      MatrixOwner transformation(CT);
      if (!PP) {
        EXPECT_EQ(Q, P.get());
        EXPECT_EQ(CEq, nullptr);
        EXPECT_EQ(CT, nullptr);
      }
      return result_text(PP.get());
    });
    fail_each_allocation(p.name, [&] {
      ParamPolyhedronOwner PP(Polyhedron2Param_Chambers(P.get(), C.get(), 0));
      if (!PP) return std::string();
      Polyhedron *S = P.get();
      Value det = 0;
      Param_Polyhedron_Scale_Integer(PP.get(), &S, &det, 0);
      DomainOwner scaled(S != P.get() ? S : nullptr);
      // A scaling that could not finish leaves P in place.
      return S == P.get() ? std::string() : result_text(PP.get()) + std::to_string(det);
    });
  }
}

#else

TEST(AllocationFailure, NeedsTheProcessHeap) {
  GTEST_SKIP() << "allocation failures are injected only in builds without a sanitizer";
}

#endif

// Without the counting allocator, the leak checker of the sanitizer build
// watches the same runs.
long blocks_in_use() {
#if HEDRONA_INJECT_ALLOCATION_FAILURES
  return heap_in_use();
#else
  return 0;
#endif
}

// Values near 2^30 let the polyhedra be built but not combined: the
// intersections inside the decomposition overflow.
ParamChamberOwner overflowing_chambers() {
  const Value a = (1L << 30) + 1, b = (1L << 30) + 3, c = (1L << 30) * 5 + 7;
  const Rows domains[] = {{{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -a, -b, c}},
                          {{1, 1, 0, -1}, {1, 0, 1, -1}, {1, -b, -a + 4, c + 11}}};
  Param_Chamber *head = nullptr, **slot = &head;
  for (const Rows &rows : domains) {
    *slot = static_cast<Param_Chamber *>(calloc(1, sizeof(Param_Chamber)));
    (*slot)->domain = from_constraints(rows, 4).release();
    slot = &(*slot)->next;
  }
  return ParamChamberOwner(head);
}

TEST(OverflowInDecomposition, LeavesNothingBehind) {
  auto decompose = [] {
    ParamChamberOwner L = overflowing_chambers();
    Param_Chamber *list = L.get();
    return raised_from([&] { PDomain_Decompose(&list, 2, 0); });
  };
  EXPECT_NE(decompose(), "");  // and whatever a first raise sets up for good
  const long before = blocks_in_use();
  EXPECT_EQ(decompose(), "Vector_Combine");
  EXPECT_EQ(blocks_in_use(), before);

  // Through the entry point, an overflow in the scan: the saturation products
  // of x <= (b/a) n with the generators near 2^31.
  const Value a = (1L << 30) + 1, b = (1L << 30) + 3;
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, -a, b, 0}, {1, -1, 0, 1L << 31}}, 4);
  DomainOwner C = from_constraints({{1, 1, 0}}, 3);
  const long start = blocks_in_use();
  std::string where = raised_from([&] { ParamPolyhedronOwner PP(Polyhedron2Param_Chambers(P.get(), C.get(), 0)); });
  EXPECT_EQ(where, "Poly2Sat");
  EXPECT_EQ(blocks_in_use(), start);
}

}  // namespace
