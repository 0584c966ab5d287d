// Simplification of a domain in a context: each member keeps only the
// constraints that the context does not imply, chosen with a filter of bits
// over its constraint rows; and the integer tightening of a domain.
#include "domain_list.h"
#include "holders.h"
#include "rows.h"
#include "arith/report.h"
#include "arith/protect.h"

using namespace hedrona_kernel;

namespace {

bool filter_bit(const unsigned *Filter, unsigned j) { return Filter[sat_word(j)] & sat_bit(j); }
void set_filter_bit(unsigned *Filter, unsigned j) { Filter[sat_word(j)] |= sat_bit(j); }

unsigned largest_constraint_count(Polyhedron *D) {
  unsigned m = 0;
  for (Polyhedron *p = D; p; p = p->next)
    if (p->NbConstraints > m) m = p->NbConstraints;
  return m;
}

// Words of a filter for P's rows followed by those of any context member.
size_t filter_words(const Polyhedron *P, unsigned context_rows) {
  return sat_words((size_t)P->NbConstraints + context_rows);
}

MallocOwner<unsigned[]> cleared_filter(size_t words) {
  MallocOwner<unsigned[]> f = take_block<unsigned>(words);
  if (f)
    for (size_t w = 0; w < words; w++) f[w] = 0;
  return f;
}

// Marks each equality of P that the equalities of K do not span: reduced by
// K's equalities it keeps a non-zero coefficient or constant.
void mark_new_equalities(Polyhedron *P, Polyhedron *K, unsigned *Filter) {
  const unsigned width = P->Dimension + 2;
  MatrixOwner E(stacked_rows(first_row(K->Constraints, K->NbConstraints), K->NbEquations,
                              first_row(P->Constraints, P->NbConstraints), P->NbEquations, width));
  if (!E) {
    out_of_memory("SimplifyEqualities");
    Pol_status = 1;
    return;
  }
  // Should the elimination fail, P's equalities stay unreduced and are all
  // kept: a larger description of the same set.
  Gauss4(E->p, K->NbEquations, E->NbRows, width - 1);
  for (unsigned j = 0; j < P->NbEquations; j++)
    if (!Vector_IsZero(E->p[K->NbEquations + j] + 1, width - 1)) set_filter_bit(Filter, j);
}

// The polyhedron of the constraints of P whose filter bit is set, in row order.
Polyhedron *filtered_polyhedron(Polyhedron *P, const unsigned *Filter, unsigned RayWorkspace, const char *function) {
  const unsigned width = P->Dimension + 2;
  unsigned kept = 0;
  for (unsigned j = 0; j < P->NbConstraints; j++)
    if (filter_bit(Filter, j)) kept++;
  MatrixOwner M(Matrix_Alloc(kept, width));
  if (!M) {
    out_of_memory(function);
    return nullptr;
  }
  unsigned r = 0;
  for (unsigned j = 0; j < P->NbConstraints; j++)
    if (filter_bit(Filter, j)) Vector_Copy(P->Constraints[j], M->p[r++], width);
  return Constraints2Polyhedron(M.get(), RayWorkspace);
}

// The two simplifiers differ in the equality step, in completing each member
// and in how they report.
struct SimplifyStyle {
  const char *name;         // function named in the reports
  const char *outofmem;     // text of the out-of-memory report
  bool equalities;          // run the equality step
  bool complete_members;    // complete every member with mask 0x18
  bool sets_status;         // write Pol_status on its own errors
};

const SimplifyStyle kDomSimplify = {"DomSimplify", "out of memory space\n", true, true, true};
const SimplifyStyle kStras = {"DomainSimplify", "out of memory space", false, false, false};

void report(const SimplifyStyle &style, const char *code, const char *message) {
  errormsg1(style.name, code, message);
  if (style.sets_status) Pol_status = 1;
}

Polyhedron *simplify_domain(Polyhedron *D, Polyhedron *C, unsigned RayWorkspace, const SimplifyStyle &style) {
  if (!D || !C) return D;
  const unsigned n = D->Dimension;
  if (n != C->Dimension) {
    report(style, "diffdim", "operation on different dimensions");
    return nullptr;
  }
  Polyhedron_Complete(D, POLY_NEED_VERTICES);
  Polyhedron_Complete(C, POLY_NEED_VERTICES);
  if (all_members_empty(D) || all_members_empty(C)) return Empty_Polyhedron(n);

  const unsigned m = largest_constraint_count(C);
  DomainList result;
  for (Polyhedron *P = D; P; P = P->next) {
    if (style.complete_members) Polyhedron_Complete(P, POLY_NEED_VERTICES);
    MallocOwner<unsigned[]> Filter = cleared_filter(filter_words(P, m));
    if (!Filter) {
      report(style, "outofmem", style.outofmem);
      return nullptr;
    }
    bool any = false;
    for (Polyhedron *K = C; K; K = K->next) {
      if (style.complete_members) Polyhedron_Complete(K, POLY_NEED_VERTICES);
      if (style.equalities) mark_new_equalities(P, K, Filter.get());
      if (SimplifyConstraints(P, K, Filter.get(), RayWorkspace)) any = true;
    }
    // A member that meets no member of the context contributes nothing.
    if (!any) continue;
    Polyhedron *X = filtered_polyhedron(P, Filter.get(), RayWorkspace, style.name);
    if (!X) {
      if (style.sets_status) Pol_status = 1;
      return nullptr;
    }
    result.add(X);
  }
  if (result.get()) return result.release();
  return Empty_Polyhedron(n);
}

// The counts of FindSimple's selection for one round over the generators of
// X: which unselected constraints of P each generator satisfies.
class SelectionRound {
 public:
  SelectionRound(Polyhedron *P, Polyhedron *X, unsigned *Filter, Matrix *Sel, unsigned &unselected)
      : P_(P), X_(X), Filter_(Filter), Sel_(Sel), l_(unselected) {}

