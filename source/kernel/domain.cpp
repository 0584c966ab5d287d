// Set operations on domains: inclusion, insertion, intersection, union,
// difference and convex hull.
#include <algorithm>

#include "domain.h"
#include "domain_list.h"
#include "holders.h"
#include "rows.h"
#include "saturation.h"
#include "arith/protect.h"
#include "arith/report.h"

using namespace hedrona_kernel;

int Polyhedron_Contains(Polyhedron *P1, Polyhedron *P2) {
  Polyhedron_Complete(P1, POLY_NEED_FACETS);
  Polyhedron_Complete(P1, POLY_NEED_VERTICES);
  Polyhedron_Complete(P2, POLY_NEED_FACETS);
  Polyhedron_Complete(P2, POLY_NEED_VERTICES);
  const unsigned n = P1->Dimension;
  for (unsigned i = 0; i < P1->NbConstraints; i++) {
    const Value *c = P1->Constraints[i];
    for (unsigned j = 0; j < P2->NbRays; j++) {
      const Value *r = P2->Rays[j];
      Value s = 0;
      for (unsigned k = 1; k <= n + 1; k++) s = value_addmul(s, c[k], r[k]);
      if (s < 0) return 0;
      if (s != 0 && (c[0] == 0 || r[0] == 0)) return 0;
    }
  }
  return 1;
}

namespace {

// The pieces of Domain_AddPolyhedron's walk. Should an exception leave the
// walk (completing a member in place can raise), every piece is released.
struct InsertionWalk {
  Polyhedron *P;
  Polyhedron *rest;
  DomainList kept;
  Polyhedron *kept_tail = nullptr;
  ~InsertionWalk() {
    Polyhedron_Free(P);
    Domain_Free(rest);
  }
  void keep(Polyhedron *p) {
    if (kept_tail)
      kept_tail->next = p;
    else
      kept.reset(p);
    kept_tail = p;
  }
};

}  // namespace

Polyhedron *Domain_AddPolyhedron(Polyhedron *P, Polyhedron *D) {
  if (!P) return D;
  if (!D) return P;
  if (emptyQ(P)) {
    Polyhedron_Free(P);
    return D;
  }
  // An empty member stands for an empty domain: drop it. (A well-formed
  // domain holds one only when it is the sole member; dropping each keeps
  // whatever may follow instead of losing it.)
  while (D && emptyQ(D)) {
    Polyhedron *next = D->next;
    Polyhedron_Free(D);
    D = next;
  }
  if (!D) return P;
  InsertionWalk walk{P, D, {}};
  while (walk.rest) {
    Polyhedron *p = walk.rest;
    walk.rest = p->next;
    p->next = nullptr;
    if (Polyhedron_Contains(walk.P, p)) {
      Polyhedron_Free(p);
      continue;
    }
    walk.keep(p);
    if (Polyhedron_Contains(p, walk.P)) {
      Polyhedron_Free(walk.P);
      walk.P = nullptr;
      p->next = walk.rest;
      walk.rest = nullptr;
      return walk.kept.release();
    }
  }
  walk.keep(walk.P);
  walk.P = nullptr;
  return walk.kept.release();
}

namespace {

bool same_dimension(Polyhedron *D1, Polyhedron *D2, const char *function) {
  if (D1->Dimension == D2->Dimension) return true;
  errormsg1(function, "diffdim", "operation on different dimensions");
  return false;
}

Polyhedron *empty_if_none(Polyhedron *R, unsigned dimension) { return R ? R : Empty_Polyhedron(dimension); }

}  // namespace

Polyhedron *DomainIntersection(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace) {
  if (!D1 || !D2) return nullptr;
  if (!same_dimension(D1, D2, "DomainIntersection")) return nullptr;
  DomainList R;
  for (Polyhedron *p1 = D1; p1; p1 = p1->next)
    for (Polyhedron *p2 = D2; p2; p2 = p2->next)
      R.add(AddConstraints(first_row(p2->Constraints, p2->NbConstraints), p2->NbConstraints, p1, RayWorkspace));
  return empty_if_none(R.release(), D1->Dimension);
}

