// Every allocation of the quasi-polynomial operations and of homogenization
// may fail: the operation then reports, leaves values that can still be
// released (or a null result), and keeps nothing. Each case fails the first,
// then the second, ... allocation until the operation runs to its end, and
// checks after each run that as many blocks are in use as before.
//
// The failures are injected by replacing malloc and its family in this test
// program, so the tests run only where no sanitizer owns the heap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "points.h"
#include "qp_support.h"

#include "allocation_failure.h"

#if HEDRONA_INJECT_ALLOCATION_FAILURES
using namespace allocation_failure;
#endif

using namespace qp;
using namespace testing_support;

namespace {

#if HEDRONA_INJECT_ALLOCATION_FAILURES

// The countdown that the next armed operation starts from.
long pending = -1;

// Runs the operation under test with the armed countdown; the test's own
// building and checking around it allocate freely.
void armed(const std::function<void()> &operation) {
  countdown = pending;
  operation();
  countdown = -1;
}

// Runs op (which releases what it made) with the k-th allocation of its armed
// part failing, for k = 0, 1, ... until that part runs without reaching a
// failure; op is told whether a failure happened before it checks its result.
void fail_each_allocation(const char *name, const std::function<void(const bool &failed)> &op) {
  bool ignored = false;
  op(ignored);  // stdio and the test keep what a first run allocates
  fflush(stderr);
  int saved = dup(2);
  FILE *sink = fopen("/dev/null", "w");
  dup2(fileno(sink), 2);
  const long before = heap_in_use();
  for (long k = 0;; k++) {
    failure_happened = false;
    pending = k;
    op(failure_happened);
    pending = -1;
    const long after = heap_in_use();
    if (after != before) {
      dup2(saved, 2);
      ADD_FAILURE() << name << ": " << after - before << " blocks not released after failing allocation " << k;
      break;
    }
    if (!failure_happened) break;
    ASSERT_LT(k, 100000) << name;
  }
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(sink);
}

evalue sample() { return poly(1, {per(2, {cst(1, 2), poly(3, {cst(1), cst(2)})}), cst(3), vec({cst(4), cst(5)})}); }

TEST(EhrhartAllocationFailure, QuasiPolynomialOperations) {
  fail_each_allocation("enode_copy", [](const bool &failed) {
    evalue e = sample();
    EvalueOwner h(&e);
    evalue c = empty();
    armed([&] { c.node = enode_copy(e.node); });
    EvalueOwner hc(&c);
    // A copy is whole or not made at all.
    if (c.node) {
      EXPECT_TRUE(evalue_equal(&c, &e));
    } else {
      EXPECT_TRUE(failed);
    }
  });
  fail_each_allocation("eadd into a shorter polynomial", [](const bool &failed) {
    evalue e1 = poly(1, {per(2, {cst(1), cst(2)}), cst(1), cst(1, 3)});
    evalue res = poly(1, {per(2, {cst(3), cst(4)})});
    EvalueOwner h1(&e1), hr(&res);
    armed([&] { eadd(&e1, &res); });
    // The sum, or res as it was when the copy of the longer operand failed.
    const std::string t = text(res);
    if (!failed)
      EXPECT_EQ(t, "( 1/3 * n^2 + 1 * n + [ 4, 6 ]_m )\n");
    else
      EXPECT_EQ(t, "( [ 3, 4 ]_m )\n");
  });
  fail_each_allocation("emul", [](const bool &failed) {
    evalue e = sample(), c = cst(2, 3), out = empty();
    EvalueOwner h(&e), ho(&out);
    armed([&] { emul(&e, &c, &out); });
    if (!failed) {
      EXPECT_EQ(text(out), "( { 8/3, 10/3 }\n * n^2 + 2 * n + [ 1/3, ( 4/3 * p + 2/3 )\n ]_m )\n");
    }
  });
  fail_each_allocation("edot", [](const bool &failed) {
    evalue p = vec({poly(1, {cst(1), cst(1)}), poly(1, {cst(2), cst(0), cst(1)})}), q = vec({cst(2), cst(3)});
    evalue out = empty();
    EvalueOwner hp(&p), hq(&q), ho(&out);
    armed([&] { edot(p.node, q.node, &out); });
    if (!failed) {
      EXPECT_EQ(text(out), "( 3 * n^2 + 2 * n + 8 )\n");
    }
  });
}

TEST(EhrhartAllocationFailure, Homogenization) {
  DomainOwner P = from_constraints({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, -1, -1, 4}}, 4);
  fail_each_allocation("Polyhedron_Homogenize", [&](const bool &failed) {
    DomainOwner H;
    armed([&] { H.reset(Polyhedron_Homogenize(P.get(), 0)); });
    if (!H) {
      EXPECT_TRUE(failed);
    } else {
      EXPECT_TRUE(PolyhedronOK(H.get()));
    }
  });
  DomainOwner H(Polyhedron_Homogenize(P.get(), 0));
  fail_each_allocation("Polyhedron_Dehomogenize", [&](const bool &failed) {
    DomainOwner S;
    armed([&] { S.reset(Polyhedron_Dehomogenize(H.get(), 0)); });
    if (!S) {
      EXPECT_TRUE(failed);
    } else {
      EXPECT_TRUE(SameSet(S.get(), P.get()));
    }
  });
  fail_each_allocation("Enumeration_Dehomogenize", [&](const bool &) {
    Enumeration *piece = (Enumeration *)malloc(sizeof(Enumeration));
    piece->domain = Domain_Copy(H.get());
    if (piece->domain) piece->domain->next = Polyhedron_Copy(H.get());
    piece->EP = poly(1, {poly(3, {cst(1), cst(2)}), cst(1)});
    piece->next = nullptr;
    EnumerationOwner E(piece);
    armed([&] { Enumeration_Dehomogenize(E.get(), 3, 0); });
    // Without its domain (a member could not be made) or with the whole one.
    if (E->domain) {
      EXPECT_EQ(member_count(E->domain), 2);
    }
    EXPECT_EQ(text(E->EP), "( 1 * n + 3 )\n");
  });
}

#else

TEST(EhrhartAllocationFailure, NeedsTheSystemAllocator) {
  GTEST_SKIP() << "allocation failures are injected only in builds without a sanitizer";
}

#endif

}  // namespace
