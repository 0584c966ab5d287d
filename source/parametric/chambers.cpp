// Chambers: parameter space split into pieces on which one set of vertices is
// valid, by intersections and differences that ignore lower-dimensional
// pieces.
#include <cstdlib>

#include "arith/protect.h"
#include "arith/report.h"
#include "kernel/domain_list.h"
#include "kernel/holders.h"
#include "kernel/rows.h"
#include "scan_state.h"

using namespace hedrona_parametric;
using hedrona_kernel::DomainList;
using hedrona_kernel::first_row;

// The platform's assertion report, reached in every build (NDEBUG included).
extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((__noreturn__));

namespace {

// Facets are requested before vertices, so the set operations below read constraints and test
// emptiness on polyhedra with both forms complete.
void complete(Polyhedron *P) {
  Polyhedron_Complete(P, POLY_NEED_FACETS);
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
}

// Only the first piece of each list is compared; a mismatch is reported on stderr and the caller
// returns null without setting its failure flag.
bool comparable(Polyhedron *D1, Polyhedron *D2, const char *message) {
  if (D1->Dimension == D2->Dimension && D1->NbEquations == D2->NbEquations) return true;
  fprintf(stderr, "%s", message);
  return false;
}

// Present: a non-empty difference of full dimension.
bool present(Polyhedron *D) { return D && !emptyQ(D) && D->NbEquations == 0; }

// One 32-bit word per 32 chambers, with at least one word: nb = 32 gives 1 word, nb = 33 gives 32
// / 32 + 1 = 2, and nb = 0 gives 1.
int set_words(int nb) { return nb <= 1 ? 1 : (nb - 1) / 32 + 1; }

void or_into(unsigned *to, const unsigned *from, int words) {
  for (int w = 0; w < words; w++) to[w] |= from[w];
}

// Releases the context equalities of the last scan on every way out.
struct EqualitiesRelease {
  ~EqualitiesRelease() { scan_state().context_eqs.reset(); }
};

}  // namespace

namespace {

// The two set operations report a failed allocation through failed: a null
// result alone would pass for "nothing there" and merge chambers wrongly.
Polyhedron *intersection(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace, bool &failed) {
  // A null operand yields null without setting failed, so it reads as an empty intersection.
  if (!D1 || !D2) return nullptr;
  if (!comparable(D1, D2, "? PDomainIntersection: operation on different dimensions\n")) return nullptr;
  complete(D1);
  complete(D2);
  DomainList result;
  for (Polyhedron *A = D1; A; A = A->next)
    for (Polyhedron *B = D2; B; B = B->next) {
      // Each pair of pieces is intersected by adding all of B's constraints to A.
      PolyhedronOwner R(AddConstraints(first_row(B->Constraints, B->NbConstraints), B->NbConstraints, A, RayWorkspace));
      if (!R) {
        failed = true;
        return nullptr;
      }
      // A piece with more equalities than D1 is lower-dimensional and is dropped. For example, two
      // squares that share only an edge meet in that edge, which has one extra equality, so
      // nothing is kept.
      if (R->NbEquations == D1->NbEquations) result.add(R.release());
    }
  return result.release();
}

// D2 is subtracted one piece at a time: after piece B, current holds what is left of D1 outside
// every piece up to B.
Polyhedron *difference(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace, bool &failed) {
  if (!D1 || !D2) return nullptr;
  if (!comparable(D1, D2, "? PDomainDifference: operation on different dimensions\n")) return nullptr;
  complete(D1);
  complete(D2);
  Polyhedron *current = D1;
  DomainList owned;  // current, once it is no longer D1
  for (Polyhedron *B = D2; B; B = B->next) {
    DomainList next;
    // The equality count of current's first piece is the reference, so pieces that gain an
    // equality are dropped as lower-dimensional.
    const unsigned equalities = current ? current->NbEquations : 0;
    for (Polyhedron *A = current; A; A = A->next)
      for (unsigned k = 0; k < B->NbConstraints; k++) {
        // The closed opposite half-space: the pieces may share B's boundary.
        const Value *c = B->Constraints[k];
        // A minus B is built as the union, over B's constraints, of A cut by the opposite side of
        // each constraint; every such piece goes into next.
        PolyhedronOwner R(SubConstraint(B->Constraints[k], A, RayWorkspace, 2));
        if (!R) {
          // Null is also the answer for a row without coefficients.
          if (A->Dimension > 0 && !Vector_IsZero(c + 1, A->Dimension)) {
            failed = true;
            return nullptr;
          }
          continue;
        }
        if (!emptyQ(R.get()) && R->NbEquations == equalities) next.add(R.release());
      }
    // current must take next's pointer before owned takes ownership, because reset frees the list
    // of the previous round.
    current = next.get();
    owned.reset(next.release());
  }
  if (current == D1) {
    Polyhedron *copy = Domain_Copy(D1);
    if (!copy) failed = true;
    return copy;
  }
  // Null here with failed still false means the difference is empty or has no full-dimensional
  // part.
  return owned.release();
}

}  // namespace

