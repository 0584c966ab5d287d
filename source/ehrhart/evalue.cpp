// Quasi-polynomials: node allocation, copy and release, comparison,
// reduction, the arithmetic that enumeration needs, and the print format.
//
// Every operation keeps the trees well formed at each checked product: a
// constant is written only once its new numerator and denominator are known,
// and a node under construction is held by an owner until it is linked in.
// An overflow raised half-way therefore leaves values that their owners can
// still release.
#include <cstdlib>

#include "arith/report.h"
#include "evalue_internal.h"
#include "hedrona/ehrhart.h"

using namespace hedrona;
using namespace hedrona_ehrhart;

namespace hedrona_ehrhart {

void enode_free(enode *p) {
  if (!p) return;
  for (int i = 0; i < p->length; i++) evalue_release(&p->arr[i]);
  free(p);
}

void reduce_fraction(Value *num, Value *d) {
  Value g;
  Gcd(*num, *d, &g);
  // 0/0 has gcd 0; it cannot come from well-formed operands and is kept.
  if (g == 0 || g == 1) return;
  *num = value_div(*num, g);
  *d = value_div(*d, g);
}

}  // namespace hedrona_ehrhart

namespace {

// The zero coefficient that the reduction drops: exactly 0/1 (0/2 is kept).
bool is_plain_zero(const evalue &e) { return e.d == 1 && e.num == 0; }

void incompatible_types() { fprintf(stderr, "eadd: ?cannot add, incompatible types\n"); }

bool has_period(const enode *p, int period) {
  for (int j = 0; j < period; j++)
    for (int k = j + period; k < p->length; k += period)
      if (!evalue_equal(&p->arr[k], &p->arr[j])) return false;
  return true;
}

// Only proper divisors up to half the length are tried: a periodic node
// whose least period is its length stays as it is.
void shorten_to_least_period(enode *p) {
  const int L = p->length;
  for (int period = 1; period <= L / 2; period++) {
    if (L % period != 0 || !has_period(p, period)) continue;
    for (int k = period; k < L; k++) evalue_release(&p->arr[k]);
    p->length = period;
    return;
  }
}

// arr[0] always stays, whatever it holds.
void drop_zero_top_terms(enode *p) {
  int top = p->length - 1;
  while (top >= 1 && is_plain_zero(p->arr[top])) evalue_release(&p->arr[top--]);
  p->length = top + 1;
}

}  // namespace

enode *enode_alloc(int kind, int length, int param_index) {
  if (length == 0) {
    fprintf(stderr, "Allocating enode of size 0 !\n");
    return nullptr;
  }
  if (length < 0) {
    errormsg1("enode_alloc", "baddim", "negative size");
    return nullptr;
  }
  enode *p = (enode *)malloc(sizeof(enode) + (size_t)length * sizeof(evalue));
  if (!p) {
    out_of_memory("enode_alloc");
    return nullptr;
  }
  p->type = (enode_kind)kind;
  p->length = length;
  p->param_index = param_index;
  for (int i = 0; i < length; i++) {
    p->arr[i].d = 0;
    p->arr[i].node = nullptr;
  }
  return p;
}

enode *enode_copy(const enode *p) {
  if (!p) return nullptr;
  EnodeOwner copy(enode_alloc(p->type, p->length, p->param_index));
  if (!copy) return nullptr;
  for (int i = 0; i < p->length; i++) {
    const evalue &from = p->arr[i];
    evalue &to = copy->arr[i];
    if (from.d != 0) {
      to.d = from.d;
      to.num = from.num;
    } else if (from.node) {
      to.node = enode_copy(from.node);
      // A copy with a hole would not be a copy; the failure was reported.
      if (!to.node) return nullptr;
    }
  }
  return copy.release();
}

void evalue_release(evalue *e) {
  if (e->d != 0) {
    e->d = 0;
    e->num = 0;
    return;
  }
  enode *p = e->node;
  e->node = nullptr;
  enode_free(p);
}

int evalue_equal(const evalue *a, const evalue *b) {
  if (a->d != b->d) return 0;
  if (a->d != 0) return a->num == b->num;
  const enode *p = a->node, *q = b->node;
  if (!p || !q) return p == q;
  if (p->type != q->type || p->length != q->length || p->param_index != q->param_index) return 0;
  for (int i = 0; i < p->length; i++)
    if (!evalue_equal(&p->arr[i], &q->arr[i])) return 0;
  return 1;
}

void evalue_reduce(evalue *e) {
  if (e->d != 0 || !e->node) return;
  enode *p = e->node;
  for (int i = 0; i < p->length; i++) evalue_reduce(&p->arr[i]);
  if (p->type == periodic)
    shorten_to_least_period(p);
  else if (p->type == polynomial)
    drop_zero_top_terms(p);
  if ((p->type == periodic || p->type == polynomial) && p->length == 1) {
    *e = p->arr[0];  // the entry's tree moves up; only the block goes
    free(p);
  }
}

