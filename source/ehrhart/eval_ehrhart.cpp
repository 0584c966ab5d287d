// Evaluation of an enumeration at an integer parameter vector: find the
// piece whose validity domain holds the vector, evaluate its quasi-polynomial
// in double precision, and round only at the end.
#include <cstdlib>

#include "hedrona/ehrhart.h"

// The platform's assertion report, reached in every build (NDEBUG included).
extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((__noreturn__));

namespace {

bool satisfies(const Polyhedron *P, const Value *point) {
  const unsigned n = P->Dimension;
  for (unsigned i = 0; i < P->NbConstraints; i++) {
    const Value *row = P->Constraints[i];
    Value s = row[n + 1];
    for (unsigned j = 1; j <= n; j++) s = value_addmul(s, row[j], point[j - 1]);
    if (row[0] == 0 ? s != 0 : s < 0) return false;
  }
  return true;
}

// The entry of a periodic node for the parameter value x: x mod length taken
// in 0 .. length-1 also for negative x.
int periodic_entry(Value x, int length) {
  Value r = value_mod(x, length);
  if (r < 0) r = value_add(r, length);
  return (int)r;
}

double compute_enode(const enode *p, const Value *point) {
  // A periodic node selects one entry; a node selected that way is evaluated
  // in its turn.
  while (p) {
    if (p->type == polynomial) {
      if (p->length < 1) return 0.0;
      // A one-entry polynomial does not depend on its parameter, which may
      // not exist (index 0 in a count without parameters).
      if (p->length == 1) return compute_evalue(&p->arr[0], point);
      const double x = (double)point[p->param_index - 1];
      double s = 0.0;
      for (int k = p->length - 1; k >= 1; k--) s = (s + compute_evalue(&p->arr[k], point)) * x;
      return s + compute_evalue(&p->arr[0], point);
    }
    if (p->type != periodic || p->length < 1) return 0.0;
    const evalue &entry = p->arr[periodic_entry(point[p->param_index - 1], p->length)];
    if (entry.d != 0) return compute_evalue(&entry, point);
    p = entry.node;
  }
  return 0.0;
}

// x + 0.25 truncated toward zero, so that 2.9999999 counts as 3; values that
// no Value holds saturate instead of leaving the conversion undefined.
Value round_count(double x) {
  const double y = x + 0.25;
  if (y != y) return 0;
  if (y >= 0x1p63) return VALUE_MAX;
  if (y <= -0x1p63) return VALUE_MIN;
  return (Value)y;
}

}  // namespace

int in_domain(Polyhedron *P, const Value *point) {
  for (; P; P = P->next) {
    if ((P->flags & POLY_NEED_CONSTRAINTS) == POLY_TRACKING) Polyhedron_Compute_Dual(P);
    if (P->NbConstraints == 0 || satisfies(P, point)) return 1;
  }
  return 0;
}

double compute_evalue(const evalue *e, const Value *point) {
  if (e->d == 0) return compute_enode(e->node, point);
  if (e->d == 1) return (double)e->num;
  return (double)e->num / (double)e->d;
}

Value *compute_poly(Enumeration *en, Value *point) {
  Value *tmp = (Value *)malloc(sizeof(Value));
  if (tmp == NULL) __assert_fail("tmp != NULL", __FILE__, __LINE__, "Value *compute_poly(Enumeration *, Value *)");
  *tmp = 0;
  if (!en || !en->domain) return tmp;
  const Enumeration *piece = en;
  // A domain of dimension 0 has no parameter to test.
  if (en->domain->Dimension != 0) {
    while (piece && !in_domain(piece->domain, point)) piece = piece->next;
    if (!piece) return tmp;
  }
  *tmp = round_count(compute_evalue(&piece->EP, point));
  return tmp;
}