  bool init() {
    const unsigned m = P_->NbConstraints, g = X_->NbRays;
    ray_count_ = take_block<Value>(g);
    con_count_ = take_block<Value>(m);
    words_ = sat_words(m);
    S_.reset(SMAlloc(g > 0 ? g : 1, words_));
    if (!ray_count_ || !con_count_ || !S_) return false;
    for (unsigned k = 0; k < g; k++) ray_count_[k] = 0;
    for (unsigned k = 0; k < g; k++)
      for (int w = 0; w < words_; w++) S_->p[k][w] = 0;
    const unsigned width = P_->Dimension + 1;
    for (unsigned j = 0; j < m; j++) {
      con_count_[j] = 0;
      if (filter_bit(Filter_, j)) {
        con_count_[j] = -1;
        continue;
      }
      const Value *c = P_->Constraints[j];
      for (unsigned k = 0; k < g; k++) {
        const Value *r = X_->Rays[k];
        Value s = 0;
        for (unsigned i = 1; i <= width; i++) s = value_addmul(s, c[i], r[i]);
        if (s == 0 || (s > 0 && c[0] == 1)) {
          S_->p[k][sat_word(j)] |= sat_bit(j);
          ray_count_[k] = value_add(ray_count_[k], 1);
          con_count_[j] = value_add(con_count_[j], 1);
        }
      }
    }
    return true;
  }

  // Generators that violate exactly one unselected constraint force it in;
  // each selection may create more such generators, so rescan from the start.
  bool select_essential() {
    bool selected = false;
    for (unsigned k = 0; k < X_->NbRays;) {
      if (ray_count_[k] >= 0 && value_add(ray_count_[k], 1) == (Value)l_) {
        unsigned v = first_violated(k);
        if (v < P_->NbConstraints) {
          select(v);
          selected = true;
          k = 0;
          continue;
        }
      }
      k++;
    }
    return selected;
  }

  // The unselected constraint satisfied by the fewest surviving generators
  // (the first among equals); false when none is left.
  bool select_fewest() {
    const unsigned m = P_->NbConstraints;
    Value best = value_add(value_mul((Value)m, (Value)X_->NbRays), 1);
    unsigned v = m;
    for (unsigned j = 0; j < m; j++)
      if (con_count_[j] >= 0 && con_count_[j] < best) {
        best = con_count_[j];
        v = j;
      }
    if (v == m) return false;
    select(v);
    return true;
  }

