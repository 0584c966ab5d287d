// The Z-polyhedron record, its canonical form and the union of Z-domains.
//
// An element {L.z : z in P} is kept canonical by moving P to the
// coordinates of its affine hull (CNF) and bringing the lattice to Hermite
// form, so that inclusion and equality of lattices can be read off when
// elements are added to a Z-domain.
#include <cstdio>
#include <cstdlib>

#include "zpolyhedron/zpolyhedron_internal.h"

using namespace zpolyhedron_internal;

namespace {

// Entries 0 .. m-2 of the last row are 0 and the last is not.
bool last_row_is_denominator(const Lattice *L) {
  // A non-square matrix is refused before its last row is read, so ZPolAlloc rejects it here as
  // well as through its own size test.
  if (L->NbRows != L->NbColumns) return false;
  const Value *row = L->p[L->NbRows - 1];
  for (unsigned j = 0; j + 1 < L->NbColumns; j++)
    if (row[j] != 0) return false;
  // For a 3 x 3 lattice the last row (0 0 2) passes, while (0 1 2) and (0 0 0) are refused.
  return row[L->NbColumns - 1] != 0;
}

// Takes L and P as they are, without copying, and leaves next null; on a failed malloc it reports
// and returns null, and the caller still owns both.
ZPolyhedron *new_element(Lattice *L, Polyhedron *P) {
  ZPolyhedron *Z = (ZPolyhedron *)malloc(sizeof(ZPolyhedron));
  if (!Z) {
    fprintf(stderr, "ZPolAlloc : Out of Memory\n");
    return nullptr;
  }
  Z->lattice = L;
  Z->polyhedron = P;
  Z->next = nullptr;
  return Z;
}

// Links N into D in place of E (the element after prev, or the first).
void replace_element(ZDomainOwner &D, ZPolyhedron *prev, ZPolyhedron *E, ZPolyhedron *N) {
  // N takes over E's successors before E is cut loose.
  N->next = E->next;
  // ZDomain_Release walks the whole chain, so E must end its list here or N's new successors would
  // be freed with it.
  E->next = nullptr;
  if (prev)
    prev->next = N;
  else {
    // When E is the head, D still owns it; releasing first keeps reset from freeing E, which is
    // freed once at the end.
    D.release();
    D.reset(N);
  }
  ZDomain_Release(E);
}

// D must be non-null; N goes after the last element.
void append(ZPolyhedron *D, ZPolyhedron *N) {
  while (D->next) D = D->next;
  D->next = N;
}

// Q's element of X's lattice in canonical form: lattice in Hermite form,
// polyhedron in the matching coordinates.
ZDomainOwner canonical_element(Lattice *lattice, Polyhedron *Q) {
  // AddZPolytoZDomain calls this once for each member Q of X's domain, so each member becomes its
  // own element.
  DomainOwner alone(Polyhedron_Copy(Q));
  if (!alone) return nullptr;
  ZDomainOwner Y(ZPolAlloc(lattice, alone.get()));
  if (!Y) return nullptr;
  ZPolyhedron *Cr = nullptr;
  Matrix *Br = nullptr;
  // CNF builds C and B as separate objects, so Y can be freed at once.
  CNF(Y.get(), &Cr, &Br);
  ZDomainOwner C(Cr);
  MatrixOwner B(Br);
  Y.reset();
  if (!C || !B) return nullptr;
  // M is the hull lattice taken back into the original coordinates through the basis B.
  MatrixOwner M = product(B.get(), C->lattice);
  if (!M) return nullptr;
  Matrix *Hr = nullptr, *Ur = nullptr;
  // The polyhedron is carried through the same U below so that it stays paired with the Hermite
  // form H.
  Lattice_HermiteForm(M.get(), &Hr, &Ur);
  MatrixOwner H(Hr), U(Ur);
  if (!H || !U) return nullptr;
  DomainOwner moved(DomainImage(C->polyhedron, U.get(), kWorkspace));
  if (!moved) return nullptr;
  // ZPolAlloc copies H and moved; the owners free their copies on return.
  return ZDomainOwner(ZPolAlloc(H.get(), moved.get()));
}

// Adds the canonical N to the non-empty D (takes N).
void insert_canonical(ZDomainOwner &D, ZDomainOwner N) {
  ZPolyhedron *prev = nullptr;
  for (ZPolyhedron *E = D.get(); E; prev = E, E = E->next) {
    // N lies within an existing element, so nothing changes and N is freed by its owner.
    if (ZPolyhedron_IsSubset(N.get(), E)) return;  // N is dropped
    // Only the first element inside N is replaced, and the search stops there.
    if (ZPolyhedron_IsSubset(E, N.get())) {
      replace_element(D, prev, E, N.release());
      return;
    }
  }
  // This second pass runs only when no inclusion holds either way; elements on an equal lattice
  // get their polyhedra merged.
  for (ZPolyhedron *E = D.get(); E; E = E->next) {
    if (!Lattice_Equal(E->lattice, N->lattice)) continue;
    Polyhedron *merged = DomainUnion(E->polyhedron, N->polyhedron, kWorkspace);
    if (merged) {
      Domain_Free(E->polyhedron);
      E->polyhedron = merged;
      return;
    }
    // When the union fails, the loop falls through and N is appended as a separate element.
    fprintf(stderr, "\n In AddZPolytoZDomain: Out of memory\n");
    break;
  }
  // Neither inclusion nor an equal lattice was found, so N goes last.
  append(D.get(), N.release());
}

}  // namespace