namespace {

// A bound of a box: num / den, den positive.
struct Fraction {
  Value num, den;
};

bool operator<(Fraction a, Fraction b) {
  if (a.den == b.den) return a.num < b.num;
  return (__int128)a.num * b.den < (__int128)b.num * a.den;
}

// The boxes of the vertices of the members of two domains: per coordinate the
// least and the greatest x / denominator. A polytope contains another only
// when its box contains the other's, so a box that sticks out settles a
// containment test at once. Only members with both systems at hand and
// vertices alone get a box; the others, and pairs whose boxes nest, take the
// full test (which then completes nothing that the test would not have). The
// box of a single point is its vertex row, read where it is: domains of many
// points are common, and a stored box would add a quarter (in twelve
// dimensions) to a half (in three) to the storage of each.
class VertexBoxes {
 public:
  // members1 and members2: the numbers of members of D1 and D2.
  VertexBoxes(Polyhedron *D1, Polyhedron *D2, unsigned members1, unsigned members2)
      : n_(D1->Dimension), first_of_second_(members1) {
    const unsigned members = members1 + members2;
    unsigned stored = 0;
    for (Polyhedron *D : {D1, D2})
      for (Polyhedron *p = D; p; p = p->next) stored += p->NbRays > 1;
    bounds_ = take_block<Value>((size_t)stored * n_ * 4);
    where_ = take_block<const Value *>(members);
    kind_ = take_block<Kind>(members);
    if (!bounds_ || !where_ || !kind_) return;
    Value *free_box = bounds_.get();
    unsigned index = 0;
    for (Polyhedron *D : {D1, D2})
      for (Polyhedron *p = D; p; p = p->next, index++) {
        kind_[index] = measure(p, free_box);
        if (kind_[index] == Kind::vertex) {
          where_[index] = p->Rays[0];
        } else if (kind_[index] == Kind::stored) {
          where_[index] = free_box;
          free_box += (size_t)n_ * 4;
        }
      }
    ready_ = true;
  }

  unsigned dimension() const { return n_; }

  // Member i of the first domain (or of the second, when second is set).
  unsigned index(bool second, unsigned i) const { return second ? first_of_second_ + i : i; }

  bool known(unsigned member) const { return ready_ && kind_[member] != Kind::none; }

  // Bound j of a known member's box: j = 2k is the least x_k, 2k + 1 the
  // greatest.
  Fraction bound(unsigned member, unsigned j) const {
    const Value *w = where_[member];
    if (kind_[member] == Kind::vertex) return {w[j / 2 + 1], w[n_ + 1]};
    return {w[2 * j], w[2 * j + 1]};
  }

  // Whether outer may contain inner: false only when their boxes say no.
  bool may_contain(unsigned outer, unsigned inner) const {
    if (!known(outer) || !known(inner)) return true;
    for (unsigned k = 0; k < n_; k++)
      if (bound(inner, 2 * k) < bound(outer, 2 * k) || bound(outer, 2 * k + 1) < bound(inner, 2 * k + 1))
        return false;
    return true;
  }

 private:
  enum class Kind : unsigned char { none, vertex, stored };

  // Per coordinate k, box entries 4k … 4k + 3 receive the least x as
  // numerator and denominator, then the greatest, when the member has
  // several vertices.
  Kind measure(Polyhedron *p, Value *box) const {
    if ((p->flags & POLY_NEED_VERTICES) == POLY_TRACKING || (p->flags & POLY_NEED_FACETS) == POLY_TRACKING)
      return Kind::none;
    if (p->Dimension != n_ || p->NbRays == 0 || p->NbLines != 0) return Kind::none;
    for (unsigned i = 0; i < p->NbRays; i++) {
      const Value *r = p->Rays[i];
      if (r[0] == 0 || r[n_ + 1] <= 0) return Kind::none;
    }
    if (p->NbRays == 1) return Kind::vertex;
    for (unsigned i = 0; i < p->NbRays; i++) {
      const Value *r = p->Rays[i];
      for (unsigned k = 0; k < n_; k++) {
        const Fraction x{r[k + 1], r[n_ + 1]};
        Value *b = box + 4 * k;
        if (i == 0 || x < Fraction{b[0], b[1]}) {
          b[0] = x.num;
          b[1] = x.den;
        }
        if (i == 0 || Fraction{b[2], b[3]} < x) {
          b[2] = x.num;
          b[3] = x.den;
        }
      }
    }
    return Kind::stored;
  }