void eadd(const evalue *e1, evalue *res) {
  if (e1->d != 0 && res->d != 0) {
    const Value a = e1->num, b = e1->d, c = res->num, e = res->d;
    Value ae, cb, be;
    value_mul_checked(ae, a, e);
    value_mul_checked(cb, c, b);
    value_mul_checked(be, b, e);
    Value num = value_add(ae, cb), d = be;
    reduce_fraction(&num, &d);
    res->num = num;
    res->d = d;
    return;
  }
  if (e1->d != 0) {
    enode *q = res->node;
    if (!q) {
      incompatible_types();
    } else if (q->type == polynomial) {
      eadd(e1, &q->arr[0]);
    } else if (q->type == periodic) {
      for (int i = 0; i < q->length; i++) eadd(e1, &q->arr[i]);
    } else {
      fprintf(stderr, "eadd: cannot add const with vector\n");
    }
    return;
  }
  if (res->d != 0) {
    fprintf(stderr, "eadd: cannot add evalue to const\n");
    return;
  }
  const enode *p = e1->node;
  enode *q = res->node;
  if (!p || !q || p->type != q->type || p->param_index != q->param_index) {
    incompatible_types();
    return;
  }
  if (p->length == q->length) {
    for (int i = 0; i < q->length; i++) eadd(&p->arr[i], &q->arr[i]);
    return;
  }
  switch (q->type) {
    case polynomial:
      if (p->length > q->length) {
        // Built aside so that an overflow leaves res as it was.
        EnodeOwner sum(enode_copy(p));
        if (!sum) return;
        for (int i = 0; i < q->length; i++) eadd(&q->arr[i], &sum->arr[i]);
        enode_free(q);
        res->node = sum.release();
      } else {
        for (int i = 0; i < p->length; i++) eadd(&p->arr[i], &q->arr[i]);
      }
      return;
    case periodic:
      fprintf(stderr, "eadd: ?addition of different sized periodic nos\n");
      return;
    case vector:
      fprintf(stderr, "eadd: ?cannot add vectors of different length\n");
      return;
    default:
      incompatible_types();
      return;
  }
}

void emul(const evalue *e1, const evalue *e2, evalue *res) {
  if (e2->d == 0) {
    fprintf(stderr, "emul: ?expecting constant value\n");
    return;
  }
  if (e1->d != 0) {
    Value d, num;
    value_mul_checked(d, e1->d, e2->d);
    value_mul_checked(num, e1->num, e2->num);
    reduce_fraction(&num, &d);
    res->d = d;
    res->num = num;
    return;
  }
  const enode *p = e1->node;
  res->d = 0;
  res->node = nullptr;
  if (!p) return;
  // Linked in at once: the entries start empty, so a tree cut short by an
  // overflow is still one that res can release.
  res->node = enode_alloc(p->type, p->length, p->param_index);
  if (!res->node) return;
  for (int i = 0; i < p->length; i++) emul(&p->arr[i], e2, &res->node->arr[i]);
}

void edot(const enode *p, const enode *q, evalue *res) {
  if (!p || !q || p->type != vector || q->type != vector) {
    fprintf(stderr, "edot: ?expecting vectors\n");
    return;
  }
  if (p->length != q->length) {
    fprintf(stderr, "edot: ? vector lengths do not agree\n");
    return;
  }
  if (p->length == 0) {
    res->d = 1;
    res->num = 0;
    return;
  }
  emul(&p->arr[0], &q->arr[0], res);
  for (int i = 1; i < p->length; i++) {
    evalue t;
    t.d = 0;
    t.node = nullptr;
    EvalueOwner term(&t);
    emul(&p->arr[i], &q->arr[i], &t);
    // A term emul refused (non-constant entry of q) stays empty: nothing to add.
    if (t.d != 0 || t.node) eadd(&t, res);
  }
}

void evalue_div(evalue *e, Value n) {
  if (n == 0) {
    errormsg1("evalue_div", "divzero", "division by zero");
    return;
  }
  if (e->d != 0) {
    Value d, num = e->num;
    value_mul_checked(d, e->d, n);
    reduce_fraction(&num, &d);
    e->num = num;
    e->d = d;
    return;
  }
  if (!e->node) return;
  for (int i = 0; i < e->node->length; i++) evalue_div(&e->node->arr[i], n);
}

void evalue_remap_params(evalue *e, const int *map) {
  if (e->d != 0 || !e->node) return;
  enode *p = e->node;
  for (int i = 0; i < p->length; i++) evalue_remap_params(&p->arr[i], map);
  // Index 0 is the node of a count without parameters: there is no map entry.
  if (p->param_index >= 1) p->param_index = map[p->param_index - 1] + 1;
}

void evalue_print(FILE *out, const evalue *e, const char *const *names) {
  if (e->d == 0)
    enode_print(out, e->node, names);
  else if (e->d == 1)
    fprintf(out, "%ld", e->num);
  else
    fprintf(out, "%ld/%ld", e->num, e->d);
}

void enode_print(FILE *out, const enode *p, const char *const *names) {
  if (!p) {
    fprintf(out, "NULL");
    return;
  }
  switch (p->type) {
    case vector:
      fprintf(out, "{ ");
      for (int i = 0; i < p->length; i++) {
        if (i > 0) fprintf(out, ", ");
        evalue_print(out, &p->arr[i], names);
      }
      fprintf(out, " }\n");
      return;
    case periodic:
      fprintf(out, "[ ");
      for (int i = 0; i < p->length; i++) {
        if (i > 0) fprintf(out, ", ");
        evalue_print(out, &p->arr[i], names);
      }
      fprintf(out, " ]_%s", names[p->param_index - 1]);
      return;
    case polynomial:
      // The name is read only where it is printed: a constant polynomial
      // (parameter index 0 for a count without parameters) has none.
      fprintf(out, "( ");
      for (int k = p->length - 1; k >= 0; k--) {
        evalue_print(out, &p->arr[k], names);
        if (k >= 2)
          fprintf(out, " * %s^%d + ", names[p->param_index - 1], k);
        else if (k == 1)
          fprintf(out, " * %s + ", names[p->param_index - 1]);
      }
      fprintf(out, " )\n");
      return;
    default:
      return;
  }
}

void Enumeration_Release(Enumeration *e) {
  while (e) {
    Enumeration *next = e->next;
    evalue_release(&e->EP);
    Domain_Free(e->domain);
    free(e);
    e = next;
  }
}
