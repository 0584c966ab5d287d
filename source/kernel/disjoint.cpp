// A domain cut into pieces that do not overlap: each member in turn is split
// against the pieces placed so far.
#include "domain_list.h"
#include "holders.h"
#include "rows.h"

using namespace hedrona_kernel;

namespace {

// The parts of the pieces of D outside the constraints of R, sliced one
// constraint at a time (outside the first; inside the first and outside the
// second; ...), as a domain. pass selects the complement of an inequality:
// 0 its integer complement (a.x + c <= -1), 2 the closed one (a.x + c <= 0);
// pass + 1 is the other side of an equality. What lies inside every
// constraint lies in R and is dropped.
Polyhedron *slices_outside(Polyhedron *D, Polyhedron *R, int pass, unsigned RayWorkspace) {
  DomainList out;
  for (Polyhedron *g = D; g; g = g->next) {
    PolyhedronOwner owned;  // the current slice when it is not g
    Polyhedron *l = g;
    for (unsigned i = 0; i < R->NbConstraints; i++) {
      Value *c = R->Constraints[i];
      // A constraint without variables (the positivity constraint) holds on
      // all of l: nothing lies outside it, and l goes on to the next one.
      if (R->Dimension == 0 || Vector_IsZero(c + 1, R->Dimension)) continue;
      out.add(SubConstraint(c, l, RayWorkspace, pass));
      Polyhedron *inside;
      if (c[0] == 0) {
        out.add(SubConstraint(c, l, RayWorkspace, pass + 1));
        inside = AddConstraints(c, 1, l, RayWorkspace);
      } else {
        inside = SubConstraint(c, l, RayWorkspace, 3);
      }
      if (inside && emptyQ(inside)) {
        Polyhedron_Free(inside);
        inside = nullptr;
      }
      owned.reset(inside);
      l = inside;
      if (!l) break;
    }
  }
  return out.release();
}

// Drops a domain whose first member is empty (the form of an empty result).
void drop_if_empty(DomainList &D) {
  if (D.get() && emptyQ(D.get())) D.reset(nullptr);
}

// Unlinks R from the list held by result.
void unlink(DomainList &result, Polyhedron *R) {
  Polyhedron *head = result.release();
  if (head == R) {
    head = R->next;
  } else {
    Polyhedron *p = head;
    while (p->next != R) p = p->next;
    p->next = R->next;
  }
  R->next = nullptr;
  result.reset(head);
}

}  // namespace

Polyhedron *Disjoint_Domain(Polyhedron *D, int flag, unsigned RayWorkspace) {
  if ((unsigned)flag > 1) {
    errormsg1("Disjoint_Domain", "invalidarg", "flag should be equal to 0 or 1");
    return nullptr;
  }
  if (!D) return nullptr;
  if (!D->next) return Polyhedron_Copy(D);
  const int pass = 2 * flag;
  DomainList result;
  for (Polyhedron *lP = D; lP; lP = lP->next) {
    DomainList rest(Polyhedron_Copy(lP));
    for (Polyhedron *R = result.get(); R && rest.get();) {
      Polyhedron *following = R->next;
      DomainList X;  // R and the rest overlap here
      for (Polyhedron *g = rest.get(); g; g = g->next)
        X.add(AddConstraints(first_row(R->Constraints, R->NbConstraints), R->NbConstraints, g, RayWorkspace));
      if (!X.get() || emptyQ(X.get())) {
        R = following;
        continue;
      }
      DomainList Y(slices_outside(rest.get(), R, pass, RayWorkspace));  // the rest outside R
      DomainList Z(Polyhedron_Copy(R));                                  // R outside the rest
      for (Polyhedron *h = rest.get(); h && Z.get(); h = h->next) Z.reset(slices_outside(Z.get(), h, pass, RayWorkspace));
      drop_if_empty(Y);
      drop_if_empty(Z);
      rest.reset(nullptr);
      // R gives way to its pieces, which go first; the walk goes on with the
      // members after R, which the new pieces cannot meet again.
      const bool had_predecessor = result.get() != R;
      unlink(result, R);
      Polyhedron_Free(R);
      if (!had_predecessor && !X.get() && !Z.get()) errormsg1("Disjoint_Domain", "internalerror", "internal error");
      Z.append(result.release());
      X.append(Z.release());
      result.reset(X.release());
      rest.reset(Y.release());
      R = following;
    }
    if (!rest.get()) continue;
    drop_if_empty(rest);
    while (rest.get()) {
      Polyhedron *piece = rest.release();
      rest.reset(piece->next);
      piece->next = nullptr;
      result.add(piece);
    }
  }
  return result.release();
}