  const unsigned n_, first_of_second_;
  bool ready_ = false;
  MallocOwner<Value[]> bounds_;
  MallocOwner<const Value *[]> where_;
  MallocOwner<Kind[]> kind_;
};

// The members of a domain that may contain a given member, found without
// testing every pair: a k-d tree over the outer members' boxes, split at the
// median on each bound in turn (least x_1, greatest x_1, least x_2, ...).
// Each node keeps the loosest bounds of its subtree (the least of the least
// values, the greatest of the greatest), so that a subtree none of whose
// boxes can hold the inner box is passed over whole. The candidates are
// exactly the outers that may_contain leaves, taken in list order, so the
// containment tests run on the same pairs in the same order as a walk over
// the whole list. Without storage for the tree, with an outer that has no
// box, or with few outers, the walk is what it does.
class Containers {
 public:
  // The outers are outers[0 … count), in order; member[s] is the index in
  // boxes of the s-th (null: none of them has a known box).
  Containers(const VertexBoxes &boxes, Polyhedron *const *outers, const unsigned *member, unsigned count)
      : boxes_(boxes), outers_(outers), member_(member), count_(count) {
    // A list that fits in one leaf is walked.
    if (!member || count <= kLeaf) return;
    found_ = take_block<unsigned>(count);
    order_ = take_block<unsigned>(count);
    if (!found_ || !order_) return;
    // An outer without a box would be a candidate for every inner member:
    // the walk serves as well.
    for (unsigned s = 0; s < count; s++) {
      if (!boxes.known(member[s])) return;
      order_[s] = s;
    }
    // The deepest node holds at most the ceiling of count / 2^depth slots.
    unsigned depth = 0;
    while ((((size_t)count + ((size_t)1 << depth) - 1) >> depth) > kLeaf) depth++;
    loose_ = take_block<Fraction>(((size_t)2 << depth) * boxes.dimension() * 2);
    if (!loose_) return;
    build(1, 0, count, 0);
    ready_ = true;
  }

  // Whether one of the outers contains p, member inner of the boxes.
  bool contain(Polyhedron *p, unsigned inner) {
    if (!ready_ || !boxes_.known(inner)) return walk(p, inner);
    unsigned n = 0;
    collect(1, 0, count_, inner, n);
    std::sort(found_.get(), found_.get() + n);
    for (unsigned i = 0; i < n; i++)
      if (Polyhedron_Contains(outers_[found_[i]], p)) return true;
    return false;
  }

 private:
  static constexpr unsigned kLeaf = 8;

  bool walk(Polyhedron *p, unsigned inner) const {
    for (unsigned s = 0; s < count_; s++)
      if ((!member_ || boxes_.may_contain(member_[s], inner)) && Polyhedron_Contains(outers_[s], p)) return true;
    return false;
  }

  // Bound j of slot s's box (j = 2k the least x_k, 2k + 1 the greatest).
  Fraction bound(unsigned s, unsigned j) const { return boxes_.bound(member_[s], j); }
  Fraction &loose(unsigned node, unsigned j) { return loose_[(size_t)node * boxes_.dimension() * 2 + j]; }
  // Whether v is looser than w as bound j.
  static bool looser(unsigned j, Fraction v, Fraction w) { return j % 2 == 0 ? v < w : w < v; }

