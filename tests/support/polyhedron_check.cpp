/*
 * GoogleTest wrappers around the kernel's fault checkers, plus conversions between polyhedra and
 * plain row vectors, and builders that hand the kernel a fresh matrix made from rows.
 */
#include "polyhedron_check.h"

#include <sstream>
#include <utility>
#include <vector>

namespace testing_support {

namespace {

::testing::AssertionResult verdict(const std::string &fault) {
  // An empty fault string means the check passed; any other text becomes the failure message.
  if (fault.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << fault;
}

}  // namespace

__int128 scalar_product(const Value *constraint, const Value *generator, unsigned width) {
  __int128 s = 0;
  // Column 0 holds the row kind, so the sum skips it.
  for (unsigned j = 1; j < width; j++) s += (__int128)constraint[j] * generator[j];
  return s;
}

::testing::AssertionResult PolyhedronOK(const Polyhedron *P, unsigned primitive) {
  return verdict(hedrona_internal::polyhedron_fault(P, primitive));
}

::testing::AssertionResult SameSet(const Polyhedron *A, const Polyhedron *B) {
  return verdict(hedrona_internal::same_set_fault(A, B));
}

Rows constraint_rows(const Polyhedron *P) {
  Rows rows;
  for (unsigned i = 0; i < P->NbConstraints; i++)
    rows.emplace_back(P->Constraints[i], P->Constraints[i] + P->Dimension + 2);
  return rows;
}

Rows generator_rows(const Polyhedron *P) {
  Rows rows;
  for (unsigned i = 0; i < P->NbRays; i++) rows.emplace_back(P->Rays[i], P->Rays[i] + P->Dimension + 2);
  return rows;
}

DomainOwner from_constraints(const Rows &rows, unsigned width, unsigned workspace) {
  MatrixOwner m = make_matrix(rows, width);
  // m frees the scratch copy on return, so the caller's rows are never touched.
  return DomainOwner(Constraints2Polyhedron(m.get(), workspace));
}

DomainOwner from_generators(const Rows &rows, unsigned width, unsigned workspace) {
  MatrixOwner m = make_matrix(rows, width);
  return DomainOwner(Rays2Polyhedron(m.get(), workspace));
}

void append_member(DomainOwner &domain, Polyhedron *&last, DomainOwner member) {
  Polyhedron *p = member.release();
  // The first member becomes the head; each later one hangs off the previous tail.
  if (last)
    last->next = p;
  else
    domain.reset(p);
  last = p;
}

std::string polyhedron_text(Polyhedron *D) {
  return print_to_string([&](FILE *f) { Polyhedron_Print(f, "%4ld ", D); });
}

}  // namespace testing_support
