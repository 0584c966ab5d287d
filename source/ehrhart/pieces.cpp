/*
 * Builds a piecewise enumeration step by step. reduce_system runs the parametric vertex search and
 * records how many context parameters were fixed by equalities, keeping CT and CEq for later.
 * Then, for each chamber, chamber_domain gives its validity domain in the context's parameters,
 * prepend_piece pushes a new piece onto the front of the result list, and remap_to_context
 * renumbers the parameters of that piece's value back to the context.
 */
#include "pieces.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "arith/report.h"
#include "hedrona/domain.h"

using namespace hedrona;

namespace hedrona_ehrhart {

const char kPieceSeparator[] = "---------------------------------------\n";

void report_counting_overflow() {
  fprintf(stderr, "Enumerate: arithmetic overflow error.\n");
  fprintf(stderr, "You should rebuild Hedrona using GNU-MP or increasing the size of integers.\n");
  // Cleared here; the caller sets it to 1 before each count.
  overflow_warning_flag = 0;
}

Enumeration *new_piece(const char *function) {
  Enumeration *e = (Enumeration *)malloc(sizeof(Enumeration));
  if (!e) {
    out_of_memory(function);
    return nullptr;
  }
  // With no domain, a null node and no successor, a piece left unfilled can be released as it is.
  e->domain = nullptr;
  e->EP.d = 0;
  e->EP.node = nullptr;
  e->next = nullptr;
  return e;
}

void set_constant(evalue *e, Value num) {
  // A d of 1 makes num a plain constant; remap_to_context treats only d == 0 with a node as a
  // polynomial.
  e->d = 1;
  e->num = num;
}

void print_polynomial(const evalue *EP, const char **names) {
  printf("\nEhrhart Polynomial:\n");
  evalue_print(stdout, EP, names);
  printf("\n");
}

bool only_vertices(Polyhedron *D) {
  // The generator rows exist only after this completion.
  Polyhedron_Complete(D, POLY_NEED_GENERATORS);
  if (D->NbLines > 0) return false;
  const unsigned d = D->Dimension;
  for (unsigned i = 0; i < D->NbRays; i++)
    if (D->Rays[i][0] == 0 || D->Rays[i][d + 1] == 0) return false;
  return true;
}

Polyhedron *chamber_domain(Param_Chamber *Q, Matrix *CT, Polyhedron *CEq, unsigned ws) {
  if (!CT) {
    Polyhedron *D = Q->domain;
    // Ownership moves to the caller, so Q must forget the domain.
    Q->domain = nullptr;
    return D;
  }
  DomainOwner T(Polyhedron_Preimage(Q->domain, CT, ws));
  DomainOwner D(T ? DomainIntersection(T.get(), CEq, ws) : nullptr);
  // The chamber is dropped unless D keeps the affine dimension T loses to CEq. For example, T of
  // dimension 3 with no equations and CEq with 1 equation needs D's Dimension - NbEquations to be
  // at least 2.
  if (!T || !D || emptyQ(D.get()) ||
      (int)D->Dimension - (int)D->NbEquations < (int)T->Dimension - (int)T->NbEquations - (int)CEq->NbEquations) {
    Domain_Free(Q->domain);
    Q->domain = nullptr;
    return nullptr;
  }
  // On this path Q keeps its own domain, which the caller still uses and must free.
  return D.release();
}

Enumeration *prepend_piece(EnumerationOwner &res, Polyhedron *D, const char **names, const char *function) {
  // Owning D from the start frees it if new_piece fails.
  DomainOwner domain(D);
  Enumeration *piece = new_piece(function);
  if (!piece) return nullptr;
  piece->domain = domain.release();
  // Each piece goes in front, so the list runs in reverse chamber order.
  piece->next = res.release();
  res.reset(piece);
  if (names) {
    printf("%s", kPieceSeparator);
    printf("Domain:\n");
    Domain_PrintNamed(stdout, piece->domain, names);
  }
  return piece;
}

void remap_to_context(evalue *EP, const Matrix *CT) {
  // A constant value has no parameters to renumber.
  if (!CT || EP->d != 0 || !EP->node) return;
  std::vector<int> map(CT->NbRows - 1);
  for (unsigned j = 0; j + 1 < CT->NbRows; j++) {
    unsigned first = 0;
    while (first < CT->NbColumns && CT->p[j][first] == 0) first++;
    map[j] = (int)first;
  }
  evalue_remap_params(EP, map.data());
}

bool reduce_system(Polyhedron *Pi, Polyhedron *C, unsigned ws, const char **names, ReducedSystem &R) {
  // With P equal to original, the caller's Pi is never freed unless something replaces it.
  R.P.P = R.P.original = Pi;
  Polyhedron *CEq = nullptr;
  Matrix *CT = nullptr;
  // The search may replace R.P.P through the pointer.
  R.PP.reset(Polyhedron2Param_SimplifiedDomain(&R.P.P, C, (int)ws, &CEq, &CT));
  R.CEq.reset(CEq);
  R.CT.reset(CT);
  if (!R.PP) {
    if (names) printf("\nEhrhart Polynomial:\nNULL\n");
    return false;
  }
  // For 3 context parameters with one fixed, CT is 3×4, so eliminated is 1 and nb_param is 2.
  R.eliminated = R.CT ? (int)R.CT->NbColumns - (int)R.CT->NbRows : 0;
  R.nb_param = (int)C->Dimension - R.eliminated;
  return true;
}

}  // namespace hedrona_ehrhart