  // Node of the slots order_[b … e). An inner node's loose bounds are the
  // looser of its children's, so each slot's box is read once, at its leaf.
  void build(unsigned node, unsigned b, unsigned e, unsigned depth) {
    const unsigned n = boxes_.dimension();
    if (e - b <= kLeaf || n == 0) {
      for (unsigned j = 0; j < 2 * n; j++) {
        Fraction &l = loose(node, j);
        l = bound(order_[b], j);
        for (unsigned i = b + 1; i < e; i++) loosen(j, l, bound(order_[i], j));
      }
      return;
    }
    const unsigned j = depth % (2 * n), mid = b + (e - b) / 2;
    std::nth_element(order_.get() + b, order_.get() + mid, order_.get() + e,
                     [&](unsigned x, unsigned y) { return bound(x, j) < bound(y, j); });
    build(2 * node, b, mid, depth + 1);
    build(2 * node + 1, mid, e, depth + 1);
    for (unsigned k = 0; k < 2 * n; k++) {
      Fraction &l = loose(node, k);
      l = loose(2 * node, k);
      loosen(k, l, loose(2 * node + 1, k));
    }
  }

  // Bound j at l becomes v where v is looser.
  static void loosen(unsigned j, Fraction &l, Fraction v) {
    if (looser(j, v, l)) l = v;
  }

  void collect(unsigned node, unsigned b, unsigned e, unsigned inner, unsigned &n) {
    const unsigned dims = boxes_.dimension();
    // No box below holds the inner one when even the loosest bound is tighter.
    for (unsigned j = 0; j < 2 * dims; j++)
      if (looser(j, boxes_.bound(inner, j), loose(node, j))) return;
    if (e - b <= kLeaf || dims == 0) {
      for (unsigned i = b; i < e; i++)
        if (boxes_.may_contain(member_[order_[i]], inner)) found_[n++] = order_[i];
      return;
    }
    const unsigned mid = b + (e - b) / 2;
    collect(2 * node, b, mid, inner, n);
    collect(2 * node + 1, mid, e, inner, n);
  }

  const VertexBoxes &boxes_;
  Polyhedron *const *outers_;
  const unsigned *member_;
  unsigned count_;
  bool ready_ = false;
  MallocOwner<unsigned[]> found_, order_;
  MallocOwner<Fraction[]> loose_;
};

// A domain under construction that grows at its end in constant time.
class DomainChain {
 public:
  Polyhedron *get() const { return list_.get(); }
  Polyhedron *release() {
    tail_ = nullptr;
    return list_.release();
  }
  // Appends p and whatever follows it.
  void append(Polyhedron *p) {
    if (!p) return;
    if (tail_)
      tail_->next = p;
    else
      list_.reset(p);
    for (tail_ = p; tail_->next; tail_ = tail_->next) {
    }
  }

 private:
  DomainList list_;
  Polyhedron *tail_ = nullptr;
};

}  // namespace

namespace {

unsigned member_count(const Polyhedron *D) {
  unsigned n = 0;
  for (; D; D = D->next) n++;
  return n;
}

// DomainUnion's choice of members: keep(p) is called for each member p of D1
// that no member of D2 contains, in order, then for each member of D2 that
// no member of D1 kept before contains. keep returns whether p now belongs
// to the union; one that does not (its copy could not be made) contains
// nothing there. The kept members of D1 serve as the containers of the
// second pass: a copy holds the same rows, so contains the same members.
// False, with nothing kept, when the lists of members find no storage.
template <class Keep>
bool choose_union_members(Polyhedron *D1, Polyhedron *D2, Keep &&keep) {
  const unsigned members1 = member_count(D1), members2 = member_count(D2);
  // The members of D2, then the members of D1 kept.
  MallocOwner<Polyhedron *[]> outers = take_block<Polyhedron *>((size_t)members1 + members2);
  if (!outers) return false;
  Polyhedron **of_D2 = outers.get(), **kept_of_D1 = outers.get() + members2;
  unsigned i = 0;
  for (Polyhedron *p = D2; p; p = p->next) of_D2[i++] = p;
  VertexBoxes boxes(D1, D2, members1, members2);
  MallocOwner<unsigned[]> second = take_block<unsigned>(members2);
  if (second)
    for (i = 0; i < members2; i++) second[i] = boxes.index(true, i);
  // Where the members of D1 kept are among the boxes.
  MallocOwner<unsigned[]> first = take_block<unsigned>(members1);
  unsigned kept = 0;
  {
    Containers in_D2(boxes, of_D2, second.get(), members2);
    unsigned i1 = 0;
    for (Polyhedron *p1 = D1; p1; p1 = p1->next, i1++) {
      if (in_D2.contain(p1, boxes.index(false, i1)) || !keep(p1)) continue;
      if (first) first[kept] = i1;
      kept_of_D1[kept++] = p1;
    }
  }
  Containers in_kept(boxes, kept_of_D1, first.get(), kept);
  unsigned i2 = 0;
  for (Polyhedron *p2 = D2; p2; p2 = p2->next, i2++)
    if (!in_kept.contain(p2, boxes.index(true, i2))) keep(p2);
  return true;
}

}  // namespace