 private:
  bool satisfies(unsigned k, unsigned j) const { return S_->p[k][sat_word(j)] & sat_bit(j); }

  unsigned first_violated(unsigned k) const {
    for (unsigned j = 0; j < P_->NbConstraints; j++)
      if (con_count_[j] >= 0 && !satisfies(k, j)) return j;
    return P_->NbConstraints;
  }

  void select(unsigned v) {
    set_filter_bit(Filter_, v);
    con_count_[v] = -1;
    for (unsigned k = 0; k < X_->NbRays; k++) {
      if (ray_count_[k] < 0) continue;
      if (satisfies(k, v)) {
        ray_count_[k] = value_sub(ray_count_[k], 1);
        continue;
      }
      // k is cut off by v: it no longer counts for any constraint.
      ray_count_[k] = -1;
      for (unsigned j = 0; j < P_->NbConstraints; j++)
        if (con_count_[j] >= 0 && satisfies(k, j)) con_count_[j] = value_sub(con_count_[j], 1);
    }
    Vector_Copy(P_->Constraints[v], Sel_->p[Sel_->NbRows], P_->Dimension + 2);
    Sel_->NbRows++;
    l_--;
  }

  Polyhedron *P_;
  Polyhedron *X_;
  unsigned *Filter_;
  Matrix *Sel_;
  unsigned &l_;
  MallocOwner<Value[]> ray_count_;
  MallocOwner<Value[]> con_count_;
  SatMatrixOwner S_;
  int words_ = 1;
};

}  // namespace

