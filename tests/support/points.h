// The brute-force oracle of every test that counts or builds sets: point
// membership, point enumeration in a box, integer point counts (plain and
// parametric), and random polyhedra.
#ifndef HEDRONA_TESTS_SUPPORT_POINTS_H
#define HEDRONA_TESTS_SUPPORT_POINTS_H

#include <functional>
#include <random>
#include <vector>

#include "hedrona/domain.h"
#include "polyhedron_check.h"

namespace testing_support {

using Point = std::vector<Value>;

// True when the rational point x / den satisfies every constraint row (rows
// of width x.size() + 2), in exact 128-bit arithmetic.
bool rows_hold(const Value *const *rows, unsigned count, const Point &x, Value den = 1);
bool rows_hold(const Rows &rows, const Point &x, Value den = 1);
inline bool holds(const Polyhedron *P, const Point &x, Value den = 1) {
  return rows_hold(P->Constraints, P->NbConstraints, x, den);
}

// True when some member of D holds x / den.
inline bool domain_holds(const Polyhedron *D, const Point &x, Value den = 1) {
  for (const Polyhedron *P = D; P; P = P->next)
    if (holds(P, x, den)) return true;
  return false;
}

// Calls fn on every integer point of [-box, box]^n in lexicographic order
// (once, with the empty point, when n is 0).
void for_each_point(unsigned n, int box, const std::function<void(const Point &)> &fn);

// Integer points of [-box, box]^n satisfying every constraint row (width
// n + 2).
long count_integer_points(const Rows &constraints, unsigned width, int box);

// Parametric counts: rows over n variables then params.size() parameters
// (width n + params.size() + 2). The integer points x of [-box, box]^n such
// that (x, params) satisfies every row. The box must hold the polytope at
// these parameters: the count does not detect unboundedness.
long count_parametric_points(const Rows &constraints, unsigned n, const Point &params, int box);
long count_parametric_points(const Polyhedron *P, unsigned n, const Point &params, int box);
// The same for a domain (a point counts once even if several members hold it).
long count_parametric_domain_points(const Polyhedron *D, unsigned n, const Point &params, int box);

inline int member_count(const Polyhedron *D) {
  int k = 0;
  for (; D; D = D->next) k++;
  return k;
}

// Links the polyhedra into one domain, in order.
inline DomainOwner chain(std::vector<DomainOwner> members) {
  Polyhedron *head = nullptr, **slot = &head;
  for (auto &m : members) {
    *slot = m.release();
    while (*slot) slot = &(*slot)->next;
  }
  return DomainOwner(head);
}

// The constraint rows of the box [-bound, bound]^n: x_j + bound >= 0 and
// -x_j + bound >= 0 for each j.
inline Rows box_rows(unsigned n, Value bound) {
  Rows rows;
  for (unsigned j = 0; j < n; j++) {
    Row lo(n + 2, 0), hi(n + 2, 0);
    lo[0] = hi[0] = 1;
    lo[j + 1] = 1;
    lo[n + 1] = bound;
    hi[j + 1] = -1;
    hi[n + 1] = bound;
    rows.push_back(lo);
    rows.push_back(hi);
  }
  return rows;
}

// A random polytope inside [-bound, bound]^n: the box plus `cuts` random
// inequalities (coefficients in [-3, 3]). It may be empty.
inline Rows random_polytope_rows(std::mt19937 &rng, unsigned n, int cuts, int bound) {
  Rows rows = box_rows(n, bound);
  std::uniform_int_distribution<int> coef(-3, 3), constant(-2, 2 * bound);
  for (int k = 0; k < cuts; k++) {
    Row r(n + 2, 0);
    r[0] = 1;
    for (unsigned j = 0; j < n; j++) r[j + 1] = coef(rng);
    r[n + 1] = constant(rng);
    rows.push_back(r);
  }
  return rows;
}

inline DomainOwner random_polytope(std::mt19937 &rng, unsigned n, int cuts, int bound) {
  return from_constraints(random_polytope_rows(rng, n, cuts, bound), n + 2);
}

}  // namespace testing_support

#endif
