// Every allocation of the compression operations may fail: they must then
// report, give a null or partial result, and release everything they took.
// Each operation runs with its first, second, ... allocation failing until it
// runs to the end; after each run as many blocks are in use as before.
//
// Failures are injected by replacing malloc and its family in this test
// program, so these tests run only where no sanitizer owns the heap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "compress_testing.h"

#include "allocation_failure.h"

#if HEDRONA_INJECT_ALLOCATION_FAILURES
using namespace allocation_failure;
#endif

using namespace compress_testing;

namespace {

#if HEDRONA_INJECT_ALLOCATION_FAILURES

void release(Matrix *m) {
  if (m) Matrix_Free(m);
}

// op builds its inputs before arm() and releases everything it holds at the
// end; arm() starts the countdown.
void fail_each_allocation(const char *name, const std::function<void(const std::function<void()> &arm)> &op) {
  long k = 0;
  auto arm = [&] {
    failure_happened = false;
    countdown = k;
  };
  op([] {});  // what stdio and the test keep for good
  fflush(stdout);
  fflush(stderr);
  int saved_out = dup(1), saved_err = dup(2);
  FILE *sink = fopen("/dev/null", "w");
  dup2(fileno(sink), 1);
  dup2(fileno(sink), 2);
  const long before = heap_in_use();
  std::string problem;
  for (;; k++) {
    op(arm);
    countdown = -1;
    const bool failed = failure_happened;
    const long after = heap_in_use();
    if (after != before) {
      problem = std::to_string(after - before) + " blocks not released after failing allocation " + std::to_string(k);
      break;
    }
    if (!failed) break;
    if (k > 100000) {
      problem = "no end";
      break;
    }
  }
  fflush(stdout);
  fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  fclose(sink);
  EXPECT_EQ(problem, "") << name;
  EXPECT_GT(k, 3) << name << ": too few allocations to fail";
}

TEST(CompressAllocationFailure, ReportAndReleaseEverything) {
  const Rows system = {{0, 2, -1, -1, 0}, {1, 1, 0, 0, 0}, {1, -1, 0, 0, 4}, {0, 0, 1, -1, 0}};
  const Rows context = {{1, 1, 0, 0}, {0, 0, 1, -2}};
  fail_each_allocation("Constraints_fullDimensionize", [&](const std::function<void()> &arm) {
    Matrix *M = make_matrix(system, 5).release(), *C = make_matrix(context, 4).release();
    Matrix *VL = nullptr, *Eqs = nullptr, *ParmEqs = nullptr;
    unsigned *elimParms = nullptr;
    arm();
    Constraints_fullDimensionize(&M, &C, &VL, &Eqs, &ParmEqs, nullptr, &elimParms, 0);
    countdown = -1;
    for (Matrix *m : {M, C, VL, Eqs, ParmEqs}) release(m);
    free(elimParms);
  });
  fail_each_allocation("full_dimensionize", [&](const std::function<void()> &arm) {
    MatrixOwner M = make_matrix({{0, 1, 1, -1, 0}, {1, 0, 1, 0, 0}, {1, 0, -1, 0, 3}, {1, 1, 0, 0, 0}}, 5);
    Matrix *VL = nullptr;
    arm();
    Matrix *F = full_dimensionize(M.get(), 1, &VL);
    countdown = -1;
    release(F);
    release(VL);
  });
  fail_each_allocation("Constraints_Remove_parm_eqs", [&](const std::function<void()> &arm) {
    Matrix *M = make_matrix(system, 5).release(), *C = make_matrix(context, 4).release();
    unsigned *list = nullptr;
    arm();
    Matrix *E = Constraints_Remove_parm_eqs(&M, &C, 1, &list);
    countdown = -1;
    for (Matrix *m : {M, C, E}) release(m);
    free(list);
  });
  fail_each_allocation("Polyhedron_Remove_parm_eqs", [&](const std::function<void()> &arm) {
    DomainOwner P = from_constraints(system, 5), C = from_constraints(context, 4);
    Polyhedron *p = P.release(), *c = C.release();
    unsigned *list = nullptr;
    arm();
    Polyhedron *E = Polyhedron_Remove_parm_eqs(&p, &c, 0, &list, 0);
    countdown = -1;
    for (Polyhedron *q : {p, c, E}) Polyhedron_Free(q);
    free(list);
  });
  fail_each_allocation("validity lattices and kernels", [&](const std::function<void()> &arm) {
    MatrixOwner E = make_matrix({{0, 2, 1, -1, -1, 0}, {0, 1, 3, 0, 1, -1}}, 6);
    MatrixOwner K = make_matrix({{1, 2, 3}, {2, 4, 7}}, 3);
    arm();
    MatrixOwner VL(Equalities_validityLattice_alloc(E.get(), 2));
    MatrixOwner Kernel(Matrix_integerKernel(K.get()));
    Matrix *sub = nullptr;
    if (VL) Lattice_extractSubLattice(VL.get(), 1, &sub);
    MallocOwner<unsigned[]> perm(elimination_permutation(E.get(), 2));
    countdown = -1;
    release(sub);
  });
}

#else

TEST(CompressAllocationFailure, ReportAndReleaseEverything) {
  GTEST_SKIP() << "allocation failures are injected only in builds without a sanitizer";
}

#endif

}  // namespace