int SimplifyConstraints(Polyhedron *P, Polyhedron *Q, unsigned *Filter, unsigned RayWorkspace) {
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  Polyhedron_Complete(Q, POLY_NEED_CONSTRAINTS);
  const unsigned width = P->Dimension + 2;
  int result = 0;
  PROTECT(all_exceptions_mask) {
    MatrixOwner Mat(stacked_rows(first_row(P->Constraints, P->NbConstraints), P->NbConstraints,
                                  first_row(Q->Constraints, Q->NbConstraints), Q->NbConstraints, width));
    unsigned R = constraints_only(RayWorkspace) ? 0 : RayWorkspace;
    if (R < P->NbRays) R = P->NbRays;
    MatrixOwner Ray(Mat ? Matrix_Alloc(R, width) : nullptr);
    if (!Mat || !Ray) {
      out_of_memory("SimplifyConstraints");
      return 0;
    }
    if (P->NbRays > 0) Vector_Copy(P->Rays[0], Ray->p_init, P->NbRays * width);
    Ray->NbRows = P->NbRays;
    SatMatrixOwner Sat(BuildSat(Mat.get(), Ray.get(), P->NbConstraints, R));
    PolyhedronOwner X;
    if (Sat && Chernikova(Mat.get(), Ray.get(), Sat.get(), P->NbLines, R, P->NbConstraints, 0)) {
      Pol_status = 0;
      X.reset(Remove_Redundants(Mat.get(), Ray.get(), Sat.get(), Filter));
    }
    if (X) {
      result = 1;
      if (Filter && built_empty(X.get())) {
        FindSimple(P, Q, Filter, R);
        result = 0;
      }
    }
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}

int FindSimple(Polyhedron *P, Polyhedron *Q, unsigned *Filter, unsigned RayWorkspace) {
  const unsigned n = P->Dimension, m = P->NbConstraints;
  int result = 0;
  PROTECT(all_exceptions_mask) {
    MatrixOwner Sel(Matrix_Alloc(m, n + 2));
    if (!Sel) {
      out_of_memory("FindSimple");
      return 0;
    }
    Sel->NbRows = 0;
    unsigned unselected = 0;
    for (unsigned j = 0; j < m; j++) {
      if (filter_bit(Filter, j))
        Vector_Copy(P->Constraints[j], Sel->p[Sel->NbRows++], n + 2);
      else
        unselected++;
    }
    // Cur is Q, then Q cut by every constraint selected so far; each round
    // adds only its own selections.
    PolyhedronOwner owned;
    Polyhedron *cur = Q;
    for (;;) {
      PolyhedronOwner X(Sel->NbRows > 0 ? AddConstraints(Sel->p[0], Sel->NbRows, cur, RayWorkspace)
                                         : Polyhedron_Copy(cur));
      if (!X) break;  // reported by the builder
      if (emptyQ(X.get())) {
        result = 1;
        break;
      }
      Sel->NbRows = 0;
      SelectionRound round(P, X.get(), Filter, Sel.get(), unselected);
      if (!round.init()) {
        out_of_memory("FindSimple");
        break;
      }
      // Without a selection the next round would repeat this one for ever.
      if (!round.select_essential() && !round.select_fewest()) {
        errormsg1("DomSimplify", "logerror", "logic error");
        break;
      }
      owned.reset(X.release());
      cur = owned.get();
    }
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}

Polyhedron *DomSimplify(Polyhedron *D, Polyhedron *C, unsigned RayWorkspace) {
  return simplify_domain(D, C, RayWorkspace, kDomSimplify);
}

Polyhedron *Stras_DomainSimplify(Polyhedron *D, Polyhedron *C, unsigned RayWorkspace) {
  Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    result = simplify_domain(D, C, RayWorkspace, kStras);
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}

namespace {

// Q tightened for integer points, or Q itself when no row changes. Q is not
// freed here.
Polyhedron *tighten(Polyhedron *Q, Value *T, unsigned RayWorkspace) {
  const unsigned n = Q->Dimension;
  PolyhedronOwner owned;  // the current Q when it is not the argument
  Polyhedron *cur = Q;
  for (unsigned j = 0; j < cur->NbConstraints; j++) {
    Value g = 0;
    const Value *row = cur->Constraints[j];
    if (!Constraint_Reduce_Gcd(row, T, (int)n + 2, &g)) continue;
    const bool equality = row[0] == 0;
    Polyhedron *next = nullptr;
    bool rescan = false;
    if (equality) {
      // An equality whose constant the gcd divides has the same integer
      // points as its reduced form: nothing to tighten. Otherwise it has none.
      if (value_mod(row[n + 1], g) == 0) continue;
      next = Empty_Polyhedron(n);
    } else if (constraints_only(RayWorkspace)) {
      next = Polyhedron_Alloc(n, cur->NbConstraints, 0);
      if (next) {
        if (cur->NbConstraints > 0) Vector_Copy(cur->Constraints[0], next->p_init, cur->NbConstraints * (n + 2));
        Vector_Copy(T + 1, next->Constraints[j] + 1, n + 1);
        next->NbEquations = cur->NbEquations;
        next->flags = POLY_CONSTRAINTS_ONLY;
      }
    } else {
      next = AddConstraints(T, 1, cur, RayWorkspace);
      rescan = true;
    }
    // Without a new polyhedron keep the current one: it has the same integer
    // points, only not tightened.
    if (!next) break;
    owned.reset(next);  // row belonged to the old cur
    cur = next;
    if (equality) break;
    if (rescan) j = (unsigned)-1;
  }
  owned.release();
  return cur;
}

}  // namespace

Polyhedron *DomainTightenConstraints(Polyhedron *D, unsigned RayWorkspace) {
  if (!D) return nullptr;
  const unsigned n = D->Dimension;
  VectorOwner T(Vector_Alloc(n + 2));
  if (!T) {
    out_of_memory("DomainTightenConstraints");
    return D;  // untightened, with exactly its integer points
  }
  T->p[0] = 1;
  DomainList rest(D);
  DomainList result;
  Polyhedron *tail = nullptr;
  while (rest.get()) {
    Polyhedron *P = rest.get();
    Polyhedron *after = P->next;
    P->next = nullptr;
    rest.release();
    rest.reset(after);
    PolyhedronOwner hold(P);
    Polyhedron *Q = tighten(P, T->p, RayWorkspace);
    if (Q != P) hold.reset(Q);
    // A member emptied by tightening goes, unless the result has no member yet.
    if (Q != P && built_empty(Q) && result.get()) continue;
    hold.release();
    if (tail)
      tail->next = Q;
    else
      result.reset(Q);
    tail = Q;
  }
  Polyhedron *head = result.get();
  if (head && head->next && built_empty(head)) {
    result.release();
    Polyhedron *second = head->next;
    head->next = nullptr;
    Polyhedron_Free(head);
    result.reset(second);
  }
  return result.release();
}