// The caller keeps L and P, since the element holds copies; a proper lattice gives the element
// directly, and any other is normalized first.
ZPolyhedron *ZPolAlloc(Lattice *L, Polyhedron *P) {
  if (!L || !P) return nullptr;
  // This completes facets and vertices in place on the caller's P, for every member of the list.
  for (Polyhedron *Q = P; Q; Q = Q->next) {
    Polyhedron_Complete(Q, POLY_NEED_FACETS);
    Polyhedron_Complete(Q, POLY_NEED_VERTICES);
  }
  // A polyhedron of dimension d needs a (d+1)-row lattice; dimension 2, for example, needs 3 rows.
  if (L->NbRows != P->Dimension + 1) {
    fprintf(stderr, "\nInZPolyAlloc - The Lattice  and the Polyhedron");
    fprintf(stderr, " are not compatible to form a ZPolyhedra\n");
    return nullptr;
  }
  // An empty lattice is accepted without the rank test.
  if (!Lattice_IsEmpty(L) && !Matrix_IsFullRank(L)) {
    fprintf(stderr, "\nZPolAlloc: Lattice not Full Dimensional\n");
    return nullptr;
  }
  // Normalizing such a matrix would not end (corner 1) or has no meaning.
  if (!last_row_is_denominator(L)) {
    fprintf(stderr, "\nZPolAlloc: the last row of the Lattice is not 0 ... 0 d with d != 0\n");
    return nullptr;
  }
  DomainOwner polyhedron(Domain_Copy(P));
  MatrixOwner lattice(Matrix_Duplicate(L));
  if (!polyhedron || !lattice) return nullptr;
  ZDomainOwner Z(new_element(lattice.get(), polyhedron.get()));
  if (!Z) return nullptr;
  // new_element now owns both copies, so the owners must stop managing them.
  lattice.release();
  polyhedron.release();
  if (Lattice_IsProper(L)) return Z.release();
  // Normalize builds a new element, and Z's owner frees this one on return.
  return ZPolyhedron_Normalize(Z.get());
}

// The rational point set is pulled back through the integer lattice L2 and rebuilt by ZPolAlloc; A
// stays with the caller.
ZPolyhedron *ZPolyhedron_Normalize(ZPolyhedron *A) {
  const unsigned n = A->lattice->NbRows;
  DomainOwner image = element_image(A);
  MatrixOwner identity(Matrix_NewIdentity(n));
  if (!image || !identity) return nullptr;
  // The integer points of the rational lattice: a proper lattice.
  MatrixOwner L2(Lattice_Image(identity.get(), A->lattice));
  if (!L2) return nullptr;
  // When no integer point lies on the lattice, the result is an empty Z-polyhedron of dimension
  // n-1.
  if (Lattice_IsEmpty(L2.get())) return ZPolyhedron_NewEmpty((int)n - 1);
  DomainOwner pulled(DomainPreimage(image.get(), L2.get(), kWorkspace));
  if (!pulled) return nullptr;
  return ZPolAlloc(L2.get(), pulled.get());
}