// Both public wrappers discard the flag, so a failed allocation and an empty result both return
// null.
Polyhedron *PDomainIntersection(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace) {
  bool failed = false;
  return intersection(D1, D2, RayWorkspace, failed);
}

Polyhedron *PDomainDifference(Polyhedron *D1, Polyhedron *D2, unsigned RayWorkspace) {
  bool failed = false;
  return difference(D1, D2, RayWorkspace, failed);
}

namespace {

// PDomain_Decompose; false when memory ran out (the list is then a valid
// list of chambers, not yet a decomposition).
bool decompose(Param_Chamber **list, int nb, unsigned RayWorkspace) {
  // Nothing needs splitting for an empty list, or for a single chamber that already has a vertex
  // set.
  if (nb == 0 || !list || !*list) return true;
  if (!(*list)->next && (*list)->vertex_set) return true;
  PROTECT(all_exceptions_mask) {
    const int words = set_words(nb);
    int i = 0;
    // Each chamber gets a fresh zeroed set holding only its own index bit. Chambers past nb keep
    // an empty set.
    for (Param_Chamber *c = *list; c; c = c->next, i++) {
      unsigned *set = static_cast<unsigned *>(calloc((size_t)words, sizeof(unsigned)));
      if (!set) {
        out_of_memory("PDomain_Decompose");
        return false;
      }
      free(c->vertex_set);
      c->vertex_set = set;
      if (i < nb) set[hedrona_kernel::sat_word((unsigned)i)] |= hedrona_kernel::sat_bit((unsigned)i);
    }
    bool failed = false;
    for (Param_Chamber *p1 = *list; p1; p1 = p1->next) {
      // before is the node that precedes p2, so p2 can be unlinked in the merge case.
      Param_Chamber *before = p1;  // the element that precedes p2
      for (Param_Chamber *p2 = p1->next; p2;) {
        DomainOwner I(intersection(p1->domain, p2->domain, RayWorkspace, failed));
        if (failed) return false;
        // Disjoint chambers, or chambers that only touch on a lower-dimensional piece, are left
        // unchanged.
        if (!I || emptyQ(I.get())) {
          before = p2;
          p2 = p2->next;
          continue;
        }
        DomainOwner L(difference(p1->domain, p2->domain, RayWorkspace, failed));
        // The second difference is skipped once the first has failed, so failed is never
        // overwritten.
        DomainOwner R(failed ? nullptr : difference(p2->domain, p1->domain, RayWorkspace, failed));
        if (failed) return false;
        if (!present(L.get())) L.reset();
        if (!present(R.get())) R.reset();
        // When both sides stick out, three chambers result. p1 keeps L and p2 keeps R. A new
        // chamber holding the intersection and the union of both vertex sets is linked right after
        // p1, so the inner loop does not meet it, but the outer loop later does.
        if (L && R) {
          Param_Chamber *both = static_cast<Param_Chamber *>(calloc(1, sizeof(Param_Chamber)));
          unsigned *set = static_cast<unsigned *>(malloc((size_t)words * sizeof(unsigned)));
          if (!both || !set) {
            free(both);
            free(set);
            out_of_memory("PDomain_Decompose");
            return false;
          }
          for (int w = 0; w < words; w++) set[w] = p1->vertex_set[w] | p2->vertex_set[w];
          both->vertex_set = set;
          both->domain = I.release();
          both->next = p1->next;
          p1->next = both;
          Domain_Free(p1->domain);
          p1->domain = L.release();
          Domain_Free(p2->domain);
          p2->domain = R.release();
        } else if (L) {
          // p2 lies inside p1.
          or_into(p2->vertex_set, p1->vertex_set, words);
          Domain_Free(p1->domain);
          p1->domain = L.release();
        } else if (R) {
          // p1 lies inside p2: p1 gains p2's vertices and p2 shrinks to the part outside p1.
          or_into(p1->vertex_set, p2->vertex_set, words);
          Domain_Free(p2->domain);
          p2->domain = R.release();
        } else {
          // The same domain: p2 merges into p1.
          or_into(p1->vertex_set, p2->vertex_set, words);
          // p2 is cut from the list before it is released, so Param_Chamber_ListRelease frees p2
          // alone.
          before->next = p2->next;
          p2->next = nullptr;
          Param_Chamber_ListRelease(p2);
          p2 = before->next;
          continue;
        }
        before = p2;
        p2 = p2->next;
      }
      // A chamber left with several pieces is replaced by their convex hull, and a null hull is
      // treated as failure.
      if (p1->domain && p1->domain->next) {
        Polyhedron *hull = DomainConvex(p1->domain, RayWorkspace);
        if (!hull) return false;
        Domain_Free(p1->domain);
        p1->domain = hull;
      }
    }
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return true;
}

}  // namespace

void PDomain_Decompose(Param_Chamber **list, int nb, unsigned RayWorkspace) { decompose(list, nb, RayWorkspace); }

Param_Polyhedron *Polyhedron2Param_Chambers(Polyhedron *P, Polyhedron *C, unsigned RayWorkspace) {
  if (!P || !C) return nullptr;
  Param_Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    // The scan's context equalities are reset on every return from this block.
    EqualitiesRelease release;
    complete(P);
    complete(C);
    if (emptyQ(P) || emptyQ(C)) return nullptr;
    ParamPolyhedronOwner PP(Find_m_faces(&P, C, 1, (int)RayWorkspace, nullptr, nullptr));
    if (!PP) return nullptr;
    // A zero-dimensional context is a single point, so the chambers are not decomposed.
    if (C->Dimension != 0 && !decompose(&PP->chambers, PP->vertex_count, RayWorkspace)) return nullptr;
    if (scan_state().context_eqs) {
      for (Param_Chamber *c = PP->chambers; c; c = c->next) {
        Polyhedron *had = c->domain;
        c->domain = PDomain_AddEqualities(had);
        // A chamber that had no domain may stay null; only a non-null domain that comes back null
        // is treated as failure.
        if (had && !c->domain) return nullptr;
      }
    }
    result = PP.release();
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}

Param_Polyhedron *Polyhedron2Param_SimplifiedDomain(Polyhedron **P, Polyhedron *C, int RayWorkspace, Polyhedron **CEq,
                                                    Matrix **CT) {
  static const char prototype[] =
      "Param_Polyhedron *Polyhedron2Param_SimplifiedDomain(Polyhedron **, Polyhedron *, int, Polyhedron **, Matrix **)";
  // A null output pointer stops the call before anything is written.
  if (!CEq) __assert_fail("CEq != NULL", __FILE__, __LINE__, prototype);
  if (!CT) __assert_fail("CT != NULL", __FILE__, __LINE__, prototype);
  Param_Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    if (!P || !*P || !C) {
      *CEq = nullptr;
      *CT = nullptr;
      return nullptr;
    }
    complete(*P);
    complete(C);
    // Find_m_faces may replace *P, so the original is kept to restore it if decomposition fails.
    Polyhedron *const saved = *P;
    ParamPolyhedronOwner PP(Find_m_faces(P, C, 1, RayWorkspace, CEq, CT));
    if (PP && C->Dimension != 0 && !decompose(&PP->chambers, PP->vertex_count, (unsigned)RayWorkspace)) {
      // The outputs of a failed call are released as Find_m_faces does.
      if (*P != saved) Polyhedron_Free(*P);
      *P = saved;
      Polyhedron_Free(*CEq);
      *CEq = nullptr;
      // The temporary owner frees the matrix that *CT points to.
      MatrixOwner(*CT).reset();
      *CT = nullptr;
      return nullptr;
    }
    result = PP.release();
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}

Matrix *Param_Vertex_Expand(Matrix *V, Matrix *CT) {
  if (!CT || !V) return nullptr;
  // R gets one column for each column of CT, plus V's last column copied as the final one.
  Matrix *R = Matrix_Alloc(V->NbRows, CT->NbColumns + 1);
  if (!R) return nullptr;
  for (unsigned i = 0; i < V->NbRows; i++) {
    R->p[i][CT->NbColumns] = V->p[i][V->NbColumns - 1];
    for (unsigned j = 0; j < CT->NbColumns; j++) {
      // Column j of R takes V's column at the first row where CT's column j is non-zero, or 0 if
      // that column is all zero. For example, with CT = [[0, 1], [1, 0]], R's column 0 takes V's
      // column 1 and R's column 1 takes V's column 0.
      unsigned k = 0;
      while (k < CT->NbRows && CT->p[k][j] == 0) k++;
      R->p[i][j] = k < CT->NbRows ? V->p[i][k] : 0;
    }
  }
  return R;
}