Polyhedron *DomainUnion(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace) {
  (void)RayWorkspace;
  if (!D1 || !D2) return nullptr;
  if (!same_dimension(D1, D2, "DomainUnion")) return nullptr;
  DomainChain U;
  const bool chosen = choose_union_members(D1, D2, [&U](Polyhedron *p) {
    Polyhedron *copy = Polyhedron_Copy(p);
    U.append(copy);
    return copy != nullptr;
  });
  if (!chosen) {
    out_of_memory("DomainUnion");
    return nullptr;
  }
  return U.release();
}

Polyhedron *DomainDifference(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace) {
  if (!D1 || !D2) return nullptr;
  if (!same_dimension(D1, D2, "DomainDifference")) return nullptr;
  // Empty members of D1 contribute nothing either; only a D1 without any
  // point comes back as it is.
  if (all_members_empty(D1)) return Domain_Copy(D1);
  // Cur starts as D1 itself, which is never freed; every later Cur is ours.
  Polyhedron *cur = D1;
  DomainList owned;
  bool subtracted = false;
  for (Polyhedron *p2 = D2; p2; p2 = p2->next) {
    // An empty member subtracts nothing: its equality 1 = 0 is no cut.
    if (emptyQ(p2)) continue;
    subtracted = true;
    if (!cur) continue;
    DomainList pieces;
    for (Polyhedron *p = cur; p; p = p->next) {
      for (unsigned i = 0; i < p2->NbConstraints; i++) {
        Value *c = p2->Constraints[i];
        pieces.add(SubConstraint(c, p, RayWorkspace, 0));
        if (c[0] == 0) pieces.add(SubConstraint(c, p, RayWorkspace, 1));
      }
    }
    cur = pieces.get();
    owned.reset(pieces.release());  // frees the previous Cur unless it was D1
  }
  if (!subtracted) return Domain_Copy(D1);
  return empty_if_none(owned.release(), D1->Dimension);
}

