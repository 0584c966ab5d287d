// Set operations and maps of Z-domains: intersection, difference, images,
// preimages, simplification of a union and the split along a lattice.
//
// Each works element by element: the rational part on the elements' images
// with the domain operations, the lattice part with lattice intersections,
// differences and unions, and the result pulled back through its lattice.
#include <cstdio>
#include <vector>

#include "zpolyhedron/zpolyhedron_internal.h"

using namespace zpolyhedron_internal;
using hedrona::LatticeUnionOwner;

namespace {

int dimension_of(ZPolyhedron *Z) { return (int)Z->lattice->NbRows - 1; }

// The element {K.z : K.z in the rational set I}.
ZDomainOwner on_lattice(Lattice *K, Polyhedron *I) {
  DomainOwner pulled(DomainPreimage(I, K, kWorkspace));
  if (!pulled) return nullptr;
  return ZDomainOwner(ZPolAlloc(K, pulled.get()));
}

// Adds X (consumed) to result in canonical form.
void add(ZDomainOwner &result, ZDomainOwner X) {
  if (X) result.reset(AddZPolytoZDomain(X.get(), result.release()));
}

ZPolyhedron *or_empty(ZDomainOwner &result, int d) {
  if (result) return result.release();
  return ZPolyhedron_NewEmpty(d);
}

// The pieces of p outside b: where p's image leaves b's, and, on the common
// part of the images, p's lattice minus b's.
std::vector<ZDomainOwner> minus_element(ZPolyhedron *p, ZPolyhedron *b) {
  std::vector<ZDomainOwner> pieces;
  if (element_empty(p)) return pieces;
  if (element_empty(b)) {
    pieces.emplace_back(ZPolAlloc(p->lattice, p->polyhedron));
    return pieces;
  }
  DomainOwner Pi = element_image(p), Qi = element_image(b);
  if (!Pi || !Qi) return pieces;
  DomainOwner D(DomainDifference(Pi.get(), Qi.get(), kWorkspace));
  DomainOwner I;
  if (D && !domain_empty(D.get())) {
    ZDomainOwner outside = on_lattice(p->lattice, D.get());
    ZDomainOwner canonical(outside ? AddZPolytoZDomain(outside.get(), nullptr) : nullptr);
    for (ZPolyhedron *e = canonical.get(); e; e = e->next) pieces.emplace_back(ZPolAlloc(e->lattice, e->polyhedron));
    I.reset(DomainIntersection(Pi.get(), Qi.get(), kWorkspace));
    if (!I || domain_empty(I.get())) return pieces;
  } else {
    I = std::move(Pi);
  }
  // An empty lattice difference (p's lattice inside b's) adds nothing.
  LatticeUnionOwner rest(LatticeDifference(p->lattice, b->lattice));
  for (LatticeUnion *K = rest.get(); K; K = K->next) {
    ZDomainOwner piece = on_lattice(K->lattice, I.get());
    if (piece && !element_empty(piece.get())) pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Cur minus one element b, the pieces in the order they were made.
ZDomainOwner minus_one(ZDomainOwner Cur, ZPolyhedron *b) {
  ZDomainOwner New;
  for (ZPolyhedron *p = Cur.get(); p; p = p->next)
    for (ZDomainOwner &piece : minus_element(p, b)) push(piece.get(), New);
  Cur.reset();
  // Pushing reversed them; pushing again restores the order.
  ZDomainOwner restored;
  for (ZPolyhedron *e = New.get(); e; e = e->next) push(e, restored);
  return restored;
}

struct ImageGroup {
  DomainOwner image;
  LatticeUnionOwner lattices;
};

bool same_set(Polyhedron *A, Polyhedron *B) {
  DomainOwner ab(DomainDifference(A, B, kWorkspace)), ba(DomainDifference(B, A, kWorkspace));
  return ab && ba && domain_empty(ab.get()) && domain_empty(ba.get());
}

// Puts a copy of L in front of the list.
bool prepend_copy(LatticeUnionOwner &list, const Lattice *L) {
  MatrixOwner copy(Matrix_Duplicate(L));
  LatticeUnion *node = copy ? LatticeUnion_NewNode() : nullptr;
  if (!node) return false;
  node->lattice = copy.release();
  node->next = list.release();
  list.reset(node);
  return true;
}

}  // namespace

ZPolyhedron *ZDomain_Intersection(ZPolyhedron *A, ZPolyhedron *B) {
  if (!A) return nullptr;
  ZDomainOwner result;
  for (ZPolyhedron *a = A; a; a = a->next)
    for (ZPolyhedron *b = B; b; b = b->next) {
      MatrixOwner I(LatticeIntersection(a->lattice, b->lattice));
      if (!I || Lattice_IsEmpty(I.get())) continue;
      DomainOwner Ia = element_image(a), Ib = element_image(b);
      if (!Ia || !Ib) continue;
      DomainOwner R(DomainIntersection(Ia.get(), Ib.get(), kWorkspace));
      if (!R || domain_empty(R.get())) continue;
      add(result, on_lattice(I.get(), R.get()));
    }
  return or_empty(result, dimension_of(A));
}

ZPolyhedron *ZDomainDifference(ZPolyhedron *A, ZPolyhedron *B) {
  if (!A) return nullptr;
  if (B && A->lattice->NbRows != B->lattice->NbRows) {
    fprintf(stderr, "In ZDomainDifference : the input ZDomains ");
    fprintf(stderr, "do not have compatible dimensions\n");
    fprintf(stderr, "ZDomainDifference not performed\n");
    return nullptr;
  }
  ZDomainOwner result;
  for (ZPolyhedron *a = A; a; a = a->next) {
    ZDomainOwner Cur(ZPolAlloc(a->lattice, a->polyhedron));
    for (ZPolyhedron *b = B; b; b = b->next) Cur = minus_one(std::move(Cur), b);
    for (ZPolyhedron *e = Cur.get(); e; e = e->next) result.reset(AddZPolytoZDomain(e, result.release()));
  }
  return or_empty(result, dimension_of(A));
}

int ZDomain_IsSubset(ZPolyhedron *A, ZPolyhedron *B) {
  ZDomainOwner rest(ZDomainDifference(A, B));
  return !rest || ZPolyhedron_IsEmpty(rest.get());
}

ZPolyhedron *ZPolImage(ZPolyhedron *Z, Matrix *F) {
  if (!Z) return nullptr;
  ZDomainOwner result;
  for (ZPolyhedron *r = Z; r; r = r->next) {
    if (F->NbRows != r->lattice->NbRows || F->NbColumns != r->lattice->NbColumns) {
      fprintf(stderr, "In ZPolImage - The Function, is not compatible with the ZPolyhedron\n");
      continue;
    }
    MatrixOwner L2(Lattice_Image(r->lattice, F));
    if (!L2 || Lattice_IsEmpty(L2.get())) continue;
    DomainOwner image = element_image(r);
    if (!image) continue;
    DomainOwner R(DomainImage(image.get(), F, kWorkspace));
    if (!R || domain_empty(R.get())) continue;
    add(result, on_lattice(L2.get(), R.get()));
  }
  return or_empty(result, dimension_of(Z));
}

ZPolyhedron *ZPolyhedronPreimage(ZPolyhedron *Z, Matrix *G) {
  const int e = (int)G->NbColumns - 1;
  if (G->NbRows != Z->lattice->NbRows) {
    fprintf(stderr, "\nIn ZPolyhedronPreimage: Error, The dimensions of the ");
    fprintf(stderr, "function are not compatible with that of the Zpolyhedron");
    return ZPolyhedron_NewEmpty(e);
  }
  DomainOwner image = element_image(Z);
  if (!image) return nullptr;
  DomainOwner R(DomainPreimage(image.get(), G, kWorkspace));
  if (!R || domain_empty(R.get())) return ZPolyhedron_NewEmpty(e);
  MatrixOwner L2(LatticePreimage(Z->lattice, G));
  if (!L2 || Lattice_IsEmpty(L2.get())) return ZPolyhedron_NewEmpty(e);
  return on_lattice(L2.get(), R.get()).release();
}

ZPolyhedron *ZDomainPreimage(ZPolyhedron *Z, Matrix *G) {
  const int e = (int)G->NbColumns - 1;
  if (!Z) return ZPolyhedron_NewEmpty(e);
  if (G->NbRows != Z->lattice->NbRows) {
    fprintf(stderr, "\nError : In ZDomainPreimage, ");
    fprintf(stderr, "Incompatible dimensions of ZPolyhedron ");
    fprintf(stderr, "and the Function \n");
    return ZPolyhedron_NewEmpty(e);
  }
  ZDomainOwner result;
  for (ZPolyhedron *p = Z; p; p = p->next) add(result, ZDomainOwner(ZPolyhedronPreimage(p, G)));
  return or_empty(result, e);
}

ZPolyhedron *ZDomainSimplify(ZPolyhedron *Z) {
  if (!Z) {
    fprintf(stderr, "\nError in ZDomainSimplify - ZDomHead = NULL\n");
    return nullptr;
  }
  if (!Z->next) return ZPolAlloc(Z->lattice, Z->polyhedron);
  ZDomainOwner canonical;
  for (ZPolyhedron *e = Z; e; e = e->next) canonical.reset(AddZPolytoZDomain(e, canonical.release()));

  // Elements with one rational image differ only in their lattices; the
  // newest group comes first, and so does the newest lattice of a group.
  std::vector<ImageGroup> groups;
  for (ZPolyhedron *q = canonical.get(); q; q = q->next) {
    DomainOwner image = element_image(q);
    if (!image) continue;
    ImageGroup *found = nullptr;
    for (auto g = groups.rbegin(); g != groups.rend() && !found; ++g)
      if (same_set(image.get(), g->image.get())) found = &*g;
    if (!found) {
      groups.push_back(ImageGroup{std::move(image), nullptr});
      found = &groups.back();
    }
    prepend_copy(found->lattices, q->lattice);
  }
  for (ImageGroup &g : groups) g.lattices.reset(LatticeUnion_Simplify(g.lattices.release()));

  ZDomainOwner result;
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    for (LatticeUnion *K = g->lattices.get(); K; K = K->next) {
      ZDomainOwner element = on_lattice(K->lattice, g->image.get());
      if (!element) continue;
      element->next = result.release();
      result = std::move(element);
    }
  return result.release();
}

ZPolyhedron *SplitZpolyhedron(ZPolyhedron *Z, Lattice *B) {
  if (B->NbRows != B->NbColumns) {
    fprintf(stderr, "\n SplitZpolyhedron : The Input Matrix B is not a proper Lattice \n");
    return nullptr;
  }
  if (B->NbRows != Z->lattice->NbRows) {
    fprintf(stderr, "\nSplitZpolyhedron : The Lattice in Zpolyhedron and B have ");
    fprintf(stderr, "incompatible dimensions \n");
    return nullptr;
  }
  MatrixOwner a = normalized(Z->lattice), b = normalized(B);
  if (!a || !b || Lattice_IsEmpty(a.get())) return nullptr;
  LatticeUnionOwner cosets(Lattice2LatticeUnion(a.get(), b.get()));
  if (!cosets) return Z;
  // Each coset keeps the points of Z on it: Z's image pulled back through
  // the coset, not Z's polyhedron, which lives in the coordinates of Z's
  // own lattice.
  DomainOwner image = element_image(Z);
  if (!image) return nullptr;
  ZDomainOwner result;
  for (LatticeUnion *K = cosets.get(); K; K = K->next) {
    ZDomainOwner piece = on_lattice(K->lattice, image.get());
    push(piece.get(), result);
  }
  return result.release();
}