// Frees the whole chain from Z on, with each element's lattice and polyhedron; a null Z does
// nothing.
void ZDomain_Release(ZPolyhedron *Z) {
  while (Z) {
    ZPolyhedron *next = Z->next;
    Matrix_Free(Z->lattice);
    Domain_Free(Z->polyhedron);
    free(Z);
    Z = next;
  }
}

ZPolyhedron *ZDomain_Duplicate(ZPolyhedron *Z) {
  ZDomainOwner head;
  ZPolyhedron *last = nullptr;
  for (; Z; Z = Z->next) {
    ZPolyhedron *copy = ZPolAlloc(Z->lattice, Z->polyhedron);
    // An element that ZPolAlloc refuses is skipped without a report, so the copy can be shorter
    // than Z.
    if (!copy) continue;
    if (last)
      last->next = copy;
    else
      head.reset(copy);
    last = copy;
  }
  return head.release();
}

ZPolyhedron *ZPolyhedron_NewEmpty(int d) {
  // A d-dimensional element has a (d+1) x (d+1) lattice.
  MatrixOwner L(Lattice_NewEmpty(d + 1));
  DomainOwner P(Empty_Polyhedron((unsigned)d));
  if (!L || !P) return nullptr;
  return ZPolAlloc(L.get(), P.get());
}

int ZPolyhedron_IsEmpty(ZPolyhedron *Z) {
  if (!Z) return 1;
  // Only this element is tested; Z->next is not looked at.
  return Lattice_IsEmpty(Z->lattice) || emptyQ(Z->polyhedron);
}

int ZPolyhedron_IsSubset(ZPolyhedron *A, ZPolyhedron *B) {
  // Only a result of exactly 1 counts as inclusion; after that, A is within B when A's rational
  // image minus B's is empty.
  if (Lattice_IsSubset(A->lattice, B->lattice) != 1) return 0;
  DomainOwner Ia = element_image(A), Ib = element_image(B);
  // A failed image counts as "not a subset".
  if (!Ia || !Ib) return 0;
  DomainOwner rest(DomainDifference(Ia.get(), Ib.get(), kWorkspace));
  return rest && domain_empty(rest.get());
}

void ZDomain_Print(FILE *out, const char *format, ZPolyhedron *Z) {
  for (ZPolyhedron *e = Z; e; e = e->next) {
    if (e != Z) fprintf(out, "\nUNIONED with\n");
    fprintf(out, "\nZPOLYHEDRON: Dimension %d \n", (int)e->lattice->NbRows - 1);
    fprintf(out, "\nLATTICE: \n");
    Matrix_Print(out, format, e->lattice);
    Polyhedron_Print(out, format, e->polyhedron);
  }
}