namespace {

// Whether every generator of P is a vertex (no ray, no line).
bool only_vertices(const Polyhedron *P) {
  const unsigned last = P->Dimension + 1;
  for (unsigned i = 0; i < P->NbRays; i++)
    if (P->Rays[i][0] == 0 || P->Rays[i][last] == 0) return false;
  return true;
}

// A hull step may take the vertices of many members at once when H is a
// polytope that a step has minimised and the vertices lie in its affine hull.
// Then every step keeps all constraints that Chernikova leaves (each is a
// facet: the old ones that the new vertex satisfies stay facets, and the
// pairs found adjacent make the new ones), in Chernikova's order, and finds
// the equalities already reduced; and the generators a step drops are exactly
// those that no later hull has as vertices, the later of two equal vertices
// being the one kept. Generators kept a little longer change no adjacency
// test, which is exact for any set of generators, so one step over the
// vertices of the whole run gives the rows of the steps one by one. A vertex
// off the affine hull changes the equalities, and takes a step of its own.
bool batchable(const Polyhedron *H) {
  if (H->Dimension < 1 || H->NbLines != 0 || H->NbRays == 0 || !only_vertices(H)) return false;
  // No positivity constraint: a step would move it to the end.
  for (unsigned i = 0; i < H->NbConstraints; i++)
    if (First_Non_Zero(H->Constraints[i] + 1, (int)H->Dimension) == -1) return false;
  return true;
}

// Whether every generator of q lies on every equality of H (exactly; a
// product out of range counts as off).
bool in_affine_hull(const Polyhedron *q, const Polyhedron *H) {
  const unsigned width = H->Dimension + 2;
  for (unsigned e = 0; e < H->NbEquations; e++) {
    const Value *c = H->Constraints[e];
    for (unsigned i = 0; i < q->NbRays; i++) {
      const Value *r = q->Rays[i];
      long sum = 0;
      for (unsigned k = 1; k < width; k++) {
        long product;
        if (__builtin_mul_overflow(c[k], r[k], &product) || __builtin_add_overflow(sum, product, &sum)) return false;
      }
      if (sum != 0) return false;
    }
  }
  return true;
}

bool joins_run(Polyhedron *q, const Polyhedron *H) {
  Polyhedron_Complete(q, POLY_NEED_VERTICES);
  return q->Dimension == H->Dimension && only_vertices(q) && in_affine_hull(q, H);
}

// The hull of members[0 … count), count ≥ 1, as DomainConvex builds it: a
// copy of the first member, then an AddRays step per further member, or per
// run of members that one step may take. Its handler is DomainConvex's, and
// traces name it so.
Polyhedron *hull_of_members(Polyhedron *const *members, unsigned count, unsigned RayWorkspace) {
  Polyhedron *result = nullptr;
  PROTECT_AS(all_exceptions_mask, "DomainConvex") {
    Polyhedron *D = members[0];
    Polyhedron_Complete(D, POLY_NEED_VERTICES);
    PolyhedronOwner H(Polyhedron_Copy(D));
    // The saturation of H, known from the step that built it (or from the
    // operation that built the first member).
    SatMatrixOwner facets = count > 1 ? take_remembered_relation(D) : SatMatrixOwner();
    bool minimised = false;  // H comes from a step of this loop
    for (unsigned q = 1; q < count && H;) {
      Polyhedron_Complete(members[q], POLY_NEED_VERTICES);
      unsigned end = q + 1, rows = members[q]->NbRays;
      if (minimised && batchable(H.get()) && joins_run(members[q], H.get()))
        for (; end < count && joins_run(members[end], H.get()); end++) rows += members[end]->NbRays;
      const unsigned width = H->Dimension + 2;
      MallocOwner<Value[]> run;
      if (end > q + 1) {
        run = take_block<Value>((size_t)rows * width);
        // Without room for the run the members go one at a time.
        if (!run) end = q + 1;
      }
      if (end > q + 1) {
        size_t at = 0;
        for (unsigned m = q; m < end; m++)
          for (unsigned i = 0; i < members[m]->NbRays; i++, at += width)
            Vector_Copy(members[m]->Rays[i], run.get() + at, width);
        H.reset(AddRays(run.get(), rows, H.get(), RayWorkspace, facets));
      } else {
        H.reset(AddRays(first_row(members[q]->Rays, members[q]->NbRays), members[q]->NbRays, H.get(), RayWorkspace,
                        facets));
      }
      minimised = true;
      q = end;
    }
    if (H && facets) remember_relation(H.get(), std::move(facets));
    result = H.release();
  } ON_UNWIND {
    RETHROW_AS("DomainConvex");
  } END_PROTECT
  return result;
}

}  // namespace

Polyhedron *DomainConvex(Polyhedron *D, unsigned RayWorkspace) {
  if (!D) return nullptr;
  const unsigned count = member_count(D);
  MallocOwner<Polyhedron *[]> members = take_block<Polyhedron *>(count);
  if (!members) {
    out_of_memory("DomainConvex");
    return nullptr;
  }
  unsigned i = 0;
  for (Polyhedron *p = D; p; p = p->next) members[i++] = p;
  return hull_of_members(members.get(), count, RayWorkspace);
}

Polyhedron *hedrona_kernel::hull_of_union(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace) {
  if (!D1 || !D2) return nullptr;
  if (!same_dimension(D1, D2, "DomainUnion")) return nullptr;
  MallocOwner<Polyhedron *[]> members = take_block<Polyhedron *>((size_t)member_count(D1) + member_count(D2));
  unsigned count = 0;
  const bool chosen = members && choose_union_members(D1, D2, [&](Polyhedron *p) {
    members[count++] = p;
    return true;
  });
  if (!chosen) {
    out_of_memory("DomainUnion");
    return nullptr;
  }
  return hull_of_members(members.get(), count, RayWorkspace);
}