// On any failure *C and *B stay null. B1 spans the affine hull of the polyhedron, and B2 spans the
// hull of its image.
void CNF(ZPolyhedron *Z, ZPolyhedron **C, Matrix **B) {
  *C = nullptr;
  *B = nullptr;
  if (!Z) return;
  const unsigned n = Z->lattice->NbRows;
  const unsigned d = n - 1;
  // An empty element is its own form, with the identity as basis.
  if (ZPolyhedron_IsEmpty(Z)) {
    MatrixOwner identity(Matrix_NewIdentity(n));
    ZDomainOwner copy(ZDomain_Duplicate(Z));
    if (!identity || !copy) return;
    *B = identity.release();
    *C = copy.release();
    return;
  }

  Matrix *B1r = nullptr, *B2r = nullptr;
  const int r1 = FindHermiteBasisofDomain(Z->polyhedron, &B1r);
  MatrixOwner B1(B1r);
  DomainOwner image = element_image(Z);
  if (!B1 || !image) return;
  const int r2 = FindHermiteBasisofDomain(image.get(), &B2r);
  MatrixOwner B2(B2r);
  if (!B2) return;
  // A rank mismatch is only reported, and the computation goes on.
  if (r1 != r2) fprintf(stderr, "In CNF : Something wrong with the Input Zpolyhedra \n");

  // A basis with a denominator: the affine hull holds no integer point.
  if (!Matrix_IsIntegral(B1.get())) {
    MatrixOwner empty_lattice(Lattice_NewEmpty((int)n)), identity(Matrix_NewIdentity(n));
    DomainOwner empty_polyhedron(Empty_Polyhedron(d));
    if (!empty_lattice || !identity || !empty_polyhedron) return;
    ZDomainOwner empty(ZPolAlloc(empty_lattice.get(), empty_polyhedron.get()));
    if (!empty) return;
    *C = empty.release();
    *B = identity.release();
    return;
  }
  // This runs after the integrality test, so a basis with a denominator gives the empty result
  // even when r1 is negative.
  if (r1 < 0) return;

  MatrixOwner B2inv = scaled_inverse(B2.get()), B1inv = scaled_inverse(B1.get());
  if (!B2inv || !B1inv) return;
  MatrixOwner LB1 = product(Z->lattice, B1.get());
  if (!LB1) return;
  // W = B2^-1.L.B1 is the lattice written in hull coordinates on both sides.
  MatrixOwner W = product(B2inv.get(), LB1.get());
  if (!W) return;

  // The lattice within the hull: W's leading r1 x r1 block and translation.
  MatrixOwner block(Matrix_ResizeSquare(W.get(), r1));
  if (!block) return;
  MatrixOwner Wh(Matrix_ResizeSquare(block.get(), r1 + 1));
  if (!Wh) return;
  // Column r1 receives W's translation column, so that Wh is an affine r1-dimensional lattice.
  for (int i = 0; i < r1; i++) Wh->p[i][r1] = W->p[i][W->NbColumns - 1];
  Matrix *Hr = nullptr, *Ur = nullptr;
  Lattice_HermiteForm(Wh.get(), &Hr, &Ur);
  MatrixOwner H(Hr), U(Ur);
  if (!H || !U) return;
  // After growing to n, the swap moves the homogeneous column from r1 back to the last column d;
  // with n = 4 and r1 = 2, columns 2 and 3 are swapped in rows 0 and 1.
  MatrixOwner Hd(Matrix_ResizeSquare(H.get(), (int)n)), Ud(Matrix_ResizeSquare(U.get(), (int)n));
  if (!Hd || !Ud) return;
  for (int i = 0; i < r1; i++) {
    std::swap(Hd->p[i][r1], Hd->p[i][d]);
    std::swap(Ud->p[i][r1], Ud->p[i][d]);
  }

  // The polyhedron is taken into hull coordinates through B1's inverse, then through Ud.
  DomainOwner in_hull(DomainImage(Z->polyhedron, B1inv.get(), kWorkspace));
  if (!in_hull) return;
  DomainOwner P2(DomainImage(in_hull.get(), Ud.get(), kWorkspace));
  if (!P2) return;
  ZDomainOwner result(ZPolAlloc(Hd.get(), P2.get()));
  // The basis given back is a copy of B2, the basis of the image's hull.
  MatrixOwner basis(Matrix_Duplicate(B2.get()));
  if (!result || !basis) return;
  *C = result.release();
  *B = basis.release();
}

// Takes ownership of D and only reads X; each member of X's domain is added as its own canonical
// element.
ZPolyhedron *AddZPolytoZDomain(ZPolyhedron *X, ZPolyhedron *D) {
  ZDomainOwner domain(D);
  if (!X || ZPolyhedron_IsEmpty(X)) return domain.release();
  for (Polyhedron *Q = X->polyhedron; Q; Q = Q->next) {
    ZDomainOwner N = canonical_element(X->lattice, Q);
    if (!N) continue;
    // An empty or null domain is replaced outright, and move assignment frees the old one.
    if (!domain || ZPolyhedron_IsEmpty(domain.get())) {
      domain = std::move(N);
      continue;
    }
    insert_canonical(domain, std::move(N));
  }
  return domain.release();
}

ZPolyhedron *ZDomain_Union(ZPolyhedron *A, ZPolyhedron *B) {
  ZDomainOwner result;
  // Each call takes the partial result and hands back the grown one; A and B are only read.
  for (ZPolyhedron *e = A; e; e = e->next) result.reset(AddZPolytoZDomain(e, result.release()));
  for (ZPolyhedron *e = B; e; e = e->next) result.reset(AddZPolytoZDomain(e, result.release()));
  return result.release();
}
